// The favourites window (dialog 115) and its context menu (116). The list lives in the
// settings key and is written back whole after every change, so every host process sees
// the same list when its window opens next.
#include "lists/favorites.h"

#include <commctrl.h>
#include <stdlib.h>
#include <string.h>

#include "base/caption.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "handover/host_launch.h"
#include "host/host_editor.h"
#include "lists/list_menu.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

const wchar_t FileColumnHeader[] = L"お気に入りファイル";
const wchar_t PathColumnHeader[] = L"フルパス";
const wchar_t SeveralSelectedText[] = L"複数選択されています";
const wchar_t ListFullText[] = L"これ以上登録できません。";
const wchar_t NeverSavedText[] = L"保存していないファイルは登録できません。";
const wchar_t RemoveQuestionText[] = L"選択されたお気に入りを削除しますか?";
const wchar_t RemoveQuestionCaption[] = L"削除の確認";

enum {
    FileColumnWidth = 200,
    PathColumnWidth = 0, // hidden until the user widens it
};

void ShowError(HWND list, const wchar_t *text)
{
    MessageBoxW(list, text, PluginCaption, MB_ICONERROR);
}

int EntryCount(HWND list)
{
    return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
}

// Column 1 of `index` into a PathUnits buffer.
void EntryPath(HWND list, int index, wchar_t (&path)[PathUnits])
{
    path[0] = 0;
    LVITEMW item;
    ZeroMemory(&item, sizeof item);
    item.iSubItem = 1;
    item.pszText = path;
    item.cchTextMax = PathUnits;
    SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)index, (LPARAM)&item);
    path[PathUnits - 1] = 0;
}

// Inserts an entry at `index` with the file name in column 0 and the path in column 1.
void InsertEntry(HWND list, int index, const wchar_t *path)
{
    // The file name follows the last backslash; a path without one shows no name.
    size_t after = TextAfterLast(path, L'\\');
    wchar_t name[PathUnits] = L"";
    if (after > 0)
        TextCopy(name, path + after);

    LVITEMW item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = name;
    int at = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
    if (at < 0)
        return;
    LVITEMW sub;
    ZeroMemory(&sub, sizeof sub);
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t *>(path);
    SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)at, (LPARAM)&sub);
}

// The first selected entry, -1 when none. Reports several selected with its box.
int SelectedEntry(HWND list)
{
    int selected = (int)SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected <= 0)
        return -1;
    if (selected > 1) {
        ShowError(list, SeveralSelectedText);
        return -1;
    }
    return (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, MAKELPARAM(LVNI_SELECTED, 0));
}

enum StoredFavorite { FavoriteMissing, FavoriteRead, FavoriteUnreadable };

// Reads one stored favourite whole, however long it is. A value that is there but cannot be
// shown (another type, empty, longer than a path) is unreadable: its position is kept as it
// is, so that neither the entries behind it nor the value itself are lost by the next save.
StoredFavorite ReadFavorite(HKEY key, const wchar_t *name, wchar_t (&path)[PathUnits])
{
    path[0] = 0;
    if (SettingValueMissing(key, name))
        return FavoriteMissing;
    DWORD type = 0;
    DWORD size = 0;
    void *data = NULL;
    // A value that grew while it was read (another host saved the list) is read again.
    if (!ReadSettingData(key, name, &type, &data, &size) || type != REG_SZ || size == 0) {
        free(data);
        return FavoriteUnreadable;
    }
    StoredFavorite result = FavoriteUnreadable;
    // The data need not hold a NUL.
    size_t length = TextLength((const wchar_t *)data, size / sizeof(wchar_t));
    if (length > 0 && length <= PathUnits - 1 && TextCopyN(path, PathUnits, (const wchar_t *)data, length))
        result = FavoriteRead;
    free(data);
    return result;
}

