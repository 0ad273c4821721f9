// The card list's benchmark: generated notebooks of Japanese cards in the stand-in editor of
// this process; the list's opening timed against its reading floor and its closing, side by
// side with a plain list view filled and destroyed as the former (not owner-data) list was,
// at 1,000 to 200,000 cards; its growth; the host messages of every command at 1,000 and
// 100,000 cards; and the two copies against one memcpy-like pass plus the clipboard's own
// cost. Prints a table of medians (Markdown) on stdout.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"
#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "lists/card_list.h"
#include "lists/card_scan.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

const int Warmups = 1;
int Runs = 5;
const int WindowFull = 20; // more rows than the list's default 230 pixels show

double Now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- Notebooks -------------------------------------------------------------------------

unsigned Seed = 12345;
unsigned Next() { return Seed = Seed * 1103515245u + 12345u, (Seed >> 16) & 0x7FFF; }

const wchar_t *const Words[] = {
    L"会議", L"予定", L"表示", L"ソフト", L"能力", L"資料", L"確認", L"連絡", L"東京", L"大阪",
    L"報告", L"整理", L"仕様", L"検討", L"作業", L"買い物", L"読書", L"メモ", L"アイデア", L"電話",
    L"表計算", L"ソース", L"機能", L"修正", L"調査", L"打ち合わせ", L"旅行", L"日記", L"課題", L"計画",
};
const size_t WordCount = sizeof Words / sizeof Words[0];

std::wstring Phrase(int minUnits, int maxUnits)
{
    int target = minUnits + (int)(Next() % (unsigned)(maxUnits - minUnits + 1));
    std::wstring out;
    while ((int)out.size() < target) {
        out += Words[Next() % WordCount];
        out += (Next() % 4 == 0) ? L"、" : L"の";
    }
    return out.substr(0, (size_t)target);
}

// A notebook of `cards` cards in CP932: "@", a distinct stamp, a title of 8 to 24 characters,
// a body of 1 to 5 lines of 15 to 40 characters, CR LF line ends.
std::string Notebook(int cards)
{
    Seed = 12345;
    std::wstring text;
    text.reserve((size_t)cards * 140);
    for (int i = 0; i < cards; ++i) {
        int s = i;
        wchar_t stamp[32];
        swprintf(stamp, 32, L"20%02d/%02d/%02d(%02d:%02d:%02d)", 4 + s / (12 * 28 * 86400) % 90,
                 1 + s / (28 * 86400) % 12, 1 + s / 86400 % 28, s / 3600 % 24, s / 60 % 60, s % 60);
        text += L"@\r\n";
        text += stamp;
        text += L"\r\n";
        text += Phrase(8, 24);
        text += L"\r\n";
        int lines = 1 + (int)(Next() % 5);
        for (int l = 0; l < lines; ++l) {
            text += Phrase(15, 40);
            text += L"\r\n";
        }
    }
    return hostsim::WideToAnsi(text);
}

// ---- The list's opening and closing, measured from the owner -------------------------

// The dialog's own loop sends WM_ENTERIDLE to its owner once its queue is empty: by then the
// window has been filled, placed and shown. The owner then runs `atIdle` and closes it; the
// closing runs from there until the command has returned (the window and its list destroyed,
// the placement stored).
double IdleAt, CloseAt;
std::function<void(HWND dialog)> AtIdle;
bool IdleSeen;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !IdleSeen) {
        IdleAt = Now();
        IdleSeen = true;
        HWND dialog = (HWND)lParam;
        if (AtIdle) AtIdle(dialog);
        CloseAt = Now();
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeOwner()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QiroBenchOwner";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "QiroBenchOwner", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           NULL, NULL, GetModuleHandleA(NULL), NULL);
}

HWND Owner;

// Seconds from the command to the shown window; `closing` (when given) the seconds from the
// close to the command's return.
double TimeOpening(int command, std::function<void(HWND)> atIdle = nullptr, double *closing = nullptr)
{
    AtIdle = atIdle;
    IdleSeen = false;
    double start = Now();
    RunCommand(Owner, command);
    double end = Now();
    AtIdle = nullptr;
    if (closing) *closing = IdleSeen ? end - CloseAt : -1;
    return IdleSeen ? IdleAt - start : -1;
}

