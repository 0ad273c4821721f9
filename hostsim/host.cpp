// hostsim's host: its windows (a view per document, profile sdk a frame of tabs), which
// document is current, the events reported to the plug-in, and the plug-in it loads.
#include "hostsim/host.h"

#include <commctrl.h>
#include <algorithm>

#include "hostsim/profile.h"
#include "hostsim/sdk.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

// Unicode windows, as the host's: a character typed reaches the view as one UTF-16 unit.
const wchar_t EditorClass[] = L"HostsimEditor";
const wchar_t FrameClass[] = L"HostsimFrame";
const wchar_t Untitled[] = L"(無題)";

// Compares the last four units ordinally and without case, so "a.STK" counts too. The length test
// comes first because size() - 4 would wrap round for a shorter path. Create picks the
// configuration name by this result.
bool EndsWithStk(const std::wstring &path)
{
    if (path.size() < 4) return false;
    return CompareStringOrdinal(path.c_str() + path.size() - 4, 4, L".stk", 4, TRUE) == CSTR_EQUAL;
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
        // The high word is nonzero while the frame is minimized; the focus is then left where it
        // is.
        if (LOWORD(wParam) != WA_INACTIVE && editor && !HIWORD(wParam)) SetFocus(editor->Window());
        return 0;
    case WM_SETFOCUS:
        if (editor) SetFocus(editor->Window());
        return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(window, &r);
        HWND view = editor ? editor->Window() : nullptr;
        // The status bar is found as the view's next sibling, which relies on MakeFrame creating
        // it straight after the view. A child created between the two would be taken for it.
        HWND status = view ? GetWindow(view, GW_HWNDNEXT) : nullptr;
        // The lowest 20 pixels are kept for the status bar: a client height of 600 gives a view of
        // 580. At 20 or less the view takes the whole height, so it never gets a negative or zero
        // share because of the bar.
        if (view) MoveWindow(view, 0, 0, r.right, r.bottom > 20 ? r.bottom - 20 : r.bottom, FALSE);
        // A status bar works out its own place from its parent when it gets WM_SIZE, so the
        // parameters can be 0.
        if (status) SendMessageA(status, WM_SIZE, 0, 0);
        break;
    }
    case WM_CLOSE:
        // CloseFrame closes the documents one by one, and Close destroys the frame with the last
        // of them. Returning 0 keeps DefWindowProcW from destroying the window a second time.
        host.CloseFrame(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs at the start of each Create but registers once. The common controls have to be initialised
// before the first status bar is created, as that is what registers its class.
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

} // namespace

// Succeeds whenever the DLL loads. An export it lacks is left as a null pointer, so each one needs
// a test before it is called, as Report does with OnEvents. *api is written only on success, and
// the module handle goes to the caller in it.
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
    // An Editor whose window could not be made or is already destroyed has a null window_, and a
    // null argument would match it.
    if (!window) return nullptr;
    // Tabs share their view and frame: the current tab is the one they show.
    if (current_ && (current_->window_ == window || current_->frame_ == window)) return current_;
    for (Editor *e : editors_)
        if (e->window_ == window || e->frame_ == window) return e;
    return nullptr;
}

// Looks for a visible, named document by its exact path, ignoring case. Paths are compared as
// text, so a relative and a full path to one file do not match.
Editor *Host::FindByPath(const std::wstring &path) const
{
    for (Editor *e : editors_)
        if (!e->quiet_ && !e->path_.empty() &&
            CompareStringOrdinal(e->path_.c_str(), (int)e->path_.size(), path.c_str(), (int)path.size(), TRUE) ==
                CSTR_EQUAL)
            return e;
    return nullptr;
}

