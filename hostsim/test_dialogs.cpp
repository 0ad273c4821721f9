// hostsim's own dialogs, shown by the verb `test-dialog`, so that the dialog verbs can be
// tried on known controls without a plug-in command that opens one. Each dialog records how
// it closed in the dump as `test-dialog=` lines.
#include "hostsim/dialog_verbs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "hostsim/host.h"
#include "hostsim/script.h"

namespace hostsim {

namespace {

// The menu ids also appear in the dump, as in `menu|201|0`, so changing one changes the recorded
// lines.
enum {
    FormEdit = 100,
    FormCheck = 101,
    FormRadioA = 102,
    FormRadioB = 103,
    FormNested = 104,
    FormBox = 105,
    FormList = 106,
    MenuCopy = 201,
    MenuPaste = 202,
    MenuZap = 203,
};

// A dialog template in memory (DLGTEMPLATE and its items), built item by item.
class Template {
public:
    Template(const wchar_t *caption, DWORD style, short cx, short cy)
    {
        // DS_SETFONT obliges the template to carry the point size and face name written after the
        // caption.
        Put<DWORD>(style | DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Put<DWORD>(0);
        // Kept as an offset, not a pointer, because the vector may move its bytes as items are
        // added.
        countAt_ = bytes_.size();
        Put<WORD>(0);
        Put<short>(10), Put<short>(10), Put<short>(cx), Put<short>(cy);
        Put<WORD>(0); // no menu
        Put<WORD>(0); // the dialog class
        String(caption);
        Put<WORD>(9);
        String(L"MS Shell Dlg");
    }
    // Each item must begin on a DWORD boundary, hence the padding first. In the form titled 試験 the
    // header takes 56 bytes and the label 42, so the next item moves from 98 to 100.
    void Item(const wchar_t *cls, const wchar_t *text, WORD id, DWORD style, short x, short y, short cx, short cy)
    {
        while (bytes_.size() % 4) bytes_.push_back(0);
        Put<DWORD>(style | WS_CHILD | WS_VISIBLE);
        Put<DWORD>(0);
        Put<short>(x), Put<short>(y), Put<short>(cx), Put<short>(cy);
        Put<WORD>(id);
        String(cls);
        String(text);
        Put<WORD>(0);
        ++*(WORD *)&bytes_[countAt_];
    }
    // The result points into `aligned_`: it holds until the next Get or the end of this object, so
    // the Template must outlive the dialog call.
    const DLGTEMPLATE *Get()
    {
        // DialogBoxIndirect wants the template DWORD-aligned.
        aligned_.assign((bytes_.size() + 3) / 4, 0);
        memcpy(aligned_.data(), bytes_.data(), bytes_.size());
        return (const DLGTEMPLATE *)aligned_.data();
    }

private:
    template <class T> void Put(T v)
    {
        const BYTE *p = (const BYTE *)&v;
        bytes_.insert(bytes_.end(), p, p + sizeof v);
    }
    void String(const wchar_t *s)
    {
        // The test comes after the copy, so the terminating zero is written too, and an empty
        // string gives a single zero WORD.
        do Put<wchar_t>(*s);
        while (*s++);
    }
    std::vector<BYTE> bytes_;
    std::vector<DWORD> aligned_;
    size_t countAt_ = 0;
};

struct FormState {
    Script *script;
    std::wstring caption;
    int changes = 0;
};

// Declared early because the two call each other: ShowForm runs FormProc, whose Nested button runs
// ShowForm again.
INT_PTR ShowForm(Script &script, HWND owner, const std::wstring &caption);

// Escapes the bar that separates the fields of a record: "b|x" becomes "b\|x". Going byte by byte
// is sound in UTF-8, where no byte of a multibyte character equals an ASCII one.
std::string FieldText(const std::wstring &text)
{
    std::string out;
    for (char c : WideToUtf8(text)) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

void FillList(HWND list)
{
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t *headers[] = {L"Name", L"Value"};
    const int widths[] = {100, 60};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = (LPWSTR)headers[c];
        column.cx = widths[c];
        SendMessageW(list, LVM_INSERTCOLUMNW, c, (LPARAM)&column);
    }
    const struct { const wchar_t *name, *value; LPARAM param; } rows[] = {
        {L"表ソ", L"1", 10}, {L"b|x", L"2", 20}, {L"c", L"3", -30}};
    for (int n = 0; n < 3; ++n) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = n;
        item.pszText = (LPWSTR)rows[n].name;
        item.lParam = rows[n].param;
        // The row comes from `iItem`, not from the message's wParam, which must be 0 here.
        SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
        item.iSubItem = 1;
        item.pszText = (LPWSTR)rows[n].value;
        // Here wParam is the row, and `iSubItem` picks the second column.
        SendMessageW(list, LVM_SETITEMTEXTW, n, (LPARAM)&item);
    }
}

// Records the form's final state while its controls still exist, then ends it. The fields are
// caption, way of closing, edit text, check box, radio button, change count and minimized flag:
// `Nested|ok|abc|1|A|1|0` is a form closed with OK after one change notification.
void Close(HWND dialog, FormState *state, const char *how)
{
    wchar_t text[256] = L"";
    GetDlgItemTextW(dialog, FormEdit, text, 256);
    std::string line = FieldText(state->caption) + "|" + how + "|" + FieldText(text) + "|" +
                       (IsDlgButtonChecked(dialog, FormCheck) ? "1" : "0") + "|" +
                       (IsDlgButtonChecked(dialog, FormRadioB) ? "B" : "A") + "|" + std::to_string(state->changes) +
                       "|" + (IsIconic(dialog) ? "1" : "0");
    state->script->Record("test-dialog", line);
    // The result is IDCANCEL however the form closed; only the record tells the ways apart.
    EndDialog(dialog, IDCANCEL);
}

void ContextMenu(HWND dialog, FormState *state, LPARAM at)
{
    HMENU menu = CreatePopupMenu(), more = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, MenuCopy, L"&Copy");
    AppendMenuW(menu, MF_STRING, MenuPaste, L"&Paste");
    AppendMenuW(more, MF_STRING, MenuZap, L"&Zap");
    AppendMenuW(menu, MF_POPUP, (UINT_PTR)more, L"&More");
    // TPM_RETURNCMD hands back the chosen id, 0 when the menu is dismissed, instead of sending
    // WM_COMMAND. The casts to short keep the sign of screen coordinates left of or above the
    // primary monitor.
    int command = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, (short)LOWORD(at), (short)HIWORD(at), 0,
                                      dialog, nullptr);
    // Destroys the `more` submenu as well, since it is attached to this menu.
    DestroyMenu(menu);
    int row = (int)SendDlgItemMessageW(dialog, FormList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    // Zap with the second row selected gives `menu|203|1`; a dismissed menu with no row selected
    // gives `menu|0|-1`.
    state->script->Record("test-dialog", "menu|" + std::to_string(command) + "|" + std::to_string(row));
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    FormState *state = (FormState *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        // Stored before the controls are filled, so that messages sent to this procedure from then
        // on find it. The local `state` was read earlier and is not yet usable in this call.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CheckDlgButton(dialog, FormCheck, BST_CHECKED);
        CheckDlgButton(dialog, FormRadioA, BST_CHECKED);
        FillList(GetDlgItem(dialog, FormList));
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == FormEdit && HIWORD(wParam) == EN_CHANGE) ++state->changes;
        else if (id == FormNested) ShowForm(*state->script, dialog, L"Nested");
        else if (id == FormBox) {
            int answer = MessageBoxW(dialog, L"Box text", L"Box", MB_OKCANCEL | MB_ICONQUESTION);
            state->script->Record("test-dialog", "box|" + std::to_string(answer));
        }
        else if (id == IDOK || id == IDCANCEL) Close(dialog, state, id == IDOK ? "ok" : "cancel");
        return TRUE;
    }
    // Handled here because the default dialog procedure would turn it into an IDCANCEL command,
    // and the record would say "cancel" instead of "close".
    case WM_CLOSE:
        Close(dialog, state, "close");
        return TRUE;
    case WM_CONTEXTMENU:
        if ((HWND)wParam == GetDlgItem(dialog, FormList)) ContextMenu(dialog, state, lParam);
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR *n = (const NMHDR *)lParam;
        if (n->idFrom != FormList) return FALSE;
        if (n->code == LVN_ITEMCHANGED) {
            // Only a row gaining the selection counts. Moving from row 0 to row 2 also notifies
            // for row 0 losing it, but records just `select|2`.
            const NMLISTVIEW *v = (const NMLISTVIEW *)lParam;
            if ((v->uNewState & LVIS_SELECTED) && !(v->uOldState & LVIS_SELECTED))
                state->script->Record("test-dialog", "select|" + std::to_string(v->iItem));
        } else if (n->code == NM_DBLCLK || n->code == LVN_ITEMACTIVATE) {
            const NMITEMACTIVATE *a = (const NMITEMACTIVATE *)lParam;
            // A double click beside the rows gives the index -1.
            state->script->Record("test-dialog", std::string(n->code == NM_DBLCLK ? "dblclick|" : "activate|") +
                                                     std::to_string(a->iItem));
        }
        return TRUE;
    }
    }
    return FALSE;
}

