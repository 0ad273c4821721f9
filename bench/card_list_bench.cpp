// The card list's benchmark: generated notebooks of Japanese cards in the stand-in editor of
// this process, the list's opening timed against its floor side by side, its growth from
// 10,000 to 100,000 cards, the host messages of every command at 1,000 and 100,000 cards,
// and the two copies against one memcpy-like pass plus the clipboard's own cost.
// Prints a table of medians (Markdown) on stdout.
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
#include "memo/settings_store.h"
#include "plugin/command_table.h"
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

// ---- The list's opening, measured from the owner --------------------------------------

// The dialog's own loop sends WM_ENTERIDLE to its owner once its queue is empty: by then the
// window has been filled, placed and shown. The owner then runs `atIdle` and closes it.
double IdleAt;
std::function<void(HWND dialog)> AtIdle;
bool IdleSeen;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !IdleSeen) {
        IdleAt = Now();
        IdleSeen = true;
        HWND dialog = (HWND)lParam;
        if (AtIdle) AtIdle(dialog);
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

// Seconds from the command to the shown window.
double TimeOpening(int command, std::function<void(HWND)> atIdle = nullptr)
{
    AtIdle = atIdle;
    IdleSeen = false;
    double start = Now();
    DispatchCommand(Owner, command);
    AtIdle = nullptr;
    return IdleSeen ? IdleAt - start : -1;
}

// The floor: the whole text through GetSelectedTextW, one plain pass over it, and a bare
// report-view list (not owner-data) filled with the same rows: the count first, redraw off,
// one insertion with column 0 and the parameter and one text of column 1 per row.
double TimeFloor(const CardRows &rows, size_t *checksum, double *fill)
{
    double start = Now();
    ExecCommand(HostSelectAll);
    size_t units = GetSelectedText(NULL, 0);
    wchar_t *text = (wchar_t *)calloc(units + 16, sizeof(wchar_t));
    GetSelectedText(text, units);
    size_t breaks = 0;
    for (size_t i = 0; i < units; ++i) breaks += text[i] == L'\n';
    free(text);
    // A list view lives in a window: its parent is a plain one that answers nothing itself.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 420, 230, NULL, NULL,
                                  GetModuleHandleA(NULL), NULL);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT | LVS_SINGLESEL, 0, 0, 420, 230,
                                parent, NULL, GetModuleHandleA(NULL), NULL);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA column = {};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, (LPARAM)&column);
    }
    double fillStart = Now();
    SendMessageA(list, LVM_SETITEMCOUNT, rows.count, 0);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < rows.count; ++i) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = (int)i;
        item.pszText = (LPSTR)RowStamp(rows, i);
        item.lParam = rows.rows[i].markLine;
        int index = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        LVITEMA title = {};
        title.iSubItem = 1;
        title.pszText = (LPSTR)RowTitle(rows, i);
        SendMessageA(list, LVM_SETITEMTEXTA, index, (LPARAM)&title);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    double elapsed = Now() - start;
    *fill = Now() - fillStart;
    *checksum += breaks + (size_t)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    DestroyWindow(parent);
    ExecCommand(HostEndSearch);
    return elapsed;
}

