#include "shelf/shelf_window.h"

#include <commctrl.h>
#include <stdint.h>
#include <string.h>

#include "base/decimal_text.h"
#include "base/caption.h"
#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_locator.h"
#include "host/held_text.h"
#include "host/host_editor.h"
#include "links/link_follow.h"
#include "links/link_lines.h"
#include "lists/list_menu.h"
#include "lists/list_view.h"
#include "settings/base_folder.h"
#include "settings/path_variable.h"
#include "shelf/shelf_answers.h"
#include "shelf/shelf_books.h"
#include "shelf/shelf_reader.h"
#include "resources/resource.h"

namespace {

enum ShelfMode { ModeSearch = 0, ModeBacklinks = 1, ModeHealth = 2 };

// The reader's progress, posted to the window (wParam files done, lParam files found).
const UINT ShelfProgressMessage = WM_APP + 52;
// A query longer than this is searched for by its first units.
const int QueryUnits = 256;
const int DefaultWidth = 720;
const int DefaultHeight = 400;
const int Gap = 2;

const wchar_t NoCardText[] = L"【QiroOrvel】カードを認識できません。";
const wchar_t NoTargetText[] = L"【QiroOrvel】ジャンプ先が見つかりません。";
const wchar_t OtherFileText[] = L"このリンクは別のファイルにあります。ファイルを開きますか？";
const wchar_t RepairedText[] = L"【QiroOrvel】リンクを ";
const wchar_t RepairedTail[] = L" 件修復しました";
const wchar_t RefusedTail[] = L" 件は修復できませんでした";

// The window's state beside its owner-data list, which holds only the row count: the rows
// themselves are hits into the shelf, whose books stay unchanged while the window is open
// (the reading only appends whole books).
struct ShelfView {
    int mode;
    HWND dialog, list, search, progress, repair;
    wchar_t base[PathUnits];      // the base folder as stored, for %ORVELPATH%
    wchar_t shelfRoot[PathUnits]; // the same without a backslash at its end
    wchar_t current[PathUnits];   // the current document ("" when never saved)
    long caretLine;               // backlinks: the caret's logical line at the opening
    size_t searchedBooks;         // search: the books and the query the rows are for
    wchar_t query[QueryUnits];
    int answered;                 // backlinks and health: rows made once the reading ended
    int notStarted;               // no reading could be started: the shelf stays empty
    int searchHeight, buttonWidth, buttonHeight;
};
ShelfView View;
ShelfHits Rows;




int SelectedRow()
{
    int row = (int)SendMessageW(View.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    return row >= 0 && (size_t)row < Rows.count ? row : -1;
}

const ShelfBook &BookOf(const ShelfHit &hit) { return *CurrentShelf().books[hit.book]; }

// The card a row stands in: its own card, or the card holding its link line (-1: the line
// stands above the first card).
long CardOfHit(const ShelfHit &hit)
{
    return hit.card == ShelfNone ? -1 : (long)hit.card;
}

// The book's path as the file column shows it: behind the base folder, else whole.
const wchar_t *ShownPath(const ShelfBook &book)
{
    size_t units = TextLength(View.shelfRoot);
    if (units && PathHasPrefix(book.path, View.shelfRoot, units) && book.path[units] == L'\\')
        return book.path + units + 1;
    return book.path;
}

int InCurrentDocument(const ShelfHit &hit)
{
    return View.current[0] && SameFilePath(BookOf(hit).path, View.current);
}

// A row whose link line can be repaired: an index line whose stamp lives in exactly one
// other file now (an anchor line has no path to rewrite).
int Repairable(const ShelfHit &hit)
{
    return View.mode == ModeHealth && !hit.isCard && hit.finding == StampInOneOther &&
           (hit.failure == TargetFileMissing || hit.failure == TargetStampMissing) &&
           IsIndexLineKind(BookOf(hit).links[hit.link].kind);
}

void AppendState(wchar_t *buffer, size_t capacity, const ShelfHit &hit)
{
    // A share or a device is never asked: what it holds stays unknown.
    if (hit.failure == TargetOnNetwork || hit.failure == TargetOnDevice) {
        TextAppend(buffer, capacity, hit.failure == TargetOnNetwork ? L"ネットワーク上（未確認）" : L"開けないパス（未確認）");
        return;
    }
    TextAppend(buffer, capacity, hit.failure == TargetFileMissing ? L"ファイルなし" : L"カードなし");
    if (hit.finding == StampInOneOther) {
        TextAppend(buffer, capacity, L" → ");
        TextAppend(buffer, capacity, ShownPath(*CurrentShelf().books[hit.found]));
    } else {
        TextAppend(buffer, capacity, hit.finding == StampInSeveral ? L"、複数のファイルにあり" : L"、どこにもなし");
    }
}

// Column `column` of row `row` into `buffer`: the file, the card's stamp and title, the line
// (search: the first line that matches; link rows: the link line), and for link health the
// state.
void RowText(size_t row, int column, wchar_t *buffer, size_t capacity)
{
    buffer[0] = 0;
    const ShelfHit &hit = Rows.rows[row];
    const ShelfBook &book = BookOf(hit);
    long card = CardOfHit(hit);
    switch (column) {
    case 0:
        TextCopy(buffer, capacity, ShownPath(book));
        break;
    case 1:
        if (card >= 0)
            CopyOriginal(book, book.cards[card].stamp, book.cards[card].stampUnits, buffer, capacity);
        break;
    case 2:
        if (card >= 0)
            CopyOriginal(book, book.cards[card].start, book.cards[card].titleUnits, buffer, capacity);
        break;
    case 3:
        if (!hit.isCard) {
            const ShelfLink &link = book.links[hit.link];
            CopyOriginal(book, link.start, link.units, buffer, capacity);
        } else {
            size_t start = 0, units = 0;
            uint32_t at = View.mode == ModeSearch ? hit.at : book.cards[hit.card].start;
            if (LineRange(book, LineOfOffset(book, at), &start, &units))
                CopyOriginal(book, start, units, buffer, capacity);
        }
        break;
    case 4:
        if (View.mode == ModeHealth && !hit.isCard)
            AppendState(buffer, capacity, hit);
        break;
    }
}

// Typed letters go to the next row whose file column begins with them, from `start` on and,
// with LVFI_WRAP, from the top.
int FindRowByFile(const NMLVFINDITEMW *request)
{
    const LVFINDINFOW &find = request->lvfi;
    if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz || Rows.count == 0)
        return -1;
    size_t wanted = TextLength(find.psz);
    size_t start = request->iStart > 0 && (size_t)request->iStart < Rows.count ? (size_t)request->iStart : 0;
    size_t rounds = (find.flags & LVFI_WRAP) ? Rows.count : Rows.count - start;
    for (size_t k = 0; k < rounds; ++k) {
        size_t i = (start + k) % Rows.count;
        const wchar_t *path = ShownPath(BookOf(Rows.rows[i]));
        if (TextLength(path, wanted) < wanted)
            continue;
        if (wanted == 0 || CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path, (int)wanted, find.psz,
                                          (int)wanted) == CSTR_EQUAL)
            return (int)i;
    }
    return -1;
}