// Returns only once the form has closed, so the template and the state can live on this stack
// frame while FormProc uses them. A nested form gets a state of its own but shares the script.
INT_PTR ShowForm(Script &script, HWND owner, const std::wstring &caption)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    // Registers the list view class; without it the list could not be created and the dialog would
    // fail to open.
    InitCommonControlsEx(&icc);
    Template t(caption.c_str(), 0, 200, 124);
    // A label with the id -1 (0xFFFF), as dialog templates give their statics: still a dialog.
    t.Item(L"Static", L"ラベル", 0xFFFF, SS_LEFT, 130, 46, 60, 8);
    t.Item(L"Edit", L"能|表", FormEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 8, 120, 12);
    t.Item(L"Button", L"&Check", FormCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 26, 60, 10);
    t.Item(L"Button", L"&A", FormRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 40, 40, 10);
    // Without WS_GROUP it belongs to the group begun by A, so checking one clears the other; the
    // WS_GROUP on the next button ends the group.
    t.Item(L"Button", L"&B", FormRadioB, BS_AUTORADIOBUTTON, 50, 40, 40, 10);
    t.Item(L"Button", L"&Nested", FormNested, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 8, 56, 50, 14);
    t.Item(L"Button", L"B&ox", FormBox, BS_PUSHBUTTON | WS_TABSTOP, 62, 56, 50, 14);
    t.Item(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 8, 50, 14);
    t.Item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 26, 50, 14);
    t.Item(WC_LISTVIEWW, L"", FormList, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 8, 76,
           184, 42);
    FormState state{&script, caption, 0};
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, FormProc, (LPARAM)&state);
}

