// The link lines as text under the sanitizers: kinds and shapes, the stamps of a line, the
// index line taken apart and built, the title rule, the stamp and the jump targets.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "links/link_shapes.h"
#include "native_code_page.h"

namespace {

int Classify(const std::u16string &line)
{
    std::vector<char16_t> exact(line.begin(), line.end()); // a read past the line is reported
    return ClassifyLinkText(exact.data(), exact.size());
}

const std::u16string Stamp = u"2024/01/02(03:04:05)";

} // namespace

TEST(NativeLinkShapes, EachLineHasTheKindOfTheFirstShapeItMatches)
{
    struct Case {
        std::u16string line;
        int kind;
    } cases[] = {
        {u"anc=表題\tC:\\ソ\\a.stk\"" + Stamp + u"\"", LineAnchorIndex},
        {u"anc=表題\"" + Stamp + u"\"", LineAnchor},
        {u"anc=表題", LineAnchorCard},
        {u"pin=能\tC:\\x.stk\"" + Stamp + u"\"", LinePinIndex},
        {u"pin=能\"" + Stamp + u"\"", LinePin},
        {u"カード表\tC:\\x.stk\"" + Stamp + u"\"", LinePlainIndex},
        {u"", LineOther},
        {u"anc=", LineOther},                       // no title
        {u"pin=ピン", LineOther},                   // no quotes
        {u"anc=a\tb\"" + Stamp + u"\"", LineAnchorIndex}, // a title with a TAB splits the line
        {u"pin=a\tb", LineOther},
        {u"x\"y\"", LineOther},
        {u"ANC=a\"b\"", LineOther},                 // the prefix in its own case only
        {u"anc=\"\"", LineAnchorCard},              // a quote is a character of the title too
        {u"anc=\"x\"", LineAnchorCard},           // ... so the field needs a quote more
        {u"anc=\"x\"y\"", LineAnchor},
        {u"\t\"x\"", LineOther},                    // a TAB needs a title before it
        {u"a\t\"\"", LineOther},                    // and a path behind it
        {u"a\t\"\"\"", LineOther},
        {u"a\t\"\"x\"", LinePlainIndex},            // a quote right behind the TAB is the path
        {std::u16string(u"a\0\t\0\"\0\"", 7), LinePlainIndex}, // NUL characters are text
        {u"anc=a\r\n\"x\"", LineAnchorCard},        // a line break ends the line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kind) + " of a line of " + std::to_string(c.line.size()));
        EXPECT_EQ(Classify(c.line), c.kind);
    }
    // An anchor index line has the shapes of an anchor and an anchor card too.
    std::u16string index = u"anc=t\tp\"" + Stamp + u"\"";
    EXPECT_TRUE(HasLinkShape(index.data(), index.size(), LineAnchor));
    EXPECT_TRUE(HasLinkShape(index.data(), index.size(), LineAnchorCard));
    EXPECT_FALSE(HasLinkShape(index.data(), index.size(), LinePin));
}

// The three kinds that name a file by a path are the index lines; the rest name none.
TEST(NativeLinkShapes, OnlyTheThreeIndexKindsAreIndexLines)
{
    const int index[] = {LineAnchorIndex, LinePinIndex, LinePlainIndex};
    const int other[] = {LineOther, LineAnchor, LineAnchorCard, LinePin, 7, -1};
    for (int kind : index)
        EXPECT_EQ(IsIndexLineKind(kind), 1) << kind;
    for (int kind : other)
        EXPECT_EQ(IsIndexLineKind(kind), 0) << kind;
}