// 修復 can be chosen for the selected row only when its line can be repaired.
void UpdateRepairButton()
{
    int row = SelectedRow();
    EnableWindow(View.repair, row >= 0 && Repairable(Rows.rows[row]));
}

// The rows replaced by `found` (the window's own from now on): the count to the list, the
// first row selected, the caption counting them.
void ShowRows(ShelfHits *found)
{
    FreeShelfHits(&Rows);
    Rows = *found;
    *found = ShelfHits();
    SetListItemState(View.list, -1, 0);
    SendMessageW(View.list, LVM_SETITEMCOUNT, (WPARAM)Rows.count, 0);
    if (Rows.count)
        SetListItemState(View.list, 0, LVIS_SELECTED | LVIS_FOCUSED);
    wchar_t caption[64] = L"本棚: ";
    AppendDecimal(caption, 64, Rows.count);
    TextAppend(caption, L"件");
    SetWindowTextW(View.dialog, caption);
    InvalidateRect(View.list, NULL, TRUE);
    UpdateRepairButton();
}

// Search: the cards of the books read so far that hold every word typed; again only when
// books came or the query changed.
void SearchRows()
{
    wchar_t query[QueryUnits] = L"";
    GetWindowTextW(View.search, query, QueryUnits);
    size_t ready = ShelfBooksReady();
    if (ready == View.searchedBooks && lstrcmpW(query, View.query) == 0)
        return;
    View.searchedBooks = ready;
    TextCopy(View.query, query);
    ShelfHits found = {};
    SearchShelf(CurrentShelf(), ready, query, TextLength(query), &found);
    ShowRows(&found);
}