void ShowOpenFile(Script &script, HWND owner, const std::string &folder)
{
    char name[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = owner;
    // Pairs of label and pattern, ended by an empty string: the last \0 together with the
    // literal's own terminator.
    ofn.lpstrFilter = "STKファイル(*.stk)\0*.stk\0すべてのファイル(*.*)\0*.*\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = "試験ファイル";
    ofn.Flags = OFN_HIDEREADONLY;
    // Zero means cancelled or failed; both are recorded as `open|cancel`.
    bool chosen = GetOpenFileNameA(&ofn) != 0;
    script.Record("test-dialog", chosen ? "open|" + FieldText(AnsiToWide(name)) : std::string("open|cancel"));
}

void ShowFolderBrowser(Script &script, HWND owner)
{
    char name[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = name;
    info.lpszTitle = "試験フォルダの選択";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) {
        script.Record("test-dialog", "browse|cancel");
        return;
    }
    char path[MAX_PATH] = "";
    bool named = SHGetPathFromIDListA(chosen, path) != FALSE;
    // The caller owns the returned item list, and it is freed only after the path has been read
    // from it.
    CoTaskMemFree(chosen);
    script.Record("test-dialog", named ? "browse|" + FieldText(AnsiToWide(path)) : std::string("browse|nopath"));
}

} // namespace

// Does not return until the dialog closes, so the verbs that answer it run inside its modal loop.
// Without a current editor the dialog has no owner. Only `open` reads a second argument, the
// folder to start in.
void ShowTestDialog(Script &script, const VerbArgs &a)
{
    Editor *e = Host::Instance().Current();
    HWND owner = e ? e->Window() : nullptr;
    if (a.Text(0) == L"form") ShowForm(script, owner, L"試験");
    else if (a.Text(0) == L"browse") ShowFolderBrowser(script, owner);
    else if (a.Text(0) == L"open") ShowOpenFile(script, owner, a.Count() >= 2 ? a.Ansi(1) : std::string());
    else script.Fail("test-dialog: unknown " + a.Ansi(0));
}

} // namespace hostsim
