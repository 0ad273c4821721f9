// The settings dialog: shows the stored settings, lets the user pick the base folder in the
// system folder browser, checks the folder on OK and stores every setting.
#include "settings/settings_dialog.h"

#include <shlobj.h>
#include <string.h>

#include "base/caption.h"
#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

const wchar_t BrowseTitle[] = L"STK格納フォルダの選択";
const wchar_t BrowseErrorText[] = L"フォルダの選択でエラー発生";
const wchar_t NoFolderText[] = L"フォルダが指定されていません";
const wchar_t MissingFolderText[] = L"指定されたフォルダが存在しません";

enum { TypedUnits = 1024 };

// The check boxes with the flag each one stores, in the order they are stored.
struct FlagBox {
    int id;
    const wchar_t *value;
};
const FlagBox FlagBoxes[] = {
    {IDC_OWN_SHORTCUTS, ValueIsDefaultOn},
    {IDC_JUMP_SELECTS_TITLE, ValueIsJumpTitle},
    {IDC_JUMP_SCROLLS_TO_TOP, ValueIsJumpTop},
    {IDC_USE_PATH_VARIABLE, ValueIsEnvUse},
};

// Set while the status bar shows one of the messages below, so that a folder accepted later
// takes it away.
bool StatusShowsFolderProblem = false;

// The validation messages go to the status bar of the editor behind the dialog; before the
// host has named any editor window there is no status bar, and the box says it instead.
void ShowFolderProblem(HWND dialog, const wchar_t *text)
{
    if (IsWindow(PluginState.EditorWindow)) {
        ShowStatus(text, PluginState.EditorWindow);
        StatusShowsFolderProblem = true;
    } else {
        MessageBoxW(dialog, text, PluginCaption, MB_ICONERROR);
    }
}

void ClearFolderProblem()
{
    if (StatusShowsFolderProblem && IsWindow(PluginState.EditorWindow))
        ShowStatus(L"", PluginState.EditorWindow);
    StatusShowsFolderProblem = false;
}

// Drops the blanks and dots that end the text. The file system ignores them when it looks a
// folder up, so "base. " passes the existence check, yet every path built on the text as typed
// names a folder that does not exist. A last part of only dots ("." or "..") names a folder
// itself and keeps them; its trailing blanks go.
void TrimTrailingBlanksAndDots(wchar_t *text)
{
    size_t length = TextLength(text);
    size_t part = length;
    while (part > 0 && text[part - 1] != L'\\' && text[part - 1] != L'/' && text[part - 1] != L':')
        --part;
    bool onlyDots = true;
    for (size_t i = part; i < length; ++i)
        if (text[i] != L'.' && text[i] != L' ')
            onlyDots = false;
    while (length > part && (text[length - 1] == L' ' || (!onlyDots && text[length - 1] == L'.')))
        --length;
    text[length] = 0;
}

// "Z:" alone (or "Z:." and "Z:.."): the drive's current folder or one above it, which differ
// from process to process.
bool IsDriveWithoutFolder(const wchar_t *text)
{
    wchar_t letter = text[0];
    if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z')) || text[1] != L':')
        return false;
    for (const wchar_t *rest = text + 2; *rest; ++rest)
        if (*rest != L'.')
            return false;
    return true;
}

