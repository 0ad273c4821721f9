// hostsim.exe: options, the plug-in, the first window, an ordinary message loop, and the
// bookkeeping that lets a host wait for the hosts started from it.
#include "hostsim/clipboard.h"
#include "hostsim/program.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <set>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/plugin_queries.h"
#include "hostsim/profile.h"
#include "hostsim/script.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

// Set by a started host once its child script has finished (at once when it has none).
std::string DoneEventName(DWORD pid)
{
    char name[64];
    snprintf(name, sizeof name, "Local\\hostsim-done-%lu", pid);
    return name;
}

HANDLE doneEvent = nullptr;

std::wstring ModuleDir()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t *slash = wcsrchr(path, L'\\');
    if (slash) *slash = 0;
    return path;
}

std::string ModuleBaseName()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

std::wstring FullPath(const std::wstring &path)
{
    wchar_t full[MAX_PATH] = L"";
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::wstring(full) : path;
}

// The process's own arguments, in UTF-16: a path may hold any character.
std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> args;
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 0; argv && i < argc; ++i) args.push_back(argv[i]);
    if (argv) LocalFree(argv);
    return args;
}

// An inherited environment variable holding a path, "" when unset.
std::wstring PathVariable(const wchar_t *variable)
{
    wchar_t value[MAX_PATH] = L"";
    DWORD n = GetEnvironmentVariableW(variable, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(value) : std::wstring();
}

// Profile sdk: hand-overs are taken from the program's own loop, never inside a command's
// modal loop (a dialog or box of the plug-in).
void CALLBACK HandOverTimer(HWND, UINT, UINT_PTR, DWORD)
{
    TakeHandOvers(Host::Instance().DispatchedByOwnLoop(nullptr, WM_TIMER));
}

// A started host's slow start-up: for `ms` it only answers messages (idle, as a host loading
// its settings), before it hands over, loads the plug-in or shows a window. With `event` it
// stays so until the event is set instead (a test's barrier: what the starter does meanwhile
// comes first on any machine), at most a minute.
void StartSlowly(DWORD ms, HANDLE event)
{
    ULONGLONG end = GetTickCount64() + (event ? 60000 : ms);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (MsgWaitForMultipleObjects(event ? 1 : 0, &event, FALSE, (DWORD)(end - now), QS_ALLINPUT) == WAIT_OBJECT_0)
            break;
    }
}

// An option given on the command line, else the inherited environment variable; given, it is
// put into the environment so that every host started from this one has it too.
std::string Inherited(const char *variable, const std::string &given)
{
    if (!given.empty()) {
        SetEnvironmentVariableA(variable, given.c_str());
        return given;
    }
    char env[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA(variable, env, sizeof env);
    return n > 0 && n < sizeof env ? std::string(env) : std::string();
}

} // namespace

bool IsHostCommandLine()
{
    std::vector<std::wstring> args = Arguments();
    return args.size() == 2 && args[1].compare(0, 2, L"--") != 0;
}

void MarkChildScriptDone()
{
    if (doneEvent) SetEvent(doneEvent);
}

int UnfinishedChildren()
{
    // Descendants seen so far stay known, so that a grandchild whose parent has already
    // quit still counts.
    static std::set<DWORD> known;
    DWORD self = GetCurrentProcessId();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    std::vector<PROCESSENTRY32> all;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    if (Process32First(snap, &pe)) {
        do all.push_back(pe);
        while (Process32Next(snap, &pe));
    }
    CloseHandle(snap);
    std::string me = ModuleBaseName();
    bool grew = true;
    while (grew) {
        grew = false;
        for (const PROCESSENTRY32 &p : all) {
            if (p.th32ProcessID == self || known.count(p.th32ProcessID)) continue;
            if (p.th32ParentProcessID != self && !known.count(p.th32ParentProcessID)) continue;
            if (lstrcmpiA(p.szExeFile, me.c_str()) != 0 && lstrcmpiA(p.szExeFile, "hostsim.exe") != 0) continue;
            known.insert(p.th32ProcessID);
            grew = true;
        }
    }
    int unfinished = 0;
    for (const PROCESSENTRY32 &p : all) {
        if (!known.count(p.th32ProcessID)) continue;
        HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, DoneEventName(p.th32ProcessID).c_str());
        if (!e) { ++unfinished; continue; } // not started far enough to say
        if (WaitForSingleObject(e, 0) != WAIT_OBJECT_0) ++unfinished;
        CloseHandle(e);
    }
    return unfinished;
}