// The reading floor: the whole text selected and read through GetSelectedTextW (its size,
// then the text), one plain pass over it, and the walk with the conversion of the fields
// into rows; what any list of the cards must do before it shows one.
double TimeReadingFloor(size_t *checksum, double *walk)
{
    double start = Now();
    ExecCommand(HostSelectAll);
    size_t units = GetSelectedText(NULL, 0);
    wchar_t *text = (wchar_t *)calloc(units + 16, sizeof(wchar_t));
    GetSelectedText(text, units);
    size_t breaks = 0;
    for (size_t i = 0; i < units; ++i) breaks += text[i] == L'\n';
    CardRows rows = {};
    double walkStart = Now();
    ScanCardRows(SystemCodePage, text, units, &rows);
    double end = Now();
    *walk = end - walkStart;
    *checksum += breaks + rows.count;
    FreeCardRows(&rows);
    free(text);
    ExecCommand(HostEndSearch);
    return end - start;
}

// The former list's own part: a plain report-view list view (not owner-data) in a window,
// filled with the same rows as the former list filled them (the count first, redraw off, one
// insertion with column 0 and the parameter and one text of column 1 per row), then destroyed
// as the former list was when its window closed.
void TimePlainList(const CardRows &rows, size_t *checksum, double *fill, double *teardown)
{
    // A list view lives in a window: its parent is a plain one that answers nothing itself.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 420, 230, NULL, NULL,
                                  GetModuleHandleW(NULL), NULL);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT | LVS_SINGLESEL, 0, 0, 420, 230,
                                parent, NULL, GetModuleHandleW(NULL), NULL);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        SendMessageW(list, LVM_INSERTCOLUMNW, c, (LPARAM)&column);
    }
    double start = Now();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, rows.count, 0);
    for (size_t i = 0; i < rows.count; ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = (int)i;
        item.pszText = (LPWSTR)RowStamp(rows, i);
        item.lParam = rows.rows[i].markLine;
        int index = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
        LVITEMW title = {};
        title.iSubItem = 1;
        title.pszText = (LPWSTR)RowTitle(rows, i);
        SendMessageW(list, LVM_SETITEMTEXTW, index, (LPARAM)&title);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    *fill = Now() - start;
    *checksum += (size_t)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    start = Now();
    DestroyWindow(parent);
    *teardown = Now() - start;
}

const UINT HostMessages[] = {
    MsgGetSelectedText, MsgGetLineCount, MsgGetCaret, MsgGetPageSize, MsgGetScroll,
    MsgLogicalToView, MsgSetCaret, MsgSetScroll, MsgExecCommand, MsgIsModified, MsgGetSelStart,
    MsgGetSelEnd, MsgGetConfigName, MsgInsertText, MsgSetSelection, MsgFind, MsgShowStatus,
    MsgSetRedraw, MsgGetSelectionType, MsgGetSelectedTextW, MsgInfo,
};

int HostMessageTotal(hostsim::Editor *editor)
{
    int total = 0;
    for (UINT m : HostMessages) total += editor->MessageCount(m);
    return total;
}

hostsim::Editor *OpenNotebook(const std::string &text)
{
    hostsim::EditorOptions options;
    hostsim::Editor *editor = hostsim::Host::Instance().OpenQuiet(text, options, "STK");
    PluginState.EditorWindow = editor->Window();
    return editor;
}

