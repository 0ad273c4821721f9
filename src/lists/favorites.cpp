// The favourites window (dialog 115) and its context menu (116). The list lives in the
// settings key and is written back whole after every change, so every host process sees
// the same list when its window opens next.
#include "lists/favorites.h"

#include <commctrl.h>
#include <stdlib.h>
#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"
#include "handover/host_launch.h"
#include "host/host_editor.h"
#include "lists/list_menu.h"
#include "memo/settings_store.h"
#include "resources/resource.h"

namespace {

const char ErrorCaption[] = "QiroOrvel";
const char FileColumnHeader[] = "お気に入りファイル";
const char PathColumnHeader[] = "フルパス";
const char SeveralSelectedText[] = "複数選択されています";
const char ListFullText[] = "これ以上登録できません。";
const char NeverSavedText[] = "保存していないファイルは登録できません。";
const char RemoveQuestionText[] = "選択されたお気に入りを削除しますか?";
const char RemoveQuestionCaption[] = "削除の確認";

enum {
    FileColumnWidth = 200,
    PathColumnWidth = 0, // hidden until the user widens it
    NameBytes = 16,
};

// "frtfile" and the position as two decimal digits, 00 to 31.
void ValueName(char (&name)[NameBytes], int position)
{
    TextCopy(name, "frtfile");
    char digits[3] = {(char)('0' + position / 10 % 10), (char)('0' + position % 10), '\0'};
    TextAppend(name, digits);
}

void ShowError(HWND list, const char *text)
{
    MessageBoxA(list, text, ErrorCaption, MB_ICONERROR);
}

int EntryCount(HWND list)
{
    return (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
}

// Column 1 of `index` into a 260-byte buffer.
void EntryPath(HWND list, int index, char (&path)[PathBytes])
{
    path[0] = '\0';
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.iSubItem = 1;
    item.pszText = path;
    item.cchTextMax = PathBytes;
    SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)index, (LPARAM)&item);
    path[PathBytes - 1] = '\0';
}

// Inserts an entry at `index` with the file name in column 0 and the path in column 1.
void InsertEntry(HWND list, int index, const char *path)
{
    // The file name follows the last backslash that is not the trail byte of a double-byte
    // character; a path without one shows no name.
    size_t after = TextAfterLast(path, '\\');
    char name[PathBytes] = "";
    if (after > 0)
        TextCopy(name, path + after);

    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = name;
    int at = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    if (at < 0)
        return;
    LVITEMA sub;
    ZeroMemory(&sub, sizeof sub);
    sub.iSubItem = 1;
    sub.pszText = const_cast<char *>(path);
    SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)at, (LPARAM)&sub);
}

// The first selected entry, -1 when none. Reports several selected with its box.
int SelectedEntry(HWND list)
{
    int selected = (int)SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected <= 0)
        return -1;
    if (selected > 1) {
        ShowError(list, SeveralSelectedText);
        return -1;
    }
    return (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, MAKELPARAM(LVNI_SELECTED, 0));
}

enum StoredFavorite { FavoriteEnd, FavoriteRead, FavoriteTooLong };

// Reads one stored favourite whole, however long it is, so that one overlong value costs
// only its own entry: with a read cut at the buffer, it would read as empty, end the list,
// and every later favourite would be deleted by the next save.
StoredFavorite ReadFavorite(HKEY key, const char *name, char (&path)[PathBytes])
{
    path[0] = '\0';
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return FavoriteEnd;
    char *data = (char *)malloc(size);
    if (!data)
        return FavoriteTooLong; // only this entry is lost
    DWORD got = size;
    StoredFavorite result = FavoriteEnd;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE *)data, &got) == ERROR_SUCCESS &&
        type == REG_SZ && got <= size) {
        size_t length = strnlen(data, got); // the data need not hold a NUL
        if (length > PathBytes - 1)
            result = FavoriteTooLong;
        else if (length > 0)
            // a text ending in half a double-byte character would be stored cut: skipped too
            result = TextCopyN(path, PathBytes, data, length) ? FavoriteRead : FavoriteTooLong;
    }
    free(data);
    return result;
}

// The context menu (116). 1 only when the chosen entry was opened, which closes the window.
int RunFavoritesMenu(HWND list)
{
    switch (TrackListMenu(list, IDR_FAVORITES_MENU)) {
    case IDM_FAV_OPEN:
        return OpenSelectedFavorite(list);
    case IDM_FAV_ADD:
        AddCurrentFileToFavorites(list);
        return 0;
    case IDM_FAV_REMOVE:
        RemoveSelectedFavorite(list);
        return 0;
    default:
        return 0;
    }
}

INT_PTR OnInitDialog(HWND dialog)
{
    PluginState.FavoritesControl = GetDlgItem(dialog, IDC_FAVORITES_LIST);
    SetUpFavoritesColumns(PluginState.FavoritesControl);
    LoadFavorites(PluginState.FavoritesControl);
    return TRUE;
}

