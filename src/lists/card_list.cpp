#include "lists/card_list.h"

#include <commctrl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "base/decimal_text.h"
#include "base/caption.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "host/host_editor.h"
#include "lists/card_scan.h"
#include "lists/list_menu.h"
#include "lists/list_view.h"
#include "settings/base_folder.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

const wchar_t NothingSelectedText[] = L"選択されていません";
const wchar_t SeveralSelectedText[] = L"複数選択されています";
const wchar_t NoSuchLineText[] = L"行は存在しません"; // behind the line number
const wchar_t UntitledPath[] = L"C:\\無題";

const int DefaultStampWidth = 120;
const int DefaultTitleWidth = 280;
// A stored width outside this range shows no text (0) or pushes the other column out of
// reach, so it gives way to the column's default.
const int MinColumnWidth = 1;
const int MaxColumnWidth = 10000;
const int DefaultWidth = 420;
const int DefaultHeight = 230;
// A stored value that reads as this is missing (no real rectangle has it).
const int Missing = INT_MIN;

// The rows shown by the open list, kept beside its owner-data list view, which holds none:
// the texts it draws, the row typed letters reach, the preselection, the jump's mark line and
// the copies (one pass over memory) all come from here.
CardRows ShownRows;
HWND ShownRowsList;

void ForgetShownRows()
{
    FreeCardRows(&ShownRows);
    ShownRowsList = NULL;
}


void ErrorBox(HWND list, const wchar_t *text)
{
    MessageBoxW(list, text, PluginCaption, MB_ICONERROR);
}

int ItemCount(HWND list) { return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }
int SelectedCount(HWND list) { return (int)SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0); }



// The list is an owner-data (virtual) one: it holds no rows, only their count, and asks for
// each row's texts as it draws them (AnswerCardListRequest), so its filling and its teardown
// cost the same for 10 cards as for 100,000.
void FillList(HWND list, const CardRows &rows)
{
    SendMessageW(list, LVM_SETITEMCOUNT, (WPARAM)rows.count, 0);
}

// A row's text of the kept rows: column 0 the stamp, column 1 the title.
const wchar_t *RowText(const CardRows &rows, size_t row, int column, size_t *units)
{
    *units = column == 0 ? rows.rows[row].stampUnits : rows.rows[row].titleUnits;
    return column == 0 ? RowStamp(rows, row) : RowTitle(rows, row);
}

// Typing in the list goes to the next row whose stamp begins with what was typed, as a list
// that holds its rows searches its column 0 itself: from `start` to the end, then (with
// LVFI_WRAP) from the top, letters in either case.
int FindRowByStamp(const CardRows &rows, const NMLVFINDITEMW *request)
{
    const LVFINDINFOW &find = request->lvfi;
    if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz || rows.count == 0)
        return -1;
    size_t wanted = TextLength(find.psz);
    bool partial = (find.flags & LVFI_PARTIAL) != 0;
    size_t start = request->iStart > 0 && (size_t)request->iStart < rows.count ? (size_t)request->iStart : 0;
    size_t rounds = (find.flags & LVFI_WRAP) ? rows.count : rows.count - start;
    for (size_t k = 0; k < rounds; ++k) {
        size_t i = (start + k) % rows.count;
        size_t units = rows.rows[i].stampUnits;
        if (partial ? units < wanted : units != wanted)
            continue;
        if (wanted == 0 || CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, RowStamp(rows, i), (int)wanted,
                                          find.psz, (int)wanted) == CSTR_EQUAL)
            return (int)i;
    }
    return -1;
}

// The row selected first: row 0, or with `preselect` the row of the preselected stamp; -1
// when there is none (a stamp that matches no row leaves the list without a selection).
int SelectFirstRow(HWND list, const CardRows &rows, int preselect)
{
    if (rows.count == 0)
        return -1;
    int index = 0;
    if (preselect) {
        index = -1;
        for (size_t i = 0; i < rows.count; ++i) {
            if (lstrcmpiW(RowStamp(rows, i), PluginState.PreselectStamp) == 0) {
                index = (int)i;
                break;
            }
        }
        if (index < 0)
            return -1;
    }
    SetListItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED);
    return index;
}