// A link line's target file for the health check, as the reader found the outside targets.
int LinkTarget(const ShelfBook &book, const ShelfLink &link, TextUnit *path, void *)
{
    return LinkTargetFile(book, link, View.shelfRoot, path);
}

// The stamps that name the caret's card: its own and the earlier one a restamp kept.
size_t CardKeys(const ShelfBook &book, long card, uint64_t *keys)
{
    const ShelfCard &c = book.cards[card];
    size_t count = 0;
    if ((keys[count] = OriginalStampKey(book, c.stamp)) != 0)
        ++count;
    if (c.hasEarlierStamp && (keys[count] = OriginalStampKey(book, c.earlierStamp)) != 0)
        ++count;
    return count;
}

// Backlinks and health wait for the whole shelf (the stamp places are built at its end).
void AnswerRows()
{
    const Shelf &shelf = CurrentShelf();
    ShelfHits found = {};
    if (View.mode == ModeHealth) {
        CheckShelfLinks(shelf, LinkTarget, PathReachOnSystem, SameFilePath, NULL, &found);
    } else {
        long book = FindBook(shelf, View.current, SameFilePath);
        long card = book >= 0 ? CardOfLine(*shelf.books[book], (uint32_t)View.caretLine) : -1;
        uint64_t keys[2];
        size_t count = card >= 0 ? CardKeys(*shelf.books[book], card, keys) : 0;
        if (count)
            CollectBacklinks(shelf, ShelfBooksReady(), keys, count, book, card, &found);
    }
    ShowRows(&found);
}

void Refresh(WPARAM done, LPARAM found)
{
    int ended = View.notStarted || ShelfReadingDone();
    SendMessageW(View.progress, PBM_SETRANGE32, 0, found > 0 ? found : 1);
    SendMessageW(View.progress, PBM_SETPOS, done, 0);
    if (ended)
        ShowWindow(View.progress, SW_HIDE);
    if (View.mode == ModeSearch)
        SearchRows();
    else if (ended && !View.answered) {
        View.answered = 1;
        AnswerRows();
    }
}

void LayOut(int width, int height)
{
    int bottom = height - View.buttonHeight;
    MoveWindow(View.search, 0, 0, width, View.searchHeight, TRUE);
    MoveWindow(View.list, 0, View.searchHeight + Gap, width, bottom - Gap - View.searchHeight - Gap, TRUE);
    MoveWindow(View.progress, 0, bottom, width - View.buttonWidth - Gap, View.buttonHeight, TRUE);
    MoveWindow(View.repair, width - View.buttonWidth, bottom, View.buttonWidth, View.buttonHeight, TRUE);
}

// The window at the editor's top-left corner, its caption on the work area.
void Place(HWND dialog)
{
    POINT origin = {0, 0};
    ClientToScreen(PluginState.EditorWindow, &origin);
    RECT rect = {origin.x, origin.y, origin.x + DefaultWidth, origin.y + DefaultHeight};
    FitOnWorkArea(dialog, &rect);
    SetWindowPos(dialog, NULL, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOZORDER);
}

