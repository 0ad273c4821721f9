// hostsim's script: lines read into verbs, when each verb may run and how long it may take,
// the waits, and the end of a child script.
#include "hostsim/script.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "hostsim/box_watch.h"
#include "hostsim/dialog_verbs.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "hostsim/session.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

const char ScriptClass[] = "HostsimScript";
const UINT_PTR StepTimer = 1;
const UINT HeartbeatMs = 20;
const UINT MsgRunAction = WM_APP + 1; // lParam: a std::function<void()> to run and delete
const DWORD DefaultLimitMs = 20000;
const DWORD DialogLimitMs = 10000;
const DWORD CancelAgainMs = 2000; // a dialog that did not take the first cancel gets another


int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// state.txt keeps one value a line: line breaks in a value are written as \r and \n.

// Every script of this process (a host of profile sdk also runs the scripts handed to it).
std::vector<Script *> &LiveScripts()
{
    // Kept to the very end: scripts handed over to this host go with the program's statics.
    static std::vector<Script *> *live = new std::vector<Script *>;
    return *live;
}

// One watcher answers the thread's message boxes, whichever script queued the answer.
std::shared_ptr<BoxWatcher> ThreadBoxWatcher()
{
    static std::weak_ptr<BoxWatcher> shared;
    std::shared_ptr<BoxWatcher> w = shared.lock();
    if (!w) {
        w.reset(new BoxWatcher(GetCurrentThreadId()));
        shared = w;
    }
    return w;
}

// The host's Save As dialog is cancelled unless a script's next verb is a dialog verb.
void CancelUnansweredSaveAs()
{
    static HWND cancelled = nullptr;
    if (!Host::Instance().SaveAsOpen()) {
        cancelled = nullptr;
        return;
    }
    for (Script *s : LiveScripts())
        if (s->NextIsDialogVerb()) return;
    HWND dialog = TopDialog();
    if (!dialog || dialog == cancelled) return;
    cancelled = dialog;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The table row for a script line, and where its arguments begin; null for an unknown verb.
const VerbEntry *FindVerb(const std::vector<std::wstring> &words, size_t *first, std::string *name)
{
    size_t count = 0;
    const VerbEntry *table = ScriptVerbs(&count);
    *first = 1;
    *name = WideToUtf8(words[0]);
    if (words[0] == L"dlg") {
        if (words.size() < 2) return nullptr;
        table = DialogVerbs(&count);
        *first = 2;
        *name += " " + WideToUtf8(words[1]);
    }
    const std::wstring &word = words[*first - 1];
    for (size_t i = 0; i < count; ++i)
        if (word == table[i].name) return &table[i];
    return nullptr;
}

} // namespace


std::vector<std::wstring> SplitScriptLine(const std::string &line)
{
    std::vector<std::wstring> args;
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '#') return args;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                char c = line[i];
                if (c == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    i += 2;
                    if (e == 'r') arg += '\r';
                    else if (e == 'n') arg += '\n';
                    else if (e == 't') arg += '\t';
                    else if (e == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 && HexDigit(line[i + 1]) >= 0) {
                        arg += (char)(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                        i += 2;
                    } else arg += e; // \\ and \" and anything else: the character itself
                } else {
                    arg += c;
                    ++i;
                }
            }
            ++i; // the closing quote
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
                arg += line[i++];
        }
        args.push_back(Utf8ToWide(arg));
    }
    return args;
}

const std::wstring &VerbArgs::Text(size_t i) const
{
    static const std::wstring none;
    return first + i < words->size() ? (*words)[first + i] : none;
}

std::string VerbArgs::Ansi(size_t i) const { return WideToAnsi(Text(i)); }
int VerbArgs::Num(size_t i) const { return _wtoi(Text(i).c_str()); }

void MakeFolders(const std::wstring &dir)
{
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == L'\\' || dir[i] == L'/') CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
}

Script::Script() : defaultLimit_(DefaultLimitMs), dialogLimit_(DialogLimitMs)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ScriptClass;
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, ScriptClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, (LONG_PTR)this);
    LiveScripts().push_back(this);
}

Script::~Script()
{
    LiveScripts().erase(std::remove(LiveScripts().begin(), LiveScripts().end(), this), LiveScripts().end());
    if (window_) DestroyWindow(window_);
}

bool Script::NextIsDialogVerb() const
{
    if (quitting_) return false;
    for (size_t i = next_; i < lines_.size(); ++i) {
        std::vector<std::wstring> words = SplitScriptLine(lines_[i]);
        if (!words.empty()) return words[0] == L"dlg";
    }
    return false;
}

bool Script::Load(const std::wstring &path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    LoadText(bytes);
    return true;
}

