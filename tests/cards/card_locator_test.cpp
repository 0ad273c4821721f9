// The card locator on the stand-in editor: where the caret goes, what is selected, what is
// read, the stamps issued and where the view lands, with and without soft wrap.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <string>
#include <vector>

#include "cards/card_locator.h"
#include "harness/harness.h"
#include "hostsim/host.h"
#include "host/host_editor.h"
#include "base/plugin_state.h"

using harness::TestEditor;

namespace {

// Lines: 0 intro, 1 "@", 2 stamp, 3 long title, 4 "@ ", 5 "@@", 6 body, 7 "@", 8 stamp,
// 9 title, 10 the empty last line. With wrap 6 the long lines take several view rows.
const char *const Stack =
    "intro 表ソ能 above every card\r\n"
    "@\r\n"
    "2004/05/01(10:00:00)\r\n"
    "表題ソ能 a title long enough to wrap\r\n"
    "@ \r\n"
    "@@\r\n"
    "body 表\r\n"
    "@\r\n"
    "2004/05/02(11:00:00)\r\n"
    "二枚目\r\n";

const char *const NoCards = "no card here 表\r\njust lines\r\n";

// One row for all three caret-moving searches. The result and the landing place are checked
// separately because a search that returns 0 still moves the caret, to the document start or the
// document end.
struct LocateCase {
    const char *name;
    const char *text;
    int line, col;     // caret before (logical)
    int result;
    int toLine, toCol; // caret afterwards (logical)
};

class CardLocator : public ::testing::TestWithParam<int> {}; // the wrap width

// For calls made with argument 0, where redraw belongs to the caller: the operation must send no
// redraw switch and must leave drawing on. The count covers only what came after the last
// ResetCounts, so call that after placing the caret.
void ExpectRedrawUntouched(TestEditor &editor)
{
    EXPECT_EQ(editor.Editor().MessageCount(MsgSetRedraw), 0);
    EXPECT_TRUE(editor.Redraw());
}

// Checks the search back to the mark of the caret's card. Line and column are logical, so the same
// table must hold for both wrap widths even though the view rows differ.
TEST_P(CardLocator, FindCardStart)
{
    const LocateCase cases[] = {
        {"column 0 of a mark line", Stack, 1, 0, 1, 1, 0},
        {"column 1 of a mark line", Stack, 1, 1, 1, 1, 0},
        {"on the stamp line", Stack, 2, 5, 1, 1, 0},
        {"on a line \"@ \"", Stack, 4, 2, 1, 1, 0},
        {"on a line \"@@\"", Stack, 5, 1, 1, 1, 0},
        {"deep in a wrapped title", Stack, 3, 20, 1, 1, 0},
        {"in the last card", Stack, 9, 2, 1, 7, 0},
        {"at the document end", Stack, 10, 0, 1, 7, 0},
        {"above the first card", Stack, 0, 8, 0, 0, 0},
        {"no card at all", NoCards, 1, 4, 0, 0, 0},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam());
        editor.SetCaret(c.line, c.col);
        // Placing the caret is setup, so the counts start again here and hold only what
        // FindCardStart sends.
        editor.Editor().ResetCounts();
        EXPECT_EQ(FindCardStart(0), c.result);
        EXPECT_EQ(editor.Caret().y, c.toLine);
        EXPECT_EQ(editor.Caret().x, c.toCol);
        ExpectRedrawUntouched(editor);
    }
}

TEST_P(CardLocator, FindNextCardStart)
{
    const LocateCase cases[] = {
        {"column 0 of a mark line", Stack, 1, 0, 1, 7, 0},
        {"column 1 of a mark line", Stack, 1, 1, 1, 7, 0},
        {"past \"@ \" and \"@@\"", Stack, 3, 4, 1, 7, 0},
        {"above the first card", Stack, 0, 0, 1, 1, 0},
        {"start of the last card", Stack, 7, 0, 1, 10, 0},
        {"below the last mark", Stack, 8, 3, 0, 10, 0},
        {"no card at all", NoCards, 0, 2, 0, 2, 0},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam());
        editor.SetCaret(c.line, c.col);
        editor.Editor().ResetCounts();
        EXPECT_EQ(FindNextCardStart(0), c.result);
        EXPECT_EQ(editor.Caret().y, c.toLine);
        EXPECT_EQ(editor.Caret().x, c.toCol);
        // The caret has to arrive bare, whether it stopped on a mark or at the document end; a
        // match left selected would fail here.
        EXPECT_FALSE(editor.HasSelection());
        ExpectRedrawUntouched(editor);
    }
}

