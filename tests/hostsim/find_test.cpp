// hostsim's Find: direction, wrap, literal and regular-expression patterns, matched line by
// line, against the lines the plug-in searches in (card marks, stamps, anchors, pins, dates).
#include <gtest/gtest.h>

#include <string>

#include "hostsim/document.h"
#include "hostsim/sdk.h"

using namespace hostsim;
using hostsim::Document;
using hostsim::Pos;

namespace {

const wchar_t kStampA[] = L"2024/07/15(09:30:00)";
const wchar_t kStampB[] = L"2023/01/02(03:04:05)";
const wchar_t kStampPattern[] = L"\\d\\d\\d\\d/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)";

std::wstring CardFixture() {
    return std::wstring(L"@\r\n") + kStampA + L"\r\n"          // 0, 1
           L"タイトル表\r\n"                                      // 2
           L"anc=表ソ\"" + kStampA + L"\"\r\n"                   // 3
           L"pin=能\"" + kStampB + L"\"\n"                       // 4
           L"@\r\n" + kStampB + L"\r"                            // 5, 6
           L"07/15 予定\tあり\r\n"                                // 7
           L"anc=表ソ\r\n"                                        // 8
           L"pin=能\"" + kStampB + L"\"\r\n";                    // 9, and an empty line 10
}

const int kBackwardWrap = SearchWrap | SearchRegex;
const int kLiteralForward = SearchForward;

} // namespace

TEST(HostsimFind, DirectionWrapAndPatterns) {
    const Pos no{-1, -1};
    struct Case {
        Pos from;
        int flags;
        std::wstring pattern;
        Pos start, end; // start no = not found
    } cases[] = {
        // The card mark: found at the caret, inside the line backward, and the previous one.
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"^@$", {0, 0}, {0, 1}},
        {{0, 1}, (SearchRegex | SearchNoPrompt | SearchForward), L"^@$", {5, 0}, {5, 1}},
        {{5, 1}, (SearchRegex | SearchNoPrompt), L"^@$", {5, 0}, {5, 1}},
        {{5, 0}, (SearchRegex | SearchNoPrompt), L"^@$", {0, 0}, {0, 1}},
        {{0, 0}, (SearchRegex | SearchNoPrompt), L"^@$", no, no},
        {{6, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"^@$", no, no},
        {{6, 0}, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), L"^@$", {0, 0}, {0, 1}},
        {{0, 0}, kBackwardWrap, L"^@$", {5, 0}, {5, 1}},
        {{10, 0}, (SearchRegex | SearchNoPrompt | SearchMatchCase | SearchForward), L"^@$", no, no}, // bit 0x2 ignored, no wrap
        // Stamps and the pieces of an index line.
        {{1, 0}, (SearchRegex | SearchNoPrompt | SearchForward), kStampPattern, {1, 0}, {1, 20}},
        {{1, 1}, (SearchRegex | SearchNoPrompt | SearchForward), kStampPattern, {3, 7}, {3, 27}},
        {{3, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"\\t", {7, 8}, {7, 9}},
        {{3, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L".+?\"", {3, 0}, {3, 7}},
        {{3, 7}, (SearchRegex | SearchNoPrompt | SearchForward), L".+?\"", {3, 7}, {3, 28}},
        // ^ is the line start only, also when the search starts inside a line.
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"^07/15", {7, 0}, {7, 5}},
        {{1, 5}, (SearchRegex | SearchNoPrompt | SearchForward), L"^07/15", {7, 0}, {7, 5}},
        {{1, 5}, (SearchRegex | SearchNoPrompt | SearchForward), L"07/15", {1, 5}, {1, 10}},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), std::wstring(L"^\\Q") + kStampB + L"\\E", {6, 0}, {6, 20}},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), std::wstring(L"^\\Q") + kStampA + L"\\E", {1, 0}, {1, 20}},
        {{2, 0}, (SearchRegex | SearchNoPrompt | SearchForward), std::wstring(L"^\\Q") + kStampA + L"\\E", no, no},
        // Pin and anchor targets, wrapping from behind the line as the pin cycle does.
        {{4, 27}, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), std::wstring(L"^pin=.*?\"\\Q") + kStampB + L"\\E\"", {9, 0}, {9, 27}},
        {{9, 27}, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), std::wstring(L"^pin=.*?\"\\Q") + kStampB + L"\\E\"", {4, 0}, {4, 27}},
        {{8, 0}, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), std::wstring(L"^anc=.*?\"\\Q") + kStampA + L"\\E\"", {3, 0}, {3, 28}},
        {{8, 0}, (SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), std::wstring(L"^anc=.*?\"\\Q") + kStampB + L"\\E\"", no, no},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"\\Qanc=表ソ\"\\E", {3, 0}, {3, 7}},
        // $ is the line end; nothing spans a line end.
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"表$", {2, 4}, {2, 5}},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"ソ$", {8, 5}, {8, 6}},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"タイトル表.", no, no},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"表\\r", no, no},
        // Case-sensitive; literal text without the regex bit.
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"ANC=", no, no},
        {{0, 0}, kLiteralForward, L"07.15", no, no},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"07.15", {1, 5}, {1, 10}},
        {{0, 0}, kLiteralForward, L"(03:04:05)", {4, 16}, {4, 26}},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"(03:04:05)", {4, 17}, {4, 25}},
        {{10, 0}, 0, L"@", {5, 0}, {5, 1}},
        // Backward: the match with the latest start before the caret, overlaps included.
        {{1, 5}, (SearchRegex | SearchNoPrompt), L"\\d\\d\\d", {1, 1}, {1, 4}},
        {{1, 0}, (SearchRegex | SearchNoPrompt), L"\\d\\d\\d", no, no},
        {{10, 0}, (SearchRegex | SearchNoPrompt), kStampPattern, {9, 6}, {9, 26}},
        // A malformed expression finds nothing.
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"(", no, no},
        {{0, 0}, (SearchRegex | SearchNoPrompt | SearchForward), L"", no, no},
    };
    for (const Case &c : cases) {
        Document d;
        d.SetText(CardFixture());
        ASSERT_EQ(d.LineCount(), 11);
        d.SetCaret(c.from);
        bool found = d.Find(c.flags, c.pattern);
        std::string what = "from " + std::to_string(c.from.line) + "," + std::to_string(c.from.col) + " flags " +
                           std::to_string(c.flags) + " pattern #" + std::to_string(&c - cases);
        EXPECT_EQ(found, c.start != no) << what;
        if (c.start == no) {
            EXPECT_EQ(d.Caret(), c.from) << what;
            EXPECT_FALSE(d.HasSelection()) << what;
        } else {
            EXPECT_EQ(d.Anchor(), c.start) << what;
            EXPECT_EQ(d.Caret(), c.end) << what; // caret at the match's end
        }
    }
}