void OnCommand(HWND dialog, int id)
{
    if (id == IDOK) {
        // Enter or the double click: the window closes whether or not a host started.
        OpenSelectedFavorite(PluginState.FavoritesControl);
        EndDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
}

void OnNotify(HWND dialog, const NMHDR *header)
{
    if (header->hwndFrom == PluginState.FavoritesControl && header->code == (UINT)NM_DBLCLK &&
        SendMessageA(PluginState.FavoritesControl, LVM_GETSELECTEDCOUNT, 0, 0) > 0)
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

} // namespace

void SetUpFavoritesColumns(HWND list)
{
    struct Column {
        const char *header;
        int width;
    } const columns[] = {{FileColumnHeader, FileColumnWidth}, {PathColumnHeader, PathColumnWidth}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNA column;
        ZeroMemory(&column, sizeof column);
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char *>(columns[i].header);
        column.cx = columns[i].width;
        column.iSubItem = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&column);
    }
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void LoadFavorites(HWND list)
{
    {
        SettingsKeyGuard key;
        if (!key)
            return;
        for (int position = 0; position < FavoritesLimit; ++position) {
            char name[NameBytes];
            ValueName(name, position);
            char path[PathBytes];
            StoredFavorite read = ReadFavorite(key, name, path);
            if (read == FavoriteEnd)
                break; // an empty value ends the list, even with later values stored
            if (read == FavoriteRead)
                InsertEntry(list, EntryCount(list), path);
        }
    }
    if (EntryCount(list) > 0) {
        LVITEMA state;
        ZeroMemory(&state, sizeof state);
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, (LPARAM)&state);
    }
}

int SaveFavorites(HWND list)
{
    // One open key for the whole save: the new values go over the old ones first and only
    // the positions behind the list are deleted, so a failed open loses nothing and a process
    // loading meanwhile never finds the list empty.
    SettingsKeyGuard key;
    if (!key)
        return 0;
    int count = EntryCount(list);
    if (count > FavoritesLimit)
        count = FavoritesLimit;
    for (int position = 0; position < count; ++position) {
        char name[NameBytes];
        ValueName(name, position);
        char path[PathBytes];
        EntryPath(list, position, path);
        WriteSettingText(key, name, path);
    }
    for (int position = count; position < FavoritesLimit; ++position) {
        char name[NameBytes];
        ValueName(name, position);
        RegDeleteValueA(key, name); // a missing value is no error
    }
    return 1;
}

int DeleteFavoriteValues()
{
    SettingsKeyGuard key;
    if (!key)
        return 0;
    for (int position = 0; position < FavoritesLimit; ++position) {
        char name[NameBytes];
        ValueName(name, position);
        RegDeleteValueA(key, name);
    }
    return 1;
}

int OpenSelectedFavorite(HWND list)
{
    int index = SelectedEntry(list);
    if (index < 0)
        return 0;
    char path[PathBytes];
    EntryPath(list, index, path);
    // A favourite whose file is gone stays in the list and opens nothing, silently.
    if (!path[0] || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return OpenInNewHost(path);
}

int AddCurrentFileToFavorites(HWND list)
{
    if (EntryCount(list) >= FavoritesLimit) {
        ShowError(list, ListFullText);
        return 0;
    }
    char path[HostPathBytes] = "";
    GetFilePath(path);
    if (!path[0]) {
        ShowError(list, NeverSavedText);
        return 0;
    }
    // Duplicates are kept; the selected entry keeps its selection one row lower.
    InsertEntry(list, 0, path);
    SaveFavorites(list);
    return 1;
}

int RemoveSelectedFavorite(HWND list)
{
    int index = SelectedEntry(list);
    if (index < 0)
        return 0;
    if (MessageBoxA(list, RemoveQuestionText, RemoveQuestionCaption,
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    SendMessageA(list, LVM_DELETEITEM, (WPARAM)index, 0);
    // No entry is selected afterwards, so the next removal needs a new choice.
    LVITEMA state;
    ZeroMemory(&state, sizeof state);
    state.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
    SaveFavorites(list);
    return 1;
}

INT_PTR CALLBACK FavoritesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return FALSE;
    case WM_NOTIFY:
        OnNotify(dialog, (const NMHDR *)lParam);
        return FALSE;
    case WM_CONTEXTMENU:
        if (RunFavoritesMenu(PluginState.FavoritesControl))
            EndDialog(dialog, IDOK);
        return FALSE;
    case WM_SIZE:
        MoveWindow(PluginState.FavoritesControl, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CmdFavorites(HWND owner)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    return DialogBoxParamA(PluginState.ModuleHandle, MAKEINTRESOURCEA(IDD_FAVORITES), owner,
                           FavoritesDialogProc, 0);
}