const UINT HostMessages[] = {
    MsgGetSelectedText, MsgGetLineCount, MsgGetCaret, MsgGetPageSize, MsgGetScroll,
    MsgLogicalToView, MsgSetCaret, MsgSetScroll, MsgExecCommand, MsgIsModified, MsgGetSelStart,
    MsgGetSelEnd, MsgGetConfigName, MsgInsertText, MsgSetSelection, MsgFind, MsgShowStatus,
    MsgSetRedraw, MsgGetSelectionType, MsgGetSelectedTextW, MsgGetFilePath,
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

struct Opening {
    int cards;
    double ours, floor, ratio;
    double walk; // the walk and the conversion of the fields alone, for orientation
};

// The part of the opening that the floor does not have: walking the text and converting
// each row's two fields.
double TimeWalk(hostsim::Editor *)
{
    ExecCommand(HostSelectAll);
    size_t units = GetSelectedText(NULL, 0);
    std::vector<wchar_t> wide(units + 16);
    GetSelectedText(wide.data(), units);
    ExecCommand(HostEndSearch);
    CardRows rows = {};
    double start = Now();
    ScanCardRows(SystemCodePage, wide.data(), (size_t)units, &rows);
    double elapsed = Now() - start;
    FreeCardRows(&rows);
    return elapsed;
}

// The rows of a notebook as the list holds them, for the floor.
void RowsOf(CardRows *rows)
{
    ExecCommand(HostSelectAll);
    size_t units = GetSelectedText(NULL, 0);
    std::vector<wchar_t> wide(units + 16);
    GetSelectedText(wide.data(), units);
    ScanCardRows(SystemCodePage, wide.data(), (size_t)units, rows);
    ExecCommand(HostEndSearch);
}

struct Growth {
    double perCard;      // median over the rounds of (per card at 100,000) / (per card at 10,000)
    double further;      // the same for the cost of each further card (fixed cost taken out)
    double floorPerCard; // the floor's own per card ratio, for comparison
    double floorFurther; // the floor's own per further card ratio
    double fillPerCard;  // the floor's list fill alone, per card ratio
    double addedPerCard; // what the opening adds to its floor, per card ratio
    double empty;        // the opening of a window-full of cards: the window's own cost
    double netPerCard;   // per card ratio with that fixed cost taken out
};

// Every size in every round, one after the other, so that each ratio compares times taken
// side by side under the same load of the machine.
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
    std::vector<std::vector<double>> ours(n), floors(n), ratios(n), walks(n);
    std::vector<double> perCard, further, floorPerCard, floorFurther, fillPerCard, addedPerCard;
    std::vector<double> empties, netPerCard;
    // A window-full of cards: its opening is the window's own cost (making, placing, showing,
    // painting the rows in sight), paid whatever the notebook's size.
    hostsim::Editor *empty = OpenNotebook(Notebook(WindowFull));
    size_t checksum = 0;
    for (int r = 0; r < Warmups + Runs; ++r) {
        std::vector<double> round(n), floorRound(n), fillRound(n);
        PluginState.EditorWindow = empty->Window();
        double fixed = TimeOpening(IDM_SHOW_LIST);
        for (size_t i = 0; i < n; ++i) {
            PluginState.EditorWindow = editors[i]->Window();
            double f = TimeFloor(rows[i], &checksum, &fillRound[i]);
            double o = TimeOpening(IDM_SHOW_LIST);
            double w = TimeWalk(editors[i]);
            round[i] = o;
            floorRound[i] = f;
            if (r < Warmups) continue;
            ours[i].push_back(o);
            floors[i].push_back(f);
            ratios[i].push_back(o / f);
            walks[i].push_back(w);
        }
        if (r < Warmups) continue;
        perCard.push_back((round[2] / sizes[2]) / (round[1] / sizes[1]));
        floorPerCard.push_back((floorRound[2] / sizes[2]) / (floorRound[1] / sizes[1]));
        further.push_back(((round[2] - round[1]) / (sizes[2] - sizes[1])) /
                          ((round[1] - round[0]) / (sizes[1] - sizes[0])));
        floorFurther.push_back(((floorRound[2] - floorRound[1]) / (sizes[2] - sizes[1])) /
                               ((floorRound[1] - floorRound[0]) / (sizes[1] - sizes[0])));
        fillPerCard.push_back((fillRound[2] / sizes[2]) / (fillRound[1] / sizes[1]));
        addedPerCard.push_back(((round[2] - floorRound[2]) / sizes[2]) /
                               ((round[1] - floorRound[1]) / sizes[1]));
        empties.push_back(fixed);
        netPerCard.push_back(((round[2] - fixed) / (sizes[2] - WindowFull)) /
                             ((round[1] - fixed) / (sizes[1] - WindowFull)));
    }
    for (size_t i = 0; i < n; ++i) {
        openings->push_back({sizes[i], Median(ours[i]), Median(floors[i]), Median(ratios[i]), Median(walks[i])});
        FreeCardRows(&rows[i]);
        Close(editors[i]);
    }
    growth->perCard = Median(perCard);
    growth->further = Median(further);
    growth->floorPerCard = Median(floorPerCard);
    growth->floorFurther = Median(floorFurther);
    growth->fillPerCard = Median(fillPerCard);
    growth->addedPerCard = Median(addedPerCard);
    growth->empty = Median(empties);
    growth->netPerCard = Median(netPerCard);
    Close(empty);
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
    POINT caret = {1, target + 3}; // the first body line
    SetCaret(PosLogical, caret);
    editor->ResetCounts();
    {
        hostsim::BoxWatcher boxes(GetCurrentThreadId());
        if (c.answer) boxes.Queue(c.answer);
        if (c.id == IDM_SHOW_LIST || c.id == IDM_STK_LIST_JUMP)
            TimeOpening(c.id);
        else
            DispatchCommand(Owner, c.id);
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

// Sections 1 to 3: the openings against their floor, their growth, the host messages.
void ReportOpeningsAndMessages(const int *sizes, const std::vector<std::string> &notebooks)
{
    std::vector<Opening> openings;
    Growth growth = {};
    MeasureOpenings(sizes, notebooks, &openings, &growth);
    printf("### 1. Opening against its floor (goal at 100,000: ratio <= 1.3)\n\n");
    printf("| cards | opening ms | floor ms | ratio (median of side-by-side runs) | of it: walk and conversion ms |\n|---:|---:|---:|---:|---:|\n");
    for (const Opening &o : openings)
        printf("| %d | %.1f | %.1f | %.2f | %.1f |\n", o.cards, o.ours * 1000, o.floor * 1000, o.ratio, o.walk * 1000);

    printf("\n### 2. Growth (goal: within 1.2 x)\n\n");
    printf("| cards | us per card (medians) |\n|---:|---:|\n| 10000 | %.2f |\n| 100000 | %.2f |\n",
           openings[1].ours / 10000 * 1e6, openings[2].ours / 100000 * 1e6);
    printf("\n- the opening of %d cards (a window-full), the window's own cost (median): %.1f ms\n", WindowFull, growth.empty * 1000);
    printf("- per card, 100,000 against 10,000 (median of the rounds): %.2f\n", growth.perCard);
    printf("- per card without the window's own cost (the opening of a window-full), 100,000 against 10,000 (median of the rounds): %.2f\n",
           growth.netPerCard);
    // Without the fixed cost of every opening (window, columns, settings, showing, first
    // paint): each further card from 10,000 to 100,000 against each from 1,000 to 10,000.
    printf("- per further card, 10,000..100,000 against 1,000..10,000 (median of the rounds): %.2f\n", growth.further);
    printf("- the floor's own per card, 100,000 against 10,000 (median of the rounds): %.2f\n", growth.floorPerCard);
    printf("- the floor's own per further card (median of the rounds): %.2f\n", growth.floorFurther);
    printf("- of the floor, the list view's filling alone, per card (median of the rounds): %.2f\n", growth.fillPerCard);
    printf("- what the opening adds to its floor, per card, 100,000 against 10,000 (median of the rounds): %.2f\n",
           growth.addedPerCard);

    printf("\n### 3. Host messages per command (goal: identical at 1,000 and 100,000)\n\n");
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

    const int sizes[] = {1000, 10000, 100000};
    std::vector<std::string> notebooks;
    for (int n : sizes) notebooks.push_back(Notebook(n));

    printf("## Card list benchmark (%d runs after %d warm-up, medians)\n\n", Runs, Warmups);
    printf("Notebook bytes (CP932): 1,000: %u; 10,000: %u; 100,000: %u\n\n",
           (unsigned)notebooks[0].size(), (unsigned)notebooks[1].size(), (unsigned)notebooks[2].size());

    if (!copiesOnly)
        ReportOpeningsAndMessages(sizes, notebooks);

    std::vector<CopyResult> copies;
    MeasureCopies(notebooks[2], &copies);
    printf("\n### 4. Copy at 100,000 cards (goal: ratio <= 1 against 2 x memcpy pass + clipboard)\n\n");
    printf("%d runs of each, the copy and its comparison in either order by turns; medians.\n\n", 5 * Runs);
    printf("| form | bytes | copy ms | memcpy pass ms | clipboard ms | copy / (2 x pass + clipboard) | copy / (2 x (pass + clipboard)) |\n|---|---:|---:|---:|---:|---:|---:|\n");
    for (const CopyResult &r : copies)
        printf("| %s | %u | %.2f | %.2f | %.2f | %.2f | %.2f |\n", r.form, (unsigned)r.bytes, r.copy * 1000,
               r.memcpyPass * 1000, r.clipboard * 1000, r.ratio, r.looseRatio);
    RegDeleteKeyW(HKEY_CURRENT_USER, SettingsKeyPath);
    RemoveDirectoryW(base);
    return 0;
}
