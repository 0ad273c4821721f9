// The card list in process on the stand-in editor: the walk of the document as a table of
// texts against rows, then the window itself driven from inside its own modal loop (keys
// posted to whatever has the focus, a step per idle moment), its error boxes, its placement
// in the settings and the two copy forms on the clipboard.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin_state.h"
#include "base/text.h"
#include "harness/harness.h"
#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "lists/card_list.h"
#include "lists/card_scan.h"
#include "plugin/command_table.h"
#include "plugin/exports.h"
#include "plugin/window_events.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

using harness::TestEditor;

namespace {

// A row as the list shows it, every UTF-16 unit of its two cells.
struct Row {
    std::wstring stamp, title;
    int line;
    bool operator==(const Row &o) const { return stamp == o.stamp && title == o.title && line == o.line; }
};

std::ostream &operator<<(std::ostream &out, const Row &r)
{
    return out << "{" << harness::Utf8(r.stamp) << " | " << harness::Utf8(r.title) << " | " << r.line
               << " | " << r.stamp.size() << "+" << r.title.size() << " units}";
}

// One cell's text in UTF-16, whatever the code page can hold (harness::ListCellText gives ANSI).
std::wstring WideCell(HWND list, int row, int column) { return harness::WideListCellText(list, row, column); }

// The rows of a list ScanCards filled: the texts as the list shows them (an owner-data list
// asks its parent), the mark line from the rows kept beside it (the list holds no parameter).
std::vector<Row> RowsOf(HWND list)
{
    std::vector<Row> rows;
    int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        rows.push_back({WideCell(list, i, 0), WideCell(list, i, 1), ShownRowMarkLine(list, i)});
    return rows;
}

// The selected row, -1 for none.
int SelectedRow(HWND list)
{
    return (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

// A report-view list with two columns in a window of its own: owner data, as the card list's
// (the parent answers its requests from the rows ScanCards keeps), or plain, filled by a test.
class BareList {
public:
    explicit BareList(bool ownerData = true)
    {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        WNDCLASSW type = {};
        type.lpfnWndProc = ParentProc;
        type.hInstance = GetModuleHandleW(NULL);
        type.lpszClassName = L"QiroBareListParent";
        RegisterClassW(&type); // again for each list: the class stays
        parent_ = CreateWindowExW(0, L"QiroBareListParent", L"", WS_POPUP, 0, 0, 300, 200, NULL, NULL,
                                  GetModuleHandleW(NULL), NULL);
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                    (ownerData ? LVS_OWNERDATA : 0),
                                0, 0, 300, 200, parent_, NULL, GetModuleHandleW(NULL), NULL);
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNA column = {};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            SendMessageA(list_, LVM_INSERTCOLUMNA, c, (LPARAM)&column);
        }
    }
    ~BareList() { DestroyWindow(parent_); }
    HWND Window() const { return list_; }
private:
    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        LRESULT answer = 0;
        if (message == WM_NOTIFY && AnswerCardListRequest((const NMHDR *)lParam, &answer))
            return answer;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND parent_, list_;
};

std::string Repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::wstring Repeat(const std::wstring &piece, int times)
{
    std::wstring out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Runs steps inside the list's own modal loop: a thread timer fires only when the queue is
// empty, so whatever a step posted (keys) has been handled before the next step runs. A step
// that opens a box is not re-entered from the box's own loop.
class ListSteps {
public:
    typedef std::function<void(HWND dialog, HWND list)> Step;
    explicit ListSteps(std::vector<Step> steps)
    {
        steps_ = std::move(steps);
        next_ = 0;
        busy_ = false;
        seen_ = NULL;
        timer_ = SetTimer(NULL, 0, 20, Tick);
    }
    ~ListSteps() { KillTimer(NULL, timer_); }
    size_t Done() const { return next_; }
    static HWND Dialog() { return seen_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (busy_)
            return;
        HWND dialog = NULL;
        for (HWND w : hostsim::ThreadWindows(GetCurrentThreadId(), "#32770"))
            if (GetDlgItem(w, IDC_CARD_LIST) && IsWindowVisible(w)) dialog = w;
        if (!dialog)
            return;
        seen_ = dialog;
        busy_ = true;
        if (next_ < steps_.size())
            steps_[next_++](dialog, GetDlgItem(dialog, IDC_CARD_LIST));
        else
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); // every step done: close
        busy_ = false;
    }
    static std::vector<Step> steps_;
    static size_t next_;
    static bool busy_;
    static HWND seen_;
    UINT_PTR timer_;
};
std::vector<ListSteps::Step> ListSteps::steps_;
size_t ListSteps::next_;
bool ListSteps::busy_;
HWND ListSteps::seen_;

// Posts a key to the window that has the focus, as the keyboard would.
void Key(WPARAM vk)
{
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, vk, 1);
    PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
}

// The copies are Unicode text (CF_UNICODETEXT).
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(NULL)) return L"<no clipboard>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const wchar_t *p = (const wchar_t *)GlobalLock(data);
        if (p) text = p;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void PutClipboard(const std::wstring &text)
{
    OpenClipboard(NULL);
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

DWORD StoredDword(const wchar_t *name, DWORD missing = 0xDEADBEEF)
{
    HKEY key;
    DWORD value = missing, size = sizeof value;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return missing;
    if (RegQueryValueExW(key, name, NULL, NULL, (BYTE *)&value, &size) != ERROR_SUCCESS)
        value = missing;
    RegCloseKey(key);
    return value;
}

// Puts the rows into a list of the test's own, every unit as given.
void FillRows(HWND list, const std::vector<std::pair<std::wstring, std::wstring>> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = (int)i;
        item.pszText = (LPWSTR)rows[i].first.c_str();
        SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
        item.iSubItem = 1;
        item.pszText = (LPWSTR)rows[i].second.c_str();
        SendMessageW(list, LVM_SETITEMTEXTW, i, (LPARAM)&item);
    }
}

class CardList : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL); // this program holds the resources
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        PluginState.PreselectStamp[0] = 0;
    }
    void TearDown() override { harness::ResetSettings(); }
};

} // namespace

