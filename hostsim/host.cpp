// hostsim's editor windows: the host message interface answered over a Document, the events
// reported to the plug-in, keys and commands the host itself received.
#include "hostsim/host.h"

#include <commctrl.h>
#include <commdlg.h>
#include <algorithm>
#include <stdio.h>
#include <limits.h>
#include <string.h>

#include "hostsim/sdk.h"
#include "hostsim/profile.h"

namespace hostsim {

namespace {

// Unicode windows, as the host's: a character typed reaches the view as one UTF-16 unit.
const wchar_t EditorClass[] = L"HostsimEditor";
const wchar_t FrameClass[] = L"HostsimFrame";
const wchar_t Untitled[] = L"(無題)";
// Posted to the window itself so that the 0x40 report comes after the message that changed
// the text has returned, as a real host's idle processing does.
const UINT MsgReportChange = WM_APP + 0x40;
// Profile sdk: the bits collected after a change (lParam the Editor), then the idle report.
const UINT MsgReportAfter = WM_APP + 0x41;
const UINT MsgReportIdle = WM_APP + 0x42;

bool EndsWithStk(const std::wstring &path)
{
    if (path.size() < 4) return false;
    return CompareStringOrdinal(path.c_str() + path.size() - 4, 4, L".stk", 4, TRUE) == CSTR_EQUAL;
}

// Copies an ANSI text into a caller's buffer of `size` bytes, never past it and never
// leaving a lead byte without its trail byte. Returns the bytes written before the NUL.
int CopyAnsiBounded(char *buffer, size_t size, const std::string &text)
{
    if (!buffer || size == 0) return 0;
    size_t n = 0;
    while (n < text.size()) {
        size_t step = IsDBCSLeadByte((BYTE)text[n]) && n + 1 < text.size() ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return (int)n;
}

// The same in UTF-16 units: never the first half of a surrogate pair without its second (a
// lone surrogate is one character of its own). NUL characters inside the text are copied.
int CopyWideBounded(wchar_t *buffer, size_t units, const std::wstring &text)
{
    if (!buffer || units == 0) return 0;
    size_t n = 0;
    while (n < text.size()) {
        size_t step = UnitsOfCharAt(text, n);
        if (n + step > units - 1) break;
        n += step;
    }
    memcpy(buffer, text.data(), n * sizeof(wchar_t));
    buffer[n] = 0;
    return (int)n;
}

// A Unicode text message's answer: the size the whole text needs, NUL included, whether it
// was asked for (size 0 or no buffer) or copied as far as the buffer holds.
LRESULT AnswerWide(wchar_t *buffer, size_t units, const std::wstring &text)
{
    if (buffer && units) CopyWideBounded(buffer, units, text);
    return (LRESULT)text.size() + 1;
}


LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host &host = Host::Instance();
    // These name their document, which with tabs need not be the view's current one.
    if (message == MsgReportAfter || message == MsgReportIdle) {
        Editor *named = (Editor *)lParam;
        if (!host.IndexOf(named)) return 0;
        if (message == MsgReportAfter) host.ReportAfter(named);
        else host.Report(named, EvIdle);
        return 0;
    }
    Editor *editor = host.FromWindow(window);
    if (!editor) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = editor->WindowProc(message, wParam, lParam);
    // The same document may have closed during the message.
    if (ActiveProfile().sdkEvents && host.IndexOf(editor)) editor->Settle();
    return result;
}

// Profile sdk: the frame around the view. It hands the keyboard focus to its view whenever it
// is activated, also when the plug-in's dialog, box or menu has ended.
LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host &host = Host::Instance();
    Editor *editor = host.FromWindow(window);
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && editor && !HIWORD(wParam)) SetFocus(editor->Window());
        return 0;
    case WM_SETFOCUS:
        if (editor) SetFocus(editor->Window());
        return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(window, &r);
        HWND view = editor ? editor->Window() : nullptr;
        HWND status = view ? GetWindow(view, GW_HWNDNEXT) : nullptr;
        if (view) MoveWindow(view, 0, 0, r.right, r.bottom > 20 ? r.bottom - 20 : r.bottom, FALSE);
        if (status) SendMessageA(status, WM_SIZE, 0, 0);
        break;
    }
    case WM_CLOSE:
        host.CloseFrame(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterEditorClass()
{
    static bool done = false;
    if (done) return;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = EditorWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = EditorClass;
    RegisterClassW(&wc);
    WNDCLASSW fc = wc;
    fc.lpfnWndProc = FrameWindowProc;
    fc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    fc.lpszClassName = FrameClass;
    RegisterClassW(&fc);
    done = true;
}

struct KeyNameEntry {
    WPARAM vk;
    const char *name;
};
const KeyNameEntry KeyNames[] = {
    {VK_UP, "Up"},         {VK_DOWN, "Down"},     {VK_LEFT, "Left"},    {VK_RIGHT, "Right"},
    {VK_HOME, "Home"},     {VK_END, "End"},       {VK_PRIOR, "PageUp"}, {VK_NEXT, "PageDown"},
    {VK_RETURN, "Enter"},  {VK_ESCAPE, "Esc"},    {VK_TAB, "Tab"},      {VK_BACK, "Backspace"},
    {VK_DELETE, "Delete"}, {VK_INSERT, "Insert"}, {VK_SPACE, "Space"},
};

} // namespace

bool ReadWholeFile(const std::wstring &path, std::string *bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes->append(chunk, got);
    CloseHandle(f);
    return true;
}

bool WriteWholeFile(const std::wstring &path, const std::string &bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
    return ok && put == bytes.size();
}

