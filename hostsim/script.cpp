// hostsim's script: the table of verbs, when each may run, and the state dump.
#include "hostsim/script.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <thread>

#include "hostsim/sdk.h"
#include "hostsim/box_watch.h"
#include "hostsim/clipboard.h"
#include "hostsim/dialog_verbs.h"
#include "hostsim/host.h"
#include "hostsim/latency_probe.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/plugin_objects.h"
#include "hostsim/plugin_queries.h"
#include "hostsim/profile.h"
#include "hostsim/program.h"
#include "hostsim/session.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

const char ScriptClass[] = "HostsimScript";
const UINT_PTR StepTimer = 1;
const char SettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";
const UINT PluginMenu = 113;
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
std::string StateValue(const std::wstring &text)
{
    std::string out;
    for (char c : WideToUtf8(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string StateValueAnsi(const std::string &ansi) { return StateValue(AnsiToWide(ansi)); }

std::string PosText(Pos p)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%d,%d", p.line, p.col);
    return buf;
}

bool WriteBytes(const std::wstring &path, const std::string &bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
    return put == bytes.size();
}

int BoxAnswer(const std::wstring &word)
{
    if (word == L"yes") return IDYES;
    if (word == L"no") return IDNO;
    if (word == L"ok") return IDOK;
    if (word == L"cancel") return IDCANCEL;
    return 0;
}

// Starts this executable on one argument the way the plug-in starts a host: executable
// quoted, a path quoted, "/i" bare.
bool LaunchHost(const std::wstring &arg)
{
    wchar_t exe[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = std::wstring(L"\"") + exe + L"\" " + (arg == L"/i" ? arg : L"\"" + arg + L"\"");
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    NoteStartedProcess(line);
    WaitForInputIdle(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

Editor *Current() { return Host::Instance().Current(); }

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

// ---- the verbs (table below) ----

void VerbOpen(Script &, const VerbArgs &a)
{
    wchar_t full[MAX_PATH] = L"";
    const std::wstring &path = a.Text(0);
    DWORD len = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    Host::Instance().Open(len > 0 && len < MAX_PATH ? std::wstring(full) : path);
}

void VerbActivate(Script &script, const VerbArgs &a)
{
    Host &host = Host::Instance();
    int i = a.Num(0);
    if (i >= 1 && i <= (int)host.Editors().size()) host.Activate(host.Editors()[i - 1]);
    else script.Fail("activate: no window " + a.Ansi(0));
}

void VerbConfig(Script &, const VerbArgs &a) { Current()->SetConfig(a.Ansi(0)); }

void VerbReadOnly(Script &script, const VerbArgs &a)
{
    std::string mode = a.Ansi(0);
    if (mode != "on" && mode != "off") {
        script.Fail("read-only: on or off, not " + mode);
        return;
    }
    Current()->SetReadOnly(mode == "on");
}

void VerbCaret(Script &, const VerbArgs &a)
{
    Pos p;
    p.line = a.Num(0);
    p.col = a.Num(1);
    Current()->Doc().SetCaret(p);
    Current()->ScrollCaretIntoView();
    Current()->Settle();
}

void VerbSelect(Script &, const VerbArgs &a)
{
    Pos from, to;
    from.line = a.Num(0);
    from.col = a.Num(1);
    to.line = a.Num(2);
    to.col = a.Num(3);
    Current()->Doc().Select(from, to);
    Current()->ScrollCaretIntoView();
    Current()->Settle();
}

void VerbType(Script &, const VerbArgs &a) { PostTyping(Current()->Window(), a.Text(0)); }

void VerbMenu(Script &script, const VerbArgs &a)
{
    const PluginApi &api = Host::Instance().Plugin();
    HMENU loaded = api.module ? LoadMenuA(api.module, MAKEINTRESOURCEA(PluginMenu)) : nullptr;
    std::string keys = loaded ? AccessKeysFor(GetSubMenu(loaded, 0), (UINT)a.Num(0)) : std::string();
    if (loaded) DestroyMenu(loaded);
    if (keys.empty() || !api.OnCommand) {
        script.Fail("menu: no item " + a.Ansi(0));
        return;
    }
    // The popup's modal loop blocks this thread: the keys come from another one.
    DWORD self = GetCurrentThreadId();
    std::thread typist([self, keys] { TypeMenuKeys(self, keys); });
    api.OnCommand(Current()->Window());
    typist.join();
}

void VerbKey(Script &script, const VerbArgs &a)
{
    if (!PostKey(Current()->Window(), a.Ansi(0))) script.Fail("key: unknown " + a.Ansi(0));
}

void VerbBox(Script &script, const VerbArgs &a)
{
    int answer = BoxAnswer(a.Text(0));
    if (answer) script.Boxes().Queue(answer);
    else script.Fail("box: unknown answer " + a.Ansi(0));
}

void VerbClipboard(Script &script, const VerbArgs &a)
{
    if (!PutClipboardText(a.Text(0))) script.Fail("clipboard: not set");
}

void VerbClipboardEmpty(Script &script, const VerbArgs &)
{
    if (!EmptyTheClipboard()) script.Fail("clipboard-empty: not emptied");
}

void VerbClipboardBitmap(Script &script, const VerbArgs &)
{
    if (!PutClipboardBitmap()) script.Fail("clipboard-bitmap: not set");
}

void VerbReg(Script &script, const VerbArgs &a)
{
    const std::wstring &op = a.Text(0);
    if (op == L"clear") {
        RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        script.Fail("reg: cannot open the plug-in's key");
        return;
    }
    std::string name = a.Count() >= 2 ? a.Ansi(1) : std::string();
    if (op == L"set" && a.Count() >= 4 && a.Text(2) == L"dword") {
        // Decimal as written ("010" is ten), hexadecimal only with 0x.
        const std::wstring &t = a.Text(3);
        bool hex = t.size() > 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X');
        DWORD v = (DWORD)wcstoul(t.c_str(), nullptr, hex ? 16 : 10);
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE *)&v, sizeof v);
    } else if (op == L"set" && a.Count() >= 4 && a.Text(2) == L"sz") {
        std::string v = a.Ansi(3);
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE *)v.c_str(), (DWORD)v.size() + 1);
    } else if (op == L"delete" && a.Count() >= 2) {
        RegDeleteValueA(key, name.c_str());
    } else {
        script.Fail("reg: bad arguments");
    }
    RegCloseKey(key);
}

void VerbSave(Script &script, const VerbArgs &)
{
    if (!Current()->SaveCommand()) script.Fail("save: not saved");
}

void VerbLaunch(Script &script, const VerbArgs &a)
{
    if (!LaunchHost(a.Text(0))) script.Fail("launch failed");
}

void VerbWaitChildren(Script &script, const VerbArgs &a)
{
    script.WaitForChildren((DWORD)(a.Count() >= 1 ? a.Num(0) : 30) * 1000);
}

void VerbWaitEvent(Script &script, const VerbArgs &a)
{
    script.WaitForEvent(a.Text(0), (DWORD)(a.Count() >= 2 ? a.Num(1) : 30) * 1000);
}

// Until the current document's status bar shows TEXT: what the plug-in does later, on its own
// (a timer's work), is waited for by what it says.
void VerbWaitStatus(Script &script, const VerbArgs &a)
{
    std::wstring text = a.Text(0);
    script.WaitUntil("wait-status", [text] {
        Editor *e = Current();
        return e && e->Status() == text;
    }, (DWORD)(a.Count() >= 2 ? a.Num(1) : 30) * 1000);
}

void VerbSleep(Script &script, const VerbArgs &a)
{
    if (a.Num(0) < 0) script.Fail("sleep: no time " + a.Ansi(0));
    else Sleep((DWORD)a.Num(0));
}

void VerbDump(Script &script, const VerbArgs &a) { script.Dump(a.Text(0)); }

// The latency probe (hostsim/latency_probe.h) on or off; its figures go into every dump.
void VerbLatency(Script &script, const VerbArgs &a)
{
    if (a.Text(0) == L"on") {
        if (!StartLatencyProbe()) script.Fail("latency: not started");
    } else if (a.Text(0) == L"off") {
        StopLatencyProbe();
    } else {
        script.Fail("latency: neither on nor off: " + a.Ansi(0));
    }
}

void VerbLimits(Script &script, const VerbArgs &a)
{
    if (a.Num(0) <= 0 || a.Num(1) <= 0) script.Fail("limits: no time " + a.Ansi(0) + " " + a.Ansi(1));
    else script.SetLimits((DWORD)a.Num(0), (DWORD)a.Num(1));
}

// The host's plug-in settings: PlugInProc 2305, owned by the current editor window; the
// answer (after the plug-in's dialog has closed) goes into the dump.
void VerbProperties(Script &script, const VerbArgs &)
{
    const PluginApi &api = Host::Instance().Plugin();
    if (!api.PlugInProc) {
        script.Fail("properties: the plug-in has no PlugInProc");
        return;
    }
    Editor *e = Current();
    LRESULT answer = api.PlugInProc(e ? e->Window() : nullptr, EpSetProperties, 0, 0);
    script.Record("properties", std::to_string((long long)answer));
}

// The plug-in's file, kept over an unload for the next load.
std::wstring &UnloadedPlugin()
{
    static std::wstring path;
    return path;
}

// As the host unloads a plug-in: the close event with a NULL window, then FreeLibrary from the
// program's own loop. Then what in this process still points into the freed module's range
// goes into the dump (`unload=KIND|N`), and `unload=freed|1` once the module is gone.
void VerbUnload(Script &script, const VerbArgs &)
{
    Host &host = Host::Instance();
    HMODULE module = host.Plugin().module;
    if (!module) {
        script.Fail("unload: no plug-in loaded");
        return;
    }
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(module, path, MAX_PATH);
    UnloadedPlugin() = path;
    const BYTE *base = (const BYTE *)module;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    size_t size = nt->OptionalHeader.SizeOfImage;
    host.ReportUnloading();
    FreeLibrary(module);
    MEMORY_BASIC_INFORMATION info = {};
    bool freed = !GetModuleHandleW(path) && VirtualQuery(base, &info, sizeof info) && info.State == MEM_FREE;
    script.Record("unload", std::string("freed|") + (freed ? "1" : "0"));
    for (const auto &r : ReferencesInto(base, size, module))
        script.Record("unload", r.first + "|" + std::to_string(r.second));
}

// Loads the plug-in again (PATH, else the one unloaded last) as the host loads one: its imports
// patched as at start, then 0x400 for the current document.
void VerbLoad(Script &script, const VerbArgs &a)
{
    Host &host = Host::Instance();
    if (host.Plugin().module) {
        script.Fail("load: a plug-in is loaded");
        return;
    }
    std::wstring path = a.Count() >= 1 ? a.Text(0) : UnloadedPlugin();
    PluginApi api;
    if (path.empty() || !LoadPlugin(path, &api)) {
        script.Fail("load: cannot load " + WideToAnsi(path));
        return;
    }
    HookPluginImports(api.module);
    AskPluginFacts(api, nullptr);
    host.SetPlugin(api);
    host.ReportLoaded();
}

void VerbQuit(Script &script, const VerbArgs &a) { script.Quit(a.Count() >= 1 ? a.Num(0) : 0); }

// Verbs, their arguments, whether they need a current editor window, and when they may run
// (the dialog verbs, after "dlg", are in hostsim/dialog_verbs.cpp).
const VerbEntry Verbs[] = {
    {L"open", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbOpen},
    {L"activate", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbActivate},
    {L"config", 1, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbConfig},
    {L"read-only", 1, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbReadOnly},
    {L"caret", 2, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbCaret},
    {L"select", 4, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbSelect},
    {L"type", 1, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbType},
    {L"menu", 1, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbMenu},
    {L"key", 1, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbKey},
    {L"box", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbBox},
    {L"clipboard", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbClipboard},
    {L"clipboard-empty", 0, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbClipboardEmpty},
    {L"clipboard-bitmap", 0, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbClipboardBitmap},
    {L"reg", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbReg},
    {L"save", 0, true, VerbRuns::WhenIdle, VerbLimit::Default, VerbSave},
    {L"launch", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbLaunch},
    {L"wait-children", 0, false, VerbRuns::WhenIdle, VerbLimit::ArgumentSeconds, VerbWaitChildren},
    {L"wait-event", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbWaitEvent},
    {L"wait-status", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbWaitStatus},
    {L"sleep", 1, false, VerbRuns::AlsoInDialog, VerbLimit::ArgumentMs, VerbSleep},
    {L"dump", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbDump},
    {L"latency", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbLatency},
    {L"limits", 2, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbLimits},
    {L"properties", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbProperties},
    {L"quit", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbQuit},
    {L"unload", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbUnload},
    {L"load", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbLoad},
    {L"test-dialog", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, ShowTestDialog},
};

// The table row for a script line, and where its arguments begin; null for an unknown verb.
const VerbEntry *FindVerb(const std::vector<std::wstring> &words, size_t *first, std::string *name)
{
    const VerbEntry *table = Verbs;
    size_t count = sizeof Verbs / sizeof Verbs[0];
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

// The name of a document's file without its folder, for {file} in dump folders.
std::wstring FileNameOf(const std::wstring &path)
{
    if (path.empty()) return L"untitled";
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// One line per value of the plug-in's settings key, sorted by name: NAME|dword|SIGNED,
// NAME|sz|TEXT, or NAME|TYPE|HEX BYTES (as an ANSI reader gets them).
std::vector<std::string> SettingsLines()
{
    std::vector<std::string> lines;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + sizeof(wchar_t), 0);
        nameLength = 256;
        DWORD got = size;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) break;
        std::string line = WideToUtf8(name) + "|";
        if (type == REG_DWORD && got == 4) {
            LONG v;
            memcpy(&v, data.data(), 4);
            line += "dword|" + std::to_string(v);
        } else if (type == REG_SZ) {
            std::wstring text((const wchar_t *)data.data(), got / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0') text.pop_back();
            line += "sz|" + StateValue(text);
        } else {
            std::string ansiName = WideToAnsi(name);
            DWORD ansiSize = 0;
            RegQueryValueExA(key, ansiName.c_str(), nullptr, nullptr, nullptr, &ansiSize);
            std::vector<BYTE> bytes(ansiSize + 1, 0);
            RegQueryValueExA(key, ansiName.c_str(), nullptr, nullptr, bytes.data(), &ansiSize);
            line += std::to_string(type) + "|";
            for (DWORD b = 0; b < ansiSize; ++b) {
                char hex[4];
                snprintf(hex, sizeof hex, "%02X", bytes[b]);
                line += hex;
            }
        }
        lines.push_back(line);
    }
    RegCloseKey(key);
    std::sort(lines.begin(), lines.end(), [](const std::string &x, const std::string &y) {
        return lstrcmpiA(x.substr(0, x.find('|')).c_str(), y.substr(0, y.find('|')).c_str()) < 0;
    });
    return lines;
}

std::string ClipboardState()
{
    std::wstring text;
    return ReadClipboardText(&text) ? StateValue(text) : std::string("none");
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

std::wstring Script::DumpFolder(const std::wstring &dir) const
{
    Editor *e = Host::Instance().Current();
    std::wstring name = FileNameOf(e ? e->PathW() : std::wstring());
    std::wstring out = dir;
    for (size_t at = out.find(L"{file}"); at != std::wstring::npos; at = out.find(L"{file}", at + name.size()))
        out.replace(at, 6, name);
    return out;
}

bool Script::Dump(const std::wstring &folder)
{
    Host &host = Host::Instance();
    Editor *e = host.Current();
    std::wstring dir = DumpFolder(folder);
    MakeFolders(dir);
    std::string state;
    auto put = [&](const std::string &key, const std::string &value) { state += key + "=" + value + "\n"; };
    if (e) {
        const Document &d = e->Doc();
        std::string bytes;
        EncodeFile(d.Text(), e->SaveEncoding(), &bytes); // what cannot be held as the encoding substitutes it
        WriteBytes(dir + L"\\text", bytes);
        WriteBytes(dir + L"\\text.utf8", WideToUtf8(d.Text()));
        put("path", StateValue(e->PathW()));
        put("encoding", EncodingName(e->SaveEncoding()));
        put("config", StateValueAnsi(e->Config()));
        put("modified", d.Modified() ? "1" : "0");
        put("readonly", e->ReadOnly() ? "1" : "0");
        put("caret.logical", PosText(d.Caret()));
        put("caret.view", PosText(d.LogicalToView(d.Caret())));
        put("selection", d.HasSelection() ? PosText(d.SelStart()) + "-" + PosText(d.SelEnd()) : "none");
        char buf[32];
        snprintf(buf, sizeof buf, "%ld,%ld", e->Scroll().y, e->Scroll().x);
        put("scroll", buf);
        put("redraw", e->Redraw() ? "on" : "off");
        put("status", StateValue(e->Status()));
        std::string keys, commands;
        for (const std::string &k : e->KeyNames()) keys += (keys.empty() ? "" : ",") + k;
        for (int c : e->Commands()) commands += (commands.empty() ? "" : ",") + std::to_string(c);
        put("keys", keys);
        put("commands", commands);
        for (const auto &f : e->Finds()) put("find", std::to_string(f.first) + " " + StateValue(f.second));
    } else {
        WriteBytes(dir + L"\\text", "");
        WriteBytes(dir + L"\\text.utf8", "");
    }
    put("cmdline", StateValue(GetCommandLineW()));
    char plugin[MAX_PATH] = "";
    if (host.Plugin().module) GetModuleFileNameA(host.Plugin().module, plugin, sizeof plugin);
    put("plugin", StateValueAnsi(plugin));
    const PluginFacts &facts = LastPluginFacts();
    if (facts.asked) {
        put("plugin.name", StateValue(facts.name));
        put("plugin.version", StateValue(facts.version));
        if (facts.unicode) {
            put("plugin.menu", StateValue(facts.menuText));
            put("plugin.status", StateValue(facts.statusMessage));
            for (const auto &f : facts.info) put("plugin.info", std::to_string(f.first) + "|" + std::to_string((long long)f.second));
            put("plugin.querystatus", std::to_string(facts.queryStatus) + "|" + std::to_string(facts.checked));
        }
    }
    put("window", std::to_string(host.IndexOf(e)));
    put("windows", std::to_string(host.Editors().size()));
    std::string events, windows;
    for (const EventRecord &r : host.EventLog()) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%X", r.bits);
        events += (events.empty() ? "" : ",") + std::string(buf);
        windows += (windows.empty() ? "" : ",") + std::to_string(r.editor);
    }
    std::string lparams;
    for (const EventRecord &r : host.EventLog())
        lparams += (lparams.empty() ? "" : ",") + std::to_string((long long)r.lParam);
    put("events", events);
    put("events.window", windows);
    put("events.lparam", lparams);
    put("profile", ActiveProfile().name);
    put("tabs", ActiveProfile().tabs ? "1" : "0");
    for (const std::wstring &s : host.SaveAsLog()) put("saveas", s.empty() ? "cancel" : StateValue(s));
    for (const SaveError &s : host.SaveErrors()) put("saveerror", StateValue(s.path) + "|" + EncodingName(s.encoding));
    LONG shared[3];
    if (ReadSharedRecord(host.Plugin().module, shared))
        put("handover", std::to_string(shared[0]) + "," + std::to_string(shared[2]) + "," + std::to_string(shared[1]));
    else
        put("handover", "none");
    put("clipboard", ClipboardState());
    for (const std::string &line : SettingsLines()) put("reg", line);
    for (const std::wstring &line : StartedProcesses()) put("child", StateValue(line));
    for (const ObjectCount &c : PluginObjects()) put("open", c.kind + "|" + std::to_string(c.Open()));
    for (const SeenBox &b : boxes_->Seen()) {
        char style[16];
        snprintf(style, sizeof style, "0x%X", b.style);
        put("box", StateValueAnsi(b.caption) + "|" + StateValueAnsi(b.text) + "|" + style + "|" + b.ownerName);
    }
    LatencyReport latency = CurrentLatency();
    if (latency.used) {
        char ms[32];
        snprintf(ms, sizeof ms, "%.1f", latency.maxMs);
        put("latency", std::string("max|") + ms);
        put("latency", "probes|" + std::to_string(latency.probes));
        put("latency", std::string("running|") + (latency.running ? "1" : "0"));
    }
    for (const auto &r : records_) put(r.first, r.second);
    for (const std::string &err : errors_) put("error", StateValueAnsi(err));
    // Written aside and moved into place, so that a reader polling for state.txt never sees
    // half of it.
    std::wstring part = dir + L"\\state.txt.part";
    if (!WriteBytes(part, state) ||
        !MoveFileExW(part.c_str(), (dir + L"\\state.txt").c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Fail("dump: cannot write " + WideToAnsi(dir));
        return false;
    }
    return true;
}

} // namespace hostsim
