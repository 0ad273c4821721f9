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
        const char *line;
        int found;
        const char *stamp;
    } cases[] = {
        {"anc=題\"2024/01/02(03:04:05)\"", 1, "2024/01/02(03:04:05)"},
        // a title that looks like a stamp does not replace the line's own
        {"pin=1999/09/09(09:09:09)\"2024/01/02(03:04:05)\"", 1, "2024/01/02(03:04:05)"},
        {"anc=\"1999/09/09(09:09:09)\"題\"2024/01/02(03:04:05)\"", 1, "2024/01/02(03:04:05)"},
        {"anc=題\"2024/01/02(03:04:05)\" 後書き", 1, "2024/01/02(03:04:05)"},
        // the quoted field is no stamp: the stamps elsewhere are not taken
        {"anc=1999/09/09(09:09:09)\"未定\"", 0, ""},
        {"pin=題\"2024/01/02(03:04:0\"", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TestEditor editor(std::string(c.line) + "\r\n@\r\n2024/05/05(05:05:05)\r\n\"2024/06/06(06:06:06)\"", 9);
        char stamp[LineBytes] = "x";
        EXPECT_EQ(ReadQuotedStamp(0, stamp), c.found);
        EXPECT_STREQ(stamp, c.stamp);
    }
}

TEST(LinkLines, IndexLineKeepsPathAndStampWholeAndCutsTheTitleOnACharacter)
{
    std::string path = "C:\\表\\" + std::string(200, 'p') + ".stk";
    std::string stamp(511, 's');
    std::string title;
    for (int i = 0; i < 255; ++i)
        title += "表";
    char line[IndexLineBytes];
    ASSERT_EQ(BuildIndexLine(line, sizeof line, "anc=", title.c_str(), path.c_str(), stamp.c_str()), 1);
    std::string built = line;
    std::string tail = "\t" + path + "\"" + stamp + "\"";
    ASSERT_LE(built.size(), (size_t)IndexLineBytes - 1);
    ASSERT_GT(built.size(), tail.size() + 4);
    EXPECT_EQ(built.substr(built.size() - tail.size()), tail);
    std::string kept = built.substr(4, built.size() - tail.size() - 4);
    EXPECT_EQ(kept.size() % 2, 0u); // whole 表 only
    EXPECT_EQ(title.compare(0, kept.size(), kept), 0);

    ASSERT_EQ(BuildIndexLine(line, sizeof line, "pin=", "題", "C:\\a.stk", "2024/01/02(03:04:05)"), 1);
    EXPECT_STREQ(line, "pin=題\tC:\\a.stk\"2024/01/02(03:04:05)\"");
}

TEST(LinkLines, OnlyTheSendersTargetShapesAreJumpTargets)
{
    struct Case {
        const char *pattern;
        int valid;
        int pin;
    } cases[] = {
        {"^\\Q2024/01/02(03:04:05)\\E", 1, 0},
        {"^pin=.*?\"\\Q2024/01/02(03:04:05)\\E\"", 1, 1},
        {"^\\Q2024/01/02(03:04:05)", 0, 0},            // cut
        {"^\\Q2024/01/02(03:04:05)\\E.*", 0, 0},       // longer
        {"^\\Q2024/01/02(03:04:0x)\\E", 0, 0},         // no stamp
        {"^anc=.*?\"\\Q2024/01/02(03:04:05)\\E\"", 0, 0},
        {"@\r\n2024/01/02(03:04:05)\r\n", 0, 0},       // a card another writer put there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        int pin = -1;
        EXPECT_EQ(IsJumpTarget(c.pattern, &pin), c.valid);
        if (c.valid) {
            EXPECT_EQ(pin, c.pin);
        }
    }
    char built[LineBytes];
    BuildPinTarget(built, sizeof built, "2024/01/02(03:04:05)");
    EXPECT_STREQ(built, "^pin=.*?\"\\Q2024/01/02(03:04:05)\\E\"");
    BuildAnchorTarget(built, sizeof built, "2024/01/02(03:04:05)");
    EXPECT_STREQ(built, "^anc=.*?\"\\Q2024/01/02(03:04:05)\\E\"");
}