bool ReadWholeFile(const std::string &path, std::string *bytes) { return ReadWholeFile(AnsiToWide(path), bytes); }
bool WriteWholeFile(const std::string &path, const std::string &bytes) { return WriteWholeFile(AnsiToWide(path), bytes); }

std::wstring AnsiToWide(const std::string &ansi)
{
    if (ansi.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
    return wide;
}

std::string WideToAnsi(const std::wstring &wide)
{
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::string WideToUtf8(const std::wstring &wide)
{
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        unsigned c = wide[i];
        if (UnitsOfCharAt(wide, i) == 2) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) { // a lone surrogate too
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string &utf8)
{
    std::wstring out;
    const unsigned char *p = (const unsigned char *)utf8.data();
    size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        unsigned lead = p[i];
        size_t more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
        unsigned c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        bool whole = more <= 3;
        for (size_t k = 1; whole && k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) whole = false;
            else c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Shortest forms only; a lone surrogate's own three bytes are taken as that unit.
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (!whole || c < least[more] || c > 0x10FFFF) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += (wchar_t)(0xD800 + ((c - 0x10000) >> 10));
            out += (wchar_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += (wchar_t)c;
        }
        i += more + 1;
    }
    return out;
}

// The clipboard is one for every process, and another host (its dump, its paste) may have it
// open for a moment: tried again for a while, as programs do, before the host gives up.
static bool OpenTheClipboard()
{
    for (int tries = 0; tries < 100; ++tries) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

bool ReadClipboardText(std::wstring *text)
{
    text->clear();
    if (!OpenTheClipboard()) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *p = data ? (const wchar_t *)GlobalLock(data) : nullptr;
    if (p) {
        size_t units = GlobalSize(data) / sizeof(wchar_t);
        size_t n = 0;
        while (n < units && p[n]) ++n; // never past the block, NUL or not
        text->assign(p, n);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return p != nullptr;
}

bool PutClipboardText(const std::wstring &text)
{
    if (!OpenTheClipboard()) return false;
    EmptyClipboard();
    bool put = false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (wchar_t *p = block ? (wchar_t *)GlobalLock(block) : nullptr) {
        memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (block && !put) GlobalFree(block);
    CloseClipboard();
    return put;
}

bool PutClipboardBitmap()
{
    if (!OpenTheClipboard()) return false;
    EmptyClipboard();
    const DWORD pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
    bool put = bitmap && SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    if (bitmap && !put) DeleteObject(bitmap);
    CloseClipboard();
    return put;
}

bool EmptyTheClipboard()
{
    if (!OpenTheClipboard()) return false;
    BOOL done = EmptyClipboard();
    CloseClipboard();
    return done != FALSE;
}

std::string KeyName(WPARAM vk, bool ctrl, bool shift, bool alt)
{
    std::string name;
    if (ctrl) name += "Ctrl+";
    if (shift) name += "Shift+";
    if (alt) name += "Alt+";
    for (const KeyNameEntry &e : KeyNames)
        if (e.vk == vk) return name + e.name;
    char buf[16];
    if (vk >= VK_F1 && vk <= VK_F24) snprintf(buf, sizeof buf, "F%d", (int)(vk - VK_F1 + 1));
    else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) snprintf(buf, sizeof buf, "%c", (char)vk);
    else snprintf(buf, sizeof buf, "0x%02X", (unsigned)vk);
    return name + buf;
}

bool ParseKeyName(const std::string &text, WPARAM *vk, bool *ctrl, bool *shift, bool *alt)
{
    *ctrl = *shift = *alt = false;
    std::string rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string mod = rest.substr(0, plus);
        if (lstrcmpiA(mod.c_str(), "Ctrl") == 0) *ctrl = true;
        else if (lstrcmpiA(mod.c_str(), "Shift") == 0) *shift = true;
        else if (lstrcmpiA(mod.c_str(), "Alt") == 0) *alt = true;
        else return false;
        rest = rest.substr(plus + 1);
    }
    for (const KeyNameEntry &e : KeyNames)
        if (lstrcmpiA(e.name, rest.c_str()) == 0) { *vk = e.vk; return true; }
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() > 1) {
        int n = atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 24) { *vk = VK_F1 + n - 1; return true; }
    }
    if (rest.size() == 1) {
        char c = rest[0];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) { *vk = (WPARAM)c; return true; }
    }
    return false;
}

bool LoadPlugin(const std::wstring &dllPath, PluginApi *api)
{
    HMODULE m = LoadLibraryW(dllPath.c_str());
    if (!m) return false;
    PluginApi a;
    a.module = m;
    a.OnCommand = (BOOL(WINAPI *)(HWND))(void *)GetProcAddress(m, "OnCommand");
    a.QueryStatus = (BOOL(WINAPI *)(HWND, LPBOOL))(void *)GetProcAddress(m, "QueryStatus");
    a.OnEvents = (void(WINAPI *)(HWND, UINT, LPARAM))(void *)GetProcAddress(m, "OnEvents");
    a.GetMenuTextID = (UINT(WINAPI *)())(void *)GetProcAddress(m, "GetMenuTextID");
    a.GetStatusMessageID = (UINT(WINAPI *)())(void *)GetProcAddress(m, "GetStatusMessageID");
    a.GetBitmapID = (UINT(WINAPI *)())(void *)GetProcAddress(m, "GetBitmapID");
    a.PlugInProc = (LRESULT(WINAPI *)(HWND, UINT, WPARAM, LPARAM))(void *)GetProcAddress(m, "PlugInProc");
    *api = a;
    return true;
}

// ---- Host ----

Host &Host::Instance()
{
    static Host host;
    return host;
}

Editor *Host::FromWindow(HWND window) const
{
    if (!window) return nullptr;
    // Tabs share their view and frame: the current tab is the one they show.
    if (current_ && (current_->window_ == window || current_->frame_ == window)) return current_;
    for (Editor *e : editors_)
        if (e->window_ == window || e->frame_ == window) return e;
    return nullptr;
}