void Open(HWND dialog, int mode)
{
    View.mode = mode;
    View.dialog = dialog;
    View.list = GetDlgItem(dialog, IDC_SHELF_LIST);
    View.search = GetDlgItem(dialog, IDC_SHELF_SEARCH);
    View.progress = GetDlgItem(dialog, IDC_SHELF_PROGRESS);
    View.repair = GetDlgItem(dialog, IDC_SHELF_REPAIR);
    View.searchedBooks = (size_t)-1;
    RECT rect;
    GetWindowRect(View.search, &rect);
    View.searchHeight = rect.bottom - rect.top;
    GetWindowRect(View.repair, &rect);
    View.buttonWidth = rect.right - rect.left;
    View.buttonHeight = rect.bottom - rect.top;

    AddListColumn(View.list, 0, L"ファイル", 140);
    AddListColumn(View.list, 1, L"登録日時", 130);
    AddListColumn(View.list, 2, L"タイトル", 160);
    AddListColumn(View.list, 3, L"行", 240);
    if (mode == ModeHealth)
        AddListColumn(View.list, 4, L"状態", 160);
    SendMessageW(View.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageW(View.search, EM_LIMITTEXT, QueryUnits - 1, 0);
    EnableWindow(View.search, mode == ModeSearch);
    EnableWindow(View.repair, FALSE);
    Place(dialog);

    // The documents open in this host are read at once, the files behind them by the workers;
    // what is whole already is shown now.
    View.notStarted = !StartShelfReading(View.shelfRoot, PluginState.EditorWindow, dialog, ShelfProgressMessage);
    Refresh(0, (LPARAM)ShelfFilesFound());
    SetFocus(mode == ModeSearch ? View.search : View.list);
}

void CloseWindow(HWND dialog, int handKeyboard)
{
    EndDialog(dialog, IDOK);
    if (handKeyboard) {
        SetActiveWindow(PluginState.EditorWindow);
        SetFocus(PluginState.EditorWindow);
    }
}

// A card's title line, or a link line, in the current document.
int GoHere(const ShelfHit &hit)
{
    const ShelfBook &book = BookOf(hit);
    long count = GetLineCount();
    long line = hit.isCard ? (long)book.cards[hit.card].markLine : (long)book.links[hit.link].line;
    if (line >= count) {
        ShowStatus(NoTargetText);
        return 0;
    }
    HostPoint start = {0, line};
    SetCaret(PosLogical, start);
    if (hit.isCard && !(PluginState.SettingsSnapshot.JumpSelectsTitle && SelectJumpTitle())) {
        start.y = line + 2 < count ? line + 2 : count - 1;
        SetCaret(PosLogical, start);
    }
    PositionViewAfterJump();
    return 1;
}

// Another file: a card by its stamp, as an index line leads to it; a link line by its number.
int GoThere(const ShelfHit &hit)
{
    const ShelfBook &book = BookOf(hit);
    if (!hit.isCard)
        return HandOverLineJump(book.path, book.links[hit.link].line);
    const ShelfCard &card = book.cards[hit.card];
    wchar_t stamp[StampLength + 1];
    if (OriginalStampKey(book, card.stamp) != 0 &&
        CopyOriginal(book, card.stamp, StampLength, stamp, StampLength + 1) == StampLength)
        return HandOverStampJump(book.path, stamp);
    return HandOverLineJump(book.path, card.markLine + 2);
}

void OpenSelectedRow(HWND dialog)
{
    int row = SelectedRow();
    if (row < 0)
        return;
    const ShelfHit &hit = Rows.rows[row];
    if (InCurrentDocument(hit)) {
        if (GoHere(hit))
            CloseWindow(dialog, 1);
        return;
    }
    GoThere(hit);
    CloseWindow(dialog, 0);
}

// The link line of `hit` rewritten in the host to name the file where its stamp is now,
// %ORVELPATH% kept where the line used it. Refused (0) when the line in the document is no
// longer the line the shelf holds, or the new line would not fit an index line.
int RepairLine(const ShelfHit &hit)
{
    const ShelfBook &book = BookOf(hit);
    const ShelfLink &link = book.links[hit.link];
    wchar_t old[IndexLineBytes];
    if (link.units + 1 > IndexLineBytes || CopyOriginal(book, link.start, link.units, old, IndexLineBytes) != link.units)
        return 0;
    wchar_t path[PathUnits];
    if (!TextCopy(path, CurrentShelf().books[hit.found]->path))
        return 0;
    // The line's own offsets: the title part up to the path, the rest from the double quote.
    size_t at = link.path - link.start;
    size_t rest = at + link.pathUnits;
    if (PathHasPrefix(old + at, PathVariable, TextLength(PathVariable)))
        ContractToStoredBaseFolder(path, View.dialog); // outside the base folder the full path stays

    wchar_t line[IndexLineBytes];
    TextCopyN(line, IndexLineBytes, old, at);
    if (!TextAppend(line, path) || !TextAppend(line, old + rest))
        return 0;
    size_t units = TextLength(line);
    if (units != at + TextLength(path) + (link.units - rest) || TextAnsiWidth(line, units) > IndexLineBytes - 1)
        return 0;

    HeldText text;
    if (!ReadLinkLine(link.line, text) || text.Length() != link.units ||
        memcmp(text.Text(), old, link.units * sizeof(wchar_t)) != 0 || !SelectLinkLine(link.line))
        return 0;
    InsertText(line);
    return 1;
}

// Repairs the row (`row` >= 0) or every repairable row of the current document (-1), the
// view kept; the shelf then reads the document again and the rows are made anew.
void Repair(int row)
{
    if (RefuseReadOnly())
        return;
    size_t repaired = 0, refused = 0;
    {
        RedrawOff redraw;
        ViewPlace place = KeepPlace();
        for (size_t i = row < 0 ? 0 : (size_t)row; i < Rows.count; ++i) {
            const ShelfHit &hit = Rows.rows[i];
            if (Repairable(hit) && InCurrentDocument(hit)) {
                if (RepairLine(hit))
                    ++repaired;
                else
                    ++refused;
            }
            if (row >= 0)
                break;
        }
        RestorePlace(place);
        ExecCommand(HostEndSearch);
    }
    wchar_t status[MessageUnits];
    TextCopy(status, RepairedText);
    AppendDecimal(status, MessageUnits, repaired);
    TextAppend(status, RepairedTail);
    if (refused) {
        TextAppend(status, L"、");
        AppendDecimal(status, MessageUnits, refused);
        TextAppend(status, RefusedTail);
    }
    TextAppend(status, L"。");
    ShowStatus(status);
    if (repaired) {
        RereadHostDocument(PluginState.EditorWindow);
        AnswerRows();
    }
}

// 修復 on the selected row: here it is repaired; a row in another file is repaired in that
// file's own host, which the user may open at the line.
void RepairSelected(HWND dialog)
{
    int row = SelectedRow();
    if (row < 0 || !Repairable(Rows.rows[row]))
        return;
    const ShelfHit &hit = Rows.rows[row];
    if (InCurrentDocument(hit)) {
        Repair(row);
        return;
    }
    if (MessageBoxW(dialog, OtherFileText, PluginCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    GoThere(hit);
    CloseWindow(dialog, 0);
}

int AnyRepairableHere()
{
    for (size_t i = 0; i < Rows.count; ++i)
        if (Repairable(Rows.rows[i]) && InCurrentDocument(Rows.rows[i]))
            return 1;
    return 0;
}

void ShowRepairMenu(HWND dialog)
{
    if (View.mode != ModeHealth)
        return;
    UINT grayed[2];
    size_t count = 0;
    int row = SelectedRow();
    if (row < 0 || !Repairable(Rows.rows[row]))
        grayed[count++] = IDM_SHELF_REPAIR;
    if (!AnyRepairableHere())
        grayed[count++] = IDM_SHELF_REPAIR_ALL;
    int chosen = TrackListMenu(View.list, IDR_SHELF_MENU, grayed, count);
    if (chosen == IDM_SHELF_REPAIR)
        RepairSelected(dialog);
    else if (chosen == IDM_SHELF_REPAIR_ALL)
        Repair(-1);
}

int AnswerList(HWND dialog, const NMHDR *header)
{
    LRESULT answer = 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        LVITEMW &item = ((NMLVDISPINFOW *)header)->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 && item.iItem >= 0) {
            item.pszText[0] = 0;
            if ((size_t)item.iItem < Rows.count)
                RowText((size_t)item.iItem, item.iSubItem, item.pszText, (size_t)item.cchTextMax);
        }
        break;
    }
    case LVN_ODFINDITEMW:
        answer = FindRowByFile((const NMLVFINDITEMW *)header);
        break;
    case NM_DBLCLK:
        if (SelectedRow() >= 0)
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return 0;
    case LVN_ITEMCHANGED:
        UpdateRepairButton();
        return 0;
    default:
        return 0;
    }
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
    return 1;
}