// The same-line test the link commands use: from the line start, forward; a match counts only
// when the caret is still on that line. The first pattern in this order that passes decides.
TEST(HostsimFind, LinkLinePatternsClassifyTheirLines) {
    const wchar_t *patterns[] = {
        L"^anc=.+?\\t.+?\".+?\"", L"^anc=.+?\".+?\"", L"^anc=.+?",
        L"^pin=.+?\\t.+?\".+?\"", L"^pin=.+?\".+?\"", L"^.+?\\t.+?\".+?\"",
    };
    const int kinds[] = {1, 4, 5, 2, 6, 3};
    struct Case {
        std::wstring line;
        int kind;
    } cases[] = {
        {std::wstring(L"anc=題\t%ORVELPATH%\\表.stk\"") + kStampA + L"\"", 1},
        {std::wstring(L"anc=題\"") + kStampA + L"\"", 4},
        {L"anc=題ソ", 5},
        {std::wstring(L"pin=題\tC:\\メモ\\能.stk\"") + kStampB + L"\"", 2},
        {std::wstring(L"pin=題\"") + kStampB + L"\"", 6},
        {std::wstring(L"題\tC:\\表.stk\"") + kStampB + L"\"", 3},
        {L"anc=", 0},
        {L"pin=\"x\"", 0},
        {L"ただの\tメモ", 0},
    };
    std::wstring text;
    for (const Case &c : cases) text += c.line + L"\r\n";
    text += L"anc=後\tの行\"" + std::wstring(kStampA) + L"\"\r\n"; // what a search may reach below
    Document d;
    d.SetText(text);
    for (int line = 0; line < (int)(sizeof cases / sizeof cases[0]); ++line) {
        int kind = 0;
        for (int i = 0; i < 6 && kind == 0; ++i) {
            d.SetCaret(Pos{line, 0});
            if (d.Find((SearchRegex | SearchNoPrompt | SearchForward), patterns[i]) && d.Caret().line == line) kind = kinds[i];
        }
        EXPECT_EQ(kind, cases[line].kind) << "line " << line;
    }
}