Editor *Host::FindByPath(const std::wstring &path) const
{
    for (Editor *e : editors_)
        if (!e->quiet_ && !e->path_.empty() &&
            CompareStringOrdinal(e->path_.c_str(), (int)e->path_.size(), path.c_str(), (int)path.size(), TRUE) ==
                CSTR_EQUAL)
            return e;
    return nullptr;
}

int Host::IndexOf(const Editor *editor) const
{
    for (size_t i = 0; i < editors_.size(); ++i)
        if (editors_[i] == editor) return (int)i + 1;
    return 0;
}

std::vector<Editor *> Host::DocumentsOf(const Editor *asker) const
{
    std::vector<Editor *> docs;
    for (Editor *e : editors_)
        if (e == asker || (!e->quiet_ && !asker->quiet_ && e->frame_ == asker->frame_)) docs.push_back(e);
    return docs;
}

int Host::DocumentCount(const Editor *asker) const { return (int)DocumentsOf(asker).size(); }

Editor *Host::DocumentAt(const Editor *asker, int index) const
{
    std::vector<Editor *> docs = DocumentsOf(asker);
    return index >= 0 && index < (int)docs.size() ? docs[index] : nullptr;
}

Editor *Host::DocumentOfHandle(const Editor *asker, DocHandle handle) const
{
    for (Editor *e : DocumentsOf(asker))
        if ((DocHandle)e == handle) return e;
    return nullptr;
}

int Host::DocumentIndex(const Editor *editor) const
{
    std::vector<Editor *> docs = DocumentsOf(editor);
    for (size_t i = 0; i < docs.size(); ++i)
        if (docs[i] == editor) return (int)i;
    return -1;
}