// One read of the whole text, walked by the line-end and card-mark rules: stamp (at most 20
// units), title and the mark's 0-based line for each listed card.
TEST_F(CardList, ScanFindsEveryCardByTheLineAndMarkRules)
{
    const std::wstring stamp25 = L"2004/05/01(10:20:30)abcde";
    const std::wstring longTitle(300, L'表'); // 600 ANSI bytes: cut behind 255 whole characters
    const std::wstring beyondStamp = L"😀𠮷é丂", beyondTitle = L"\xD800" L"表ソ能😀";
    struct Case {
        const char *name;
        std::wstring text;
        std::vector<Row> rows;
    } cases[] = {
        {"CR LF", L"@\r\n2004/05/01(10:20:30)\r\n表の札\r\nソ本文\r\n@\r\n2004/05/02(10:20:30)\r\n能\r\n",
         {{L"2004/05/01(10:20:30)", L"表の札", 0}, {L"2004/05/02(10:20:30)", L"能", 4}}},
        {"LF", L"前\n@\nS1\nT1\n@\nS2\nT2", {{L"S1", L"T1", 1}, {L"S2", L"T2", 4}}},
        {"CR", L"@\rS1\rT1\rb\r@\rS2\r", {{L"S1", L"T1", 0}, {L"S2", L"", 4}}},
        {"mixed", L"a\r\n\r@\nS1\r\nT1\n\r\n@\rS2\nT2", {{L"S1", L"T1", 2}, {L"S2", L"T2", 6}}},
        {"@ at the very end", L"@\r\nS\r\nT\r\n@", {{L"S", L"T", 0}}},
        {"@ and a break at the end", L"@\r\nS\r\nT\r\n@\r\n", {{L"S", L"T", 0}}},
        {"stamp line without a break", L"@\r\nS\r\nT\r\n@\r\n2004/05/01(10:20:30)", {{L"S", L"T", 0}}},
        {"stamp line with a break, nothing more", L"@\r\n2004/05/01(10:20:30)\r\n",
         {{L"2004/05/01(10:20:30)", L"", 0}}},
        {"card right after a stamp line", L"@\r\nS1\r\n@\r\nS2\r\nT2\r\n", {{L"S1", L"@", 0}, {L"S2", L"T2", 2}}},
        // The mark of a card that is only its "@" line stands where a stamp line would: the next
        // card, whose mark that is, is listed as well.
        {"card of only its mark", L"@\r\n@\r\nS2\r\nT2\r\n@\nS3\nT3\n", {{L"@", L"S2", 0}, {L"S2", L"T2", 1}, {L"S3", L"T3", 4}}},
        {"'@ ' and 'x@' are no marks", L"@ \r\nS\r\nT\r\nx@\r\nS\r\nT\r\n@@\r\nS\r\n", {}},
        {"no card at all", L"表ソ能\r\n", {}},
        {"stamp line of 25 characters", L"@\r\n" + stamp25 + L"\r\nT\r\n", {{stamp25.substr(0, 20), L"T", 0}}},
        {"600-byte Japanese title", L"@\r\nS\r\n" + longTitle + L"\r\n", {{L"S", longTitle.substr(0, 255), 0}}},
        // Every unit reaches the list, a lone surrogate too.
        {"beyond the code page", L"前\r\n@\r\n" + beyondStamp + L"\r\n" + beyondTitle + L"\r\n",
         {{beyondStamp, beyondTitle, 1}}},
        {"empty document", L"", {}},
    };
    for (const Case &c : cases) {
        TestEditor editor(c.text);
        BareList list;
        // An empty document has no text to read: the host answers a size of 0.
        EXPECT_EQ(ScanCards(list.Window(), 0), c.text.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(RowsOf(list.Window()), c.rows) << c.name;
        EXPECT_EQ(SelectedRow(list.Window()), c.rows.empty() ? -1 : 0) << c.name;
    }
}

// A field wider than its 511 ANSI bytes is cut behind a whole character: never half a
// surrogate pair. A character the code page cannot hold counts two bytes per unit.
TEST_F(CardList, LongFieldsAreCutAtCharacterBoundaries)
{
    const std::wstring pair = L"\xD842\xDF9F"; // one character outside the BMP
    const std::wstring emoji = L"😀", latin = L"é", kanji = L"丂";
    struct Case {
        const char *name;
        std::wstring units;
        std::wstring expected;
    } cases[] = {
        {"double-byte text over the limit", std::wstring(300, L'\x8868'), std::wstring(255, L'\x8868')},
        {"odd byte left over", L"a" + std::wstring(300, L'\x8868'), L"a" + std::wstring(255, L'\x8868')},
        {"surrogate pair at the limit", std::wstring(510, L'a') + pair + L"b", std::wstring(510, L'a')},
        {"short text whole", L"表ソ能", L"表ソ能"},
        // é has no exact form in the code page (a look-alike "e" is no form of it): two bytes.
        {"accented letter", Repeat(latin, 300), Repeat(latin, 255)},
        {"kanji the code page lacks", L"a" + Repeat(kanji, 300), L"a" + Repeat(kanji, 255)},
        {"pairs of four bytes", L"x" + Repeat(emoji, 130), L"x" + Repeat(emoji, 127)},
        {"lone surrogate, two bytes", std::wstring(509, L'a') + L"\xD800" L"b", std::wstring(509, L'a') + L"\xD800"},
        {"0x5C second bytes at the limit", std::wstring(505, L'a') + L"表ソ能表", std::wstring(505, L'a') + L"表ソ能"},
        {"mixed short text whole", L"😀𠮷é丂\xD800" L"表ソ能", L"😀𠮷é丂\xD800" L"表ソ能"},
    };
    for (const Case &c : cases) {
        size_t units = CardFieldUnits(SystemCodePage, c.units.data(), c.units.size());
        EXPECT_EQ(units, c.expected.size()) << c.name;
        EXPECT_EQ(c.units.substr(0, units), c.expected) << c.name;
    }
    // The stamp column's 20 units do not end inside a pair either.
    std::wstring text = L"@\r\n" + std::wstring(19, L'1') + pair + L"\r\nT\r\n";
    std::vector<std::wstring> stamps;
    WalkCards(text.data(), text.size(), [](const ScannedCard &card, void *context) {
        ((std::vector<std::wstring> *)context)->push_back(std::wstring(card.stamp, card.stampUnits));
        return 1;
    }, &stamps);
    EXPECT_EQ(stamps, (std::vector<std::wstring>{std::wstring(19, L'1')}));
}

// The walk restores what it moved: caret, selection (none) and scroll, and redraw is the
// caller's business.
TEST_F(CardList, ScanLeavesCaretAndScrollAsTheyWere)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "@\r\n2004/05/01(10:20:" + std::to_string(10 + i) + ")\r\n表" + std::to_string(i) + "\r\n";
    TestEditor editor(text, 0, 10);
    editor.SetCaret(50, 1);
    editor.SetScroll(45);
    BareList list;
    ASSERT_EQ(ScanCards(list.Window(), 0), 1);
    EXPECT_EQ((int)RowsOf(list.Window()).size(), 40);
    EXPECT_EQ(editor.Caret().y, 50);
    EXPECT_EQ(editor.Caret().x, 1);
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_EQ(editor.Scroll().y, 45);
}