// The rows of a list that this window did not fill, read back from its items (the copies
// need their texts alone).
int ReadListRows(HWND list, CardRows *rows)
{
    int n = ItemCount(list);
    for (int i = 0; i < n; ++i) {
        wchar_t stamp[LineUnits] = L"";
        wchar_t title[LineUnits] = L"";
        LVITEMW text = {};
        text.cchTextMax = LineUnits;
        text.pszText = stamp;
        SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&text);
        text.iSubItem = 1;
        text.pszText = title;
        SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&text);
        stamp[LineUnits - 1] = title[LineUnits - 1] = 0;
        size_t stampUnits = CardFieldUnits(SystemCodePage, stamp, TextLength(stamp));
        size_t titleUnits = CardFieldUnits(SystemCodePage, title, TextLength(title));
        if (!AppendCardRow(rows, stamp, stampUnits, title, titleUnits, 0))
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

inline void PutUnits(wchar_t *&end, const wchar_t *text, size_t units)
{
    char *bytes = (char *)end;
    Put(bytes, (const char *)text, units * sizeof(wchar_t));
    end = (wchar_t *)bytes;
}

// The whole copy, built straight into a clipboard block of exactly the size the rows need;
// NULL when the size would overflow or memory cannot be had.
HGLOBAL BuildCopy(const CardRows &rows, int indexForm, const wchar_t *path)
{
    size_t pathUnits = TextLength(path);
    // The rows' text holds each row as "stamp NUL title NUL"; a row of the copy is that plus
    // "\r\n" in place of the NULs (list form "stamp title\r\n"), or plus the path, a TAB and
    // two quotes (index form "title\tpath\"stamp\"\r\n").
    size_t extra = indexForm ? pathUnits + 3 : 1;
    if (rows.count && extra > (SIZE_MAX / sizeof(wchar_t) - 1 - rows.textUsed) / rows.count)
        return NULL;
    size_t total = rows.textUsed + rows.count * extra + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, total * sizeof(wchar_t));
    if (!block)
        return NULL;
    wchar_t *copy = (wchar_t *)GlobalLock(block);
    if (!copy) {
        GlobalFree(block);
        return NULL;
    }
    wchar_t *end = copy;
    for (size_t i = 0; i < rows.count; ++i) {
        const CardRow &row = rows.rows[i];
        if (indexForm) {
            // A TAB in the title would end it where the line's path begins, as for a title
            // typed in the title dialog: it is copied as a blank.
            wchar_t *title = end;
            PutUnits(end, RowTitle(rows, i), row.titleUnits);
            for (; title < end; ++title)
                if (*title == L'\t')
                    *title = L' ';
            *end++ = L'\t';
            PutUnits(end, path, pathUnits);
            *end++ = L'"';
            PutUnits(end, RowStamp(rows, i), row.stampUnits);
            *end++ = L'"';
            *end++ = L'\r';
        } else {
            // The row is held as "stamp NUL title NUL": one copy, then the blank and the CR
            // take the places of the two NULs.
            PutUnits(end, RowStamp(rows, i), (size_t)row.stampUnits + 1 + row.titleUnits + 1);
            end[-(int)row.titleUnits - 2] = L' ';
            end[-1] = L'\r';
        }
        *end++ = L'\n';
    }
    *end = 0;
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