TEST_P(CardLocator, FindPrevCardStart)
{
    const char *firstOnTop = "@\r\nA\r\n@\r\nB\r\n";
    // In the first card there is no earlier mark, and the caret goes to 0,0, the start of the text
    // above it. The result is still 1, unlike FindCardStart's 0 for a caret in that text.
    const LocateCase cases[] = {
        {"in the second card", Stack, 8, 1, 1, 1, 0},
        {"on the second card's mark", Stack, 7, 0, 1, 1, 0},
        {"first card under text", Stack, 3, 2, 1, 0, 0},
        {"first card on the first line", firstOnTop, 1, 1, 1, 0, 0},
        {"second card", firstOnTop, 3, 0, 1, 0, 0},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam());
        editor.SetCaret(c.line, c.col);
        editor.Editor().ResetCounts();
        EXPECT_EQ(FindPrevCardStart(0), c.result);
        EXPECT_EQ(editor.Caret().y, c.toLine);
        EXPECT_EQ(editor.Caret().x, c.toCol);
        ExpectRedrawUntouched(editor);
    }
}

// The searches, host commands and redraw switches a locator operation sends, in order, as
// "F291", "E4206", "R0" (every search with 0x2, match case): recorded between the plug-in and
// the stand-in window.
class HostTap {
public:
    // Current is set before the procedure is swapped, because Proc reads it on its first message.
    // The editor's window must outlive the tap.
    explicit HostTap(HWND window) : window_(window)
    {
        Current = this;
        previous_ = (WNDPROC)SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)Proc);
    }
    // Undone in the reverse order: the old procedure goes back first, so no message can reach Proc
    // once Current is NULL.
    ~HostTap()
    {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, (LONG_PTR)previous_);
        Current = NULL;
    }
    // A copy's destructor would put the old procedure back and clear Current while the first tap
    // was still in use.
    HostTap(const HostTap &) = delete;
    HostTap &operator=(const HostTap &) = delete;
    // Returned by value, so the record can be kept after the tap is gone.
    std::vector<std::string> Seen() const { return seen_; }
    std::vector<std::string> Patterns() const { return patterns_; }

private:
    // Notes the three kinds of message of interest and passes every message on unchanged, so the
    // editor behaves as it does without the tap.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        HostTap *tap = Current;
        if (message == MsgFindW) {
            tap->seen_.push_back("F" + std::to_string(wParam));
            // A search sent without a pattern is recorded as an empty string, which then fails the
            // comparison with "^@$" instead of crashing the test.
            tap->patterns_.push_back(lParam ? harness::Ansi((const wchar_t *)lParam) : "");
        } else if (message == MsgExecCommand && wParam == HostEndSearch) {
            tap->seen_.push_back("E4206");
        } else if (message == MsgSetRedraw) {
            tap->seen_.push_back("R" + std::to_string(wParam));
        }
        return CallWindowProcW(tap->previous_, window, message, wParam, lParam);
    }
    // A window procedure is given no object pointer, so the active tap is found through this
    // static. That allows one tap at a time.
    static HostTap *Current;
    HWND window_;
    WNDPROC previous_;
    std::vector<std::string> seen_, patterns_;
};
HostTap *HostTap::Current = NULL;