// Preselection compares whole column-0 texts without regard to case; a stamp found nowhere
// (such as one read from a 25-character stamp line) selects nothing.
TEST_F(CardList, PreselectChoosesTheMatchingRowOrNone)
{
    // "e丂" and "é丂" are one text in the code page's eyes, two texts in UTF-16.
    const std::wstring text = L"@\r\n2004/05/01(10:20:30)\r\nA\r\n@\r\nab/cd\r\nB\r\n@\r\n2004/05/01(10:20:30)zzzzz\r\nC\r\n"
                              L"@\r\ne丂\r\nD\r\n@\r\né丂\r\nE\r\n";
    const std::wstring accented = L"É丂";
    struct Case { std::wstring stamp; int row; } cases[] = {
        {L"AB/CD", 1}, {L"2004/05/01(10:20:30)", 0}, {L"2004/05/01(10:20:30)zzzzz", -1}, {L"nothing", -1},
        {accented, 4},
    };
    for (const Case &c : cases) {
        TestEditor editor(text);
        BareList list;
        lstrcpynW(PluginState.PreselectStamp, c.stamp.c_str(), LineUnits);
        ASSERT_EQ(ScanCards(list.Window(), 1), 1);
        EXPECT_EQ(SelectedRow(list.Window()), c.row) << c.stamp;
    }
}


namespace {

const char *const Five = "前書き\r\n"
                         "@\r\n2004/05/01(10:00:00)\r\n表の札\r\n本文\r\n"
                         "@\r\n2004/05/02(11:00:00)\r\nソの札\r\n"
                         "@\r\n2004/05/03(12:00:00)\r\n能の札\r\n本文\r\n本文\r\n"
                         "@\r\n2004/05/04(13:00:00)\r\n四\r\n"
                         "@\r\n2004/05/05(14:00:00)\r\n五\r\n";
// The mark lines of Five's cards.
const int FiveMarks[] = {1, 5, 8, 13, 16};

} // namespace

// The opening: columns, title, the first row selected, and the editor left as it was
// although the first selection jumped; redraw on again afterwards.
TEST_F(CardList, OpeningFillsTheWindowAndLeavesTheEditorAsItWas)
{
    TestEditor editor(Five);
    editor.Select(11, 2, 11, 0); // "本文" selected backwards: the caret at its start
    editor.SetScroll(3);
    std::vector<Row> rows;
    std::string caption, headers[2];
    int widths[2] = {0, 0};
    LONG style = 0, exStyle = 0;
    HWND owner = NULL;
    POINT caretInside = {-1, -1};
    std::string selectedInside;
    bool redrawInside = true;
    {
        ListSteps steps({[&](HWND dialog, HWND list) {
            rows = RowsOf(list);
            char text[512];
            GetWindowTextA(dialog, text, sizeof text);
            caption = text;
            HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
            for (int c = 0; c < 2; ++c) {
                HDITEMA item = {};
                item.mask = HDI_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(header, HDM_GETITEMA, c, (LPARAM)&item);
                headers[c] = text;
                widths[c] = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0);
            }
            style = GetWindowLongA(list, GWL_STYLE);
            exStyle = (LONG)SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
            owner = GetWindow(dialog, GW_OWNER);
            caretInside = editor.Caret();
            selectedInside = editor.SelectedText();
            redrawInside = editor.Redraw();
        }});
        EXPECT_EQ(RunCommand(editor.Window(), IDM_SHOW_LIST), 1);
        EXPECT_EQ(steps.Done(), 1u);
    }
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i].line, FiveMarks[i]);
    EXPECT_EQ(rows[2], (Row{L"2004/05/03(12:00:00)", L"能の札", 8}));
    EXPECT_EQ(caption, "Card: 5枚 無題");
    EXPECT_EQ(headers[0], "登録日時");
    EXPECT_EQ(headers[1], "タイトル");
    EXPECT_EQ(widths[0], 120);
    EXPECT_EQ(widths[1], 280);
    EXPECT_EQ(style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA),
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA);
    EXPECT_TRUE(exStyle & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(owner, editor.Window());
    EXPECT_EQ(caretInside.y, 11);
    EXPECT_EQ(caretInside.x, 0);
    EXPECT_EQ(selectedInside, "本文");
    EXPECT_TRUE(redrawInside);
    EXPECT_EQ(editor.Scroll().y, 3);
}