void Script::LoadText(const std::string &utf8)
{
    std::string text = utf8;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text = text.substr(3);
    lines_.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    next_ = 0;
}

void Script::Start(bool child)
{
    child_ = child;
    boxes_ = ThreadBoxWatcher();
    Schedule();
}

void Script::StartHosted(Editor *openedTab, unsigned serial)
{
    hosted_ = true;
    serial_ = serial;
    tab_ = openedTab;
    Start(true);
}

// A timer fires only when the queue is empty: whatever the last verb posted (keys, the
// characters TranslateMessage makes of them, 0x40 reports) is handled before the next verb.
void Script::Schedule(UINT delayMs) { SetTimer(window_, StepTimer, delayMs, nullptr); }

LRESULT CALLBACK Script::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == StepTimer) {
        KillTimer(window, StepTimer);
        Script *script = (Script *)GetWindowLongPtrA(window, GWLP_USERDATA);
        // The timer also fires inside the modal loops a verb's command runs (a box from a
        // shortcut key, a menu, a dialog): there only the verbs that may run inside one do.
        if (script) script->Step(Host::Instance().DispatchedByOwnLoop(window, message));
        return 0;
    }
    if (message == MsgRunAction) {
        std::unique_ptr<std::function<void()>> action((std::function<void()> *)lParam);
        if (action) (*action)();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Script::Fail(const std::string &what)
{
    fprintf(stderr, "hostsim script: %s\n", what.c_str());
    errors_.push_back(what);
}

void Script::FailLater(const std::string &what)
{
    std::lock_guard<std::mutex> lock(lateMutex_);
    lateErrors_.push_back(what);
}

void Script::Post(std::function<void()> action)
{
    PostMessageA(window_, MsgRunAction, 0, (LPARAM) new std::function<void()>(std::move(action)));
}

void Script::Record(const std::string &key, const std::string &utf8Value) { records_.push_back({key, utf8Value}); }

void Script::WaitForChildren(DWORD ms)
{
    waiting_ = true;
    waitUntil_ = GetTickCount() + ms;
}

void Script::WaitForEvent(const std::wstring &name, DWORD ms)
{
    // Made when it does not exist yet: the hosts may reach the barrier before its setter.
    waitEvent_ = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (!waitEvent_) Fail("wait-event: no event");
    waitUntil_ = GetTickCount() + ms;
}

void Script::WaitUntil(const std::string &key, std::function<bool()> met, DWORD ms)
{
    condition_ = std::move(met);
    conditionKey_ = key;
    waitUntil_ = GetTickCount() + ms;
}

void Script::SetLimits(DWORD defaultMs, DWORD dialogMs)
{
    defaultLimit_ = defaultMs;
    dialogLimit_ = dialogMs;
}

void Script::Quit(int code)
{
    quitting_ = true;
    if (hosted_) {
        // The started host would end here: the tab its hand-over opened closes, the host
        // that runs it stays.
        KillTimer(window_, StepTimer);
        if (tab_ && Host::Instance().IndexOf(tab_)) Host::Instance().Close(tab_);
        return;
    }
    if (child_) MarkChildScriptDone();
    Host &host = Host::Instance();
    while (!host.Editors().empty()) host.Close(host.Editors().back());
    PostQuitMessage(code);
}

bool Script::Ready(const VerbEntry &verb, bool idle, HWND *dialog)
{
    switch (verb.runs) {
    case VerbRuns::InDialog:
        // An open popup menu holds the keyboard and the mouse: the dialog waits behind it.
        if (!ThreadWindows(GetCurrentThreadId(), "#32768").empty()) return false;
        *dialog = TopDialog();
        return *dialog != nullptr;
    case VerbRuns::AlsoInDialog:
        return idle || AnyDialogOpen();
    case VerbRuns::WhenIdle:
        break;
    }
    return idle && !AnyDialogOpen();
}

// A verb whose handler has not returned (its command runs a modal loop) and has run out of
// time: recorded once, then its menus, dialogs and boxes are cancelled until it returns.
void Script::CheckRunningLimits()
{
    DWORD now = GetTickCount();
    bool stuck = false;
    for (Running &r : running_) {
        if (now - r.since < r.limit) continue;
        stuck = true;
        if (r.expired) continue;
        r.expired = true;
        Fail(r.name + " timeout");
        CancelThreadModals(false);
        lastCancel_ = now;
    }
    if (stuck && now - lastCancel_ >= CancelAgainMs) {
        CancelThreadModals(true);
        lastCancel_ = now;
    }
}

void Script::Step(bool ownLoop)
{
    if (quitting_) return;
    // Ticks go on while a verb's command runs a modal loop, so that the next verb can act in it.
    Schedule(HeartbeatMs);
    {
        std::lock_guard<std::mutex> lock(lateMutex_);
        for (const std::string &e : lateErrors_) Fail(e);
        lateErrors_.clear();
    }
    CheckRunningLimits();
    CancelUnansweredSaveAs();
    if (condition_) {
        // A wait inside a dialog is the progress of the verb whose command opened it.
        for (Running &r : running_) r.since = GetTickCount();
        bool met = condition_();
        if (met || (int)(GetTickCount() - waitUntil_) >= 0) {
            condition_ = nullptr;
            Record(conditionKey_, met ? "done" : "timeout");
            if (!met) Fail(conditionKey_ + " timeout");
        } else {
            Schedule(5);
            return;
        }
    }
    if (waitEvent_) {
        for (Running &r : running_) r.since = GetTickCount();
        bool set = WaitForSingleObject(waitEvent_, 0) == WAIT_OBJECT_0;
        if (set || (int)(GetTickCount() - waitUntil_) >= 0) {
            CloseHandle(waitEvent_);
            waitEvent_ = nullptr;
            Record("wait-event", set ? "set" : "timeout");
            if (!set) Fail("wait-event timeout");
        } else {
            Schedule(5);
            return;
        }
    }
    if (waiting_) {
        if (UnfinishedChildren() + UnfinishedHostedScripts(hosted_ ? this : nullptr) == 0) {
            waiting_ = false;
            Record("wait-children", "done");
        } else if ((int)(GetTickCount() - waitUntil_) >= 0) {
            waiting_ = false;
            Record("wait-children", "timeout");
            Fail("wait-children timeout");
        } else {
            Schedule(50);
            return;
        }
    }
    while (next_ < lines_.size()) {
        std::vector<std::wstring> words = SplitScriptLine(lines_[next_]);
        if (words.empty()) {
            ++next_;
            continue;
        }
        VerbArgs args;
        args.words = &words;
        std::string name;
        const VerbEntry *verb = FindVerb(words, &args.first, &name);
        if (!verb || args.Count() < verb->minArgs || (verb->needsEditor && !Host::Instance().Current())) {
            Fail((verb ? "incomplete verb or no editor window: " : "unknown verb: ") + name);
            ++next_;
            continue;
        }
        DWORD now = GetTickCount();
        if (pendingLine_ != next_) {
            pendingLine_ = next_;
            pendingSince_ = now;
            pendingExpired_ = false;
        }
        DWORD limit = defaultLimit_;
        if (verb->limit == VerbLimit::Dialog) limit = dialogLimit_;
        else if (verb->limit == VerbLimit::ArgumentMs) limit = (DWORD)args.Num(0);
        else if (verb->limit == VerbLimit::ArgumentSeconds) limit = (DWORD)(args.Count() ? args.Num(0) : 30) * 1000;
        if (limit < defaultLimit_ && verb->limit != VerbLimit::Dialog) limit = defaultLimit_;
        if (!Ready(*verb, ownLoop && depth_ == 0, &args.dialog)) {
            // Waiting for a verb whose handler has not returned counts against that verb.
            if (verb->runs == VerbRuns::WhenIdle && depth_ > 0) pendingSince_ = now;
            if (now - pendingSince_ < limit) return;
            if (!pendingExpired_) {
                Fail(name + " timeout");
                pendingExpired_ = true;
                CancelThreadModals(false);
                lastCancel_ = now;
                if (verb->runs == VerbRuns::InDialog) {
                    ++next_; // nothing to act on: the script goes on without it
                    continue;
                }
            } else if (now - lastCancel_ >= CancelAgainMs) {
                CancelThreadModals(true);
                lastCancel_ = now;
            }
            return; // runs once the cancelled dialogs have gone
        }
        ++next_;
        // Modifiers that a `key` verb held down are let go before the next verb.
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_SHIFT] = keys[VK_LSHIFT] = keys[VK_MENU] = keys[VK_LMENU] = 0;
        SetKeyboardState(keys);
        // The verbs whose commands run the modal loop this one runs in are still making
        // progress: their time counts again from here.
        for (Running &r : running_) r.since = now;
        ++depth_;
        running_.push_back({name, pendingSince_, limit, pendingExpired_});
        verb->handler(*this, args);
        running_.pop_back();
        --depth_;
        for (Running &r : running_) r.since = GetTickCount();
        if (quitting_) return;
        Schedule(waiting_ ? 50 : 1);
        return;
    }
    // The script has ended once the last verb's command has returned.
    if (ownLoop && depth_ == 0) {
        KillTimer(window_, StepTimer);
        if (child_ && !hosted_ && !doneMarked_) MarkChildScriptDone();
        doneMarked_ = true;
    }
}

} // namespace hostsim