// Pins the exact message order. Stepping back shows as two searches for a card start, each closed
// by its own E4206, and selecting as a start search and a next search with one more E4206 after
// them. R1 comes last wherever redraw is switched, so nothing is drawn while a search is still
// open.
TEST_P(CardLocator, SearchesForwardAndBackwardAndEndEachSearchBeforeRedraw)
{
    struct Case {
        const char *name;
        // The common signature lets the table hold every operation. ReadStampLine and
        // PositionViewAfterJump take no redraw argument, so small lambdas wrap them and ignore the
        // 1.
        int (*move)(int);
        int line, col;
        std::vector<std::string> seen;
    } const cases[] = {
        {"start: at a mark line", FindCardStart, 1, 0, {"R0", "F291", "E4206", "R1"}},
        {"start: below the last mark", FindCardStart, 8, 2, {"R0", "F291", "F290", "E4206", "R1"}},
        {"next: from a mark line", FindNextCardStart, 1, 0, {"R0", "F291", "F291", "E4206", "R1"}},
        {"next: inside a card", FindNextCardStart, 3, 4, {"R0", "F291", "E4206", "R1"}},
        {"previous", FindPrevCardStart, 8, 1,
         {"R0", "F291", "F290", "E4206", "F291", "F290", "E4206", "R1"}},
        {"select", SelectCard, 4, 1, {"R0", "F291", "F290", "E4206", "F291", "E4206", "E4206", "R1"}},
        // The stamp reader brackets redraw itself; the view placement leaves it alone.
        {"stamp line", [](int) { wchar_t stamp[512]; return ReadStampLine(stamp); }, 8, 2,
         {"R0", "F291", "F290", "E4206", "R1"}},
        {"view after a jump", [](int) { return PositionViewAfterJump(); }, 8, 2, {"E4206"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(Stack, GetParam());
        editor.SetCaret(c.line, c.col);
        // Declared outside the block so that the records survive it; the tap is removed at its
        // end, while the editor still exists.
        std::vector<std::string> seen, patterns;
        {
            HostTap tap(editor.Window());
            // With argument 1 the operation switches redraw off and on itself, which is where R0
            // and R1 in the expected lists come from.
            c.move(1);
            seen = tap.Seen();
            patterns = tap.Patterns();
        }
        EXPECT_EQ(seen, c.seen);
        for (const std::string &pattern : patterns)
            EXPECT_EQ(pattern, "^@$");
    }
}

TEST_P(CardLocator, ManagedRedrawEndsOn)
{
    int (*const moves[])(int) = {FindCardStart, FindNextCardStart, FindPrevCardStart, SelectCard};
    for (auto move : moves) {
        TestEditor editor(Stack, GetParam());
        editor.SetCaret(8, 2);
        editor.Editor().ResetCounts();
        move(1);
        // One switch off and one on. A second pair from a nested search would make four, so the
        // inner steps must leave redraw to the outermost call.
        EXPECT_EQ(editor.Editor().MessageCount(MsgSetRedraw), 2);
        EXPECT_TRUE(editor.Redraw());
    }
}

// The command must select the whole card without scrolling, including when the card's ends lie
// outside the view.
TEST_P(CardLocator, SelectCardKeepsTheView)
{
    // A card runs from its mark up to the next mark or the document end, with its last line break
    // if there is one. Text above the first card counts as a stretch of its own, and a document
    // without marks is selected whole.
    struct Case {
        const char *name;
        const char *text;
        int line, col;
        const char *selected;
    } const cases[] = {
        {"first card", Stack, 4, 1,
         "@\r\n2004/05/01(10:00:00)\r\n表題ソ能 a title long enough to wrap\r\n@ \r\n@@\r\nbody 表\r\n"},
        {"last card runs to the end", Stack, 7, 0, "@\r\n2004/05/02(11:00:00)\r\n二枚目\r\n"},
        {"text above the first card", Stack, 0, 3, "intro 表ソ能 above every card\r\n"},
        {"no card at all", NoCards, 1, 2, NoCards},
        {"last card without a final break", "@\r\nA\r\n@\r\nB 表", 3, 1, "@\r\nB 表"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam(), 3);
        editor.SetCaret(c.line, c.col);
        editor.SetScroll(1);
        EXPECT_EQ(CmdSelectCard(), 1);
        EXPECT_EQ(editor.SelectedText(), c.selected);
        EXPECT_EQ(editor.Scroll().y, 1);
        EXPECT_TRUE(editor.Redraw());
        EXPECT_EQ(editor.Text(), c.text);
    }
}

// Reading the stamp has to visit the card's mark, so the caret and the scroll position must be put
// back before the call returns.
TEST_P(CardLocator, ReadStampLineLeavesCaretAndView)
{
    // Stamp lines longer than a line's 511 bytes arrive cut before a whole character; a
    // character the code page cannot hold counts two bytes per unit, and a pair is never split.
    std::string wide, odd = "a";
    for (int i = 0; i < 300; ++i)
        wide += "表";
    odd += wide;
    const std::string wideCard = "@\r\n" + wide + "\r\nT\r\n", oddCard = "@\r\n" + odd + "\r\nT\r\n";
    // Each 表 takes two bytes. 255 of them make 510 bytes and one more would make 512, over the
    // limit of 511. With the leading "a" the same 255 give 1 + 510 = 511, which fits exactly.
    const std::string wideCut = wide.substr(0, 510), oddCut = odd.substr(0, 511);
    std::wstring pairs, pairsCut;
    for (int i = 0; i < 300; ++i)
        pairs += L"😀";
    pairsCut = pairs.substr(0, 2 * 127); // 127 pairs of four bytes each: 508 bytes
    struct Case {
        const char *name;
        std::wstring text;
        int line, col;
        int result;
        std::wstring stamp;
    } const cases[] = {
        {"long stamp line of double-byte characters", harness::Wide(wideCard), 2, 0, 1, harness::Wide(wideCut)},
        {"long stamp line starting with one byte", harness::Wide(oddCard), 0, 0, 1, harness::Wide(oddCut)},
        {"long stamp line of surrogate pairs", L"@\r\n" + pairs + L"\r\nT\r\n", 0, 0, 1, pairsCut},
        {"last card", harness::Wide(Stack), 9, 2, 1, L"2004/05/02(11:00:00)"},
        {"on the mark line", harness::Wide(Stack), 1, 1, 1, L"2004/05/01(10:00:00)"},
        {"above every card: the second line", harness::Wide(Stack), 0, 4, 1, L"@"},
        {"empty stamp line", L"@\r\n\r\ntitle\r\n", 2, 3, 0, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam(), 3);
        editor.SetCaret(c.line, c.col);
        editor.SetScroll(2);
        POINT caret = editor.Caret();
        // ReadStampLine is given only a pointer, so a buffer of 512 units is a rule its callers
        // must keep. The 128 units behind it are filled with a known value to show any write
        // beyond that.
        wchar_t guarded[512 + 128];
        for (wchar_t &unit : guarded)
            unit = L'x';
        wchar_t *buffer = guarded;
        EXPECT_EQ(ReadStampLine(buffer), c.result);
        for (size_t i = 512; i < 512 + 128; ++i)
            ASSERT_EQ(guarded[i], L'x') << "wrote past the buffer at " << i;
        EXPECT_TRUE(std::wstring(buffer) == c.stamp);
        EXPECT_EQ(editor.Caret().y, caret.y);
        EXPECT_EQ(editor.Caret().x, caret.x);
        EXPECT_EQ(editor.Scroll().y, 2);
        EXPECT_TRUE(editor.Redraw());
    }
}

// The title is selected only on a real card: a mark, a stamp line that is no mark, and a third
// line that exists and is no mark. Otherwise the caret stays at the landing line's start.
TEST_P(CardLocator, SelectJumpTitle)
{
    const char *const OnlyMark = "@\r\n2020/01/01(00:00:01)\r\nFirst\r\nbody1\r\n@\r\n@\r\n"
                                 "2020/01/03(00:00:03)\r\nThird 表ソ能 long title\r\nbody3\r\n";
    struct Case {
        const char *name;
        const char *text;
        int line;
        int result;
        int caretLine;
        const char *selected;
    } const cases[] = {
        {"a card's title", OnlyMark, 5, 1, 7, "Third 表ソ能 long title"},
        {"a card of only its mark", OnlyMark, 4, 0, 4, ""},
        {"text above the first card", "Notes\r\n@\r\n2020/01/01(00:00:01)\r\nFirst\r\n", 0, 0, 0, ""},
        {"a mark over a stamp at the end", "@\r\nS 表", 0, 0, 0, ""},
        {"a mark, a stamp, then the next mark", "@\r\nSa\r\n@\r\nSb\r\nTb\r\n", 0, 0, 0, ""},
        {"an empty title as the last line", "@\r\nSa\r\n", 0, 1, 2, ""},
        {"the document end", "@\r\nSa\r\nTa\r\n", 3, 0, 3, ""},
        {"a line that only looks like a mark", "@ \r\nSa\r\nTa\r\n", 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text, GetParam());
        editor.SetCaret(c.line, 0);
        EXPECT_EQ(SelectJumpTitle(), c.result);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        // The column is checked only on failure; after a success the caret's column depends on the
        // title selected.
        if (!c.result) {
            EXPECT_EQ(editor.Caret().x, 0);
        }
        EXPECT_EQ(editor.SelectedText(), c.selected);
        EXPECT_EQ(editor.Text(), c.text);
    }
}

// A selection that ends where the card of its start ends (a card selected whole, the caret on
// the next card's mark) names the card it starts in; any other selection leaves the caret's
// card to the caret.
TEST_P(CardLocator, AWholeCardSelectionNamesTheCardItStartsIn)
{
    const char *const Cards = "前書き\r\n@\r\nSa 表\r\nTa\r\n@\r\nSb ソ\r\nTb\r\n@\r\nSc 能\r\nTc";
    struct Case {
        const char *name;
        int l1, c1, l2, c2;
        int cardLine, nextLine; // FindCardStart's and FindNextCardStart's landing lines
        const char *stamp;
    } const cases[] = {
        {"first card selected whole", 1, 0, 4, 0, 1, 4, "Sa 表"},
        {"from inside a card to the next mark", 2, 2, 4, 0, 1, 4, "Sa 表"},
        {"the last card to the document end", 7, 0, 9, 2, 7, 9, "Sc 能"},
        {"text above the first card: its second line", 0, 0, 1, 0, 0, 1, "@"},
        {"two cards: the caret's", 1, 0, 7, 0, 7, 9, "Sc 能"},
        {"part of a card: the caret's", 2, 0, 2, 3, 1, 4, "Sa 表"},
        {"a selection made backwards", 4, 0, 1, 0, 1, 4, "Sa 表"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(Cards, GetParam());
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        FindCardStart(0);
        EXPECT_EQ(editor.Caret().y, c.cardLine);
        EXPECT_EQ(editor.Caret().x, 0);
        // Each operation may change the selection it starts from, so it is made afresh before
        // every one of the four calls.
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        FindNextCardStart(0);
        EXPECT_EQ(editor.Caret().y, c.nextLine);
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        wchar_t stamp[512];
        EXPECT_EQ(ReadStampLine(stamp), 1);
        EXPECT_EQ(harness::Ansi(stamp), c.stamp);
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        SelectCard(0);
        EXPECT_EQ(editor.Editor().Doc().SelStart().line, c.cardLine);
        EXPECT_EQ(editor.Editor().Doc().SelEnd().line, c.nextLine);
        EXPECT_EQ(editor.Text(), Cards);
    }
}

// Runs every TEST_P above twice, once without wrap and once with width 6. The expected values are
// the same for both, so an operation that mixed view rows with logical lines would fail in the
// second run.
INSTANTIATE_TEST_SUITE_P(Wrap, CardLocator, ::testing::Values(0, 6));

// A stamp read back into seconds with the calendar, independently of how it was made.
long long StampSeconds(const wchar_t *wide)
{
    std::string ansi = harness::Ansi(wide);
    const char *stamp = ansi.c_str();
    struct tm parts = {};
    char close = 0;
    // The seventh field is the closing bracket, so a stamp cut short before it is rejected. Text
    // after the bracket is not looked at here; a test that cares must check the length as well.
    if (sscanf(stamp, "%4d/%2d/%2d(%2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
               &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &close) != 7 || close != ')')
        return -1;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // Leaves it to the C library to work out whether daylight saving time applied at that local
    // time; a fixed 0 would put summer stamps an hour off in zones that use it.
    parts.tm_isdst = -1;
    return (long long)_mktime64(&parts);
}

TEST(CardLocatorStamp, ABurstRunsAheadOneSecondEachPastTheYear2038)
{
    // 2040-06-01 12:00:00 UTC: beyond the reach of a 32-bit clock.
    const long long later = 2222164800LL;
    // The last stamp lies ahead of the real clock, so the clock cannot supply the next one and
    // each call must add a second: the stamps are later + 1, later + 2 and later + 3.
    PluginState.LastStampTime = later;
    wchar_t stamps[3][512];
    for (auto &stamp : stamps)
        EXPECT_EQ(MakeTimestamp(stamp), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(harness::Ansi(stamps[i]));
        // "2040/06/01(12:00:00)" has 20 units. The stamp is local time, but with a date in June
        // the year is 2040 in any time zone.
        EXPECT_EQ(wcslen(stamps[i]), 20u);
        EXPECT_EQ(wcsncmp(stamps[i], L"2040/", 5), 0);
        EXPECT_EQ(StampSeconds(stamps[i]), later + 1 + i);
    }
    EXPECT_EQ(PluginState.LastStampTime, later + 3);
    // The last stamp time is shared by the whole process. Left in 2040, it would make stamps made
    // by later tests run ahead from there.
    PluginState.LastStampTime = 0;
}

TEST(CardLocatorStamp, StartsAtTheClockThenRunsAhead)
{
    PluginState.LastStampTime = 0;
    wchar_t stamps[3][512];
    // The clock may tick during the calls, so the first stamp is only required to lie between the
    // two readings.
    long long before = (long long)_time64(NULL);
    for (auto &stamp : stamps)
        MakeTimestamp(stamp);
    long long after = (long long)_time64(NULL);
    long long first = StampSeconds(stamps[0]);
    EXPECT_GE(first, before);
    EXPECT_LE(first, after);
    EXPECT_EQ(StampSeconds(stamps[1]), first + 1);
    EXPECT_EQ(StampSeconds(stamps[2]), first + 2);
    EXPECT_EQ(PluginState.LastStampTime, first + 2);
    PluginState.LastStampTime = 0;
}

TEST(CardLocatorViewAfterJump, TopLineFollowsTheFlags)
{
    // 60 lines; with wrap 10, line 0 takes 3 rows, so view rows run 2 ahead of lines.
    std::string text = "0123456789012345678901234\r\n";
    for (int i = 1; i < 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char *name;
        int toTop, selectsTitle, wrap, pageLines, caretLine, topRow;
    } const cases[] = {
        {"middle: row 40 in 30 lines", 0, 0, 0, 30, 40, 25},
        {"middle: row 10 goes to the top", 0, 0, 0, 30, 10, 0},
        {"middle: odd page drops the half", 0, 0, 0, 25, 40, 28},
        {"middle: title flag alone changes nothing", 0, 1, 0, 30, 40, 25},
        {"middle with wrap", 0, 0, 10, 30, 38, 25},
        {"top: own line", 1, 0, 0, 30, 40, 40},
        {"top with title: the mark line", 1, 1, 0, 30, 40, 38},
        {"top with title on line 1: own line", 1, 1, 0, 30, 1, 1},
        {"top with title and wrap", 1, 1, 10, 30, 3, 3},
        {"top with title and wrap, mark on the wrapped line", 1, 1, 10, 30, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(text, c.wrap, c.pageLines);
        // Both flags are written for every case, so none depends on the one before it.
        PluginState.SettingsSnapshot.JumpScrollsToTop = c.toTop;
        PluginState.SettingsSnapshot.JumpSelectsTitle = c.selectsTitle;
        editor.SetCaret(c.caretLine, 2);
        EXPECT_EQ(PositionViewAfterJump(), 1);
        EXPECT_EQ(editor.Scroll().y, c.topRow);
        EXPECT_EQ(editor.Scroll().x, 0);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        EXPECT_TRUE(editor.Redraw());
    }
    // The settings are shared with other tests in the same process, so both flags go back to 0.
    PluginState.SettingsSnapshot.JumpScrollsToTop = 0;
    PluginState.SettingsSnapshot.JumpSelectsTitle = 0;
}

} // namespace