// The number is the 1-based place in the list, with 0 for "not there"; it shifts down when an
// earlier document closes. Only pointer values are compared and nothing is read through `editor`,
// so this also serves to ask whether a document survived a call into the plug-in.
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
    // Listed before any window exists, so that lookups by window work as soon as the handle is
    // stored. From here on the list holds the one owning pointer, and Close deletes it.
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
    // Without a frame of its own the view stands in for it. Code that sets a title or compares
    // frames can then use frame_ for both kinds of window.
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
    // A further tab only borrows the three handles. They belong to the shared frame, so closing
    // one tab must not destroy them while another document still uses them; Close checks for that.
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

// Makes a document the plug-in is never told about, since Report drops events of quiet editors. It
// uses the options given here and not the host's, does not become the current document, and its
// configuration replaces the one Create derived from the empty path.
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

// Reports only a real change: another document came up, or the user returned from another
// application. When a dialog closes and the same window becomes active again, neither holds and
// nothing is reported.
void Host::OnWindowActivated(Editor *editor)
{
    if (editor->quiet_ || opening_) return;
    if (editor != lastReported_ || otherAppWasActive_) Activate(editor);
}

// Only the leaving is noted. On the way back the window's WM_ACTIVATE finds the flag set, and
// Activate clears it.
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

// Remembers which message the host's own loop is dispatching. If a command opens a dialog, the
// dialog's loop dispatches messages while this one is still noted, and that difference is how
// MayReportChange recognises a nested loop.
void Host::BeginLoopDispatch(const MSG &msg)
{
    loopMessage_ = msg;
}

void Host::EndLoopDispatch()
{
    loopMessage_ = MSG();
    // The list is swapped out before posting, so it is empty again when the reposted messages
    // arrive and may be deferred anew.
    std::vector<Editor *> deferred;
    deferred.swap(deferredChanges_);
    for (Editor *e : deferred)
        if (IndexOf(e) && e->window_) PostMessageA(e->window_, MsgReportChange, 0, 0);
}

bool Host::DispatchedByOwnLoop(HWND window, UINT message) const
{
    return !ownLoop_ || (loopMessage_.hwnd == window && loopMessage_.message == message);
}

// Says whether a change report may go out now. Suppose the own loop dispatches a WM_COMMAND that
// opens a dialog, and the dialog's loop picks up MsgReportChange: loopMessage_ still holds the
// WM_COMMAND, so the editor is noted once and false returned. EndLoopDispatch then posts the
// report again, and the own loop delivers it.
bool Host::MayReportChange(Editor *editor)
{
    if (!ownLoop_ || (loopMessage_.message == MsgReportChange && loopMessage_.hwnd == editor->window_)) return true;
    if (std::find(deferredChanges_.begin(), deferredChanges_.end(), editor) == deferredChanges_.end())
        deferredChanges_.push_back(editor);
    return false;
}

// Removes the document from the host's bookkeeping but neither deletes it nor touches its window.
// The most recently opened remaining document becomes current, which need not be in the same
// frame; Close checks that before it reports a switch.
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
    // A separate list is needed because Close erases from editors_ while this loop runs.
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
    // Logged before the call, so that events the plug-in provokes from inside OnEvents come after
    // this one in the log. The plug-in may also close the document meanwhile, which is why Settle
    // and ReportAfter look the editor up again afterwards.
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
    // Emptied before the report, so that changes the plug-in makes in OnEvents collect in a fresh
    // set and post a message of their own instead of being wiped afterwards.
    editor->afterBits_ = 0;
    editor->afterPosted_ = false;
    if (!bits) return;
    Report(editor, bits);
    // The host goes idle once the queue has nothing more for it.
    if (IndexOf(editor) && editor->window_)
        PostMessageA(editor->window_, MsgReportIdle, 0, (LPARAM)editor);
}

// Called in pairs around the Save As dialog. The result is logged only when the dialog has ended;
// an empty string stands for a cancelled one.
void Host::NoteSaveAs(bool open, const std::wstring &result)
{
    saveAsOpen_ = open;
    if (!open) saveAsLog_.push_back(result);
}

} // namespace hostsim