void Close(hostsim::Editor *editor)
{
    hostsim::Host::Instance().Close(editor);
    PluginState.EditorWindow = NULL;
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Medians over the rounds for one notebook size.
struct Opening {
    int cards;
    double ours;      // the opening, to the shown window
    double closing;   // the closing, to the command's return
    double floor;     // the reading floor
    double walk;      // of it: the walk and the conversion of the fields
    double ratio;     // (opening - the window's own cost) / floor, per round
    double plainFill, plainTeardown; // the former list's own part, on a plain list view
    double plainRatio; // (floor + the plain list's filling) / floor, per round
};

// The rows of a notebook as the list holds them, for the plain list.
void RowsOf(CardRows *rows)
{
    ExecCommand(HostSelectAll);
    size_t units = GetSelectedText(NULL, 0);
    std::vector<wchar_t> wide(units + 16);
    GetSelectedText(wide.data(), units);
    ScanCardRows(SystemCodePage, wide.data(), (size_t)units, rows);
    ExecCommand(HostEndSearch);
}

// Ratios taken in each round, then their medians.
struct Growth {
    double perCard;      // (per card at 100,000) / (per card at 10,000)
    double netPerCard;   // the same with the window's own cost taken out
    double perCard200;   // (per card at 200,000) / (per card at 100,000)
    double further;      // each further card, 10,000..100,000 against 1,000..10,000
    double floorPerCard; // the reading floor's own per card, 100,000 against 10,000
    double empty;        // the opening of a window-full of cards: the window's own cost
    double emptyClosing; // its closing
    double closingPerCard;      // closing per card, 200,000 against 100,000
    double plainTeardownPerCard; // the plain list's teardown per card, 200,000 against 100,000
    double plainFillPerCard;     // the plain list's filling per card, 100,000 against 10,000
};

// Every size in every round, one after the other, so that each ratio compares times taken
// side by side under the same load of the machine. sizes: 1,000, 10,000, 100,000, 200,000.
void MeasureOpenings(const int *sizes, const std::vector<std::string> &notebooks,
                     std::vector<Opening> *openings, Growth *growth)
{
    const size_t n = notebooks.size();
    std::vector<hostsim::Editor *> editors;
    std::vector<CardRows> rows(n);
    for (size_t i = 0; i < n; ++i) {
        rows[i] = CardRows();
        editors.push_back(OpenNotebook(notebooks[i]));
        RowsOf(&rows[i]);
        if (rows[i].count != (size_t)sizes[i])
            fprintf(stderr, "bench: %d cards gave %u rows\n", sizes[i], (unsigned)rows[i].count);
    }
    std::vector<std::vector<double>> ours(n), closings(n), floors(n), walks(n), ratios(n), fills(n),
        teardowns(n), plainRatios(n);
    std::vector<double> perCard, netPerCard, perCard200, further, floorPerCard, empties, emptyClosings,
        closingPerCard, plainTeardownPerCard, plainFillPerCard;
    // A window-full of cards: its opening is the window's own cost (making, placing, showing,
    // painting the rows in sight), paid whatever the notebook's size.
    hostsim::Editor *empty = OpenNotebook(Notebook(WindowFull));
    size_t checksum = 0;
    for (int r = 0; r < Warmups + Runs; ++r) {
        std::vector<double> round(n), closeRound(n), floorRound(n), fillRound(n), teardownRound(n);
        PluginState.EditorWindow = empty->Window();
        double emptyClosing = 0;
        double fixed = TimeOpening(IDM_SHOW_LIST, nullptr, &emptyClosing);
        for (size_t i = 0; i < n; ++i) {
            PluginState.EditorWindow = editors[i]->Window();
            // The floor and the opening in either order by turns: the first after the plain
            // list of the size before pays for the memory that list gave back.
            double w = 0, f = 0, c = 0, o = 0;
            if (r % 2 == 0) {
                f = TimeReadingFloor(&checksum, &w);
                o = TimeOpening(IDM_SHOW_LIST, nullptr, &c);
            } else {
                o = TimeOpening(IDM_SHOW_LIST, nullptr, &c);
                f = TimeReadingFloor(&checksum, &w);
            }
            TimePlainList(rows[i], &checksum, &fillRound[i], &teardownRound[i]);
            round[i] = o;
            closeRound[i] = c;
            floorRound[i] = f;
            if (r < Warmups) continue;
            ours[i].push_back(o);
            closings[i].push_back(c);
            floors[i].push_back(f);
            walks[i].push_back(w);
            ratios[i].push_back((o - fixed) / f);
            fills[i].push_back(fillRound[i]);
            teardowns[i].push_back(teardownRound[i]);
            plainRatios[i].push_back((f + fillRound[i]) / f);
        }
        if (r < Warmups) continue;
        perCard.push_back((round[2] / sizes[2]) / (round[1] / sizes[1]));
        netPerCard.push_back(((round[2] - fixed) / (sizes[2] - WindowFull)) /
                             ((round[1] - fixed) / (sizes[1] - WindowFull)));
        perCard200.push_back((round[3] / sizes[3]) / (round[2] / sizes[2]));
        further.push_back(((round[2] - round[1]) / (sizes[2] - sizes[1])) /
                          ((round[1] - round[0]) / (sizes[1] - sizes[0])));
        floorPerCard.push_back((floorRound[2] / sizes[2]) / (floorRound[1] / sizes[1]));
        empties.push_back(fixed);
        emptyClosings.push_back(emptyClosing);
        closingPerCard.push_back((closeRound[3] / sizes[3]) / (closeRound[2] / sizes[2]));
        plainTeardownPerCard.push_back((teardownRound[3] / sizes[3]) / (teardownRound[2] / sizes[2]));
        plainFillPerCard.push_back((fillRound[2] / sizes[2]) / (fillRound[1] / sizes[1]));
    }
    for (size_t i = 0; i < n; ++i) {
        openings->push_back({sizes[i], Median(ours[i]), Median(closings[i]), Median(floors[i]), Median(walks[i]),
                             Median(ratios[i]), Median(fills[i]), Median(teardowns[i]), Median(plainRatios[i])});
        FreeCardRows(&rows[i]);
        Close(editors[i]);
    }
    growth->perCard = Median(perCard);
    growth->netPerCard = Median(netPerCard);
    growth->perCard200 = Median(perCard200);
    growth->further = Median(further);
    growth->floorPerCard = Median(floorPerCard);
    growth->empty = Median(empties);
    growth->emptyClosing = Median(emptyClosings);
    growth->closingPerCard = Median(closingPerCard);
    growth->plainTeardownPerCard = Median(plainTeardownPerCard);
    growth->plainFillPerCard = Median(plainFillPerCard);
    Close(empty);
    if (checksum == 1) printf("\n"); // keeps the passes from being optimised away
}

// ---- Host messages per command ---------------------------------------------------------

struct CommandCase {
    int id;
    const char *name;
    int answer; // for the confirmation box, 0 for none
};

const CommandCase Commands[] = {
    {IDM_SHOW_LIST, "CmdShowList", 0},
    {IDM_STK_LIST_JUMP, "CmdStkListJump", 0},
    {IDM_INSERT_CARD_ABOVE, "CmdInsertCardAbove", 0},
    {IDM_INSERT_CARD_BELOW, "CmdInsertCardBelow", 0},
    {IDM_INSERT_CARD_AT_TOP, "CmdInsertCardAtTop", 0},
    {IDM_MOVE_CARD_TO_TOP, "CmdMoveCardToTop", 0},
    {IDM_MOVE_CARD_UP, "CmdMoveCardUp", 0},
    {IDM_MOVE_CARD_DOWN, "CmdMoveCardDown", 0},
    {IDM_PREV_CARD, "CmdPrevCard", 0},
    {IDM_NEXT_CARD, "CmdNextCard", 0},
    {IDM_SELECT_CARD, "CmdSelectCard", 0},
    {IDM_DELETE_CARD, "CmdDeleteCard", IDYES},
    {IDM_RESTAMP, "CmdRestamp", 0},
    {IDM_MOVE_TO_DONE, "CmdMoveToDone", 0},
};

// Messages of one command on a fresh notebook, the caret inside the middle card's body.
int CommandMessages(const CommandCase &c, const std::string &text, int cards)
{
    hostsim::Editor *editor = OpenNotebook(text);
    // The middle card's mark line: count "@" lines.
    int line = 0, marks = 0, target = -1;
    for (size_t i = 0; i < text.size() && target < 0; ++line) {
        if (text.compare(i, 3, "@\r\n") == 0 && ++marks == cards / 2 + 1) target = line;
        size_t end = text.find("\r\n", i);
        i = end == std::string::npos ? text.size() : end + 2;
    }
    HostPoint caret = {1, target + 3}; // the first body line
    SetCaret(PosLogical, caret);
    editor->ResetCounts();
    {
        hostsim::BoxWatcher boxes(GetCurrentThreadId());
        if (c.answer) boxes.Queue(c.answer);
        if (c.id == IDM_SHOW_LIST || c.id == IDM_STK_LIST_JUMP)
            TimeOpening(c.id);
        else
            RunCommand(Owner, c.id);
    }
    int total = HostMessageTotal(editor);
    Close(editor);
    return total;
}

// ---- The copies ------------------------------------------------------------------------

struct CopyResult {
    const char *form;
    double copy, memcpyPass, clipboard, ratio, looseRatio;
    size_t bytes;
};

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(NULL)) return text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *p = data ? (const wchar_t *)GlobalLock(data) : NULL;
    if (p) text = p;
    if (data) GlobalUnlock(data);
    CloseClipboard();
    return text;
}