// Hands a block of UTF-16 text to the clipboard, the system's locale beside it so that the
// ANSI text the system makes of it for older readers is in the right code page. The block is the clipboard's afterwards, or freed when any
// step failed. 1 when the clipboard holds the text.
int PlaceOnClipboard(HGLOBAL text)
{
    LCID system = GetSystemDefaultLCID();
    HGLOBAL locale = GlobalCopy(&system, sizeof system);
    int placed = 0;
    if (text && locale && OpenClipboard(PluginState.EditorWindow)) {
        if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, text)) {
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
    {IDM_LIST_COPY_PASTE_NEW, [](HWND list) { CopyCardList(list, 0); OpenInNewHost(L"/i"); }},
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

int UsableColumnWidth(int width, int fallback)
{
    return width >= MinColumnWidth && width <= MaxColumnWidth ? width : fallback;
}

void OpenCardList(HWND dialog, int preselect)
{
    // The user's selection too: the walk selects the whole text and every jump moves the caret.
    ViewSelection kept = KeepSelection();

    HWND list = GetDlgItem(dialog, IDC_CARD_LIST);
    PluginState.CardListControl = list;
    int stampWidth = DefaultStampWidth;
    int titleWidth = DefaultTitleWidth;
    {
        SettingsKeyGuard key;
        stampWidth = UsableColumnWidth(ReadSettingInt(key, ValueStampColumnWidth, DefaultStampWidth), DefaultStampWidth);
        titleWidth = UsableColumnWidth(ReadSettingInt(key, ValueTitleColumnWidth, DefaultTitleWidth), DefaultTitleWidth);
    }
    AddListColumn(list, 0, L"登録日時", stampWidth);
    AddListColumn(list, 1, L"タイトル", titleWidth);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

    SetRedraw(0);
    ScanCards(list, preselect);

    wchar_t path[PathUnits];
    if (GetFilePath(path) != PathRead)
        TextCopy(path, UntitledPath);
    // Room for the longest file name behind the count.
    wchar_t caption[PathUnits + 32] = L"Card: ";
    AppendDecimal(caption, PathUnits + 32, ItemCount(list));
    TextAppend(caption, L"枚 ");
    TextAppend(caption, path + TextAfterLast(path, L'\\'));
    SetWindowTextW(dialog, caption);

    PlaceCardList(dialog);
    // Only in its final size does the list know which rows it shows: made visible before, a
    // preselected row lower down would be scrolled out again when the window got smaller.
    int firstRow = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (preselect && firstRow >= 0)
        SendMessageW(list, LVM_ENSUREVISIBLE, (WPARAM)firstRow, FALSE);

    // The first selection jumped; the opening leaves the editor where it was.
    RestoreSelection(kept);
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
    HostPoint caret = GetCaret(PosSaved);
    HostPoint scroll = GetScroll();
    ExecCommand(HostSelectAll);
    int result = 0;
    size_t units = GetSelectedText(NULL, 0);
    // Sixteen spare units, zeroed: a host that writes a little past the size it gave stays
    // inside the block, and the text is ended by a NUL whatever it wrote.
    wchar_t *text = units > 0 && units < SIZE_MAX / sizeof(wchar_t) - 16
                        ? (wchar_t *)calloc(units + 16, sizeof(wchar_t))
                        : NULL;
    if (text) {
        GetSelectedText(text, units);
        // Rows that memory could not hold would make a list silently short of cards: such a
        // list opens empty, as when the text could not be had.
        result = ScanCardRows(SystemCodePage, text, units, &ShownRows);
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
    // The owner-data list holds no item parameter: the mark line comes from the kept rows.
    int line = ShownRowMarkLine(list, (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
    if (line < 0)
        return 0; // no row of this window's cards: nothing to jump to
    // Lines count from 0: the line count itself is already past the end.
    if (line >= GetLineCount()) {
        PluginState.MessageBuffer[0] = 0;
        AppendDecimal(PluginState.MessageBuffer, MessageUnits, line);
        TextAppend(PluginState.MessageBuffer, NoSuchLineText);
        ErrorBox(list, PluginState.MessageBuffer);
        return 0;
    }
    HostPoint mark = {0, line};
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

int ShownRowMarkLine(HWND list, int row)
{
    if (list != ShownRowsList || row < 0 || (size_t)row >= ShownRows.count)
        return -1;
    return ShownRows.rows[row].markLine;
}

int AnswerCardListRequest(const NMHDR *header, LRESULT *result)
{
    if (!header || header->hwndFrom != ShownRowsList || !ShownRowsList)
        return 0;
    if (header->code == LVN_GETDISPINFOW) {
        LVITEMW &item = ((NMLVDISPINFOW *)header)->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 && item.iItem >= 0) {
            item.pszText[0] = 0;
            if ((size_t)item.iItem < ShownRows.count && (item.iSubItem == 0 || item.iSubItem == 1)) {
                size_t units = 0;
                const wchar_t *text = RowText(ShownRows, (size_t)item.iItem, item.iSubItem, &units);
                TextCopyN(item.pszText, (size_t)item.cchTextMax, text, units);
            }
        }
        *result = 0;
        return 1;
    }
    if (header->code == LVN_ODFINDITEMW) {
        *result = FindRowByStamp(ShownRows, (const NMLVFINDITEMW *)header);
        return 1;
    }
    return 0;
}

int PlaceCardList(HWND dialog)
{
    POINT origin = {0, 0};
    ClientToScreen(PluginState.EditorWindow, &origin);
    RECT rect = {Missing, Missing, Missing, Missing};
    {
        SettingsKeyGuard key;
        rect.top = ReadSettingInt(key, ValueCardListTop, Missing);
        rect.bottom = ReadSettingInt(key, ValueCardListBottom, Missing);
        rect.left = ReadSettingInt(key, ValueCardListLeft, Missing);
        rect.right = ReadSettingInt(key, ValueCardListRight, Missing);
    }
    // A rectangle that is incomplete or too small to hold a caption is no window's.
    long long width = (long long)rect.right - rect.left;
    long long height = (long long)rect.bottom - rect.top;
    bool usable = rect.top != Missing && rect.bottom != Missing && rect.left != Missing &&
                  rect.right != Missing && width >= GetSystemMetrics(SM_CXMIN) &&
                  height >= GetSystemMetrics(SM_CYMIN) && width <= INT_MAX && height <= INT_MAX;
    if (!usable) {
        rect.left = origin.x;
        rect.top = origin.y;
        rect.right = origin.x + DefaultWidth;
        rect.bottom = origin.y + DefaultHeight;
    }
    FitOnWorkArea(dialog, &rect);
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
    WriteSettingInt(key, ValueStampColumnWidth,
                    UsableColumnWidth((int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), DefaultStampWidth));
    WriteSettingInt(key, ValueTitleColumnWidth,
                    UsableColumnWidth((int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), DefaultTitleWidth));
    WriteSettingInt(key, ValueCardListTop, rect.top);
    WriteSettingInt(key, ValueCardListBottom, rect.bottom);
    WriteSettingInt(key, ValueCardListLeft, rect.left);
    WriteSettingInt(key, ValueCardListRight, rect.right);
    return 1;
}

int CopyCardList(HWND list, int indexForm)
{
    int n = ItemCount(list);
    if (n <= 0)
        return 0;
    wchar_t path[PathUnits];
    // A name too long to read is copied as nothing rather than as another file's name.
    if (GetFilePathOrRefuse(path) == PathTooLong)
        return 0;
    // Also for the list form, so that an invalid base folder is reported either way; its box
    // belongs to the list, which stays modal over the editor.
    if (PluginState.SettingsSnapshot.UsePathVariable)
        ContractToStoredBaseFolder(path, list);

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

int PutTextOnClipboard(const wchar_t *text)
{
    HGLOBAL block = GlobalCopy(text, (TextLength(text) + 1) * sizeof(wchar_t));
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
        LRESULT answer = 0;
        if (AnswerCardListRequest(header, &answer)) {
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
            return 1;
        }
        if (header->code == NM_DBLCLK && SelectedCount(list) > 0)
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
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
    DialogBoxParamW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDD_CARD_LIST), owner,
                    CardListProc, preselect);
}

int CmdShowList(HWND owner)
{
    OpenCardListDialog(owner, 0);
    return 1;
}

int CmdStkListJump(HWND owner)
{
    PluginState.PreselectStamp[0] = 0;
    int preselect = ReadStampLine(PluginState.PreselectStamp);
    OpenCardListDialog(owner, preselect ? 1 : 0);
    return 1;
}