TEST(HostsimFind, EmptyMatchesAlwaysAdvance) {
    struct Case {
        int flags;
        Pos from;
        const wchar_t *pattern;
        int finds; // successful searches in a row before one fails
    } cases[] = {
        {(SearchRegex | SearchNoPrompt | SearchForward), {0, 0}, L"^", 3},    // lines 1, 2 and 3
        {(SearchRegex | SearchNoPrompt | SearchForward), {0, 0}, L"x*", 6},   // "ab" at 1 and 2, "" at 0, "c" at 0 and 1, "" at 0
        {(SearchRegex | SearchNoPrompt), {3, 0}, L"$", 3},
        {(SearchRegex | SearchNoPrompt), {3, 0}, L"^", 3},
    };
    for (const Case &c : cases) {
        Document d;
        d.SetText(L"ab\r\n\r\nc\r\n");
        d.SetCaret(c.from);
        int finds = 0;
        while (finds < 50 && d.Find(c.flags, c.pattern)) {
            ++finds;
            if (!(c.flags & SearchForward)) d.SetCaret(d.SelStart()); // as a caller stepping back does
        }
        EXPECT_EQ(finds, c.finds) << c.pattern << " flags " << c.flags;
    }
    Document d; // wrapping: the empty match at the caret is passed over on the second pass too
    d.SetText(L"a\r\n");
    d.SetCaret(Pos{0, 0});
    const Pos wrapped[] = {{1, 0}, {0, 0}, {1, 0}};
    for (const Pos &w : wrapped) {
        EXPECT_TRUE(d.Find((SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), L"^"));
        EXPECT_EQ(d.Caret(), w);
    }
    d.SetText(L"a");
    EXPECT_FALSE(d.Find((SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), L"^"));
}

TEST(HostsimFind, ThousandsOfLines) {
    std::wstring text;
    for (int i = 0; i < 4000; ++i) text += L"@\r\n" + std::wstring(kStampA) + L"\r\nタイトル表ソ " + std::to_wstring(i) + L"\r\n";
    text += std::wstring(L"anc=表\"") + kStampB + L"\"";
    Document d;
    d.SetText(text);
    d.SetCaret(Pos{0, 0});
    EXPECT_TRUE(d.Find((SearchRegex | SearchNoPrompt | SearchForward), std::wstring(L"^anc=.*?\"\\Q") + kStampB + L"\\E\""));
    EXPECT_EQ(d.Anchor(), (Pos{12000, 0}));
    d.Exec(IdDocEnd, nullptr);
    EXPECT_TRUE(d.Find((SearchRegex | SearchNoPrompt), L"^タイトル表ソ 0$"));
    EXPECT_EQ(d.Anchor(), (Pos{2, 0}));
    EXPECT_FALSE(d.Find((SearchRegex | SearchWrap | SearchNoPrompt | SearchForward), L"^\\Qnone\\E$"));
    EXPECT_FALSE(d.Find(kBackwardWrap, L"^\\Qnone\\E$"));
}

// A pasted text may be one very long line; the matcher's backtracking must not overflow.
TEST(HostsimFind, VeryLongLine) {
    std::wstring longLine = std::wstring(70000, L'表') + L"\tp\"x\"";
    Document d;
    d.SetText(L"@\r\n" + longLine + L"\r\n@");
    d.SetCaret(Pos{0, 1});
    EXPECT_TRUE(d.Find((SearchRegex | SearchNoPrompt | SearchForward), L"^.+?\\t.+?\".+?\""));
    EXPECT_EQ(d.Anchor(), (Pos{1, 0}));
    EXPECT_EQ(d.Caret(), (Pos{1, (int)longLine.size()}));
    EXPECT_TRUE(d.Find((SearchRegex | SearchNoPrompt | SearchForward), L"^@$"));
    EXPECT_EQ(d.Anchor(), (Pos{2, 0}));
    EXPECT_TRUE(d.Find((SearchRegex | SearchNoPrompt), L"^.*表\\t"));
    EXPECT_EQ(d.Caret(), (Pos{1, 70001}));
}
