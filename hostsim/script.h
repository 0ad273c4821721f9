// hostsim's script mode: one verb a line, run from inside the message loop one verb per timer
// tick, so that posted events, the plug-in's hook and modal loops behave as in a real host.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

namespace hostsim {

class BoxWatcher;

// Splits one script line into arguments: blanks separate, double quotes group, and inside
// quotes \r \n \t \\ \" \xHH are escapes (applied to the bytes, which are then UTF-8).
// `#` at the start of a line makes it a comment. Returns the arguments as UTF-16.
std::vector<std::wstring> SplitScriptLine(const std::string &utf8Line);

// Sets the state of a started host once its child script has run to its end.
void MarkChildScriptDone();

class Script {
public:
    Script();
    ~Script();
    bool Load(const std::string &path); // UTF-8 file
    void LoadText(const std::string &utf8);
    // Starts running at the next turn of the message loop. A child script marks this host
    // finished when it ends.
    void Start(bool child);
    bool Finished() const { return next_ >= lines_.size() && !waiting_; }

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Schedule(UINT delayMs = 1);
    void Step();
    bool Run(const std::vector<std::wstring> &args); // false: stop the script
    void Dump(const std::wstring &dir);
    void Fail(const std::string &what);

    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool child_ = false;
    bool waiting_ = false;
    DWORD waitUntil_ = 0;
    HWND window_ = nullptr;
    std::unique_ptr<BoxWatcher> boxes_;
    std::vector<std::string> waitResults_;
    std::vector<std::string> errors_;
};

} // namespace hostsim
