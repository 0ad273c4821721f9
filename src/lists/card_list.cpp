#include "lists/card_list.h"

#include <commctrl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "host/host_editor.h"
#include "lists/card_scan.h"
#include "lists/list_menu.h"
#include "memo/settings_store.h"
#include "resources/resource.h"

namespace {

const char ErrorCaption[] = "QiroOrvel";
const char NothingSelectedText[] = "選択されていません";
const char SeveralSelectedText[] = "複数選択されています";
const char NoSuchLineText[] = "行は存在しません"; // behind the line number
const char UntitledPath[] = "C:\\無題";

const int DefaultStampWidth = 120;
const int DefaultTitleWidth = 280;
const int DefaultWidth = 420;
const int DefaultHeight = 230;
// A stored value that reads as this is missing (no real rectangle has it).
const int Missing = INT_MIN;

// The rows shown by the open list, kept beside the list view: the copy and the preselection
// read them in one pass over memory instead of two list-view reads per row.
CardRows ShownRows;
HWND ShownRowsList;

void ForgetShownRows()
{
    FreeCardRows(&ShownRows);
    ShownRowsList = NULL;
}

// Decimal text of `number` at the end of `buffer`.
void AppendNumber(char *buffer, size_t capacity, int number)
{
    char digits[16];
    char *p = digits + sizeof digits;
    *--p = '\0';
    unsigned magnitude = number < 0 ? 0u - (unsigned)number : (unsigned)number;
    do {
        *--p = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        *--p = '-';
    TextAppend(buffer, capacity, p);
}

void ErrorBox(HWND list, const char *text)
{
    MessageBoxA(list, text, ErrorCaption, MB_ICONERROR);
}

int ItemCount(HWND list) { return (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }
int SelectedCount(HWND list) { return (int)SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0); }

void AddColumn(HWND list, int index, const char *header, int width)
{
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = (LPSTR)header;
    column.cx = width;
    column.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)index, (LPARAM)&column);
}

void SetItemState(HWND list, int index, UINT state)
{
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

// The rows into the list: the count first and the list's redraw off, so that 100,000 rows
// cost one insertion each and no repaint.
void FillList(HWND list, const CardRows &rows)
{
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_SETITEMCOUNT, (WPARAM)rows.count, 0);
    for (size_t i = 0; i < rows.count; ++i) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = (int)i;
        item.pszText = (LPSTR)RowStamp(rows, i);
        item.lParam = (LPARAM)rows.rows[i].markLine;
        int index = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        if (index < 0)
            continue;
        LVITEMA title = {};
        title.iSubItem = 1;
        title.pszText = (LPSTR)RowTitle(rows, i);
        SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)index, (LPARAM)&title);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

void SelectFirstRow(HWND list, const CardRows &rows, int preselect)
{
    if (rows.count == 0)
        return;
    int index = 0;
    if (preselect) {
        index = -1;
        for (size_t i = 0; i < rows.count; ++i) {
            if (lstrcmpiA(RowStamp(rows, i), PluginState.PreselectStamp) == 0) {
                index = (int)i;
                break;
            }
        }
        // A stamp that matches no row leaves the list without a selection.
        if (index < 0)
            return;
        SendMessageA(list, LVM_ENSUREVISIBLE, (WPARAM)index, TRUE);
    }
    SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED);
}

// The rows of a list that this window did not fill, read back from its items.
int ReadListRows(HWND list, CardRows *rows)
{
    int n = ItemCount(list);
    for (int i = 0; i < n; ++i) {
        char stamp[LineBytes] = "";
        char title[LineBytes] = "";
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
        LVITEMA text = {};
        text.cchTextMax = LineBytes;
        text.pszText = stamp;
        SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)i, (LPARAM)&text);
        text.iSubItem = 1;
        text.pszText = title;
        SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)i, (LPARAM)&text);
        if (!AppendCardRow(rows, stamp, strlen(stamp), title, strlen(title), (int)item.lParam))
            return 0;
    }
    return 1;
}

// Copies `bytes` bytes to `end` and moves it on. The fields are short (a stamp, a title, a
// path): fixed-size moves, the last one overlapping inside the field, cost far less than a
// library call per field, and touch no byte outside the field at either end.
inline void Put(char *&end, const char *text, size_t bytes)
{
    if (bytes >= 16 && bytes <= 128) {
        for (size_t i = 0; i + 16 < bytes; i += 16)
            memcpy(end + i, text + i, 16);
        memcpy(end + bytes - 16, text + bytes - 16, 16);
    } else if (bytes >= 8 && bytes < 16) {
        memcpy(end, text, 8);
        memcpy(end + bytes - 8, text + bytes - 8, 8);
    } else if (bytes < 8) {
        for (size_t i = 0; i < bytes; ++i)
            end[i] = text[i];
    } else {
        memcpy(end, text, bytes);
    }
    end += bytes;
}

