// The `dlg` verbs: they act on the topmost enabled dialog of the host's thread from inside its
// modal loop (the script's timer runs there), the way a user's keys and clicks reach it. Verbs
// that press or click post their input, so the command behind it runs after the verb returned
// and a dialog or box it opens can be driven by the next verb.
#include "hostsim/dialog_verbs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>

#include <thread>
#include <vector>

#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "hostsim/script.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

std::wstring WindowText(HWND window)
{
    int n = GetWindowTextLengthW(window);
    std::wstring text((size_t)(n > 0 ? n : 0) + 1, L'\0');
    int got = GetWindowTextW(window, &text[0], n + 1);
    text.resize(got > 0 ? (size_t)got : 0);
    return text;
}

// The text the window holds, without sending it a message (safe from any thread).
std::wstring StoredText(HWND window)
{
    wchar_t text[1024] = L"";
    InternalGetWindowText(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// One value of dialog.txt: line breaks as \r and \n, and in `|` lines a `|` as `\|`.
std::string LineValue(const std::wstring &text, bool inFields)
{
    std::string out;
    for (char c : WideToUtf8(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '|' && inFields) out += "\\|";
        else out += c;
    }
    return out;
}

// The system folder browser: its tree view and the static above it holding the title.
const int BrowserTree = 0x3741;
const int BrowserTitle = 0x3742;

bool IsFolderBrowser(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, BrowserTree);
    return tree && lstrcmpiW(ClassOf(tree).c_str(), WC_TREEVIEWW) == 0;
}

bool IsOpenFileDialog(HWND dialog)
{
    return GetDlgItem(dialog, cmb1) && (GetDlgItem(dialog, cmb13) || GetDlgItem(dialog, edt1));
}

// An edit control, or the edit inside a combo box (Wine's ComboBoxEx32 holds a ComboBox that
// holds the Edit), that takes typed text; else 0.
HWND EditOf(HWND control)
{
    if (!control) return nullptr;
    std::wstring cls = ClassOf(control);
    if (lstrcmpiW(cls.c_str(), L"Edit") == 0) return control;
    if (lstrcmpiW(cls.c_str(), L"ComboBox") != 0 && lstrcmpiW(cls.c_str(), L"ComboBoxEx32") != 0) return nullptr;
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (HWND edit = EditOf(c)) return edit;
    return nullptr;
}

// The open-file dialog's file-name box: the edit inside combo box 0x47C, else edit 0x480.
HWND FileNameEdit(HWND dialog)
{
    HWND edit = EditOf(GetDlgItem(dialog, cmb13));
    return edit ? edit : GetDlgItem(dialog, edt1);
}

std::string CheckState(HWND control)
{
    if (lstrcmpiW(ClassOf(control).c_str(), L"Button") != 0) return "-";
    switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        break;
    default:
        return "-";
    }
    LRESULT state = SendMessageW(control, BM_GETCHECK, 0, 0);
    return state == BST_CHECKED ? "1" : state == BST_INDETERMINATE ? "2" : "0";
}

// CDM_GETFOLDERPATH answers in the form its caller asked the dialog for (ANSI for
// GetOpenFileNameA): both are read.
std::wstring FolderShown(HWND dialog)
{
    union {
        char ansi[MAX_PATH * 2];
        wchar_t wide[MAX_PATH];
    } buf = {};
    if (SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, (LPARAM)&buf) <= 0) return std::wstring();
    bool wide = buf.ansi[0] && !buf.ansi[1];
    return wide ? std::wstring(buf.wide) : AnsiToWide(buf.ansi);
}

std::string FilterLine(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, cmb1);
    std::string line = std::to_string(SendMessageW(combo, CB_GETCURSEL, 0, 0) + 1);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0);
        std::wstring item((size_t)(n > 0 ? n : 0) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)&item[0]);
        item.resize(wcslen(item.c_str()));
        line += "|" + LineValue(item, true);
    }
    return line;
}