// Arrow keys step the editor card by card and the keyboard stays with the list; Esc leaves
// the caret on the last card visited.
TEST_F(CardList, ArrowKeysJumpLiveAndEscKeepsTheLastCard)
{
    TestEditor editor(Five, 0, 6);
    editor.SetCaret(0, 0);
    std::vector<int> lines;
    std::vector<bool> listHasFocus;
    {
        auto down = [&](HWND, HWND) { Key(VK_DOWN); };
        auto look = [&](HWND, HWND list) {
            lines.push_back(editor.Caret().y);
            listHasFocus.push_back(GetFocus() == list);
        };
        ListSteps steps({look, down, look, down, look, [](HWND, HWND) { Key(VK_ESCAPE); }});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
        EXPECT_EQ(steps.Done(), 6u);
    }
    EXPECT_EQ(lines, (std::vector<int>{0, FiveMarks[1], FiveMarks[2]}));
    EXPECT_EQ(listHasFocus, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(editor.Caret().y, FiveMarks[2]);
    EXPECT_EQ(editor.Caret().x, 0);
    // Centred in a window of six lines: three above the mark line.
    EXPECT_EQ(editor.Scroll().y, FiveMarks[2] - 3);
}

// Letters typed in the list reach the next row whose stamp begins with them, in either case,
// from the row after the focused one and round from the top, and the editor jumps there; a
// letter no stamp begins with moves nothing. (The owner-data list asks the window for the row.)
TEST_F(CardList, TypedLettersReachTheNextRowWhoseStampBeginsWithThem)
{
    const char *const text = "@\r\n2004/05/01(10:20:30)\r\nA\r\n"
                             "@\r\nabc\r\nB\r\n"
                             "@\r\nAbd\r\nC\r\n"
                             "@\r\n2005/01/01(00:00:00)\r\nD\r\n";
    TestEditor editor(text);
    std::vector<int> selected, lines;
    auto type = [](wchar_t c) {
        return [c](HWND, HWND list) {
            Sleep(600); // past the time within which letters make one search text
            PostMessageW(list, WM_CHAR, c, 1);
        };
    };
    auto look = [&](HWND, HWND list) {
        selected.push_back(SelectedRow(list));
        lines.push_back(editor.Caret().y);
    };
    {
        ListSteps steps({type(L'A'), look, type(L'a'), look, type(L'2'), look, type(L'2'), look,
                         type(L'z'), look});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
        EXPECT_EQ(steps.Done(), 10u);
    }
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(lines, (std::vector<int>{3, 6, 9, 0, 0}));
}

// Enter jumps to the selected card and closes; a double click too. The first opening
// preselects the caret's card from its stamp line.
TEST_F(CardList, EnterAndDoubleClickJumpAndClose)
{
    for (bool doubleClick : {false, true}) {
        TestEditor editor(Five);
        editor.SetCaret(10, 1); // inside the third card
        int selectedAtOpening = -2;
        {
            ListSteps steps({[&](HWND, HWND list) {
                                 selectedAtOpening = SelectedRow(list);
                                 LVITEMA item = {};
                                 item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                                 SendMessageA(list, LVM_SETITEMSTATE, 3, (LPARAM)&item);
                             },
                             [&](HWND dialog, HWND list) {
                                 if (!doubleClick) {
                                     Key(VK_RETURN);
                                     return;
                                 }
                                 NMITEMACTIVATE click = {};
                                 click.hdr.hwndFrom = list;
                                 click.hdr.idFrom = IDC_CARD_LIST;
                                 click.hdr.code = NM_DBLCLK;
                                 click.iItem = 3;
                                 SendMessageA(dialog, WM_NOTIFY, IDC_CARD_LIST, (LPARAM)&click);
                             },
                             [](HWND, HWND) { ADD_FAILURE() << "the list stayed open"; }});
            RunCommand(editor.Window(), IDM_STK_LIST_JUMP);
        }
        EXPECT_EQ(selectedAtOpening, 2) << doubleClick;
        EXPECT_EQ(editor.Caret().y, FiveMarks[3]) << doubleClick;
    }
}

// The three error boxes: text, caption, style and owner (the list), and the list stays open.
TEST_F(CardList, EnterRefusedWithABoxAndTheListStaysOpen)
{
    TestEditor editor(Five); // 20 lines
    struct Case {
        const char *name;
        ListSteps::Step prepare;
        std::string text;
    } cases[] = {
        {"nothing selected",
         [](HWND, HWND list) {
             LVITEMA item = {};
             item.stateMask = LVIS_SELECTED;
             SendMessageA(list, LVM_SETITEMSTATE, 0, (LPARAM)&item);
         },
         "選択されていません"},
        {"several selected",
         [](HWND, HWND list) {
             SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~LVS_SINGLESEL);
             LVITEMA item = {};
             item.stateMask = item.state = LVIS_SELECTED;
             SendMessageA(list, LVM_SETITEMSTATE, 3, (LPARAM)&item);
         },
         "複数選択されています"},
        // Lines count from 0, so the line count itself names no line: the document shrank to
        // 16 lines behind the list, whose last card's mark is line 16.
        {"line equal to the line count",
         [&editor](HWND, HWND list) {
             LVITEMA item = {};
             item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
             SendMessageA(list, LVM_SETITEMSTATE, 4, (LPARAM)&item);
             std::wstring sixteen;
             for (int i = 0; i < 15; ++i) sixteen += L"行\r\n";
             editor.Editor().Doc().SetText(sixteen + L"行");
         },
         "16行は存在しません"},
    };
    for (const Case &c : cases) {
        editor.SetCaret(7, 0);
        HWND dialogSeen = NULL;
        bool openAfter = false;
        harness::BoxAnswerer boxes({IDOK});
        {
            ListSteps steps({c.prepare, [&](HWND dialog, HWND) { dialogSeen = dialog; Key(VK_RETURN); },
                             [&](HWND dialog, HWND) { openAfter = IsWindowVisible(dialog) != 0; }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
            EXPECT_EQ(steps.Done(), 3u) << c.name;
        }
        // Two rows selected at once already refuse the live jump of the second selection.
        std::vector<harness::ShownBox> shown = boxes.Shown();
        ASSERT_GE(shown.size(), 1u) << c.name;
        for (const harness::ShownBox &box : shown) {
            EXPECT_EQ(box.text, c.text) << c.name;
            EXPECT_EQ(box.caption, "QiroOrvel") << c.name;
            EXPECT_EQ(box.style, (UINT)(MB_OK | MB_ICONERROR)) << c.name;
            // Given the list, the box is owned by the list's window.
            EXPECT_EQ(box.owner, dialogSeen) << c.name;
        }
        EXPECT_TRUE(openAfter) << c.name;
    }
}

// The window is placed from the stored rectangle, or at the editor's client origin at
// 420 x 230 when none is stored or the stored one is incomplete or too small; closing stores
// the rectangle and the column widths, unless the window is minimised.
TEST_F(CardList, PlacementIsStoredAndReused)
{
    TestEditor editor(Five);
    POINT origin = {0, 0};
    ClientToScreen(editor.Window(), &origin);
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, int>> stored;
        RECT expected;
    } cases[] = {
        {"none stored", {}, {origin.x, origin.y, origin.x + 420, origin.y + 230}},
        {"stored", {{"rc_left", 30}, {"rc_top", 40}, {"rc_right", 530}, {"rc_bottom", 340}}, {30, 40, 530, 340}},
        {"too small", {{"rc_left", 30}, {"rc_top", 40}, {"rc_right", 31}, {"rc_bottom", 41}},
         {origin.x, origin.y, origin.x + 420, origin.y + 230}},
        {"one value missing", {{"rc_left", 30}, {"rc_top", 40}, {"rc_right", 530}},
         {origin.x, origin.y, origin.x + 420, origin.y + 230}},
    };
    for (const Case &c : cases) {
        harness::ResetSettings();
        for (const auto &value : c.stored) harness::SetSettingDword(value.first, (DWORD)value.second);
        RECT shown = {};
        {
            ListSteps steps({[&](HWND dialog, HWND) { GetWindowRect(dialog, &shown); }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
        }
        EXPECT_EQ(shown.left, c.expected.left) << c.name;
        EXPECT_EQ(shown.top, c.expected.top) << c.name;
        EXPECT_EQ(shown.right, c.expected.right) << c.name;
        EXPECT_EQ(shown.bottom, c.expected.bottom) << c.name;
        // What the window showed is what it stored.
        EXPECT_EQ((int)StoredDword(L"rc_left"), (int)shown.left) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_top"), (int)shown.top) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_right"), (int)shown.right) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_bottom"), (int)shown.bottom) << c.name;
    }
}

// A stored rectangle that only touches the monitor, lies beside it or is larger than it: the
// size is kept (shrunk to the work area when larger) and the window moved the least that puts
// its caption whole on the nearest monitor's work area, the caption being the window's width
// from its top down to the client area. What is shown is stored at closing.
TEST_F(CardList, AStoredRectangleOutOfReachIsMovedUntilItsCaptionIsOnTheWorkArea)
{
    TestEditor editor(Five);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT w = info.rcWork;
    const int workWidth = w.right - w.left, workHeight = w.bottom - w.top;
    // Expected: left, top, width, height; top = bottom means "the caption's foot on the work
    // area's bottom edge" (its height is the dialog's own).
    const int AtBottom = INT_MIN;
    struct Case {
        const char *name;
        RECT stored;
        int left, top, width, height;
    } cases[] = {
        {"partly left of the work area", {w.left - 50, w.top + 40, w.left + 350, w.top + 340}, w.left, w.top + 40, 400, 300},
        {"2 x 2 at the top-left corner", {w.left - 498, w.top - 298, w.left + 2, w.top + 2}, w.left, w.top, 500, 300},
        {"2 x 2 at the bottom-right corner", {w.right - 2, w.bottom - 2, w.right + 498, w.bottom + 298},
         w.right - 500, AtBottom, 500, 300},
        {"caption above the screen", {w.left + 30, w.top - 20, w.left + 530, w.top + 280}, w.left + 30, w.top, 500, 300},
        {"caption just above the screen's top", {w.left + 30, w.top - 1, w.left + 530, w.top + 299}, w.left + 30, w.top, 500, 300},
        {"far right of every monitor", {w.right + 30000, w.top + 40, w.right + 30500, w.top + 340}, w.right - 500, w.top + 40, 500, 300},
        {"far above and left", {-30500, -30300, -30000, -30000}, w.left, w.top, 500, 300},
        {"far below", {w.left + 30, w.bottom + 30000, w.left + 530, w.bottom + 30300}, w.left + 30, AtBottom, 500, 300},
        {"larger than the work area", {w.left - 100, w.top - 100, w.right + 300, w.bottom + 300}, w.left, w.top, workWidth, workHeight},
        {"wider only, below the top", {w.left - 10, w.top + 20, w.right + 10, w.top + 220}, w.left, w.top + 20, workWidth, 200},
    };
    for (const Case &c : cases) {
        harness::ResetSettings();
        harness::SetSettingDword("rc_left", (DWORD)c.stored.left);
        harness::SetSettingDword("rc_top", (DWORD)c.stored.top);
        harness::SetSettingDword("rc_right", (DWORD)c.stored.right);
        harness::SetSettingDword("rc_bottom", (DWORD)c.stored.bottom);
        RECT shown = {};
        POINT client = {0, 0};
        {
            ListSteps steps({[&](HWND dialog, HWND) {
                GetWindowRect(dialog, &shown);
                ClientToScreen(dialog, &client);
            }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
        }
        EXPECT_EQ(shown.left, c.left) << c.name;
        if (c.top == AtBottom)
            EXPECT_EQ(client.y, w.bottom) << c.name;
        else
            EXPECT_EQ(shown.top, c.top) << c.name;
        EXPECT_EQ(shown.right - shown.left, c.width) << c.name;
        EXPECT_EQ(shown.bottom - shown.top, c.height) << c.name;
        // The caption whole on the work area.
        EXPECT_GE(shown.left, w.left) << c.name;
        EXPECT_LE(shown.right, w.right) << c.name;
        EXPECT_GE(shown.top, w.top) << c.name;
        EXPECT_LE(client.y, w.bottom) << c.name;
        EXPECT_GT(client.y, shown.top) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_left"), (int)shown.left) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_top"), (int)shown.top) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_right"), (int)shown.right) << c.name;
        EXPECT_EQ((int)StoredDword(L"rc_bottom"), (int)shown.bottom) << c.name;
    }
}

// Moved, resized and with new column widths the window stores them and the next opening
// uses them; the list fills the resized window. Closed while minimised it stores nothing.
TEST_F(CardList, MovedAndResizedWindowAndWidthsComeBackMinimisedStoresNothing)
{
    TestEditor editor(Five);
    RECT dialogClient = {};
    {
        ListSteps steps({[&](HWND dialog, HWND list) {
            SetWindowPos(dialog, NULL, 60, 70, 500, 300, SWP_NOZORDER);
            SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, 150);
            SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 222);
        }, [](HWND dialog, HWND) { PostMessageA(dialog, WM_CLOSE, 0, 0); }});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
    }
    RECT listOuter = {};
    EXPECT_EQ(StoredDword(L"clm0"), 150u);
    EXPECT_EQ(StoredDword(L"clm1"), 222u);
    EXPECT_EQ(StoredDword(L"rc_left"), 60u);
    EXPECT_EQ(StoredDword(L"rc_top"), 70u);
    EXPECT_EQ(StoredDword(L"rc_right"), 560u);
    EXPECT_EQ(StoredDword(L"rc_bottom"), 370u);

    RECT again = {};
    int widths[2] = {};
    bool minimised = false;
    {
        ListSteps steps({[&](HWND dialog, HWND list) {
            GetWindowRect(dialog, &again);
            widths[0] = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0);
            widths[1] = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0);
            GetWindowRect(list, &listOuter);
            MapWindowPoints(NULL, dialog, (POINT *)&listOuter, 2);
            GetClientRect(dialog, &dialogClient);
            SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, 99);
        }, [&](HWND dialog, HWND) {
            // Not in the first step: the dialog's loop shows its window normally the first
            // time its queue is empty.
            SendMessageA(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0); // the minimize box
            minimised = IsIconic(dialog) != 0;
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        }});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
    }
    EXPECT_EQ(again.left, 60);
    EXPECT_EQ(again.top, 70);
    EXPECT_EQ(again.right, 560);
    EXPECT_EQ(again.bottom, 370);
    EXPECT_EQ(widths[0], 150);
    EXPECT_EQ(widths[1], 222);
    // WM_SIZE keeps the list filling the window's client area.
    EXPECT_EQ(listOuter.left, 0);
    EXPECT_EQ(listOuter.top, 0);
    EXPECT_EQ(listOuter.right, dialogClient.right);
    EXPECT_EQ(listOuter.bottom, dialogClient.bottom);
    EXPECT_TRUE(minimised);
    EXPECT_EQ(StoredDword(L"clm0"), 150u); // not 99: minimised, nothing stored
    EXPECT_EQ(StoredDword(L"rc_left"), 60u);
}