// The whole copy, built straight into a clipboard block of exactly the size the rows need;
// NULL when the size would overflow or memory cannot be had.
HGLOBAL BuildCopy(const CardRows &rows, int indexForm, const char *path)
{
    size_t pathBytes = strlen(path);
    // The rows' text holds each row as "stamp NUL title NUL"; a row of the copy is that plus
    // "\r\n" in place of the NULs (list form "stamp title\r\n"), or plus the path, a TAB and
    // two quotes (index form "title\tpath\"stamp\"\r\n").
    size_t extra = indexForm ? pathBytes + 3 : 1;
    if (rows.count && extra > (SIZE_MAX - 1 - rows.textUsed) / rows.count)
        return NULL;
    size_t total = rows.textUsed + rows.count * extra + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total);
    if (!block)
        return NULL;
    char *copy = (char *)GlobalLock(block);
    if (!copy) {
        GlobalFree(block);
        return NULL;
    }
    char *end = copy;
    for (size_t i = 0; i < rows.count; ++i) {
        const CardRow &row = rows.rows[i];
        if (indexForm) {
            Put(end, RowTitle(rows, i), row.titleBytes);
            *end++ = '\t';
            Put(end, path, pathBytes);
            *end++ = '"';
            Put(end, RowStamp(rows, i), row.stampBytes);
            *end++ = '"';
            *end++ = '\r';
        } else {
            // The row is held as "stamp NUL title NUL": one copy, then the blank and the CR
            // take the places of the two NULs.
            Put(end, RowStamp(rows, i), (size_t)row.stampBytes + 1 + row.titleBytes + 1);
            end[-(int)row.titleBytes - 2] = ' ';
            end[-1] = '\r';
        }
        *end++ = '\n';
    }
    *end = '\0';
    GlobalUnlock(block);
    return block;
}

// A global block holding `bytes` bytes copied from `data`; NULL when it cannot be had.
HGLOBAL GlobalCopy(const void *data, size_t bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return NULL;
    void *target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return NULL;
    }
    memcpy(target, data, bytes);
    GlobalUnlock(block);
    return block;
}

// Hands a block of ANSI text to the clipboard, the system's locale beside it so that a
// reader knows the code page. The block is the clipboard's afterwards, or freed when any
// step failed. 1 when the clipboard holds the text.
int PlaceOnClipboard(HGLOBAL text)
{
    LCID system = GetSystemDefaultLCID();
    HGLOBAL locale = GlobalCopy(&system, sizeof system);
    int placed = 0;
    if (text && locale && OpenClipboard(PluginState.EditorWindow)) {
        if (EmptyClipboard() && SetClipboardData(CF_TEXT, text)) {
            placed = 1;
            text = NULL;
            if (SetClipboardData(CF_LOCALE, locale))
                locale = NULL;
        }
        CloseClipboard();
    }
    if (text)
        GlobalFree(text);
    if (locale)
        GlobalFree(locale);
    return placed;
}

// Context menu 114: its commands and what each runs.
struct ListMenuRow {
    int id;
    void (*run)(HWND list);
};

const ListMenuRow ListMenu[] = {
    {IDM_LIST_COPY, [](HWND list) { CopyCardList(list, 0); }},
    // The new host opens a document holding the clipboard's text, even when nothing was copied.
    {IDM_LIST_COPY_PASTE_NEW, [](HWND list) { CopyCardList(list, 0); OpenInNewHost("/i"); }},
    {IDM_LIST_COPY_INDEX, [](HWND list) { CopyCardList(list, 1); }},
};

void ShowListMenu(HWND list)
{
    int chosen = TrackListMenu(list, IDR_CARD_LIST_MENU);
    for (const ListMenuRow &row : ListMenu) {
        if (row.id == chosen) {
            row.run(list);
            break;
        }
    }
}