int RunHostProgram()
{
    doneEvent = CreateEventA(nullptr, TRUE, FALSE, DoneEventName(GetCurrentProcessId()).c_str());

    std::wstring plugin = ModuleDir() + L"\\QiroOrvel.dll";
    std::wstring script, target;
    std::string clock, profile, ownProcess, wrap, lines;
    bool about = false, clipboard = false, pluginGiven = false, readOnly = false;
    EditorOptions options;
    std::vector<std::wstring> args = Arguments();
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring &a = args[i];
        bool more = i + 1 < args.size();
        if (a == L"--plugin" && more) {
            plugin = args[++i];
            pluginGiven = true;
        }
        else if (a == L"--wrap" && more) wrap = WideToAnsi(args[++i]);
        else if (a == L"--lines" && more) lines = WideToAnsi(args[++i]);
        else if (a == L"--script" && more) script = args[++i];
        else if (a == L"--clock" && more) clock = WideToAnsi(args[++i]);
        else if (a == L"--profile" && more) profile = WideToAnsi(args[++i]);
        else if (a == L"--own-process") ownProcess = "1";
        else if (a == L"--log-starts") SetLogStartsOnly(true);
        else if (a == L"--about") about = true;
        else if (a == L"--read-only") readOnly = true;
        else if (a == L"/i") clipboard = true;
        else if (a.compare(0, 2, L"--") == 0) {
            fprintf(stderr, "hostsim: unknown option %s\n", WideToUtf8(a).c_str());
            return 2;
        } else target = a;
    }

    // A host started from this one (by `launch` or by the plug-in) loads the same plug-in.
    if (pluginGiven) {
        plugin = FullPath(plugin);
        SetEnvironmentVariableW(L"HOSTSIM_PLUGIN", plugin.c_str());
    } else if (!PathVariable(L"HOSTSIM_PLUGIN").empty()) {
        plugin = PathVariable(L"HOSTSIM_PLUGIN");
    }

    // The same for the clock: a host started from this one reads the same frozen time.
    if (!clock.empty()) {
        SetEnvironmentVariableA("HOSTSIM_CLOCK", clock.c_str());
    } else {
        char env[64] = "";
        DWORD n = GetEnvironmentVariableA("HOSTSIM_CLOCK", env, sizeof env);
        if (n > 0 && n < sizeof env) clock = env;
    }
    if (!clock.empty() && !SetFrozenClock(clock)) {
        fprintf(stderr, "hostsim: --clock wants \"YYYY/MM/DD HH:MM:SS\", not %s\n", clock.c_str());
        MarkChildScriptDone();
        return 2;
    }

    // The view's shape too: a host started by a jump wraps and pages as the one it came from
    // (profile sdk gets this by handing over to the running host).
    wrap = Inherited("HOSTSIM_WRAP", wrap);
    lines = Inherited("HOSTSIM_LINES", lines);
    if (!wrap.empty()) options.wrap = atoi(wrap.c_str());
    if (!lines.empty()) options.lines = atoi(lines.c_str());

    profile = Inherited("HOSTSIM_PROFILE", profile);
    ownProcess = Inherited("HOSTSIM_OWN_PROCESS", ownProcess);
    if (!SelectProfile(profile.empty() ? "classic" : profile, ownProcess == "1")) {
        fprintf(stderr, "hostsim: --profile wants classic or sdk, not %s\n", profile.c_str());
        MarkChildScriptDone();
        return 2;
    }

    bool child = false;
    if (script.empty()) {
        script = PathVariable(L"HOSTSIM_CHILD_SCRIPT");
        child = !script.empty();
    }
    // Only hosts started by another run slowly: the variables are inherited from the test.
    if (child) {
        std::string delay = Inherited("HOSTSIM_START_DELAY_MS", "");
        std::wstring barrier = PathVariable(L"HOSTSIM_START_EVENT");
        HANDLE event = barrier.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, barrier.c_str());
        if (event || (!delay.empty() && atoi(delay.c_str()) > 0)) StartSlowly((DWORD)atoi(delay.c_str()), event);
        if (event) CloseHandle(event);
    }

    // Profile sdk: a host started while one of its session runs hands its document and its
    // script over and ends, before it loads anything or shows a window.
    if (ActiveProfile().shareProcess && !about) {
        HandOver request;
        request.clipboard = clipboard;
        if (!clipboard && !target.empty()) request.target = FullPath(target);
        if (!script.empty()) request.script = FullPath(script);
        request.readOnly = readOnly;
        if (HandToRunningHost(request)) {
            MarkChildScriptDone();
            return 0;
        }
    }

    PluginApi api;
    if (!LoadPlugin(plugin, &api)) {
        fprintf(stderr, "hostsim: cannot load %s\n", WideToUtf8(plugin).c_str());
        MarkChildScriptDone();
        return 1;
    }
    HookPluginImports(api.module);
    // Asked as the profile's host asks them once it has loaded a plug-in (sdk: in UTF-16).
    PluginFacts facts = AskPluginFacts(api, nullptr);
    if (about) {
        std::string line = WideToUtf8(facts.name + L" " + facts.version) + "\n";
        fwrite(line.data(), 1, line.size(), stdout);
        fflush(stdout);
        MarkChildScriptDone();
        return 0;
    }

    if (!child) MarkChildScriptDone();

    Host &host = Host::Instance();
    host.SetPlugin(api);
    host.SetOptions(options);
    host.SetQuitWhenEmpty(true);
    if (clipboard) {
        std::wstring text;
        ReadClipboardText(&text);
        host.OpenText(text, true, readOnly);
    }
    else if (!target.empty()) host.Open(FullPath(target), true, readOnly);
    else host.OpenText(L"", true, readOnly);

    Script runner;
    if (!script.empty()) {
        if (!runner.Load(script)) {
            fprintf(stderr, "hostsim: cannot read script %s\n", WideToUtf8(script).c_str());
            MarkChildScriptDone();
        } else {
            runner.Start(child);
        }
    }

    if (ActiveProfile().shareProcess) SetTimer(nullptr, 0, 50, HandOverTimer);

    MSG msg;
    int code = 0;
    host.SetOwnLoop(true);
    // A Unicode loop, as the host's: a character reaches the view as one UTF-16 unit.
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) { code = (int)msg.wParam; break; }
        if (got == -1) { code = 1; break; }
        TranslateMessage(&msg);
        host.BeginLoopDispatch(msg);
        DispatchMessageW(&msg);
        host.EndLoopDispatch();
    }
    EndHostedScripts();
    while (!host.Editors().empty()) host.Close(host.Editors().back());
    MarkChildScriptDone();
    return code;
}

} // namespace hostsim