// The context menu's copies, byte for byte on the clipboard, with the system's locale beside
// the text; the menu at the mouse or, with IsCaret, at the list's top-left corner.
TEST_F(CardList, ContextMenuCopiesInListAndIndexForm)
{
    harness::TempDir dir;
    const std::string doc = dir.File("表ソ.stk");
    const std::wstring wideDoc = harness::Wide(doc);
    const char *const two = "@\r\n2004/05/01(10:20:30)\r\n表の札\r\n@\r\n2004/05/02(10:20:30)\r\n\r\n";
    struct Case {
        const char *name;
        std::string path;
        int usePathVariable;
        const char *keys;
        int isCaret;
        std::wstring expected;
    } cases[] = {
        {"list form", doc, 0, "c", 0, L"2004/05/01(10:20:30) 表の札\r\n2004/05/02(10:20:30) \r\n"},
        {"index form", doc, 0, "i", 1,
         L"表の札\t" + wideDoc + L"\"2004/05/01(10:20:30)\"\r\n\t" + wideDoc + L"\"2004/05/02(10:20:30)\"\r\n"},
        {"index form, path variable", doc, 1, "i", 0,
         L"表の札\t%ORVELPATH%\\表ソ.stk\"2004/05/01(10:20:30)\"\r\n\t%ORVELPATH%\\表ソ.stk\"2004/05/02(10:20:30)\"\r\n"},
        {"index form, never saved", "", 1, "i", 0,
         L"表の札\t\"2004/05/01(10:20:30)\"\r\n\t\"2004/05/02(10:20:30)\"\r\n"},
    };
    harness::SetSettingText("BaseDir", dir.Path());
    SetCursorPos(210, 170);
    for (const Case &c : cases) {
        harness::SetSettingDword("IsCaret", c.isCaret);
        PluginState.SettingsSnapshot.UsePathVariable = c.usePathVariable;
        TestEditor editor(two);
        editor.Editor().SetPath(c.path);
        PutClipboard(L"before");
        POINT menuAt = {}, corner = {};
        {
            ListSteps steps({[&](HWND dialog, HWND list) {
                RECT rect;
                GetWindowRect(list, &rect);
                corner = {rect.left, rect.top};
                harness::MenuDriver driver(c.keys);
                SendMessageA(dialog, WM_CONTEXTMENU, (WPARAM)list, MAKELPARAM(-1, -1));
                menuAt = driver.ShownAt();
            }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
        }
        EXPECT_EQ(ClipboardText(), c.expected) << c.name;
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_LOCALE)) << c.name;
        POINT expectedAt = c.isCaret ? corner : POINT{210, 170};
        EXPECT_EQ(menuAt.x, expectedAt.x) << c.name;
        EXPECT_EQ(menuAt.y, expectedAt.y) << c.name;
    }
}