void OpenCardList(HWND dialog, int preselect)
{
    POINT caret = GetCaret(PosView);
    POINT scroll = GetScroll();
    // The user's selection too: the walk selects the whole text and every jump moves the caret.
    POINT selStart = GetSelStart(PosView);
    POINT selEnd = GetSelEnd(PosView);

    HWND list = GetDlgItem(dialog, IDC_CARD_LIST);
    PluginState.CardListControl = list;
    int stampWidth = DefaultStampWidth;
    int titleWidth = DefaultTitleWidth;
    {
        SettingsKeyGuard key;
        stampWidth = ReadSettingInt(key, "clm0", DefaultStampWidth);
        titleWidth = ReadSettingInt(key, "clm1", DefaultTitleWidth);
    }
    AddColumn(list, 0, "登録日時", stampWidth);
    AddColumn(list, 1, "タイトル", titleWidth);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

    SetRedraw(0);
    ScanCards(list, preselect);

    char path[PathBytes];
    GetFilePath(path);
    if (!path[0])
        TextCopy(path, UntitledPath);
    // Room for the longest file name behind the count.
    char caption[PathBytes + 32] = "Card: ";
    AppendNumber(caption, sizeof caption, ItemCount(list));
    TextAppend(caption, "枚 ");
    TextAppend(caption, path + TextAfterLast(path, '\\'));
    SetWindowTextA(dialog, caption);

    PlaceCardList(dialog);
    // The list had the template's size when the row was preselected; the placement may have
    // made it lower since.
    int shown = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (preselect && shown >= 0)
        SendMessageA(list, LVM_ENSUREVISIBLE, (WPARAM)shown, TRUE);

    // The first selection jumped; the opening leaves the editor where it was.
    bool selected = selStart.x != selEnd.x || selStart.y != selEnd.y;
    if (selected) {
        bool caretAtStart = caret.x == selStart.x && caret.y == selStart.y;
        SetSelection(caretAtStart ? selEnd : selStart, caret);
    } else {
        SetCaret(PosView, caret);
    }
    SetScroll(scroll);
    SetRedraw(1);
}

// Whether a change notification says a row has just become selected.
bool BecameSelected(const NMLISTVIEW *change)
{
    return (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
           !(change->uOldState & LVIS_SELECTED);
}

} // namespace

int ScanCards(HWND list, int preselect)
{
    ForgetShownRows();
    POINT caret = GetCaret(PosSaved);
    POINT scroll = GetScroll();
    ExecCommand(HostSelectAll);
    int result = 0;
    int units = GetSelectedTextW(NULL, 0);
    // Sixteen spare units, zeroed: a host that writes a little past the size it gave stays
    // inside the block, and the text is ended by a NUL whatever it wrote.
    wchar_t *text = units > 0 && (size_t)units < SIZE_MAX / sizeof(wchar_t) - 16
                        ? (wchar_t *)calloc((size_t)units + 16, sizeof(wchar_t))
                        : NULL;
    if (text) {
        GetSelectedTextW(text, units);
        // Rows that memory could not hold would make a list silently short of cards: such a
        // list opens empty, as when the text could not be had.
        result = ScanCardRows(text, (size_t)units, &ShownRows);
        free(text);
        if (!result)
            FreeCardRows(&ShownRows);
    }
    SetCaret(PosSaved, caret);
    SetScroll(scroll);
    ExecCommand(HostEndSearch);
    if (!result)
        return 0;
    ShownRowsList = list;
    FillList(list, ShownRows);
    SelectFirstRow(list, ShownRows, preselect);
    return 1;
}

int JumpToSelectedCard(HWND list, int handKeyboard)
{
    int selected = SelectedCount(list);
    if (selected <= 0) {
        ErrorBox(list, NothingSelectedText);
        return 0;
    }
    if (selected > 1) {
        ErrorBox(list, SeveralSelectedText);
        return 0;
    }
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
    int line = (int)item.lParam;
    if (line < 0)
        line = 0;
    // Lines count from 0: the line count itself is already past the end.
    if (line >= GetLineCount()) {
        PluginState.MessageBuffer[0] = '\0';
        AppendNumber(PluginState.MessageBuffer, sizeof PluginState.MessageBuffer, line);
        TextAppend(PluginState.MessageBuffer, NoSuchLineText);
        ErrorBox(list, PluginState.MessageBuffer);
        return 0;
    }
    POINT mark = {0, line};
    SetCaret(PosLogical, mark);
    // The title only where the card really has one, so that typing cannot merge two cards.
    if (PluginState.SettingsSnapshot.JumpSelectsTitle)
        SelectJumpTitle();
    PositionViewAfterJump();
    if (handKeyboard) {
        SetActiveWindow(PluginState.EditorWindow);
        SetFocus(PluginState.EditorWindow);
    }
    return 1;
}

