// hostsim's own dialogs, shown by the verb `test-dialog`, so that the dialog verbs can be
// tried on known controls without a plug-in command that opens one. Each dialog records how
// it closed in the dump as `test-dialog=` lines.
#include "hostsim/dialog_verbs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "hostsim/host.h"
#include "hostsim/script.h"

namespace hostsim {

namespace {

enum {
    FormEdit = 100,
    FormCheck = 101,
    FormRadioA = 102,
    FormRadioB = 103,
    FormNested = 104,
    FormBox = 105,
};

// A dialog template in memory (DLGTEMPLATE and its items), built item by item.
class Template {
public:
    Template(const wchar_t *caption, DWORD style, short cx, short cy)
    {
        Put<DWORD>(style | DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Put<DWORD>(0);
        countAt_ = bytes_.size();
        Put<WORD>(0);
        Put<short>(10), Put<short>(10), Put<short>(cx), Put<short>(cy);
        Put<WORD>(0); // no menu
        Put<WORD>(0); // the dialog class
        String(caption);
        Put<WORD>(9);
        String(L"MS Shell Dlg");
    }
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

INT_PTR ShowForm(Script &script, HWND owner, const std::wstring &caption);

std::string FieldText(const std::wstring &text)
{
    std::string out;
    for (char c : WideToUtf8(text)) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    FormState *state = (FormState *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CheckDlgButton(dialog, FormCheck, BST_CHECKED);
        CheckDlgButton(dialog, FormRadioA, BST_CHECKED);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == FormEdit && HIWORD(wParam) == EN_CHANGE) ++state->changes;
        else if (id == FormNested) ShowForm(*state->script, dialog, L"Nested");
        else if (id == FormBox) MessageBoxW(dialog, L"Box text", L"Box", MB_OKCANCEL | MB_ICONQUESTION);
        else if (id == IDOK || id == IDCANCEL) {
            wchar_t text[256] = L"";
            GetDlgItemTextW(dialog, FormEdit, text, 256);
            std::string line = FieldText(state->caption) + "|" + (id == IDOK ? "ok" : "cancel") + "|" +
                               FieldText(text) + "|" + (IsDlgButtonChecked(dialog, FormCheck) ? "1" : "0") + "|" +
                               (IsDlgButtonChecked(dialog, FormRadioB) ? "B" : "A") + "|" +
                               std::to_string(state->changes);
            state->script->Record("test-dialog", line);
            EndDialog(dialog, id);
        }
        return TRUE;
    }
    }
    return FALSE;
}

INT_PTR ShowForm(Script &script, HWND owner, const std::wstring &caption)
{
    Template t(caption.c_str(), 0, 200, 120);
    t.Item(L"Edit", L"能|表", FormEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 8, 120, 12);
    t.Item(L"Button", L"&Check", FormCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 26, 60, 10);
    t.Item(L"Button", L"&A", FormRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 40, 40, 10);
    t.Item(L"Button", L"&B", FormRadioB, BS_AUTORADIOBUTTON, 50, 40, 40, 10);
    t.Item(L"Button", L"&Nested", FormNested, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 8, 56, 50, 14);
    t.Item(L"Button", L"B&ox", FormBox, BS_PUSHBUTTON | WS_TABSTOP, 62, 56, 50, 14);
    t.Item(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 8, 50, 14);
    t.Item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 26, 50, 14);
    FormState state{&script, caption, 0};
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner, FormProc, (LPARAM)&state);
}

void ShowOpenFile(Script &script, HWND owner, const std::string &folder)
{
    char name[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "STKファイル(*.stk)\0*.stk\0すべてのファイル(*.*)\0*.*\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = "試験ファイル";
    ofn.Flags = OFN_HIDEREADONLY;
    bool chosen = GetOpenFileNameA(&ofn) != 0;
    script.Record("test-dialog", chosen ? "open|" + FieldText(AnsiToWide(name)) : std::string("open|cancel"));
}

} // namespace

void ShowTestDialog(Script &script, const VerbArgs &a)
{
    Editor *e = Host::Instance().Current();
    HWND owner = e ? e->Window() : nullptr;
    if (a.Text(0) == L"form") ShowForm(script, owner, L"試験");
    else if (a.Text(0) == L"open") ShowOpenFile(script, owner, a.Count() >= 2 ? a.Ansi(1) : std::string());
    else script.Fail("test-dialog: unknown " + a.Ansi(0));
}

} // namespace hostsim
