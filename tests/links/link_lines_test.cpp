// The link line kinds as the host's searches see them, from any caret column and with soft
// wrap; the index line kept followable when it is too long; the shapes a jump may run.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "base/plugin_state.h"
#include "harness/harness.h"
#include "host/host_editor.h"
#include "links/link_lines.h"

using harness::TestEditor;

namespace {

const char *const Lines[] = {
    "本文の行、次の行は索引",                       // 0: a match further down does not count
    "anc=表題\tC:\\ソ\\a.stk\"2024/01/02(03:04:05)\"", // 1
    "anc=表題\"2024/01/02(03:04:05)\"",              // 2
    "anc=表題",                                       // 3
    "pin=能\tC:\\x.stk\"2024/01/02(03:04:05)\"",      // 4
    "pin=能\"2024/01/02(03:04:05)\"",                 // 5
    "カード表\tC:\\x.stk\"2024/01/02(03:04:05)\"",    // 6
    "",                                               // 7
    "anc=",                                           // 8: no title
    "pin=ピン",                                       // 9: no quotes
    "anc=a\tb\"2024/01/02(03:04:05)\"",               // 10: a title with a TAB splits the line
    "@",                                              // 11
    "pin=a\tb",                                       // 12
    "x\"y\"",                                         // 13
};
const int Kinds[] = {LineOther, LineAnchorIndex, LineAnchor, LineAnchorCard, LinePinIndex, LinePin,
                     LinePlainIndex, LineOther, LineOther, LineOther, LineAnchorIndex, LineOther,
                     LineOther, LineOther};
static_assert(sizeof Lines / sizeof Lines[0] == sizeof Kinds / sizeof Kinds[0], "a kind per line");

} // namespace

TEST(LinkLines, ClassifiesTheCaretsLineFromAnyColumnAlsoWithSoftWrap)
{
    std::string text;
    for (const char *line : Lines)
        text += std::string(line) + "\r\n";
    for (int wrap : {0, 7}) {
        TestEditor editor(text, wrap);
        for (size_t line = 0; line < sizeof Lines / sizeof Lines[0]; ++line) {
            for (int col : {0, 5, 999}) {
                SCOPED_TRACE("wrap " + std::to_string(wrap) + " line " + std::to_string(line) +
                             " col " + std::to_string(col));
                editor.SetCaret((int)line, col);
                EXPECT_EQ(ClassifyLinkLine(), Kinds[line]);
                EXPECT_EQ(editor.Caret().y, (long)line);
            }
        }
    }
}