void MeasureCopies(const std::string &text, std::vector<CopyResult> *results)
{
    hostsim::Editor *editor = OpenNotebook(text);
    TimeOpening(IDM_SHOW_LIST, [&](HWND) {
        HWND list = PluginState.CardListControl;
        for (int form = 0; form < 2; ++form) {
            std::vector<double> copies, passes, boards, ratios, looseRatios;
            size_t bytes = 0;
            // A copy takes tens of milliseconds and the clipboard's own cost moves by several
            // from one call to the next: five times the rounds, the order of the copy and its
            // comparison taken in turn.
            for (int r = 0; r < Warmups + 5 * Runs; ++r) {
                double copy = 0, pass = 0, board = 0;
                auto timeCopy = [&] {
                    double t0 = Now();
                    CopyCardList(list, form);
                    copy = Now() - t0;
                };
                auto timeComparison = [&](const std::wstring &copied) {
                    std::vector<wchar_t> target(copied.size() + 1);
                    double t0 = Now();
                    memcpy(target.data(), copied.c_str(), (copied.size() + 1) * sizeof(wchar_t));
                    pass = Now() - t0;
                    t0 = Now();
                    PutTextOnClipboard(copied.c_str());
                    board = Now() - t0;
                };
                if (r % 2 == 0) {
                    timeCopy();
                    std::wstring copied = ClipboardText();
                    bytes = copied.size();
                    timeComparison(copied);
                } else {
                    std::wstring copied = ClipboardText();
                    timeComparison(copied);
                    timeCopy();
                }
                if (r < Warmups) continue;
                copies.push_back(copy);
                passes.push_back(pass);
                boards.push_back(board);
                ratios.push_back(copy / (2 * pass + board));
                looseRatios.push_back(copy / (2 * (pass + board)));
            }
            results->push_back({form ? "index form" : "list form", Median(copies), Median(passes),
                                Median(boards), Median(ratios), Median(looseRatios), bytes});
        }
    });
    Close(editor);
}