// Everything the three commands ask before the window opens: a valid base folder, and for
// backlinks a saved document of the shelf with the caret in a card.
int PrepareView(HWND owner)
{
    FreeShelfHits(&Rows);
    View = ShelfView();
    if (!GetValidBaseDir(View.base, owner))
        return 0;
    TextCopy(View.shelfRoot, View.base);
    size_t units = TextLength(View.shelfRoot);
    if (units > 0 && View.shelfRoot[units - 1] == L'\\')
        View.shelfRoot[units - 1] = 0;
    if (GetFilePath(View.current) != PathRead)
        View.current[0] = 0;
    View.caretLine = GetCaret(PosLogical).y;
    return 1;
}

// The caret stands in a card: a mark line at or above it with a stamp line under it.
int CaretInCard()
{
    RedrawOff redraw;
    ViewSelection kept = KeepSelection();
    wchar_t stamp[LineUnits];
    int inCard = FindCardStart(0) && ReadStampOnLine(GetCaret(PosLogical).y + 1, stamp);
    RestoreSelection(kept);
    ExecCommand(HostEndSearch);
    return inCard;
}

int OpenShelfWindow(HWND owner, int mode)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    DialogBoxParamW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDD_SHELF), owner, ShelfWindowProc, mode);
    return 1;
}

} // namespace