TEST(LinkLines, LastQuotedFieldIsTheStampOfAMarkLine)
{
    struct Case {
        const wchar_t *line;
        int found;
        const wchar_t *stamp;
    } cases[] = {
        {L"anc=題\"2024/01/02(03:04:05)\"", 1, L"2024/01/02(03:04:05)"},
        // a title that looks like a stamp does not replace the line's own
        {L"pin=1999/09/09(09:09:09)\"2024/01/02(03:04:05)\"", 1, L"2024/01/02(03:04:05)"},
        {L"anc=\"1999/09/09(09:09:09)\"題\"2024/01/02(03:04:05)\"", 1, L"2024/01/02(03:04:05)"},
        {L"anc=題\"2024/01/02(03:04:05)\" 後書き", 1, L"2024/01/02(03:04:05)"},
        // a title the code page cannot hold, and Japanese whose second byte is 0x5C
        {L"anc=😀𠮷é丂\xD800表ソ能\"2024/01/02(03:04:05)\"", 1, L"2024/01/02(03:04:05)"},
        // the quoted field is no stamp: the stamps elsewhere are not taken
        {L"anc=1999/09/09(09:09:09)\"未定\"", 0, L""},
        {L"pin=題\"2024/01/02(03:04:0\"", 0, L""},
        {L"pin=ソ能表\"2024/01/02(03:04:0😀\"", 0, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TestEditor editor(std::wstring(c.line) + L"\r\n@\r\n2024/05/05(05:05:05)\r\n\"2024/06/06(06:06:06)\"", 9);
        wchar_t stamp[LineUnits] = L"x";
        EXPECT_EQ(ReadQuotedStamp(0, stamp), c.found);
        EXPECT_STREQ(stamp, c.stamp);
    }
}

namespace {

std::wstring Repeated(const std::wstring &text, int times)
{
    std::wstring out;
    while (times-- > 0)
        out += text;
    return out;
}

} // namespace

// The title gets what prefix, TAB, path, two quotes and stamp leave of the line's 1023 ANSI
// bytes, a character being as wide as the code page's bytes for it, or two bytes per UTF-16
// unit when the code page cannot hold it. So the cut stays where it was for text the code page
// holds, and never falls inside a surrogate pair.
TEST(LinkLines, IndexLineKeepsPathAndStampWholeAndCutsTheTitleOnACharacter)
{
    const std::wstring path = L"C:\\表\\" + std::wstring(200, L'p') + L".stk"; // 210 bytes
    const std::wstring unheldPath = L"C:\\😀\\" + std::wstring(200, L'p') + L".stk"; // 211 units, 212 bytes
    const std::wstring longStamp(511, L's');
    const std::wstring stamp = L"2024/01/02(03:04:05)";
    const std::wstring pairs = Repeated(L"😀", 100);
    struct Case {
        const char *name;
        std::wstring title, path, stamp;
        size_t capacity;
        int result;
        size_t keptUnits;
    } cases[] = {
        // 4 + 1 + 210 + 2 + 511 + NUL = 729: 295 bytes for the title
        {"ASCII", std::wstring(400, L'x'), path, longStamp, IndexLineBytes, 1, 295},
        {"表, two bytes each", Repeated(L"表", 255), path, longStamp, IndexLineBytes, 1, 147},
        {"the last odd byte is used", L"a" + Repeated(L"表ソ能", 100), path, longStamp, IndexLineBytes, 1, 148},
        {"a pair is four bytes: 3 left", pairs, path, longStamp, IndexLineBytes, 1, 146},
        {"a pair is four bytes: 2 left", L"a𠮷" + pairs, path, longStamp, IndexLineBytes, 1, 147},
        {"U+00E9, U+4E02 and a lone surrogate, two bytes each", Repeated(L"é丂\xD800", 60), path, longStamp,
         IndexLineBytes, 1, 147},
        // the path counts by its ANSI width too: 293 bytes left
        {"a path the code page cannot hold", Repeated(L"表", 255), unheldPath, longStamp, IndexLineBytes, 1, 146},
        // the buffer's units, not the bytes, bind: 29 units left end inside a pair
        {"a buffer of 65 units", pairs, L"C:\\a.stk", stamp, 65, 1, 28},
        // 263 units of path but 519 bytes: path and stamp alone are wider than the line
        {"path and stamp too wide", L"題", L"C:\\" + Repeated(L"😀", 128) + L".stk", longStamp, IndexLineBytes,
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t line[IndexLineBytes] = L"x";
        ASSERT_LE(c.capacity, (size_t)IndexLineBytes);
        ASSERT_EQ(BuildIndexLine(line, c.capacity, L"anc=", c.title.c_str(), c.path.c_str(), c.stamp.c_str()),
                  c.result);
        std::wstring expected;
        if (c.result)
            expected = L"anc=" + c.title.substr(0, c.keptUnits) + L"\t" + c.path + L"\"" + c.stamp + L"\"";
        EXPECT_EQ(std::wstring(line), expected);
    }

    wchar_t line[IndexLineBytes];
    ASSERT_EQ(BuildIndexLine(line, IndexLineBytes, L"pin=", L"題", L"C:\\a.stk", L"2024/01/02(03:04:05)"), 1);
    EXPECT_STREQ(line, L"pin=題\tC:\\a.stk\"2024/01/02(03:04:05)\"");
}

TEST(LinkLines, OnlyTheSendersTargetShapesAreJumpTargets)
{
    struct Case {
        const wchar_t *pattern;
        int valid;
        int pin;
    } cases[] = {
        {L"^\\Q2024/01/02(03:04:05)\\E", 1, 0},
        {L"^pin=.*?\"\\Q2024/01/02(03:04:05)\\E\"", 1, 1},
        {L"^\\Q2024/01/02(03:04:05)", 0, 0},            // cut
        {L"^\\Q2024/01/02(03:04:05)\\E.*", 0, 0},       // longer
        {L"^\\Q2024/01/02(03:04:0x)\\E", 0, 0},         // no stamp
        {L"^anc=.*?\"\\Q2024/01/02(03:04:05)\\E\"", 0, 0},
        {L"@\r\n2024/01/02(03:04:05)\r\n", 0, 0},       // a card another writer put there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        int pin = -1;
        EXPECT_EQ(IsJumpTarget(c.pattern, &pin), c.valid);
        if (c.valid) {
            EXPECT_EQ(pin, c.pin);
        }
    }
    wchar_t built[LineUnits];
    BuildPinTarget(built, LineUnits, L"2024/01/02(03:04:05)");
    EXPECT_STREQ(built, L"^pin=.*?\"\\Q2024/01/02(03:04:05)\\E\"");
    BuildAnchorTarget(built, LineUnits, L"2024/01/02(03:04:05)");
    EXPECT_STREQ(built, L"^anc=.*?\"\\Q2024/01/02(03:04:05)\\E\"");
}
