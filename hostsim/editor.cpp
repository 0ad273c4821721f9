// hostsim's editor windows: the host message interface answered over a Document, the keys
// and characters typed into the view, the events they leave for the host to report.
#include "hostsim/host.h"

#include <commctrl.h>
#include <commdlg.h>
#include <limits.h>
#include <string.h>

#include "hostsim/key_names.h"
#include "hostsim/profile.h"
#include "hostsim/sdk.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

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

} // namespace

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