INT_PTR CALLBACK ShelfWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Open(dialog, (int)lParam);
        return 0; // the focus is set
    case ShelfProgressMessage:
        Refresh(wParam, lParam);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OpenSelectedRow(dialog);
            break;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            break;
        case IDC_SHELF_REPAIR:
            RepairSelected(dialog);
            break;
        case IDC_SHELF_SEARCH:
            if (HIWORD(wParam) == EN_CHANGE && View.mode == ModeSearch)
                SearchRows();
            break;
        }
        return 0;
    case WM_NOTIFY: {
        const NMHDR *header = (const NMHDR *)lParam;
        return header && header->hwndFrom == View.list ? AnswerList(dialog, header) : 0;
    }
    case WM_CONTEXTMENU:
        if ((HWND)wParam == View.list)
            ShowRepairMenu(dialog);
        return 0;
    case WM_SIZE:
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        FreeShelfHits(&Rows);
        View.list = NULL;
        return 0;
    }
    return 0;
}

int CmdSearchShelf(HWND owner)
{
    return PrepareView(owner) && OpenShelfWindow(owner, ModeSearch);
}

int CmdShowBacklinks(HWND owner)
{
    if (!PrepareView(owner))
        return 0;
    if (!View.current[0] || !IsShelfFile(View.current, View.shelfRoot) || !CaretInCard()) {
        ShowStatus(NoCardText);
        return 0;
    }
    return OpenShelfWindow(owner, ModeBacklinks);
}

int CmdCheckLinks(HWND owner)
{
    return PrepareView(owner) && OpenShelfWindow(owner, ModeHealth);
}