TEST(NativeLinkShapes, TheStampOfAMarkLineIsItsLastQuotedField)
{
    struct Case {
        std::u16string line;
        int found;
        size_t at;
    } cases[] = {
        {u"anc=題\"" + Stamp + u"\"", 1, 6},
        {u"pin=1999/09/09(09:09:09)\"" + Stamp + u"\"", 1, 25},
        {u"anc=題\"" + Stamp + u"\" 後書き", 1, 6},
        {u"anc=1999/09/09(09:09:09)\"未定\"", 0, 0},
        {u"pin=題\"2024/01/02(03:04:0\"", 0, 0},
        {u"anc=題\"" + Stamp + u"\"\"", 0, 0},      // a quote behind it
        {u"\"" + Stamp, 0, 0},
        {Stamp + u"\"", 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<char16_t> exact(c.line.begin(), c.line.end());
        size_t at = 99;
        EXPECT_EQ(FindLastQuotedStamp(exact.data(), exact.size(), &at), c.found) << c.line.size();
        if (c.found)
            EXPECT_EQ(at, c.at);
    }
    size_t at = 0;
    std::u16string two = u"x" + Stamp + u"y" + Stamp;
    EXPECT_EQ(FindStamp(two.data(), two.size(), 0, &at), 1);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(FindStamp(two.data(), two.size(), 2, &at), 1);
    EXPECT_EQ(at, 22u);
    EXPECT_EQ(FindStamp(two.data(), two.size() - 1, 2, &at), 0); // cut: no whole stamp
}

TEST(NativeLinkShapes, AnIndexLineSplitsAtItsFirstTabAndTheNextQuote)
{
    std::u16string line = u"題\tC:\\a b.stk\"x" + Stamp + u"\"";
    IndexLineFields parts;
    ASSERT_EQ(SplitIndexLine(line.data(), line.size(), &parts), 1);
    EXPECT_EQ(line.substr(parts.path, parts.pathUnits), u"C:\\a b.stk");
    ASSERT_TRUE(parts.hasStamp);
    EXPECT_EQ(line.substr(parts.stamp, StampLength), Stamp);

    std::u16string quoted = u"t\t\"p\"q";  // the quote behind the TAB belongs to the path
    ASSERT_EQ(SplitIndexLine(quoted.data(), quoted.size(), &parts), 1);
    EXPECT_EQ(quoted.substr(parts.path, parts.pathUnits), u"\"p");
    EXPECT_FALSE(parts.hasStamp);
    std::u16string noQuote = u"t\tpath";
    EXPECT_EQ(SplitIndexLine(noQuote.data(), noQuote.size(), &parts), 0);
}

TEST(NativeLinkShapes, IndexLineCutsOnlyItsTitleWithinTheLine)
{
    std::u16string path = u"C:\\表\\" + std::u16string(200, u'p') + u".stk"; // 210 bytes
    std::u16string stamp(511, u's');
    std::u16string title;
    for (int i = 0; i < 100; ++i)
        title += u"😀"; // four bytes each
    // 4 + 1 + 210 + 2 + 511 + NUL = 729: 295 bytes for the title, 73 pairs of it.
    std::vector<char16_t> line(IndexLineBytes, u'x');
    ASSERT_EQ(BuildIndexLine(Cp932(), line.data(), line.size(), u"anc=", title.c_str(), path.c_str(), stamp.c_str()), 1);
    EXPECT_EQ(std::u16string(line.data()), u"anc=" + title.substr(0, 146) + u"\t" + path + u"\"" + stamp + u"\"");
    // One byte left, and the title begins with a character of two: nothing built, since a
    // line without a title before its TAB could not be followed. 4 + 1 + 210 + 2 + 805 + NUL
    // = 1022 bytes.
    std::u16string wideStamp(805, u's');
    EXPECT_EQ(BuildIndexLine(Cp932(), line.data(), line.size(), u"anc=", u"表", path.c_str(), wideStamp.c_str()), 0);
    EXPECT_EQ(BuildIndexLine(Cp932(), line.data(), line.size(), u"anc=", u"a", path.c_str(), wideStamp.c_str()), 1);
    // Too small a buffer in units: nothing built.
    std::vector<char16_t> small(20, u'x');
    EXPECT_EQ(BuildIndexLine(Cp932(), small.data(), small.size(), u"", u"t", path.c_str(), Stamp.c_str()), 0);
    EXPECT_EQ(small[0], 0);
}

TEST(NativeLinkShapes, TitleRuleKeepsOneLineWithoutTabWithinTheBytes)
{
    struct Case {
        std::u16string text;
        size_t maxBytes;
        std::u16string kept;
    } cases[] = {
        {u"a\tb\r\nc", 511, u"a b"},
        {u"first\rsecond", 511, u"first"},
        {u"表表表", 5, u"表表"},
        {u"ab😀", 5, u"ab"},
        {u"\n", 511, u""},
    };
    for (const Case &c : cases) {
        std::vector<char16_t> text(c.text.begin(), c.text.end());
        text.push_back(0);
        KeepFirstLine(Cp932(), text.data(), c.maxBytes);
        EXPECT_EQ(std::u16string(text.data()), c.kept);
    }
}

TEST(NativeLinkShapes, StampsAndTheTargetsBuiltOfThem)
{
    struct tm when;
    memset(&when, 0, sizeof when);
    when.tm_year = 2024 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    char16_t stamp[LineUnits];
    FormatStamp(when, stamp, LineUnits);
    EXPECT_EQ(std::u16string(stamp), Stamp);
    EXPECT_TRUE(IsStampShape(stamp, 20));
    when.tm_year = 999 - 1900;
    when.tm_mon = 11;
    FormatStamp(when, stamp, LineUnits);
    EXPECT_EQ(std::u16string(stamp), u"0999/12/02(03:04:05)");
    char16_t small[5];
    FormatStamp(when, small, 5);
    EXPECT_EQ(std::u16string(small), u"0999");

    for (const char16_t *notStamp : {u"2024/01/02(03:04:0x)", u"2024-01-02(03:04:05)", u"2024/01/02(03:04:05"}) {
        EXPECT_FALSE(IsStampShape(notStamp, std::char_traits<char16_t>::length(notStamp)));
    }

    char16_t target[LineUnits];
    int pinForm = -1;
    BuildStampLineTarget(target, LineUnits, Stamp.c_str());
    EXPECT_EQ(std::u16string(target), u"^\\Q" + Stamp + u"\\E");
    EXPECT_TRUE(IsJumpTarget(target, &pinForm));
    EXPECT_EQ(pinForm, 0);
    BuildPinTarget(target, LineUnits, Stamp.c_str());
    EXPECT_TRUE(IsJumpTarget(target, &pinForm));
    EXPECT_EQ(pinForm, 1);
    BuildAnchorTarget(target, LineUnits, Stamp.c_str());
    EXPECT_FALSE(IsJumpTarget(target, &pinForm)); // never sent
    std::u16string longer = u"^\\Q" + Stamp + u"\\E.*";
    EXPECT_FALSE(IsJumpTarget(longer.c_str(), &pinForm));
}
