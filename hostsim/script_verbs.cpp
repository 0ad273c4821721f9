// hostsim's script verbs (all but the dialog verbs, which are in hostsim/dialog_verbs.cpp):
// what each does, and their table.
#include "hostsim/script.h"

#include <stdlib.h>

#include <thread>

#include "hostsim/box_watch.h"
#include "hostsim/clipboard.h"
#include "hostsim/dialog_verbs.h"
#include "hostsim/host.h"
#include "hostsim/latency_probe.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/plugin_objects.h"
#include "hostsim/plugin_queries.h"
#include "hostsim/program.h"
#include "hostsim/sdk.h"

namespace hostsim {

namespace {

const UINT PluginMenu = 113;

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

void VerbOpen(Script &, const VerbArgs &a)
{
    wchar_t full[MAX_PATH] = L"";
    const std::wstring &path = a.Text(0);
    DWORD len = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    Host::Instance().Open(len > 0 && len < MAX_PATH ? std::wstring(full) : path);
}

// A new, never-saved document, current (profile sdk: another tab of the frame).
void VerbNew(Script &, const VerbArgs &) { Host::Instance().OpenText(L""); }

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
        RegDeleteTreeA(HKEY_CURRENT_USER, PluginSettingsKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, PluginSettingsKey);
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, PluginSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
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

// Sets a barrier others wait on (wait-event, a started host's HOSTSIM_START_EVENT). The event
// is kept open to the end, so that a waiter that opens it only later still finds it set.
void VerbSetEvent(Script &script, const VerbArgs &a)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, a.Text(0).c_str());
    if (!event || !SetEvent(event)) script.Fail("set-event: no event " + a.Ansi(0));
}

void VerbTicksAhead(Script &script, const VerbArgs &a)
{
    if (a.Num(0) <= 0) script.Fail("ticks-ahead: no time " + a.Ansi(0));
    else MoveTicksAhead((DWORD)a.Num(0));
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

// Until N message boxes have been shown in all (answered as every box is), the loop running:
// for a box the plug-in shows from its own timer rather than from a verb's command.
void VerbWaitBox(Script &script, const VerbArgs &a)
{
    long boxes = a.Num(0);
    if (boxes <= 0) {
        script.Fail("wait-box: no count " + a.Ansi(0));
        return;
    }
    BoxWatcher *watcher = &script.Boxes();
    script.WaitUntil("wait-box", [watcher, boxes] { return (long)watcher->Seen().size() >= boxes; },
                     (DWORD)(a.Count() >= 2 ? a.Num(1) : 30) * 1000);
}

void VerbSleep(Script &script, const VerbArgs &a)
{
    if (a.Num(0) < 0) script.Fail("sleep: no time " + a.Ansi(0));
    else Sleep((DWORD)a.Num(0));
}

void VerbDump(Script &script, const VerbArgs &a) { script.Dump(a.Text(0)); }

// The latency probe (hostsim/latency_probe.h) on or off; its figures go into every dump.
// `latency wait N [SECONDS]`: until it has handled N probes since `on`, the loop running, so
// that a test counts to a number instead of counting what a fixed time gave.
void VerbLatency(Script &script, const VerbArgs &a)
{
    if (a.Text(0) == L"on") {
        if (!StartLatencyProbe()) script.Fail("latency: not started");
    } else if (a.Text(0) == L"off") {
        StopLatencyProbe();
    } else if (a.Text(0) == L"wait" && a.Count() >= 2 && a.Num(1) > 0) {
        long probes = a.Num(1);
        script.WaitUntil("latency-wait", [probes] { return CurrentLatency().probes >= probes; },
                         (DWORD)(a.Count() >= 3 ? a.Num(2) : 30) * 1000);
    } else {
        script.Fail("latency: neither on, off nor wait N: " + a.Ansi(0));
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

// As an editor that crashes: the process ends where it stands, with no close event, no unload
// and no save; what the plug-in left in shared objects stays as it was. Without CODE it ends
// as an access violation ends a process.
void VerbCrash(Script &, const VerbArgs &a)
{
    const UINT accessViolation = 0xC0000005;
    TerminateProcess(GetCurrentProcess(), a.Count() >= 1 ? (UINT)a.Num(0) : accessViolation);
}

// Verbs, their arguments, whether they need a current editor window, and when they may run
// (the dialog verbs, after "dlg", are in hostsim/dialog_verbs.cpp).
const VerbEntry Verbs[] = {
    {L"open", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbOpen},
    {L"new", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbNew},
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
    {L"wait-event", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbWaitEvent},
    {L"set-event", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbSetEvent},
    {L"wait-status", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbWaitStatus},
    {L"wait-box", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbWaitBox},
    {L"sleep", 1, false, VerbRuns::AlsoInDialog, VerbLimit::ArgumentMs, VerbSleep},
    {L"ticks-ahead", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbTicksAhead},
    {L"dump", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbDump},
    {L"latency", 1, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbLatency},
    {L"limits", 2, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbLimits},
    {L"properties", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbProperties},
    {L"quit", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbQuit},
    {L"crash", 0, false, VerbRuns::AlsoInDialog, VerbLimit::Default, VerbCrash},
    {L"unload", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbUnload},
    {L"load", 0, false, VerbRuns::WhenIdle, VerbLimit::Default, VerbLoad},
    {L"test-dialog", 1, false, VerbRuns::WhenIdle, VerbLimit::Default, ShowTestDialog},
};

} // namespace

const VerbEntry *ScriptVerbs(size_t *count)
{
    *count = sizeof Verbs / sizeof Verbs[0];
    return Verbs;
}

} // namespace hostsim