// A list view's columns and rows: columns=ID|W0|W1..., row=ID|N|COL0|COL1...|PARAM|MARK. An
// owner-data (virtual) list answers its row texts through its parent as any list does, but
// holds no item parameter: PARAM is then `-`.
template <class Put> void PutList(HWND list, Put put)
{
    std::string id = std::to_string(GetDlgCtrlID(list));
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    int columns = header ? (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    if (columns < 1) columns = 1;
    std::string widths = id;
    for (int c = 0; c < columns; ++c) widths += "|" + std::to_string(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    put("columns", widths);
    int rows = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    bool ownerData = (GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA) != 0;
    std::vector<wchar_t> text(1024);
    for (int n = 0; n < rows; ++n) {
        std::string line = id + "|" + std::to_string(n);
        for (int c = 0; c < columns; ++c) {
            LVITEMW item = {};
            item.iSubItem = c;
            item.pszText = text.data();
            item.cchTextMax = (int)text.size();
            text[0] = 0;
            SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)n, (LPARAM)&item);
            line += "|" + LineValue(text.data(), true);
        }
        LVITEMW item = {};
        item.mask = LVIF_PARAM | LVIF_STATE;
        item.iItem = n;
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item);
        std::string mark = std::string(item.state & LVIS_SELECTED ? "S" : "") + (item.state & LVIS_FOCUSED ? "F" : "");
        line += "|" + (ownerData ? std::string("-") : std::to_string((long long)item.lParam)) + "|" +
                (mark.empty() ? "-" : mark);
        put("row", line);
    }
}

void WriteDialogFile(Script &script, HWND dialog, const std::wstring &dir)
{
    std::string out;
    auto put = [&](const char *key, const std::string &value) { out += std::string(key) + "=" + value + "\n"; };
    put("caption", LineValue(WindowText(dialog), false));
    put("owner", DescribeWindow(GetWindow(dialog, GW_OWNER)));
    put("active", DescribeWindow(GetActiveWindow()));
    put("focus", DescribeWindow(GetFocus()));
    RECT r = {};
    GetWindowRect(dialog, &r);
    put("rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom));
    if (IsIconic(dialog)) put("minimized", "1");
    std::vector<HWND> lists;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        put("control", std::to_string(GetDlgCtrlID(c)) + "|" + LineValue(ClassOf(c), true) + "|" +
                           LineValue(WindowText(c), true) + "|" + CheckState(c));
        if (lstrcmpiW(ClassOf(c).c_str(), WC_LISTVIEWW) == 0) lists.push_back(c);
    }
    // What the user cannot reach: controls hidden, and controls shown but disabled.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) put("hidden", std::to_string(GetDlgCtrlID(c)));
        else if (!IsWindowEnabled(c)) put("disabled", std::to_string(GetDlgCtrlID(c)));
    }
    for (HWND list : lists) PutList(list, put);
    if (IsFolderBrowser(dialog)) put("title", LineValue(WindowText(GetDlgItem(dialog, BrowserTitle)), false));
    if (IsOpenFileDialog(dialog)) {
        put("folder", LineValue(FolderShown(dialog), false));
        put("filter", FilterLine(dialog));
    }
    std::wstring file = dir + L"\\dialog.txt";
    if (!WriteWholeFile(file, out)) script.Fail("dlg dump: cannot write " + WideToAnsi(file));
}

HWND Control(Script &script, const VerbArgs &a, size_t i)
{
    HWND c = GetDlgItem(a.dialog, a.Num(i));
    if (!c) script.Fail("dlg: no control " + a.Ansi(i));
    return c;
}

// ---- the verbs ----

void DlgFile(Script &script, const VerbArgs &a)
{
    if (a.Text(0) == L"cancel") {
        PostMessageW(a.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(a.dialog, IDCANCEL));
        return;
    }
    HWND edit = IsOpenFileDialog(a.dialog) ? FileNameEdit(a.dialog) : nullptr;
    if (!edit) {
        script.Fail("dlg file: not an open-file dialog");
        return;
    }
    // Typed into the name box, then Enter: the dialog takes the name as it stands.
    SetFocus(edit);
    SetWindowTextW(edit, a.Text(0).c_str());
    PostMessageW(a.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(a.dialog, IDOK));
}

HWND FocusIn(HWND dialog)
{
    HWND focus = GetFocus();
    return focus ? focus : dialog;
}

void DlgType(Script &, const VerbArgs &a)
{
    HWND focus = FocusIn(a.dialog);
    for (wchar_t c : a.Text(0)) PostMessageW(focus, WM_CHAR, (WPARAM)c, 1);
}

void DlgKey(Script &script, const VerbArgs &a)
{
    if (!PostKey(FocusIn(a.dialog), a.Ansi(0))) script.Fail("dlg key: unknown " + a.Ansi(0));
}

void DlgSet(Script &script, const VerbArgs &a)
{
    HWND control = Control(script, a, 0);
    if (!control) return;
    HWND edit = EditOf(control);
    // As a user does: into the control (the dialog moves its focus there), all of the text
    // selected, the new text typed over it; the edit tells the dialog of the change.
    SendMessageW(a.dialog, WM_NEXTDLGCTL, (WPARAM)control, TRUE);
    if (edit) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, (LPARAM)a.Text(1).c_str());
    } else {
        SetWindowTextW(control, a.Text(1).c_str());
    }
}

