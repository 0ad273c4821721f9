// hostsim's script verbs and the state dump.
#include "hostsim/script.h"

#include <stdio.h>
#include <stdlib.h>

#include <thread>

#include "host/host_numbers.h"
#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/program.h"

namespace hostsim {

namespace {

const char ScriptClass[] = "HostsimScript";
const UINT_PTR StepTimer = 1;
const char SettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";
const UINT PluginMenu = 113;

std::wstring Utf8ToWide(const std::string &utf8)
{
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], n);
    return wide;
}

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

void SetClipboardText(const std::wstring &text)
{
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (block) {
        wchar_t *p = (wchar_t *)GlobalLock(block);
        memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
}

// Starts this executable on one argument the way the plug-in starts a host: executable
// quoted, a path quoted, "/i" bare.
bool LaunchHost(const std::string &arg)
{
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string line = std::string("\"") + exe + "\" " + (arg == "/i" ? arg : "\"" + arg + "\"");
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForInputIdle(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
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

Script::Script()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ScriptClass;
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, ScriptClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, (LONG_PTR)this);
}

Script::~Script()
{
    if (window_) DestroyWindow(window_);
}

bool Script::Load(const std::string &path)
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
    boxes_.reset(new BoxWatcher(GetCurrentThreadId()));
    Schedule();
}

// A timer fires only when the queue is empty: whatever the last verb posted (keys, the
// characters TranslateMessage makes of them, 0x40 reports) is handled before the next verb.
void Script::Schedule(UINT delayMs) { SetTimer(window_, StepTimer, delayMs, nullptr); }

LRESULT CALLBACK Script::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == StepTimer) {
        KillTimer(window, StepTimer);
        Script *script = (Script *)GetWindowLongPtrA(window, GWLP_USERDATA);
        // A verb's command may still be running a modal loop (a message box from a shortcut
        // key): the next verb waits until the program's own loop has the message again.
        if (script && !Host::Instance().DispatchedByOwnLoop(window, message))
            script->Schedule(20);
        else if (script)
            script->Step();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Script::Fail(const std::string &what)
{
    fprintf(stderr, "hostsim script: %s\n", what.c_str());
    errors_.push_back(what);
}

void Script::Step()
{
    if (waiting_) {
        if (UnfinishedChildren() == 0) {
            waiting_ = false;
            waitResults_.push_back("done");
        } else if ((int)(GetTickCount() - waitUntil_) >= 0) {
            waiting_ = false;
            waitResults_.push_back("timeout");
            Fail("wait-children timed out");
        } else {
            Schedule(50);
            return;
        }
    }
    // Modifiers that a `key` verb held down are let go before the next verb.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_SHIFT] = keys[VK_LSHIFT] = keys[VK_MENU] = keys[VK_LMENU] = 0;
    SetKeyboardState(keys);

    while (next_ < lines_.size()) {
        std::vector<std::wstring> args = SplitScriptLine(lines_[next_++]);
        if (args.empty()) continue;
        if (!Run(args)) return; // quit: the loop ends
        if (waiting_) {
            Schedule(50);
            return;
        }
        Schedule();
        return;
    }
    if (child_) MarkChildScriptDone();
}

bool Script::Run(const std::vector<std::wstring> &args)
{
    Host &host = Host::Instance();
    Editor *e = host.Current();
    const std::wstring &verb = args[0];
    auto num = [&](size_t i) { return i < args.size() ? _wtoi(args[i].c_str()) : 0; };
    auto ansi = [&](size_t i) { return i < args.size() ? WideToAnsi(args[i]) : std::string(); };
    size_t n = args.size();

    if (verb == L"open" && n >= 2) {
        char full[MAX_PATH] = "";
        std::string path = ansi(1);
        DWORD len = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        host.Open(len > 0 && len < sizeof full ? full : path);
    } else if (verb == L"activate" && n >= 2) {
        int i = num(1);
        if (i >= 1 && i <= (int)host.Editors().size()) host.Activate(host.Editors()[i - 1]);
        else Fail("activate: no window " + ansi(1));
    } else if (verb == L"config" && n >= 2 && e) {
        e->SetConfig(ansi(1));
    } else if (verb == L"caret" && n >= 3 && e) {
        Pos p;
        p.line = num(1);
        p.col = num(2);
        e->Doc().SetCaret(p);
        e->ScrollCaretIntoView();
    } else if (verb == L"select" && n >= 5 && e) {
        Pos a, b;
        a.line = num(1);
        a.col = num(2);
        b.line = num(3);
        b.col = num(4);
        e->Doc().Select(a, b);
        e->ScrollCaretIntoView();
    } else if (verb == L"type" && n >= 2 && e) {
        e->Type(args[1]);
    } else if (verb == L"menu" && n >= 2 && e) {
        const PluginApi &api = host.Plugin();
        HMENU loaded = api.module ? LoadMenuA(api.module, MAKEINTRESOURCEA(PluginMenu)) : nullptr;
        std::string keys = loaded ? AccessKeysFor(GetSubMenu(loaded, 0), (UINT)num(1)) : std::string();
        if (loaded) DestroyMenu(loaded);
        if (keys.empty() || !api.OnCommand) {
            Fail("menu: no item " + ansi(1));
        } else {
            // The popup's modal loop blocks this thread: the keys come from another one.
            DWORD self = GetCurrentThreadId();
            std::thread typist([self, keys] { TypeMenuKeys(self, keys); });
            api.OnCommand(e->Window());
            typist.join();
        }
    } else if (verb == L"key" && n >= 2 && e) {
        if (!PostKey(e->Window(), ansi(1))) Fail("key: unknown " + ansi(1));
    } else if (verb == L"box" && n >= 2) {
        int answer = BoxAnswer(args[1]);
        if (answer) boxes_->Queue(answer);
        else Fail("box: unknown answer " + ansi(1));
    } else if (verb == L"clipboard" && n >= 2) {
        SetClipboardText(args[1]);
    } else if (verb == L"reg" && n >= 2) {
        HKEY key = nullptr;
        if (args[1] == L"clear") {
            RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKey);
            RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
        } else if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                   nullptr) == ERROR_SUCCESS) {
            std::string name = ansi(2);
            if (args[1] == L"set" && n >= 5 && args[3] == L"dword") {
                // Decimal as written ("010" is ten), hexadecimal only with 0x.
                const std::wstring &t = args[4];
                bool hex = t.size() > 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X');
                DWORD v = (DWORD)wcstoul(t.c_str(), nullptr, hex ? 16 : 10);
                RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE *)&v, sizeof v);
            } else if (args[1] == L"set" && n >= 5 && args[3] == L"sz") {
                std::string v = ansi(4);
                RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE *)v.c_str(), (DWORD)v.size() + 1);
            } else if (args[1] == L"delete" && n >= 3) {
                RegDeleteValueA(key, name.c_str());
            } else {
                Fail("reg: bad arguments");
            }
            RegCloseKey(key);
        }
    } else if (verb == L"save" && e) {
        if (!e->Save()) Fail("save: not saved");
    } else if (verb == L"launch" && n >= 2) {
        if (!LaunchHost(ansi(1))) Fail("launch failed");
    } else if (verb == L"wait-children") {
        waiting_ = true;
        waitUntil_ = GetTickCount() + (DWORD)(n >= 2 ? num(1) : 30) * 1000;
    } else if (verb == L"sleep" && n >= 2) {
        Sleep((DWORD)num(1));
    } else if (verb == L"dump" && n >= 2) {
        Dump(args[1]);
    } else if (verb == L"quit") {
        if (child_) MarkChildScriptDone();
        int code = n >= 2 ? num(1) : 0;
        while (!host.Editors().empty()) host.Close(host.Editors().back());
        PostQuitMessage(code);
        return false;
    } else {
        Fail("unknown or incomplete verb: " + WideToAnsi(verb));
    }
    return true;
}