int PlaceCardList(HWND dialog)
{
    POINT origin = {0, 0};
    ClientToScreen(PluginState.EditorWindow, &origin);
    RECT rect = {Missing, Missing, Missing, Missing};
    {
        SettingsKeyGuard key;
        rect.top = ReadSettingInt(key, "rc_top", Missing);
        rect.bottom = ReadSettingInt(key, "rc_bottom", Missing);
        rect.left = ReadSettingInt(key, "rc_left", Missing);
        rect.right = ReadSettingInt(key, "rc_right", Missing);
    }
    // A rectangle that is incomplete, too small to hold a caption or on no monitor would put
    // the window out of the user's reach.
    long long width = (long long)rect.right - rect.left;
    long long height = (long long)rect.bottom - rect.top;
    bool usable = rect.top != Missing && rect.bottom != Missing && rect.left != Missing &&
                  rect.right != Missing && width >= GetSystemMetrics(SM_CXMIN) &&
                  height >= GetSystemMetrics(SM_CYMIN) && width <= INT_MAX && height <= INT_MAX &&
                  MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != NULL;
    if (!usable) {
        rect.left = origin.x;
        rect.top = origin.y;
        rect.right = origin.x + DefaultWidth;
        rect.bottom = origin.y + DefaultHeight;
    }
    SetWindowPos(dialog, NULL, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_SHOWWINDOW);
    return 1;
}

int SaveCardListPlacement(HWND dialog)
{
    if (IsIconic(dialog))
        return 0;
    SettingsKeyGuard key;
    if (!key)
        return 1;
    RECT rect;
    GetWindowRect(dialog, &rect);
    HWND list = GetDlgItem(dialog, IDC_CARD_LIST);
    WriteSettingInt(key, "clm0", (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
    WriteSettingInt(key, "clm1", (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
    WriteSettingInt(key, "rc_top", rect.top);
    WriteSettingInt(key, "rc_bottom", rect.bottom);
    WriteSettingInt(key, "rc_left", rect.left);
    WriteSettingInt(key, "rc_right", rect.right);
    return 1;
}

int CopyCardList(HWND list, int indexForm)
{
    int n = ItemCount(list);
    if (n <= 0)
        return 0;
    char path[PathBytes];
    GetFilePath(path);
    // Also for the list form, so that an invalid base folder is reported either way.
    if (PluginState.SettingsSnapshot.UsePathVariable)
        ContractPathVariable(path);

    CardRows read = {};
    const CardRows *rows = &ShownRows;
    if (list != ShownRowsList || ShownRows.count != (size_t)n) {
        if (!ReadListRows(list, &read)) {
            FreeCardRows(&read);
            return 0;
        }
        rows = &read;
    }
    HGLOBAL copy = BuildCopy(*rows, indexForm, path);
    FreeCardRows(&read);
    return copy ? PlaceOnClipboard(copy) : 0;
}

int PutTextOnClipboard(const char *text)
{
    HGLOBAL block = GlobalCopy(text, strlen(text) + 1);
    return block ? PlaceOnClipboard(block) : 0;
}

INT_PTR CALLBACK CardListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OpenCardList(dialog, (int)lParam);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (JumpToSelectedCard(PluginState.CardListControl, 1))
                EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return 0;
    case WM_NOTIFY: {
        const NMHDR *header = (const NMHDR *)lParam;
        HWND list = PluginState.CardListControl;
        if (!header || header->hwndFrom != list)
            return 0;
        if (header->code == NM_DBLCLK && SelectedCount(list) > 0)
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        // One jump per newly selected row: the deselection and focus changes around it
        // would only repeat it.
        else if (header->code == LVN_ITEMCHANGED && BecameSelected((const NMLISTVIEW *)lParam) &&
                 SelectedCount(list) > 0)
            JumpToSelectedCard(list, 0);
        return 0;
    }
    case WM_CONTEXTMENU:
        ShowListMenu(PluginState.CardListControl);
        return 0;
    case WM_SIZE:
        MoveWindow(GetDlgItem(dialog, IDC_CARD_LIST), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        SaveCardListPlacement(dialog);
        ForgetShownRows();
        PluginState.CardListControl = NULL;
        return 0;
    }
    return 0;
}

// The list view's window class, registered in case the host has not done so yet.
static void OpenCardListDialog(HWND owner, int preselect)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    DialogBoxParamA(PluginState.ModuleHandle, MAKEINTRESOURCEA(IDD_CARD_LIST), owner,
                    CardListProc, preselect);
}

int CmdShowList(HWND owner)
{
    OpenCardListDialog(owner, 0);
    return 1;
}

int CmdStkListJump(HWND owner)
{
    PluginState.PreselectStamp[0] = '\0';
    int preselect = ReadStampLine(PluginState.PreselectStamp);
    OpenCardListDialog(owner, preselect ? 1 : 0);
    return 1;
}