Editor *Host::Create(const std::wstring &path, bool quiet, const EditorOptions &options)
{
    RegisterEditorClass();
    Editor *e = new Editor;
    e->quiet_ = quiet;
    e->options_ = options;
    e->path_ = path;
    e->config_ = EndsWithStk(path) ? "STK" : "Text";
    e->doc_.SetWrap(options.wrap);
    editors_.push_back(e);
    ++opened_;
    if (!quiet && ActiveProfile().sdkEvents) {
        MakeFrame(e);
        return e;
    }
    std::wstring title = path.empty() ? std::wstring(Untitled) : path;
    // The window exists (and FromWindow finds it) before its first message is answered.
    e->window_ = CreateWindowExW(0, EditorClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    e->frame_ = e->window_;
    if (e->window_) {
        e->statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                        e->window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    return e;
}

// A frame (top-level) holding one view (the window the plug-in receives) and a status bar;
// with tabs every document shares the one frame, made with the first.
void Host::MakeFrame(Editor *e)
{
    bool tabs = ActiveProfile().tabs;
    if (tabs && tabFrame_ && IsWindow(tabFrame_)) {
        e->frame_ = tabFrame_;
        e->window_ = tabView_;
        e->statusBar_ = tabStatus_;
        return;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    std::wstring title = e->path_.empty() ? std::wstring(Untitled) : e->path_;
    e->frame_ = CreateWindowExW(0, FrameClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr, instance, nullptr);
    if (!e->frame_) return;
    RECT r;
    GetClientRect(e->frame_, &r);
    e->window_ = CreateWindowExW(0, EditorClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                                 r.bottom > 20 ? r.bottom - 20 : r.bottom, e->frame_, nullptr, instance, nullptr);
    e->statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, e->frame_,
                                    nullptr, instance, nullptr);
    if (tabs) {
        tabFrame_ = e->frame_;
        tabView_ = e->window_;
        tabStatus_ = e->statusBar_;
    }
}

Editor *Host::Open(const std::wstring &path, bool activate, bool readOnly)
{
    Editor *e = Create(path, false, options_);
    e->readOnly_ = readOnly;
    std::string bytes;
    if (!path.empty() && ReadWholeFile(path, &bytes)) {
        std::wstring text;
        e->encoding_ = DecodeFile(bytes, &text);
        e->doc_.SetText(text);
        e->fileWasThere_ = true;
        // The host opens a file that may not be written read-only (inferred).
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) e->readOnly_ = true;
    }
    return Present(e, activate);
}

Editor *Host::OpenText(const std::wstring &text, bool activate, bool readOnly)
{
    Editor *e = Create(L"", false, options_);
    e->readOnly_ = readOnly;
    e->doc_.SetText(text);
    return Present(e, activate);
}

Editor *Host::Present(Editor *e, bool activate)
{
    e->doc_.SetModified(false);
    if (ActiveProfile().sdkEvents) {
        e->reportedModified_ = false;
        e->seenCaret_ = e->doc_.Caret();
        e->seenAnchor_ = e->doc_.Anchor();
        e->seenScroll_ = e->scroll_;
        e->seenEdits_ = e->doc_.Edits();
        // Once, when the plug-in is loaded, with its command id.
        if (!createdReported_) Report(e, EvCreate, PluginCommandId);
        createdReported_ = true;
        Editor *before = current_ && current_ != e && IndexOf(current_) ? current_ : nullptr;
        UINT bits = e->path_.empty() ? 0u : (UINT)EvFileOpened; // a file was opened
        if (activate) {
            current_ = e;
            // A new tab of the frame shown so far: the active document changed.
            if (before && before->frame_ == e->frame_) bits |= EvDocSelChanged;
        }
        if (bits) Report(e, bits);
        if (activate) {
            e->SetStatus(e->status_);
            if (!IsWindowVisible(e->frame_)) ShowWindow(e->frame_, SW_SHOWNORMAL);
            Activate(e);
        } else if (!IsWindowVisible(e->frame_)) {
            ShowWindow(e->frame_, SW_SHOWNOACTIVATE);
        }
        return e;
    }
    opening_ = true; // showing the window must not report it current before it is open
    ShowWindow(e->window_, activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    opening_ = false;
    Report(e, EvCreate);
    Report(e, EvFileOpened);
    if (activate) Activate(e);
    return e;
}

Editor *Host::OpenQuiet(const std::string &ansiText, const EditorOptions &options,
                        const std::string &config)
{
    Editor *e = Create(L"", true, options);
    e->doc_.LoadBytes(ansiText);
    e->doc_.SetModified(false);
    e->config_ = config;
    // Shown and focused like the window a user types in, so that it owns the system caret.
    ShowWindow(e->window_, SW_SHOWNORMAL);
    SetFocus(e->window_);
    return e;
}

void Host::Activate(Editor *editor)
{
    if (!editor) return;
    if (ActiveProfile().sdkEvents) {
        // A tab switch reports 0x40000; the focus (0x2000 from the view) only moves when
        // another frame comes to the front.
        Editor *before = current_;
        current_ = editor;
        if (before != editor && before && IndexOf(before) && before->frame_ == editor->frame_)
            Report(editor, EvDocSelChanged);
        if (before != editor) {
            // The frame shows the current tab's name and status.
            SetWindowTextW(editor->frame_, editor->path_.empty() ? Untitled : editor->path_.c_str());
            editor->SetStatus(editor->status_);
        }
        if (GetForegroundWindow() != editor->frame_) SetForegroundWindow(editor->frame_);
        if (GetFocus() != editor->window_) SetFocus(editor->window_);
        return;
    }
    current_ = editor;
    lastReported_ = editor;
    otherAppWasActive_ = false;
    // Taking the foreground sends WM_ACTIVATE, which finds this window already reported.
    if (!editor->quiet_) SetForegroundWindow(editor->window_);
    SetFocus(editor->window_);
    Report(editor, EvSetFocus);
}

void Host::OnWindowActivated(Editor *editor)
{
    if (editor->quiet_ || opening_) return;
    if (editor != lastReported_ || otherAppWasActive_) Activate(editor);
}

void Host::OnAppActivated(bool active)
{
    if (!active) otherAppWasActive_ = true;
}

void Host::Close(Editor *editor)
{
    if (!editor || !IndexOf(editor)) return;
    if (ActiveProfile().sdkEvents) {
        int others = 0;
        for (Editor *e : editors_)
            if (e != editor && !e->quiet_) ++others;
        // The host ends with its last document: 0x800 once, for no window.
        if (others == 0 && !editor->quiet_) ReportHostClosing();
        else Report(editor, EvDocClose);
        HWND frame = editor->frame_;
        bool wasCurrent = current_ == editor;
        Forget(editor);
        bool frameEmpty = true;
        for (Editor *e : editors_)
            if (e->frame_ == frame) frameEmpty = false;
        if (frameEmpty && frame) {
            if (frame == tabFrame_) tabFrame_ = tabView_ = tabStatus_ = nullptr;
            editor->window_ = nullptr; // the view goes with its frame
            DestroyWindow(frame);
        }
        delete editor;
        // The tab shown next becomes the active document.
        if (wasCurrent && current_ && current_->frame_ == frame && !frameEmpty) {
            Report(current_, EvDocSelChanged);
            current_->SetStatus(current_->status_);
        }
        if (editors_.empty() && quitWhenEmpty_) PostQuitMessage(0);
        return;
    }
    Report(editor, EvClose);
    HWND w = editor->window_;
    Forget(editor);
    if (w) DestroyWindow(w);
    delete editor;
    if (editors_.empty() && quitWhenEmpty_) PostQuitMessage(0);
}

void Host::BeginLoopDispatch(const MSG &msg)
{
    loopMessage_ = msg;
}

void Host::EndLoopDispatch()
{
    loopMessage_ = MSG();
    std::vector<Editor *> deferred;
    deferred.swap(deferredChanges_);
    for (Editor *e : deferred)
        if (IndexOf(e) && e->window_) PostMessageA(e->window_, MsgReportChange, 0, 0);
}

bool Host::DispatchedByOwnLoop(HWND window, UINT message) const
{
    return !ownLoop_ || (loopMessage_.hwnd == window && loopMessage_.message == message);
}

bool Host::MayReportChange(Editor *editor)
{
    if (!ownLoop_ || (loopMessage_.message == MsgReportChange && loopMessage_.hwnd == editor->window_)) return true;
    if (std::find(deferredChanges_.begin(), deferredChanges_.end(), editor) == deferredChanges_.end())
        deferredChanges_.push_back(editor);
    return false;
}

void Host::Forget(Editor *editor)
{
    deferredChanges_.erase(std::remove(deferredChanges_.begin(), deferredChanges_.end(), editor),
                           deferredChanges_.end());
    for (size_t i = 0; i < editors_.size(); ++i)
        if (editors_[i] == editor) { editors_.erase(editors_.begin() + i); break; }
    if (current_ == editor) current_ = editors_.empty() ? nullptr : editors_.back();
    if (lastReported_ == editor) lastReported_ = nullptr;
}

void Host::CloseFrame(HWND frame)
{
    std::vector<Editor *> on;
    for (Editor *e : editors_)
        if (e->frame_ == frame) on.push_back(e);
    // The current tab last, so that closing the others switches no tab.
    std::stable_partition(on.begin(), on.end(), [this](Editor *e) { return e != current_; });
    for (Editor *e : on) Close(e);
}

void Host::Report(Editor *editor, UINT bits, LPARAM lParam)
{
    if (!editor || editor->quiet_) return;
    eventLog_.push_back({IndexOf(editor), bits, lParam});
    if (plugin_.OnEvents) plugin_.OnEvents(editor->window_, bits, lParam);
}

void Host::ReportHostClosing()
{
    if (closingReported_) return;
    closingReported_ = true;
    eventLog_.push_back({0, EvClose, 0});
    if (plugin_.OnEvents) plugin_.OnEvents(nullptr, EvClose, 0);
}

void Host::ReportUnloading()
{
    eventLog_.push_back({0, EvClose, 0});
    if (plugin_.OnEvents) plugin_.OnEvents(nullptr, EvClose, 0);
    plugin_ = PluginApi();
}

void Host::ReportLoaded()
{
    closingReported_ = false;
    createdReported_ = true;
    if (current_) Report(current_, EvCreate, ActiveProfile().sdkEvents ? PluginCommandId : 0);
}

void Host::ReportAfter(Editor *editor)
{
    UINT bits = editor->afterBits_;
    editor->afterBits_ = 0;
    editor->afterPosted_ = false;
    if (!bits) return;
    Report(editor, bits);
    // The host goes idle once the queue has nothing more for it.
    if (IndexOf(editor) && editor->window_)
        PostMessageA(editor->window_, MsgReportIdle, 0, (LPARAM)editor);
}

void Host::NoteSaveAs(bool open, const std::wstring &result)
{
    saveAsOpen_ = open;
    if (!open) saveAsLog_.push_back(result);
}

// ---- Editor ----

void Editor::SetConfig(const std::string &name)
{
    config_ = name;
    Host::Instance().Report(this, EvConfigChanged);
}

FileEncoding Editor::SaveEncoding() const
{
    FileEncoding found = encoding_;
    std::string bytes;
    if (!fileWasThere_ && !path_.empty() && ReadWholeFile(path_, &bytes)) IsEmptyFileWithBom(bytes, &found);
    return found;
}

bool Editor::Save()
{
    if (path_.empty()) return false; // a never-saved document is left alone
    FileEncoding encoding = SaveEncoding();
    std::string bytes;
    // The host asks the user rather than write a text its encoding cannot hold; the stand-in
    // writes nothing and notes it.
    if (!EncodeFile(doc_.Text(), encoding, &bytes)) {
        Host::Instance().NoteSaveError({path_, encoding});
        return false;
    }
    if (!WriteWholeFile(path_, bytes)) return false;
    encoding_ = encoding;
    fileWasThere_ = true;
    doc_.SetModified(false);
    Settle();
    return true;
}

bool Editor::SaveCommand()
{
    if (!path_.empty() || !ActiveProfile().saveAsForUntitled) return Save();
    // A never-saved document: the host asks where to save it.
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = frame_;
    ofn.lpstrFilter = L"すべてのファイル(*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"名前を付けて保存";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    Host &host = Host::Instance();
    host.NoteSaveAs(true, std::wstring());
    BOOL chosen = GetSaveFileNameW(&ofn);
    host.NoteSaveAs(false, chosen ? std::wstring(file) : std::wstring());
    if (!chosen) return false;
    path_ = file;
    fileWasThere_ = false; // the file chosen may be one someone created empty with a BOM
    if (frame_) SetWindowTextW(frame_, file);
    return Save();
}

void Editor::Settle()
{
    if (quiet_ || !ActiveProfile().sdkEvents) return;
    // The flip of the modified state is reported from inside the message that made it.
    if (doc_.Modified() != reportedModified_) {
        reportedModified_ = doc_.Modified();
        Host::Instance().Report(this, EvModified);
        if (!Host::Instance().IndexOf(this)) return;
    }
    UINT bits = 0;
    if (doc_.Edits() != seenEdits_) bits |= EvChanged;
    if (doc_.Caret() != seenCaret_) bits |= EvCaretMoved;
    // The selection changed when one is there or was there and its ends are not the same.
    bool hadSelection = seenAnchor_ != seenCaret_;
    if ((hadSelection || doc_.HasSelection()) && (doc_.Anchor() != seenAnchor_ || doc_.Caret() != seenCaret_))
        bits |= EvSelChanged;
    if (scroll_.x != seenScroll_.x || scroll_.y != seenScroll_.y) bits |= EvScroll;
    seenEdits_ = doc_.Edits();
    seenCaret_ = doc_.Caret();
    seenAnchor_ = doc_.Anchor();
    seenScroll_ = scroll_;
    if (!bits) return;
    afterBits_ |= bits;
    if (!afterPosted_ && window_) {
        afterPosted_ = true;
        PostMessageA(window_, MsgReportAfter, 0, (LPARAM)this);
    }
}

void Editor::SetStatus(const std::wstring &text)
{
    status_ = text;
    if (statusBar_) SendMessageW(statusBar_, SB_SETTEXTW, 0, (LPARAM)status_.c_str());
}

int Editor::MessageCount(UINT message) const
{
    auto it = messageCounts_.find(message);
    return it == messageCounts_.end() ? 0 : it->second;
}

int Editor::CommandCount(int command) const
{
    auto it = commandCounts_.find(command);
    return it == commandCounts_.end() ? 0 : it->second;
}

void Editor::ResetCounts()
{
    messageCounts_.clear();
    commandCounts_.clear();
    finds_.clear();
}

std::vector<std::string> Editor::KeyNames() const
{
    std::vector<std::string> names;
    for (const KeyRecord &k : keys_)
        if (k.message != WM_CHAR) names.push_back(KeyName(k.code, k.ctrl, k.shift, k.alt));
    return names;
}

bool Editor::SawKey(const std::string &name) const
{
    for (const std::string &n : KeyNames())
        if (n == name) return true;
    return false;
}

bool Editor::SawCommand(int command) const
{
    for (int c : commands_)
        if (c == command) return true;
    return false;
}

void Editor::ScrollCaretIntoView()
{
    Pos view = doc_.LogicalToView(doc_.Caret());
    int lines = options_.lines > 0 ? options_.lines : 1;
    if (view.line < scroll_.y) scroll_.y = view.line;
    else if (view.line >= scroll_.y + lines) scroll_.y = view.line - lines + 1;
    int columns = options_.wrap > 0 ? options_.wrap + 1 : ViewColumns;
    if (view.col < scroll_.x) scroll_.x = view.col;
    else if (view.col >= scroll_.x + columns) scroll_.x = view.col - columns + 1;
    UpdateSystemCaret();
}

void Editor::UpdateSystemCaret()
{
    if (!window_ || GetFocus() != window_) return;
    Pos view = doc_.LogicalToView(doc_.Caret());
    SetCaretPos((view.col - scroll_.x) * 8, (view.line - scroll_.y) * 16);
}

void Editor::TextChanged()
{
    if (changePosted_ || quiet_ || ActiveProfile().sdkEvents) return; // sdk: Settle reports
    changePosted_ = true;
    PostMessageA(window_, MsgReportChange, 0, 0);
}

namespace {

// A record's LONG_PTR kept inside the document's int range: a position of stack garbage is
// clamped as any other out-of-range one, never wrapped into a small number.
int Narrow(LONG_PTR v)
{
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

} // namespace

Pos Editor::FromKind(int kind, const PointPtr &p) const
{
    Pos given;
    given.line = Narrow(p.y);
    given.col = Narrow(p.x);
    return doc_.ToLogical(kind, given);
}

PointPtr Editor::ToKind(int kind, Pos logical) const
{
    Pos p = doc_.FromLogical(kind, logical);
    PointPtr out = {p.col, p.line};
    return out;
}

// The document a message names by its index + 1 in the high word of wParam (EeInfo,
// EeGetLines) or of LineInfo's flags (EeGetLineW), or by its handle: the profile of today's
// host reads another tab without switching to it. 0 names this document; a number the
// profile does not know, or a document that is not there, names none.
Editor *Editor::NamedDocument(unsigned indexPlusOne, DocHandle handle)
{
    if (indexPlusOne == 0) return this;
    if (!ActiveProfile().documentIndex) return nullptr;
    Host &host = Host::Instance();
    if (indexPlusOne == UseDocHandle) return host.DocumentOfHandle(this, handle);
    return host.DocumentAt(this, (int)indexPlusOne - 1);
}

LRESULT Editor::HandleHostMessage(UINT message, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    switch (message) {
    case EeGetSelText:
    case EeGetSelTextW:
    case EeGetLineW:
    case EeGetLines:
    case EeGetCaretPos:
    case EeGetPageSize:
    case EeGetScrollPos:
    case EeLogicalToView:
    case EeSetCaretPos:
    case EeSetScrollPos:
    case EeExecCommand:
    case EeGetModified:
    case EeGetSelStart:
    case EeGetSelEnd:
    case EeGetConfig:
    case EeInsertString:
    case EeInsertStringW:
    case EeSetSelView:
    case EeFind:
    case EeFindW:
    case EeSetStatus:
    case EeSetStatusW:
    case EeRedraw:
    case EeGetSelType:
    case EeInfo:
        ++messageCounts_[message];
        break;
    default:
        *handled = false;
        return 0;
    }

    switch (message) {
    case EeGetSelText: {
        if (!doc_.HasSelection()) {
            if (wParam && lParam) ((char *)lParam)[0] = 0;
            return ActiveProfile().emptySelectionIsNul ? 1 : 0; // sdk: the NUL alone
        }
        std::string text = WideToAnsi(doc_.SelectedText());
        if (wParam == 0 || lParam == 0) return (LRESULT)text.size() + 1;
        return CopyAnsiBounded((char *)lParam, wParam, text);
    }
    case EeGetSelTextW: {
        if (!doc_.HasSelection()) {
            if (wParam && lParam) ((wchar_t *)lParam)[0] = 0;
            return ActiveProfile().emptySelectionIsNul ? 1 : 0;
        }
        return AnswerWide((wchar_t *)lParam, wParam, doc_.SelectedText());
    }
    case EeGetLineW: {
        const LineInfo *info = (const LineInfo *)wParam;
        wchar_t *buffer = (wchar_t *)lParam;
        if (!info) return 0;
        unsigned named = HIWORD(info->flags);
        // hDoc is the record's last field, which a caller of an older host does not pass.
        Editor *source = NamedDocument(named, named == UseDocHandle ? info->hDoc : nullptr);
        std::wstring text;
        bool there = source && source->doc_.LineText((LOWORD(info->flags) & FlagLogicalLine) != 0, info->yLine, &text);
        if (!there) {
            if (info->cch && buffer) buffer[0] = 0;
            return 0;
        }
        return AnswerWide(buffer, info->cch, text);
    }
    case EeGetLines: {
        Editor *source = NamedDocument(ActiveProfile().documentIndex ? HIWORD(wParam) : 0, nullptr);
        if (!source) return 0;
        WPARAM kind = ActiveProfile().documentIndex ? LOWORD(wParam) : wParam;
        return kind == 1 ? source->doc_.LineCount() : source->doc_.ViewRowCount();
    }
    case EeGetCaretPos:
    case EeGetSelStart:
    case EeGetSelEnd: {
        if (!lParam) return 0;
        Pos p = message == EeGetCaretPos ? doc_.Caret() : message == EeGetSelStart ? doc_.SelStart() : doc_.SelEnd();
        *(PointPtr *)lParam = ToKind((int)wParam, p);
        return 1;
    }
    case EeGetPageSize:
        if (lParam) {
            SizePtr size = {0, options_.lines};
            *(SizePtr *)lParam = size;
        }
        return 1;
    case EeGetScrollPos:
        if (lParam) {
            PointPtr scroll = {scroll_.x, scroll_.y};
            *(PointPtr *)lParam = scroll;
        }
        return 1;
    case EeLogicalToView: {
        if (!wParam || !lParam) return 0;
        const PointPtr *in = (const PointPtr *)wParam;
        Pos logical;
        logical.line = Narrow(in->y);
        logical.col = Narrow(in->x);
        *(PointPtr *)lParam = ToKind(CoordView, doc_.Clamp(logical));
        return 1;
    }
    case EeSetCaretPos:
        if (!lParam) return 0;
        doc_.SetCaret(FromKind((int)wParam, *(const PointPtr *)lParam));
        ScrollCaretIntoView();
        return 1;
    case EeSetScrollPos: {
        if (!lParam) return 0;
        const PointPtr *asked = (const PointPtr *)lParam;
        POINT p = {Narrow(asked->x), Narrow(asked->y)};
        // The host keeps the view inside the document; it does not second-guess the request.
        if (p.x < 0) p.x = 0;
        if (p.y < 0) p.y = 0;
        int rows = doc_.ViewRowCount();
        if (p.y > rows - 1) p.y = rows - 1;
        scroll_ = p;
        UpdateSystemCaret();
        return 1;
    }
    case EeExecCommand: {
        int command = (int)wParam;
        ++commandCounts_[command];
        if (command == IdFileSave) return SaveCommand() ? 1 : 0;
        // A read-only document is not changed by the editing commands.
        if (readOnly_ && (command == IdEditDelete || command == IdEditCut)) return 0;
        bool changed = false;
        bool known = doc_.Exec(command, &changed);
        if (known && command != IdEndSearch) ScrollCaretIntoView();
        if (changed) TextChanged();
        return known ? 1 : 0;
    }
    case EeGetModified:
        return doc_.Modified() ? 1 : 0;
    case EeGetConfig:
        if (!lParam) return 0;
        return CopyAnsiBounded((char *)lParam, ConfigNameBytes, config_);
    case EeInsertString:
        if (!lParam) return 0;
        return InsertFromHost(wParam, AnsiToWide((const char *)lParam));
    case EeInsertStringW:
        if (!lParam) return 0;
        return InsertFromHost(wParam, (const wchar_t *)lParam);
    case EeSetSelView: {
        if (!wParam || !lParam) return 0;
        Pos start = FromKind(CoordView, *(const PointPtr *)wParam);
        Pos end = FromKind(CoordView, *(const PointPtr *)lParam);
        doc_.Select(start, end);
        ScrollCaretIntoView();
        return 1;
    }
    case EeFind:
        if (!lParam) return 0;
        return FindFromHost((int)wParam, AnsiToWide((const char *)lParam));
    case EeFindW:
        if (!lParam) return 0;
        return FindFromHost((int)wParam, (const wchar_t *)lParam);
    case EeSetStatus:
        SetStatus(lParam ? AnsiToWide((const char *)lParam) : std::wstring());
        return 1;
    case EeSetStatusW:
        SetStatus(lParam ? std::wstring((const wchar_t *)lParam) : std::wstring());
        return 1;
    case EeRedraw:
        redraw_ = wParam != 0;
        return 1;
    case EeGetSelType:
        return doc_.SelectionType();
    case EeInfo:
        return AnswerInfo(LOWORD(wParam), HIWORD(wParam), lParam);
    }
    return 0;
}

// EeInfo: about this document, or (today's host) about the document of an index.
LRESULT Editor::AnswerInfo(UINT what, unsigned indexPlusOne, LPARAM lParam)
{
    Host &host = Host::Instance();
    const bool indexed = ActiveProfile().documentIndex;
    switch (what) {
    case EiGetDocCount:
        return indexed ? host.DocumentCount(this) : 0;
    case EiIndexToDoc:
        return indexed ? (LRESULT)host.DocumentAt(this, (int)lParam) : 0;
    case EiDocToIndex: {
        if (!indexed) return 0;
        Editor *e = host.DocumentOfHandle(this, (DocHandle)lParam);
        return e ? host.DocumentIndex(e) : -1;
    }
    case EiGetActiveIndex:
        return indexed ? host.DocumentIndex(this) : 0; // the view answers for the tab it shows
    }
    Editor *source = NamedDocument(indexPlusOne, nullptr);
    switch (what) {
    case EiGetFileNameA:
        if (!lParam) return 0;
        if (!source) { *(char *)lParam = 0; return 0; }
        return CopyAnsiBounded((char *)lParam, MAX_PATH, WideToAnsi(source->path_));
    case EiGetFileNameW:
        if (!lParam) return 0;
        if (!source) { *(wchar_t *)lParam = 0; return 0; }
        return CopyWideBounded((wchar_t *)lParam, MAX_PATH, source->path_);
    case EiGetReadOnly:
        return source && source->readOnly_ ? 1 : 0;
    }
    return 0;
}

// InsertText in either form. The low bits of wParam: 0 inserts or overwrites as the Insert
// key is set (sdk), 2 overwrites (sdk), any other value inserts; with KeepDestReturnType the
// inserted line breaks take the form of the line they go into, else the profile's (classic CR
// LF, sdk the text's own). A read-only document takes nothing.
LRESULT Editor::InsertFromHost(WPARAM type, const std::wstring &text)
{
    if (readOnly_) return 0;
    const Profile &profile = ActiveProfile();
    WPARAM mode = type & InsertModeMask;
    bool overwrite = profile.overwriteMode &&
                     ((mode == InsertByInsertKey && Host::Instance().Overwrite()) || mode == InsertOverwrite);
    InsertedBreaks breaks = (type & KeepDestReturnType) ? InsertedBreaks::AsDestination
                            : profile.insertKeepsBreaks ? InsertedBreaks::AsGiven
                                                        : InsertedBreaks::CrLf;
    bool changed = doc_.InsertAtCaret(text, breaks, overwrite);
    ScrollCaretIntoView();
    if (changed) TextChanged();
    return 1;
}

// Find in either form; every pattern goes into the log in UTF-16.
LRESULT Editor::FindFromHost(int flags, const std::wstring &pattern)
{
    finds_.push_back({flags, pattern});
    bool found = doc_.Find(flags, pattern);
    if (found) ScrollCaretIntoView();
    return found ? 1 : 0;
}

void Editor::HandleKey(WPARAM vk)
{
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    int command = 0;
    switch (vk) {
    case VK_LEFT: command = shift ? IdSelectCharLeft : IdCharLeft; break;
    case VK_RIGHT: command = shift ? IdSelectCharRight : IdCharRight; break;
    case VK_UP: command = IdRowUp; break;
    case VK_DOWN: command = IdRowDown; break;
    case VK_HOME: command = ctrl ? IdDocStart : IdLineStart; break;
    case VK_END: command = ctrl ? IdDocEnd : (shift ? IdSelectToLineEnd : IdLineEnd); break;
    case VK_DELETE: command = IdEditDelete; break;
    case VK_INSERT:
        if (ActiveProfile().overwriteMode && !ctrl && !shift) Host::Instance().ToggleOverwrite();
        return;
    default: return;
    }
    if (ctrl && (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT)) return;
    if (readOnly_ && command == IdEditDelete) return;
    bool changed = false;
    doc_.Exec(command, &changed);
    ScrollCaretIntoView();
    if (changed) TextChanged();
}

// Typed characters come one UTF-16 unit a WM_CHAR, a pair as two; each unit goes in as it
// comes, as the document holds any UTF-16.
void Editor::HandleChar(WPARAM ch)
{
    if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) return; // control characters
    if (readOnly_) return;
    bool changed = false;
    if (ch == '\r') {
        changed = doc_.InsertAtCaret(L"\r\n", InsertedBreaks::AsDestination); // Enter: the document's break
    } else if (ch == '\b') {
        if (doc_.HasSelection()) changed = doc_.DeleteSelection();
        else if (doc_.Caret() != Pos()) {
            doc_.Exec(IdCharLeft, &changed);
            changed = doc_.DeleteForward();
        }
    } else if (ch >= 0x20 || ch == '\t') {
        wchar_t unit = (wchar_t)ch;
        bool overwrite = ActiveProfile().overwriteMode && Host::Instance().Overwrite();
        // The second half of a pair completes the character its first half began: it takes
        // the place of nothing more.
        Pos at = doc_.Caret();
        const std::wstring &line = doc_.LineAt(at.line).text;
        if (unit >= 0xDC00 && unit < 0xE000 && at.col > 0 && line[at.col - 1] >= 0xD800 && line[at.col - 1] < 0xDC00)
            overwrite = false;
        changed = doc_.InsertAtCaret(std::wstring(1, unit), InsertedBreaks::CrLf, overwrite);
    } else {
        return;
    }
    ScrollCaretIntoView();
    if (changed) TextChanged();
}

LRESULT Editor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = HandleHostMessage(message, wParam, lParam, &handled);
    if (handled) return result;
    switch (message) {
    case MsgReportChange:
        if (!Host::Instance().MayReportChange(this)) return 0; // inside a command's modal loop
        changePosted_ = false;
        Host::Instance().Report(this, EvModified);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        keys_.push_back({message, wParam, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                         GetKeyState(VK_MENU) < 0});
        if (message == WM_KEYDOWN) HandleKey(wParam);
        // Alt+key and F10 would put the default handling into menu mode on a window that has
        // no menu, and the thread would wait there for a key nobody presses.
        if (message == WM_SYSKEYDOWN || wParam == VK_F10) return 0;
        break;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_KEYUP:
        if (wParam == VK_F10) return 0;
        break;
    case WM_CHAR:
        keys_.push_back({message, wParam, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                         GetKeyState(VK_MENU) < 0});
        HandleChar(wParam);
        return 0;
    case WM_COMMAND:
        commands_.push_back(LOWORD(wParam));
        return 0;
    case WM_SIZE:
        if (statusBar_) SendMessageA(statusBar_, WM_SIZE, 0, 0);
        break;
    case WM_SETFOCUS:
        CreateCaret(window_, nullptr, 2, 16);
        UpdateSystemCaret();
        ShowCaret(window_);
        if (ActiveProfile().sdkEvents) Host::Instance().Report(this, EvSetFocus);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        if (ActiveProfile().sdkEvents) Host::Instance().Report(this, EvKillFocus);
        return 0;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        // A popup menu holds the keyboard while it is open; the view has it back after it.
        if (ActiveProfile().sdkEvents && GetFocus() == window_)
            Host::Instance().Report(this, message == WM_ENTERMENULOOP ? (UINT)EvKillFocus : (UINT)EvSetFocus);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) Host::Instance().OnWindowActivated(this);
        break;
    case WM_ACTIVATEAPP:
        Host::Instance().OnAppActivated(wParam != 0);
        break;
    case WM_CLOSE:
        Host::Instance().Close(this);
        return 0;
    case WM_NCDESTROY: {
        HWND w = window_;
        window_ = nullptr;
        return DefWindowProcW(w, message, wParam, lParam);
    }
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace hostsim