void DlgClick(Script &script, const VerbArgs &a)
{
    HWND control = Control(script, a, 0);
    if (!control) return;
    if (lstrcmpiW(ClassOf(control).c_str(), L"Button") == 0) {
        PostMessageW(control, BM_CLICK, 0, 0);
        return;
    }
    RECT r;
    GetClientRect(control, &r);
    LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
}

// Until control ID of the dialog is in the state `reached` asks for (at most SECONDS, default
// 10), the dialog's own loop running meanwhile; recorded under `key`.
template <typename Reached> void WaitForControl(Script &script, const VerbArgs &a, const char *key, Reached reached)
{
    HWND dialog = a.dialog;
    int id = a.Num(0);
    if (!Control(script, a, 0)) return;
    script.WaitUntil(key, [dialog, id, reached] {
        HWND control = IsWindow(dialog) ? GetDlgItem(dialog, id) : nullptr;
        return control && reached(control);
    }, (DWORD)(a.Count() >= 2 ? a.Num(1) : 10) * 1000);
}

// Until the control can be used (shown and enabled), as a user waits for a button that the
// dialog enables once its work is done.
void DlgWaitEnabled(Script &script, const VerbArgs &a)
{
    WaitForControl(script, a, "wait-enabled", [](HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); });
}

// Until the control is hidden, as a user waits for a progress bar to go once its work is done.
void DlgWaitHidden(Script &script, const VerbArgs &a)
{
    WaitForControl(script, a, "wait-hidden", [](HWND c) { return !IsWindowVisible(c); });
}

void DlgDump(Script &script, const VerbArgs &a)
{
    std::wstring dir = script.DumpFolder(a.Text(0));
    MakeFolders(dir);
    WriteDialogFile(script, a.dialog, dir);
    script.Dump(a.Text(0));
}

// ---- the folder browser ----

// The text of the tree's selected item, which is the display name of the folder selected.
std::wstring SelectedFolderName(HWND dialog)
{
    HWND tree = GetDlgItem(dialog, BrowserTree);
    HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    wchar_t text[MAX_PATH] = L"";
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    if (!item || !SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&tv)) return std::wstring();
    return text;
}

void PressOk(HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
}

void PressCancel(HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
}

// Until the tree shows the folder selected, checked again from the queue so that the dialog
// keeps working meanwhile: the browser may still be filling its tree when it is shown, and then
// takes the selection only when it is asked again. Then OK, or at the end of the wait an error
// and Cancel.
struct BrowseRequest {
    Script *script;
    HWND dialog;
    std::wstring path, expected;
    DWORD until, askAgain;
};

void ConfirmSelection(BrowseRequest r)
{
    if (!IsWindow(r.dialog)) return;
    std::wstring shown = SelectedFolderName(r.dialog);
    if (!shown.empty() && lstrcmpiW(shown.c_str(), r.expected.c_str()) == 0) {
        PressOk(r.dialog);
        return;
    }
    DWORD now = GetTickCount();
    if ((int)(now - r.until) >= 0) {
        r.script->Fail("dlg browse: cannot select " + WideToAnsi(r.path));
        PressCancel(r.dialog);
        return;
    }
    if ((int)(now - r.askAgain) >= 0) {
        std::string ansi = WideToAnsi(r.path);
        SendMessageA(r.dialog, BFFM_SETSELECTIONA, TRUE, (LPARAM)ansi.c_str());
        r.askAgain = now + 250;
    }
    Sleep(20);
    r.script->Post([r] { ConfirmSelection(r); });
}

void DlgBrowse(Script &script, const VerbArgs &a)
{
    HWND dialog = a.dialog;
    if (!IsFolderBrowser(dialog)) {
        script.Fail("dlg browse: not a folder browser");
        return;
    }
    const std::wstring &what = a.Text(0);
    if (what == L"cancel") {
        PressCancel(dialog);
        return;
    }
    if (what == L"nonfs") {
        // My Computer has no file-system path; OK is posted to the dialog as it stands, so the
        // caller's conversion to a path is what fails.
        LPITEMIDLIST computer = nullptr;
        if (SHGetSpecialFolderLocation(dialog, CSIDL_DRIVES, &computer) != S_OK || !computer) {
            script.Fail("dlg browse: no My Computer");
            PressCancel(dialog);
            return;
        }
        SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, (LPARAM)computer);
        CoTaskMemFree(computer);
        PressOk(dialog);
        return;
    }
    SHFILEINFOW info = {};
    std::wstring expected;
    if (SHGetFileInfoW(what.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) expected = info.szDisplayName;
    if (expected.empty()) {
        script.Fail("dlg browse: cannot select " + WideToAnsi(what));
        PressCancel(dialog);
        return;
    }
    DWORD now = GetTickCount();
    BrowseRequest r{&script, dialog, what, expected, now + 5000, now};
    script.Post([r] { ConfirmSelection(r); });
}

