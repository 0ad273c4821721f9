// hostsim's script mode: one verb a line, run from inside the message loop one verb per timer
// tick, so that posted events, the plug-in's hook and modal loops behave as in a real host.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hostsim {

class BoxWatcher;
class Script;

// Splits one script line into arguments: blanks separate, double quotes group, and inside
// quotes \r \n \t \\ \" \xHH are escapes (applied to the bytes, which are then UTF-8).
// `#` at the start of a line makes it a comment. Returns the arguments as UTF-16.
std::vector<std::wstring> SplitScriptLine(const std::string &utf8Line);

// Makes a folder and any missing folders above it.
void MakeFolders(const std::wstring &dir);

// Sets the state of a started host once its child script has run to its end.
void MarkChildScriptDone();

// The arguments of one verb (after its name: after "dlg row" for the dialog verbs), and the
// dialog a dialog verb acts on.
struct VerbArgs {
    const std::vector<std::wstring> *words = nullptr;
    size_t first = 1;
    HWND dialog = nullptr;
    size_t Count() const { return words->size() - first; }
    const std::wstring &Text(size_t i) const;
    std::string Ansi(size_t i) const; // in the ANSI code page
    int Num(size_t i) const;
};

// When a verb may run.
enum class VerbRuns {
    WhenIdle,     // no command's modal loop running and no dialog open
    AlsoInDialog, // as WhenIdle, or whenever a dialog is open (inside its modal loop)
    InDialog,     // only with a dialog open: acts on the topmost enabled one
};

// How long a verb may take, from the moment it is next until it has returned. At the end of
// it the script records `error=VERB timeout`, ends any open menu, cancels this thread's
// dialogs and boxes, and goes on.
enum class VerbLimit {
    Default,         // 20 s
    Dialog,          // 10 s
    ArgumentMs,      // its first argument in milliseconds, at least the default
    ArgumentSeconds, // its first argument in seconds (30 when none), at least the default
};

// One row of a verb table: what the script reads, when it may run, how long it may take, who
// carries it out.
struct VerbEntry {
    const wchar_t *name; // "open"; the dialog verbs are named after "dlg": "file", "row"
    size_t minArgs;
    bool needsEditor;
    VerbRuns runs;
    VerbLimit limit;
    void (*handler)(Script &, const VerbArgs &);
};

// The script's own verbs' table (hostsim/script_verbs.cpp), and the dialog verbs' after "dlg"
// (hostsim/dialog_verbs.cpp).
const VerbEntry *ScriptVerbs(size_t *count);
const VerbEntry *DialogVerbs(size_t *count);

// The plug-in's settings key: the `reg` verb changes it, the dump lists its values.
constexpr char PluginSettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";

class Script {
public:
    Script();
    ~Script();
    bool Load(const std::wstring &path); // UTF-8 file
    void LoadText(const std::string &utf8);
    // Starts running at the next turn of the message loop. A child script marks this host
    // finished when it ends.
    void Start(bool child);
    // Profile sdk: a started host's child script, run in this host on the tab its hand-over
    // made current (`openedTab`: the tab it opened, closed again by `quit`, else null).
    void StartHosted(class Editor *openedTab, unsigned serial);
    bool Done() const { return doneMarked_ || quitting_; }
    unsigned HostedSerial() const { return serial_; }
    bool Finished() const { return next_ >= lines_.size() && !waiting_ && !waitEvent_ && !condition_; }

    // For the verbs' handlers.
    void Fail(const std::string &what);          // error= in the dump, and stderr
    void Record(const std::string &key, const std::string &utf8Value); // key= in the dump
    bool Dump(const std::wstring &dir);          // DIR/text and DIR/state.txt
    std::wstring DumpFolder(const std::wstring &dir) const; // {file} replaced
    BoxWatcher &Boxes() { return *boxes_; }
    // Whether this script's next verb is a dialog verb (it will answer a dialog).
    bool NextIsDialogVerb() const;
    void WaitForChildren(DWORD ms);
    // Until the named event is set (a barrier several hosts wait on), at most `ms`; the loop
    // runs meanwhile.
    void WaitForEvent(const std::wstring &name, DWORD ms);
    // Until `met` answers true, asked at every tick from whichever loop runs (also a dialog's),
    // at most `ms`; then `key` is recorded as done or timeout. The next verb waits meanwhile.
    void WaitUntil(const std::string &key, std::function<bool()> met, DWORD ms);
    // The time limits of the verbs after this one (a test of the limits needs no 20 s wait).
    void SetLimits(DWORD defaultMs, DWORD dialogMs);
    void Quit(int code);
    // Runs `action` from whichever message loop runs next (a dialog's modal loop), as posted
    // input is handled: the verb returns first.
    void Post(std::function<void()> action);
    // For other threads (a menu typist): recorded as error= at the next tick.
    void FailLater(const std::string &what);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Schedule(UINT delayMs = 1);
    void Step(bool ownLoop);
    bool Ready(const VerbEntry &verb, bool idle, HWND *dialog);
    void CheckRunningLimits();

    struct Running {
        std::string name;
        DWORD since, limit;
        bool expired;
    };

    std::vector<std::string> lines_;
    size_t next_ = 0;
    size_t pendingLine_ = (size_t)-1; // the line waiting to run, and since when
    DWORD pendingSince_ = 0;
    bool pendingExpired_ = false;
    std::vector<Running> running_; // verbs whose handlers have not returned, outermost first
    DWORD lastCancel_ = 0;
    DWORD defaultLimit_, dialogLimit_;
    int depth_ = 0; // verbs running (a verb's command may run a modal loop that runs the next)
    bool child_ = false;
    bool doneMarked_ = false;
    bool quitting_ = false;
    bool waiting_ = false;
    DWORD waitUntil_ = 0;
    HANDLE waitEvent_ = nullptr; // wait-event: the event waited for, waitUntil_ its limit
    std::function<bool()> condition_; // WaitUntil: the condition waited for, waitUntil_ its limit
    std::string conditionKey_;
    HWND window_ = nullptr;
    bool hosted_ = false;
    unsigned serial_ = 0;
    class Editor *tab_ = nullptr;
    std::shared_ptr<BoxWatcher> boxes_;
    std::vector<std::pair<std::string, std::string>> records_;
    std::vector<std::string> errors_;
    std::mutex lateMutex_;
    std::vector<std::string> lateErrors_;
};

} // namespace hostsim
