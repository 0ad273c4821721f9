// The `dlg` verbs: they act on the topmost enabled dialog of the host's thread from inside its
// modal loop (the script's timer runs there), the way a user's keys and clicks reach it. Verbs
// that press or click post their input, so the command behind it runs after the verb returned
// and a dialog or box it opens can be driven by the next verb.
#include "hostsim/dialog_verbs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <stdio.h>

#include <vector>

#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "hostsim/script.h"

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

void WriteDialogFile(Script &script, HWND dialog, const std::wstring &dir)
{
    std::string out;
    auto put = [&](const char *key, const std::string &value) { out += std::string(key) + "=" + value + "\n"; };
    put("caption", LineValue(WindowText(dialog), false));
    put("owner", DescribeWindow(GetWindow(dialog, GW_OWNER)));
    put("focus", DescribeWindow(GetFocus()));
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        put("control", std::to_string(GetDlgCtrlID(c)) + "|" + LineValue(ClassOf(c), true) + "|" +
                           LineValue(WindowText(c), true) + "|" + CheckState(c));
    }
    if (IsOpenFileDialog(dialog)) {
        put("folder", LineValue(FolderShown(dialog), false));
        put("filter", FilterLine(dialog));
    }
    std::wstring file = dir + L"\\dialog.txt";
    if (!WriteWholeFile(WideToAnsi(file), out)) script.Fail("dlg dump: cannot write " + WideToAnsi(file));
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

void DlgDump(Script &script, const VerbArgs &a)
{
    std::wstring dir = script.DumpFolder(a.Text(0));
    MakeFolders(dir);
    WriteDialogFile(script, a.dialog, dir);
    script.Dump(a.Text(0));
}

const VerbEntry Verbs[] = {
    {L"file", 1, false, VerbRuns::InDialog, DlgFile},
    {L"type", 1, false, VerbRuns::InDialog, DlgType},
    {L"key", 1, false, VerbRuns::InDialog, DlgKey},
    {L"set", 2, false, VerbRuns::InDialog, DlgSet},
    {L"click", 1, false, VerbRuns::InDialog, DlgClick},
    {L"dump", 1, false, VerbRuns::InDialog, DlgDump},
};

} // namespace

const VerbEntry *DialogVerbs(size_t *count)
{
    *count = sizeof Verbs / sizeof Verbs[0];
    return Verbs;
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