// ---- list views ----

HWND ListControl(Script &script, const VerbArgs &a, size_t i)
{
    HWND c = Control(script, a, i);
    if (c && lstrcmpiW(ClassOf(c).c_str(), WC_LISTVIEWW) != 0) {
        script.Fail("dlg: control " + a.Ansi(i) + " is no list view");
        return nullptr;
    }
    return c;
}

bool RowExists(Script &script, HWND list, int row)
{
    if (row >= 0 && row < (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) return true;
    script.Fail("dlg: no row " + std::to_string(row));
    return false;
}

// The centre of a row's label, in the list's client coordinates.
POINT RowPoint(HWND list, int row)
{
    RECT r = {};
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return p;
}

void NotifyRow(HWND dialog, HWND list, UINT code, int row)
{
    NMITEMACTIVATE n = {};
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(list);
    n.hdr.code = code;
    n.iItem = row;
    n.ptAction = RowPoint(list, row);
    SendMessageW(dialog, WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
}

// What a click on a row does: the focus into the list, that row alone selected and focused
// (the list tells the dialog of each change), scrolled into view, then NM_CLICK.
void ClickRow(HWND dialog, HWND list, int row, UINT code)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)list, TRUE);
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    for (int i = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); i >= 0;
         i = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)i, LVNI_SELECTED))
        if (i != row) SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&item);
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, row);
    SendMessageW(list, LVM_ENSUREVISIBLE, (WPARAM)row, FALSE);
    NotifyRow(dialog, list, code, row);
}

void DlgRow(Script &script, const VerbArgs &a)
{
    HWND list = ListControl(script, a, 0);
    int row = a.Num(1);
    if (!list || !RowExists(script, list, row)) return;
    HWND dialog = a.dialog;
    script.Post([dialog, list, row] {
        if (IsWindow(list)) ClickRow(dialog, list, row, NM_CLICK);
    });
}

void DlgDblClick(Script &script, const VerbArgs &a)
{
    HWND list = ListControl(script, a, 0);
    int row = a.Num(1);
    if (!list || !RowExists(script, list, row)) return;
    HWND dialog = a.dialog;
    // As the list reports a double click: the first click, NM_DBLCLK, then LVN_ITEMACTIVATE.
    script.Post([dialog, list, row] {
        if (!IsWindow(list)) return;
        ClickRow(dialog, list, row, NM_CLICK);
        if (IsWindow(list)) NotifyRow(dialog, list, NM_DBLCLK, row);
        if (IsWindow(list)) NotifyRow(dialog, list, LVN_ITEMACTIVATE, row);
    });
}

// Row -1 of `dlg menu`: a right click on the list's blank part, below its rows.
const int BlankRow = -1;

// What a right click on the blank part does: every row deselected, as the list does, then
// NM_RCLICK for no row; the point clicked, in the list's client coordinates.
POINT ClickBlank(HWND dialog, HWND list)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)list, TRUE);
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
    RECT client = {};
    GetClientRect(list, &client);
    POINT at = {(client.left + client.right) / 2, client.bottom > 4 ? client.bottom - 4 : 0};
    NMITEMACTIVATE n = {};
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(list);
    n.hdr.code = NM_RCLICK;
    n.iItem = -1;
    n.ptAction = at;
    SendMessageW(dialog, WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
    return at;
}