// Marks the positions that hold an unreadable value, as the key holds them now (another host
// may have saved meanwhile); returns how many there are.
int UnreadablePositions(HKEY key, bool (&kept)[FavoritesLimit])
{
    int count = 0;
    for (int position = 0; position < FavoritesLimit; ++position) {
        wchar_t name[FavoriteValueNameUnits];
        FavoriteValueName(name, position);
        wchar_t path[PathUnits];
        kept[position] = key && ReadFavorite(key, name, path) == FavoriteUnreadable;
        count += kept[position] ? 1 : 0;
    }
    return count;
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
        SendMessageW(PluginState.FavoritesControl, LVM_GETSELECTEDCOUNT, 0, 0) > 0)
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

} // namespace

void SetUpFavoritesColumns(HWND list)
{
    struct Column {
        const wchar_t *header;
        int width;
    } const columns[] = {{FileColumnHeader, FileColumnWidth}, {PathColumnHeader, PathColumnWidth}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column;
        ZeroMemory(&column, sizeof column);
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t *>(columns[i].header);
        column.cx = columns[i].width;
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&column);
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void LoadFavorites(HWND list)
{
    {
        SettingsKeyGuard key;
        if (!key)
            return;
        for (int position = 0; position < FavoritesLimit; ++position) {
            wchar_t name[FavoriteValueNameUnits];
            FavoriteValueName(name, position);
            wchar_t path[PathUnits];
            // Every position: a gap or an unreadable value hides none of the later ones.
            if (ReadFavorite(key, name, path) == FavoriteRead)
                InsertEntry(list, EntryCount(list), path);
        }
    }
    if (EntryCount(list) > 0) {
        LVITEMW state;
        ZeroMemory(&state, sizeof state);
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, (LPARAM)&state);
    }
}

int SaveFavorites(HWND list)
{
    // One open key for the whole save: the new values go over the old ones first and only
    // the positions behind the list are deleted, so a failed open loses nothing and a process
    // loading meanwhile never finds the list empty. Unreadable values stay where they are; the
    // entries fill the other positions in list order.
    SettingsKeyGuard key;
    if (!key)
        return 0;
    bool kept[FavoritesLimit];
    UnreadablePositions(key, kept);
    int count = EntryCount(list);
    int entry = 0;
    for (int position = 0; position < FavoritesLimit; ++position) {
        if (kept[position])
            continue;
        wchar_t name[FavoriteValueNameUnits];
        FavoriteValueName(name, position);
        if (entry < count) {
            wchar_t path[PathUnits];
            EntryPath(list, entry++, path);
            WriteSettingText(key, name, path);
        } else {
            DeleteSettingValue(key, name); // a missing value is no error
        }
    }
    return 1;
}

int DeleteFavoriteValues()
{
    SettingsKeyGuard key;
    if (!key)
        return 0;
    for (int position = 0; position < FavoritesLimit; ++position) {
        wchar_t name[FavoriteValueNameUnits];
        FavoriteValueName(name, position);
        DeleteSettingValue(key, name);
    }
    return 1;
}

int OpenSelectedFavorite(HWND list)
{
    int index = SelectedEntry(list);
    if (index < 0)
        return 0;
    wchar_t path[PathUnits];
    EntryPath(list, index, path);
    // A favourite whose file is gone stays in the list and opens nothing, silently.
    if (!path[0] || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return OpenInNewHost(path);
}

int AddCurrentFileToFavorites(HWND list)
{
    int kept = 0;
    {
        // The unreadable values hold their positions, so they count against the limit.
        SettingsKeyGuard key;
        bool positions[FavoritesLimit];
        kept = UnreadablePositions(key, positions);
    }
    if (EntryCount(list) + kept >= FavoritesLimit) {
        ShowError(list, ListFullText);
        return 0;
    }
    wchar_t path[PathUnits] = L"";
    int read = GetFilePathOrRefuse(path);
    if (read == PathTooLong)
        return 0; // a cut name would be another file's
    if (read == PathNeverSaved) {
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
    if (MessageBoxW(list, RemoveQuestionText, RemoveQuestionCaption,
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    SendMessageW(list, LVM_DELETEITEM, (WPARAM)index, 0);
    // No entry is selected afterwards, so the next removal needs a new choice.
    LVITEMW state;
    ZeroMemory(&state, sizeof state);
    state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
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

int CmdFavorites(HWND owner)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    return DialogBoxParamW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDD_FAVORITES), owner,
                           FavoritesDialogProc, 0) > 0;
}