// The folder text of edit box 1004 as it will be stored: whole (a longer text than the
// system's limit would be stored cut, naming another folder), without trailing blanks and
// dots, and made full, since every host process would resolve a relative folder against its
// own current folder. What is checked afterwards is what is stored. 0 after the message.
int ReadFolderBox(HWND dialog, wchar_t (&folder)[PathUnits])
{
    folder[0] = 0;
    // Read with room to spare, so a text longer than a path is seen whole as too long.
    wchar_t typed[TypedUnits] = L"";
    GetDlgItemTextW(dialog, IDC_BASE_DIR, typed, TypedUnits);
    size_t length = TextLength(typed);
    if (length > PathUnits - 1) {
        ShowFolderProblem(dialog, MissingFolderText);
        return 0;
    }
    TrimTrailingBlanksAndDots(typed);
    if (!typed[0] || IsDriveWithoutFolder(typed)) {
        ShowFolderProblem(dialog, NoFolderText);
        return 0;
    }
    DWORD full = GetFullPathNameW(typed, PathUnits, folder, NULL);
    if (full == 0 || full >= PathUnits) {
        folder[0] = 0;
        ShowFolderProblem(dialog, MissingFolderText);
        return 0;
    }
    // The full form may end in what ".." or a blank last part left behind.
    TrimTrailingBlanksAndDots(folder);
    if (!folder[0]) {
        ShowFolderProblem(dialog, NoFolderText);
        return 0;
    }
    return 1;
}

INT_PTR OnInitDialog(HWND dialog)
{
    CheckRadioButton(dialog, IDC_MENU_AT_MOUSE, IDC_MENU_AT_CARET,
                     GetFlag(ValueIsCaret) ? IDC_MENU_AT_CARET : IDC_MENU_AT_MOUSE);
    for (const FlagBox &box : FlagBoxes)
        CheckDlgButton(dialog, box.id, GetFlag(box.value) ? BST_CHECKED : BST_UNCHECKED);
    wchar_t folder[PathUnits] = L"";
    ReadBaseDir(folder);
    SetDlgItemTextW(dialog, IDC_BASE_DIR, folder);
    return TRUE; // the focus goes to the first tab stop, OK
}

void OnBrowse(HWND dialog)
{
    wchar_t folder[PathUnits] = L"";
    if (BrowseForBaseFolder(dialog, folder))
        SetDlgItemTextW(dialog, IDC_BASE_DIR, folder);
}

void OnOk(HWND dialog)
{
    wchar_t folder[PathUnits];
    if (!ReadFolderBox(dialog, folder) || !ValidateBaseFolder(folder, dialog))
        return; // the dialog stays open; nothing is stored
    SetFlag(ValueIsCaret, IsDlgButtonChecked(dialog, IDC_MENU_AT_CARET) == BST_CHECKED ? 1 : 0);
    for (const FlagBox &box : FlagBoxes)
        SetFlag(box.value, IsDlgButtonChecked(dialog, box.id) == BST_CHECKED ? 1 : 0);
    WriteBaseDir(folder);
    ClearFolderProblem();
    EndDialog(dialog, IDOK);
}

} // namespace

int ValidateBaseFolder(const wchar_t *path, HWND dialog)
{
    if (!path[0]) {
        ShowFolderProblem(dialog, NoFolderText);
        return 0;
    }
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        ShowFolderProblem(dialog, MissingFolderText);
        return 0;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ShowFolderProblem(dialog, NoFolderText);
        return 0;
    }
    return 1;
}

int BrowseForBaseFolder(HWND owner, wchar_t *buffer)
{
    BROWSEINFOW info;
    ZeroMemory(&info, sizeof info);
    info.hwndOwner = owner;
    info.pidlRoot = NULL; // the desktop
    info.pszDisplayName = buffer;
    info.lpszTitle = BrowseTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return 0;
    BOOL converted = SHGetPathFromIDListW(chosen, buffer);
    CoTaskMemFree(chosen); // on every path, also when the choice has no path
    if (!converted) {
        buffer[0] = 0;
        MessageBoxW(owner, BrowseErrorText, PluginCaption, MB_OK);
        return 0;
    }
    return 1;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(dialog);
            break;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            break;
        case IDC_BROWSE_BASE_DIR:
            if (HIWORD(wParam) == BN_CLICKED)
                OnBrowse(dialog);
            break;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR ShowSettingsDialog(HWND owner)
{
    return DialogBoxParamW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDD_SETTINGS), owner,
                           SettingsDialogProc, 0);
}