void DlgMenu(Script &script, const VerbArgs &a)
{
    HWND list = ListControl(script, a, 0);
    int row = a.Num(1);
    UINT command = (UINT)a.Num(2);
    if (!list || (row != BlankRow && !RowExists(script, list, row))) return;
    HWND dialog = a.dialog;
    DWORD thread = GetCurrentThreadId();
    Script *s = &script;
    // The popup's modal loop blocks this thread: its access keys come from another one, which
    // reads the menu that opened and types the keys of the item with that command.
    std::thread([s, thread, command] {
        HWND menu = nullptr;
        for (int waited = 0; waited < 5000 && !menu; waited += 10) {
            std::vector<HWND> menus = ThreadWindows(thread, "#32768");
            if (!menus.empty()) menu = menus.front();
            else Sleep(10);
        }
        if (!menu) {
            s->FailLater("dlg menu: no menu opened");
            return;
        }
        HMENU shown = (HMENU)SendMessageW(menu, MN_GETHMENU, 0, 0);
        std::string keys = shown ? AccessKeysFor(shown, command) : std::string();
        if (keys.empty()) {
            s->FailLater("dlg menu: no item " + std::to_string(command));
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
        TypeMenuKeys(thread, keys);
    }).detach();
    // A right click: the row selected as a click selects it, NM_RCLICK, then the context menu
    // asked for at the mouse, which is over the row.
    script.Post([dialog, list, row] {
        if (!IsWindow(list)) return;
        POINT at;
        if (row == BlankRow) {
            at = ClickBlank(dialog, list);
        } else {
            ClickRow(dialog, list, row, NM_RCLICK);
            at = RowPoint(list, row);
        }
        ClientToScreen(list, &at);
        SetCursorPos(at.x, at.y);
        if (IsWindow(list)) SendMessageW(dialog, WM_CONTEXTMENU, (WPARAM)list, MAKELPARAM(at.x, at.y));
    });
}

void DlgColWidth(Script &script, const VerbArgs &a)
{
    HWND list = ListControl(script, a, 0);
    if (!list) return;
    if (!SendMessageW(list, LVM_SETCOLUMNWIDTH, (WPARAM)a.Num(1), MAKELPARAM(a.Num(2), 0)))
        script.Fail("dlg colwidth: no column " + a.Ansi(1));
}

// ---- the window ----

void DlgMove(Script &, const VerbArgs &a)
{
    MoveWindow(a.dialog, a.Num(0), a.Num(1), a.Num(2), a.Num(3), TRUE);
}

void DlgMinimize(Script &, const VerbArgs &a) { PostMessageW(a.dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// The close box: the system command, which the default handling turns into WM_CLOSE.
void DlgClose(Script &, const VerbArgs &a) { PostMessageW(a.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

const VerbEntry Verbs[] = {
    {L"file", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgFile},
    {L"type", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgType},
    {L"key", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgKey},
    {L"set", 2, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgSet},
    {L"click", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgClick},
    {L"wait-enabled", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgWaitEnabled},
    {L"wait-hidden", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgWaitHidden},
    {L"row", 2, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgRow},
    {L"dblclick", 2, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgDblClick},
    {L"menu", 3, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgMenu},
    {L"colwidth", 3, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgColWidth},
    {L"move", 4, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgMove},
    {L"minimize", 0, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgMinimize},
    {L"close", 0, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgClose},
    {L"browse", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgBrowse},
    {L"dump", 1, false, VerbRuns::InDialog, VerbLimit::Dialog, DlgDump},
};

} // namespace

const VerbEntry *DialogVerbs(size_t *count)
{
    *count = sizeof Verbs / sizeof Verbs[0];
    return Verbs;
}

void CancelThreadModals(bool hard)
{
    EndMenu();
    for (HWND w : ThreadWindows(GetCurrentThreadId(), "#32770")) {
        if (IsMessageBox(w)) {
            PressBoxButton(w, IDCANCEL);
            continue;
        }
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(w, IDCANCEL));
        if (hard) PostMessageW(w, WM_CLOSE, 0, 0);
    }
}

HWND TopDialog()
{
    // EnumThreadWindows goes from the top of the z-order down.
    for (HWND w : ThreadWindows(GetCurrentThreadId(), "#32770"))
        if (!IsMessageBox(w) && IsWindowEnabled(w)) return w;
    return nullptr;
}

bool AnyDialogOpen()
{
    for (HWND w : ThreadWindows(GetCurrentThreadId(), "#32770"))
        if (!IsMessageBox(w)) return true;
    return false;
}

std::string DescribeWindow(HWND window)
{
    if (!window || !IsWindow(window)) return "none";
    HWND root = GetAncestor(window, GA_ROOT);
    if (Editor *e = Host::Instance().FromWindow(root)) return "editor:" + std::to_string(Host::Instance().IndexOf(e));
    if (window != root) {
        HWND child = window;
        while (GetParent(child) && GetParent(child) != root) child = GetParent(child);
        return "control:" + std::to_string(GetDlgCtrlID(child));
    }
    std::wstring cls = ClassOf(window);
    if (cls == L"#32770") return "dialog:" + LineValue(StoredText(window), false);
    return "window:" + WideToUtf8(cls);
}

} // namespace hostsim