const char *Met(bool met) { return met ? "met" : "NOT met"; }

// Sections 1 to 4: the openings against their reading floor, the closings, the growth, the
// host messages.
void ReportOpeningsAndMessages(const int *sizes, const std::vector<std::string> &notebooks)
{
    std::vector<Opening> openings;
    Growth growth = {};
    MeasureOpenings(sizes, notebooks, &openings, &growth);
    const Opening &at100 = openings[2], &at200 = openings[3];

    printf("### Goals, this run\n\n");
    printf("| goal | this run | former list's own part, same run (plain list view) | |\n|---|---:|---:|---|\n");
    printf("| opening at 100,000 less the window's own cost, against the reading floor: <= 1.5 | %.2f | %.2f | %s |\n",
           at100.ratio, at100.plainRatio, Met(at100.ratio <= 1.5));
    printf("| closing at 100,000: <= 50 ms | %.1f ms | %.1f ms | %s |\n", at100.closing * 1000,
           at100.plainTeardown * 1000, Met(at100.closing <= 0.050));
    printf("| closing per card, 200,000 against 100,000: <= 1 | %.2f | %.2f | %s |\n", growth.closingPerCard,
           growth.plainTeardownPerCard, Met(growth.closingPerCard <= 1.0));
    printf("| opening per card, 100,000 against 10,000: <= 1.2 | %.2f | %.2f (filling alone) | %s |\n",
           growth.perCard, growth.plainFillPerCard, Met(growth.perCard <= 1.2));
    printf("\n(The former list's part: a plain list view filled with the same rows as the former list filled\n"
           "it, and destroyed; its ratio column is (floor + that filling) / floor.)\n");

    printf("\n### 1. Opening against the reading floor (goal at 100,000: (opening - window's own) / floor <= 1.5)\n\n");
    printf("The window's own cost, the opening of %d cards (a window-full): %.1f ms (median).\n\n", WindowFull,
           growth.empty * 1000);
    printf("| cards | opening ms | reading floor ms | of it: walk and conversion ms | (opening - window's own) / floor | plain list filling ms | (floor + filling) / floor |\n"
           "|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Opening &o : openings)
        printf("| %d | %.1f | %.1f | %.1f | %.2f | %.1f | %.2f |\n", o.cards, o.ours * 1000, o.floor * 1000,
               o.walk * 1000, o.ratio, o.plainFill * 1000, o.plainRatio);

    printf("\n### 2. Closing (goal: <= 50 ms at 100,000; per card at 200,000 no slower than at 100,000)\n\n");
    printf("From the close (IDCANCEL posted) to the command's return: the window and its list destroyed, the\n"
           "placement stored. The window-full's closing: %.1f ms.\n\n", growth.emptyClosing * 1000);
    printf("| cards | closing ms | plain list teardown ms |\n|---:|---:|---:|\n");
    for (const Opening &o : openings)
        printf("| %d | %.1f | %.1f |\n", o.cards, o.closing * 1000, o.plainTeardown * 1000);
    printf("\n- closing per card, 200,000 against 100,000 (median of the rounds): %.2f (plain list teardown: %.2f)\n",
           growth.closingPerCard, growth.plainTeardownPerCard);
    (void)at200;

    printf("\n### 3. Growth (goal: per card at 100,000 within 1.2 x 10,000)\n\n");
    printf("| cards | us per card (medians) |\n|---:|---:|\n");
    for (const Opening &o : openings)
        if (o.cards >= 10000) printf("| %d | %.2f |\n", o.cards, o.ours / o.cards * 1e6);
    printf("\n- per card, 100,000 against 10,000 (median of the rounds): %.2f\n", growth.perCard);
    printf("- per card without the window's own cost, 100,000 against 10,000 (median of the rounds): %.2f\n",
           growth.netPerCard);
    printf("- per card, 200,000 against 100,000 (median of the rounds): %.2f\n", growth.perCard200);
    // Without the fixed cost of every opening (window, columns, settings, showing, first
    // paint): each further card from 10,000 to 100,000 against each from 1,000 to 10,000.
    printf("- per further card, 10,000..100,000 against 1,000..10,000 (median of the rounds): %.2f\n", growth.further);
    printf("- the reading floor's own per card, 100,000 against 10,000 (median of the rounds): %.2f\n",
           growth.floorPerCard);
    printf("- the plain list's filling per card, 100,000 against 10,000 (median of the rounds): %.2f\n",
           growth.plainFillPerCard);

    printf("\n### 4. Host messages per command (goal: identical at 1,000 and 100,000)\n\n");
    printf("| command | 1,000 cards | 100,000 cards | same |\n|---|---:|---:|---|\n");
    for (const CommandCase &c : Commands) {
        int small = CommandMessages(c, notebooks[0], sizes[0]);
        int large = CommandMessages(c, notebooks[2], sizes[2]);
        printf("| %d %s | %d | %d | %s |\n", c.id, c.name, small, large, small == large ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--runs") == 0) Runs = atoi(argv[i + 1]);
    // --copies: the copies alone, a quick look at the one section that takes seconds.
    bool copiesOnly = false;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--copies") == 0) copiesOnly = true;
    if (Runs < 1) Runs = 1;
    PluginState.ModuleHandle = GetModuleHandleA(NULL); // this program holds the resources
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    Owner = MakeOwner();
    // Commands that need the base folder (the move to Done) get an empty one; the settings
    // key of this build's own Wine prefix is deleted again at the end, as the tests do.
    wchar_t base[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, base);
    wcscat(base, L"qiro_bench");
    CreateDirectoryW(base, NULL);
    WriteBaseDir(base);

    const int sizes[] = {1000, 10000, 100000, 200000};
    std::vector<std::string> notebooks;
    for (int n : sizes) {
        if (copiesOnly && n != 100000) {
            notebooks.push_back(std::string());
            continue;
        }
        notebooks.push_back(Notebook(n));
    }

    printf("## Card list benchmark (%d runs after %d warm-up, medians)\n\n", Runs, Warmups);
    printf("Notebook bytes (CP932): 1,000: %u; 10,000: %u; 100,000: %u; 200,000: %u\n\n",
           (unsigned)notebooks[0].size(), (unsigned)notebooks[1].size(), (unsigned)notebooks[2].size(),
           (unsigned)notebooks[3].size());

    if (!copiesOnly)
        ReportOpeningsAndMessages(sizes, notebooks);

    std::vector<CopyResult> copies;
    MeasureCopies(notebooks[2], &copies);
    printf("\n### 5. Copy at 100,000 cards (goal: ratio <= 1 against 2 x memcpy pass + clipboard)\n\n");
    printf("%d runs of each, the copy and its comparison in either order by turns; medians.\n\n", 5 * Runs);
    printf("| form | UTF-16 units | copy ms | memcpy pass ms | clipboard ms | copy / (2 x pass + clipboard) | copy / (2 x (pass + clipboard)) |\n|---|---:|---:|---:|---:|---:|---:|\n");
    for (const CopyResult &r : copies)
        printf("| %s | %u | %.2f | %.2f | %.2f | %.2f | %.2f |\n", r.form, (unsigned)r.bytes, r.copy * 1000,
               r.memcpyPass * 1000, r.clipboard * 1000, r.ratio, r.looseRatio);
    DeleteSettingsKey();
    RemoveDirectoryW(base);
    return 0;
}