void Script::Dump(const std::wstring &dir)
{
    Host &host = Host::Instance();
    Editor *e = host.Current();
    // The folder and any missing folders above it (`dump out/step1`).
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == L'\\' || dir[i] == L'/') CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
    std::string state;
    auto put = [&](const std::string &key, const std::string &value) { state += key + "=" + value + "\n"; };
    if (e) {
        const Document &d = e->Doc();
        WriteBytes(dir + L"\\text", d.SaveBytes());
        put("path", StateValueAnsi(e->Path()));
        put("config", StateValueAnsi(e->Config()));
        put("modified", d.Modified() ? "1" : "0");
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
        for (const auto &f : e->Finds()) put("find", std::to_string(f.first) + " " + StateValueAnsi(f.second));
    } else {
        WriteBytes(dir + L"\\text", "");
    }
    put("cmdline", StateValue(GetCommandLineW()));
    char plugin[MAX_PATH] = "";
    if (host.Plugin().module) GetModuleFileNameA(host.Plugin().module, plugin, sizeof plugin);
    put("plugin", StateValueAnsi(plugin));
    put("window", std::to_string(host.IndexOf(e)));
    put("windows", std::to_string(host.Editors().size()));
    std::string events, windows;
    for (const EventRecord &r : host.EventLog()) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%X", r.bits);
        events += (events.empty() ? "" : ",") + std::string(buf);
        windows += (windows.empty() ? "" : ",") + std::to_string(r.editor);
    }
    put("events", events);
    put("events.window", windows);
    for (const SeenBox &b : boxes_->Seen()) {
        char style[16];
        snprintf(style, sizeof style, "0x%X", b.style);
        put("box", StateValueAnsi(b.caption) + "|" + StateValueAnsi(b.text) + "|" + style);
    }
    for (const std::string &w : waitResults_) put("wait-children", w);
    for (const std::string &err : errors_) put("error", StateValueAnsi(err));
    // Written aside and moved into place, so that a reader polling for state.txt never sees
    // half of it.
    std::wstring part = dir + L"\\state.txt.part";
    if (!WriteBytes(part, state) ||
        !MoveFileExW(part.c_str(), (dir + L"\\state.txt").c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("dump: cannot write " + WideToAnsi(dir));
}

} // namespace hostsim