// A box raised by a copy (here the invalid base folder behind the path variable, for all three
// copies) belongs to the list: once it is closed the editor under the list is still disabled,
// the list has the focus again, keys stay in the list and Esc closes it.
TEST_F(CardList, ABoxFromACopyLeavesTheListModal)
{
    harness::TempDir dir;
    dir.Write("child.script", "dump " + harness::ScriptArg(dir.File("child")) + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir.File("child.script").c_str());
    harness::SetSettingText("BaseDir", dir.File("no such folder"));
    PluginState.SettingsSnapshot.UsePathVariable = 1;
    // The new host that "copy and paste as new" starts may take the activation from this
    // process once it shows: there only what this thread decides is looked at, last.
    struct Case { const char *name, *keys; bool startsHost; } cases[] = {
        {"list form", "c", false}, {"index form", "i", false}, {"copy and paste as new", "p", true},
    };
    for (const Case &c : cases) {
        TestEditor editor(Five, 0, 6);
        editor.SetCaret(0, 0);
        harness::BoxAnswerer boxes({IDOK});
        HWND dialogSeen = NULL;
        bool editorEnabled = true, listHasFocus = false, listActive = false, editorHasFocus = true;
        int caretAfterDown = -1;
        {
            ListSteps steps({[&](HWND dialog, HWND list) {
                                 dialogSeen = dialog;
                                 harness::MenuDriver driver(c.keys);
                                 SendMessageA(dialog, WM_CONTEXTMENU, (WPARAM)list, MAKELPARAM(-1, -1));
                             },
                             [&](HWND dialog, HWND list) {
                                 editorEnabled = IsWindowEnabled(editor.Window()) != 0;
                                 listHasFocus = GetFocus() == list;
                                 listActive = GetActiveWindow() == dialog;
                                 editorHasFocus = GetFocus() == editor.Window();
                                 Key(VK_DOWN);
                             },
                             [&](HWND, HWND) { caretAfterDown = editor.Caret().y; Key(VK_ESCAPE); },
                             [](HWND, HWND) { ADD_FAILURE() << "Esc left the list open"; }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
            EXPECT_EQ(steps.Done(), 3u) << c.name;
        }
        std::vector<harness::ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].text, "ベースフォルダの指定に誤りがあります。") << c.name;
        EXPECT_EQ(shown[0].owner, dialogSeen) << c.name;
        EXPECT_FALSE(editorEnabled) << c.name;
        EXPECT_FALSE(editorHasFocus) << c.name;
        if (!c.startsHost) {
            EXPECT_TRUE(listHasFocus) << c.name;
            EXPECT_TRUE(listActive) << c.name;
            EXPECT_EQ(caretAfterDown, FiveMarks[1]) << c.name;
        }
        EXPECT_FALSE(editor.Editor().SawKey("Down")) << c.name;
        EXPECT_TRUE(IsWindowEnabled(editor.Window())) << c.name; // the list closed
    }
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
    // The started host has run its script before its folder goes.
    std::string state = dir.File("child") + "\\state.txt";
    for (int waited = 0; waited < 30000 && GetFileAttributesA(state.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 100)
        Sleep(100);
    EXPECT_NE(GetFileAttributesA(state.c_str()), INVALID_FILE_ATTRIBUTES);
}

// An empty list copies nothing and leaves the clipboard alone; the box of an invalid base
// folder still comes with the path variable on.
TEST_F(CardList, EmptyListCopiesNothing)
{
    TestEditor editor("表のみ\r\n");
    PutClipboard(L"before");
    int copied[2] = {-1, -1};
    {
        ListSteps steps({[&](HWND, HWND list) {
            copied[0] = CopyCardList(list, 0);
            copied[1] = CopyCardList(list, 1);
        }});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
    }
    EXPECT_EQ(copied[0], 0);
    EXPECT_EQ(copied[1], 0);
    EXPECT_EQ(ClipboardText(), L"before");
}

// The list opened by its shortcut runs inside the keyboard hook's call: Ctrl+L opens it, and
// Ctrl+Enter opens it on the caret's card; the keys in the list do not reach the editor.
TEST_F(CardList, ShortcutsOpenTheListFromInsideTheHook)
{
    harness::SetSettingDword("IsDefaultOn", 1);
    struct Case { const char *keys; int selected; } cases[] = {{"Ctrl+L", 0}, {"Ctrl+Enter", 3}};
    for (const Case &c : cases) {
        TestEditor editor(Five);
        editor.SetCaret(14, 0); // the fourth card's title
        OnEvents(editor.Window(), 0x8000, 0);
        ASSERT_TRUE(PluginState.HookHandle != NULL);
        int selected = -2;
        bool opened = false;
        {
            ListSteps steps({[&](HWND, HWND list) { opened = true; selected = SelectedRow(list); Key(VK_DOWN); },
                             [](HWND, HWND) { Key(VK_RETURN); }});
            harness::PressKey(editor.Window(), c.keys);
        }
        RemoveShortcuts(NULL);
        EXPECT_TRUE(opened) << c.keys;
        EXPECT_EQ(selected, c.selected) << c.keys;
        EXPECT_EQ(editor.Caret().y, FiveMarks[c.selected + 1]) << c.keys;
        EXPECT_FALSE(editor.Editor().SawKey("Down")) << c.keys;
        EXPECT_FALSE(editor.Editor().SawKey("Enter")) << c.keys;
    }
}

// A notebook of 100,000 cards: the right count and last row, and the same number of host
// messages as for 1,000 cards.
TEST_F(CardList, HundredThousandCardsOpenWithTheMessagesOfAThousand)
{
    auto notebook = [](int cards) {
        std::string text;
        text.reserve((size_t)cards * 60);
        for (int i = 0; i < cards; ++i)
            text += "@\r\n2004/05/01(10:20:30)\r\n表の札 " + std::to_string(i) + "\r\n能ソ本文\r\n";
        return text;
    };
    std::map<int, int> messages;
    for (int cards : {1000, 100000}) {
        TestEditor editor(notebook(cards));
        editor.SetCaret(cards * 4 - 2, 0);
        editor.Editor().ResetCounts();
        std::string caption;
        Row last;
        int count = 0;
        {
            ListSteps steps({[&](HWND dialog, HWND list) {
                char text[512];
                GetWindowTextA(dialog, text, sizeof text);
                caption = text;
                count = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
                last = RowsOf(list).back();
            }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
        }
        int total = 0;
        for (UINT m = 2048; m < 2200; ++m) total += editor.Editor().MessageCount(m);
        messages[cards] = total;
        EXPECT_EQ(count, cards);
        EXPECT_EQ(caption, "Card: " + std::to_string(cards) + "枚 無題");
        EXPECT_EQ(last, (Row{L"2004/05/01(10:20:30)", L"表の札 " + std::to_wstring(cards - 1), (cards - 1) * 4}));
        EXPECT_EQ(editor.Caret().y, cards * 4 - 2);
    }
    EXPECT_GT(messages[1000], 0);
    EXPECT_EQ(messages[100000], messages[1000]);
}

// With JumpSelectsTitle, Enter selects the title line of a real card; on a card whose stamp
// line is followed by the next card's mark the caret stays on the mark with nothing selected.
TEST_F(CardList, EnterWithJumpSelectsTitleSelectsOnlyARealTitle)
{
    const char *const text = "@\r\n2004/05/01(10:20:30)\r\n表の札\r\n本文\r\n"
                             "@\r\n2004/05/02(10:20:30)\r\n"
                             "@\r\n2004/05/03(10:20:30)\r\nソ\r\n";
    PluginState.SettingsSnapshot.JumpSelectsTitle = 1;
    struct Case { int row; int caretLine; const char *selected; } cases[] = {
        {0, 2, "表の札"}, {1, 4, ""}, {2, 8, "ソ"},
    };
    for (const Case &c : cases) {
        TestEditor editor(text);
        {
            ListSteps steps({[&](HWND, HWND list) {
                                 LVITEMA item = {};
                                 item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                                 SendMessageA(list, LVM_SETITEMSTATE, c.row, (LPARAM)&item);
                             },
                             [](HWND, HWND) { Key(VK_RETURN); }});
            RunCommand(editor.Window(), IDM_SHOW_LIST);
        }
        EXPECT_EQ(editor.Caret().y, c.caretLine) << c.row;
        EXPECT_EQ(editor.SelectedText(), c.selected) << c.row;
        EXPECT_EQ(editor.Text(), text);
    }
}

// A list that the window did not fill is copied from its own items; a clipboard held open
// elsewhere makes the copy report failure and leaves the clipboard as it was.
TEST_F(CardList, CopyReadsAForeignListAndReportsABusyClipboard)
{
    TestEditor editor("");
    editor.Editor().SetPath("C:\\メモ\\表.stk");
    BareList list(false);
    const std::wstring beyond = L"😀𠮷é丂\xD800";
    FillRows(list.Window(), {{L"2004/05/01(10:20:30)", L"表の札"}, {L"2004/05/02(10:20:30)", L"ソ"},
                             {beyond, beyond + L"能"}});
    PutClipboard(L"before");
    EXPECT_EQ(CopyCardList(list.Window(), 1), 1);
    const std::wstring indexForm = L"表の札\tC:\\メモ\\表.stk\"2004/05/01(10:20:30)\"\r\n"
                                   L"ソ\tC:\\メモ\\表.stk\"2004/05/02(10:20:30)\"\r\n" +
                                   beyond + L"能\tC:\\メモ\\表.stk\"" + beyond + L"\"\r\n";
    EXPECT_EQ(ClipboardText(), indexForm);

    PutClipboard(L"before");
    HANDLE opened = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread holder([&] {
        HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
        OpenClipboard(window);
        SetEvent(opened);
        WaitForSingleObject(release, 5000);
        CloseClipboard();
        DestroyWindow(window);
    });
    WaitForSingleObject(opened, 5000);
    EXPECT_EQ(CopyCardList(list.Window(), 0), 0);
    EXPECT_EQ(PutTextOnClipboard(L"表"), 0);
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_EQ(ClipboardText(), L"before");
}

// The copy moves each field in fixed-size pieces of bytes: every length in units around the
// piece sizes (4, 8 and 64 units), from an empty title to one 511 ANSI bytes wide, characters
// that are not ASCII at the field's ends (表 with its 0x5C second byte, a surrogate pair), a
// short path and one longer than the pieces, arrive whole in both forms.
TEST_F(CardList, CopiesKeepFieldsOfEveryLengthWhole)
{
    TestEditor editor("");
    const int lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 150, 256};
    const std::wstring pair = L"😀";
    auto field = [&](int units, wchar_t tail) {
        // "表" repeated, ended by one ASCII unit; from 4 units on a surrogate pair in front.
        // At most 2 * units - 1 ANSI bytes wide: 256 units are 511 bytes.
        std::wstring text;
        if (units >= 4) text = pair;
        while ((int)text.size() < units - 1) text += L'表';
        if (units >= 1) text += tail;
        return text;
    };
    const std::string paths[] = {"C:\\表.stk", "C:\\" + Repeat("ソ能", 50) + "\\表.stk"};
    for (const std::string &path : paths) {
        editor.Editor().SetPath(path);
        const std::wstring widePath = harness::Wide(path);
        BareList list(false);
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        std::wstring listForm, indexForm;
        for (int titleUnits : lengths) {
            for (int stampUnits : {0, 7, 20}) {
                std::wstring stamp = field(stampUnits, L's'), title = field(titleUnits, L't');
                rows.push_back({stamp, title});
                listForm += stamp + L" " + title + L"\r\n";
                indexForm += title + L"\t" + widePath + L"\"" + stamp + L"\"\r\n";
            }
        }
        FillRows(list.Window(), rows);
        ASSERT_EQ(CopyCardList(list.Window(), 0), 1);
        EXPECT_EQ(ClipboardText(), listForm) << path.size();
        ASSERT_EQ(CopyCardList(list.Window(), 1), 1);
        EXPECT_EQ(ClipboardText(), indexForm) << path.size();
    }
}

// A TAB in a card's title would end the index line's title where its path begins: the
// index-form copy writes a blank there, at either end of the title and inside it, next to
// characters that are not ASCII and a surrogate pair.
TEST_F(CardList, IndexFormCopyWritesATabInATitleAsABlank)
{
    TestEditor editor("");
    editor.Editor().SetPath("C:\\表.stk");
    BareList list(false);
    const std::wstring stamp = L"2004/05/01(10:20:30)";
    FillRows(list.Window(), {{stamp, L"\t議題\t😀\t"}, {stamp, L"\t"}, {stamp, L"題"}});
    ASSERT_EQ(CopyCardList(list.Window(), 1), 1);
    const std::wstring tail = L"\tC:\\表.stk\"" + stamp + L"\"\r\n";
    const std::wstring expected = L" 議題 😀 " + tail + L" " + tail + L"題" + tail;
    EXPECT_EQ(ClipboardText(), expected);
}

// "Copy and paste as new" on an empty list copies nothing and still starts a host on "/i",
// which opens a new document holding the clipboard's text as it was.
TEST_F(CardList, CopyAndPasteNewStartsAHostEvenForAnEmptyList)
{
    harness::TempDir dir;
    dir.Write("child.script", "dump " + harness::ScriptArg(dir.File("child")) + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir.File("child.script").c_str());
    TestEditor editor("表のみ\r\n");
    PutClipboard(L"前の表");
    {
        ListSteps steps({[&](HWND dialog, HWND list) {
            harness::MenuDriver driver("p");
            SendMessageA(dialog, WM_CONTEXTMENU, (WPARAM)list, MAKELPARAM(-1, -1));
        }});
        RunCommand(editor.Window(), IDM_SHOW_LIST);
    }
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
    std::string state = dir.File("child") + "\\state.txt";
    for (int waited = 0; waited < 30000 && GetFileAttributesA(state.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 100)
        Sleep(100);
    harness::Dump child = harness::ReadDump(dir.File("child"));
    EXPECT_NE(child.Get("cmdline").find("/i"), std::string::npos);
    EXPECT_EQ(child.Get("path"), "");
    EXPECT_EQ(child.text, "前の表");
    EXPECT_EQ(ClipboardText(), L"前の表");
}

// The preselected row far down a long list is scrolled into view when the list opens, in the
// size the window opens at: the default one, and stored ones lower and taller than the dialog's
// template (whose size in pixels follows the dialog font the machine happens to have).
TEST_F(CardList, PreselectedRowIsScrolledIntoView)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        char stamp[32];
        snprintf(stamp, sizeof stamp, "2004/05/01(10:%02d:%02d)", i / 60, i % 60);
        text += "@\r\n" + std::string(stamp) + "\r\n表" + std::to_string(i) + "\r\n";
    }
    TestEditor editor(text);
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, int>> stored;
    } cases[] = {
        {"default placement", {}},
        {"low stored window", {{"rc_left", 30}, {"rc_top", 40}, {"rc_right", 330}, {"rc_bottom", 160}}},
        {"tall stored window", {{"rc_left", 30}, {"rc_top", 40}, {"rc_right", 330}, {"rc_bottom", 640}}},
    };
    for (const Case &c : cases) {
        harness::ResetSettings();
        for (const auto &value : c.stored) harness::SetSettingDword(value.first, (DWORD)value.second);
        editor.SetCaret(150 * 3 + 2, 1); // the title of card 150
        int selected = -2, top = -1, perPage = 0;
        {
            ListSteps steps({[&](HWND, HWND list) {
                selected = SelectedRow(list);
                top = (int)SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
                perPage = (int)SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
            }});
            RunCommand(editor.Window(), IDM_STK_LIST_JUMP);
        }
        EXPECT_EQ(selected, 150) << c.name;
        EXPECT_GT(perPage, 0) << c.name;
        // In view, the row below the last whole one counting (partly shown).
        EXPECT_LE(top, 150) << c.name;
        EXPECT_GT(top + perPage + 1, 150) << c.name << ": top " << top << ", " << perPage << " rows a page";
        EXPECT_EQ(editor.Caret().y, 150 * 3 + 2) << c.name; // the opening leaves the caret where it was
    }
}
