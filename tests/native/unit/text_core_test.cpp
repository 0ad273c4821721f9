// The bounded text helpers under the sanitizers, over code page 932: widths of what the code
// page holds and what it cannot, cuts that never split a surrogate pair or a double-byte
// character, and copies that stay inside their buffer.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/text_core.h"
#include "native_code_page.h"

TEST(NativeTextCore, AnsiWidthIsTheCodePagesBytesOrTwoPerUnit)
{
    struct Case {
        std::u16string text;
        size_t width;
    } cases[] = {
        {u"", 0},
        {u"abc", 3},
        {u"表ソ", 4},                       // two bytes each
        {u"ｱ", 1},                          // a half-width kana is one byte
        {u"😀", 4},                         // a pair the code page cannot hold: two per unit
        {u"é丂", 4},                        // not held: two each
        {std::u16string(1, u'\xD800'), 2},  // a lone half
        {u"a表😀é", 9},
        {std::u16string(u"a\0b", 3), 3},    // a NUL is a character of one byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.size()));
        EXPECT_EQ(TextAnsiWidth(Cp932(), c.text.data(), c.text.size()), c.width);
    }
}

TEST(NativeTextCore, FitCutsOnAWholeCharacterWithinTheBytes)
{
    struct Case {
        std::u16string text;
        size_t maxBytes, units;
    } cases[] = {
        {u"abc", 3, 3}, {u"abc", 2, 2}, {u"表表", 3, 1}, {u"表表", 4, 2},
        {u"a😀", 4, 1},  // the pair needs four
        {u"a😀", 5, 3}, {u"😀", 0, 0}, {u"", 5, 0},
        {u"ab\xD800", 3, 2},  // a lone half is two bytes wide too
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextFitUnits(Cp932(), c.text.data(), c.text.size(), c.maxBytes), c.units)
            << c.maxBytes << " bytes of a text of " << c.text.size() << " units";
    }
}

TEST(NativeTextCore, CopiesEndInsideTheBufferAndNeverLeaveHalfAPair)
{
    struct Case {
        std::u16string source;
        size_t capacity;
        std::u16string kept;
        int whole;
    } cases[] = {
        {u"abc", 4, u"abc", 1}, {u"abc", 3, u"ab", 0}, {u"abc", 1, u"", 0},
        {u"a😀", 3, u"a", 0},     // the pair does not fit: it goes whole
        {u"a😀", 4, u"a😀", 1}, {u"", 1, u"", 1},
    };
    for (const Case &c : cases) {
        // An exact block: a write past it is a sanitizer report.
        std::vector<char16_t> buffer(c.capacity, u'x');
        EXPECT_EQ(TextCopy(buffer.data(), c.capacity, c.source.c_str()), c.whole);
        EXPECT_EQ(std::u16string(buffer.data()), c.kept);
    }
    std::vector<char16_t> none(1, u'x');
    EXPECT_EQ(TextCopy(none.data(), 0, u"a"), 0);
    EXPECT_EQ(none[0], u'x'); // no room at all: nothing written

    char16_t buffer[6] = u"ab";
    EXPECT_EQ(TextAppend(buffer, 5, u"c😀"), 0);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(TextCopyN(buffer, 6, u"xyz", 2), 1);
    EXPECT_EQ(std::u16string(buffer), u"xy");
    EXPECT_EQ(TextAfterLast(u"C:\\a\\b.stk", u'\\'), 5u);
    EXPECT_EQ(TextAfterLast(u"b.stk", u'\\'), 0u);
}

TEST(NativeTextCore, AnsiHelpersNeverCutADoubleByteCharacterOrTakeItsTrailByte)
{
    const CodePage &cp = Cp932();
    // "aソb" in CP932: ソ is 0x83 0x5C, its trail byte a backslash.
    const char text[] = "a\x83\x5C" "b";
    EXPECT_EQ(TextFitLength(cp, text, 2), 1u);
    EXPECT_EQ(TextFitLength(cp, text, 3), 3u);
    EXPECT_EQ(TextAfterLast(cp, text, '\\'), 0u); // the 0x5C is no backslash
    EXPECT_EQ(TextAfterLast(cp, "C:\\\x83\x5C", '\\'), 3u);
    EXPECT_FALSE(TextIsCharStart(cp, text, 2));
    EXPECT_TRUE(TextIsCharStart(cp, text, 3));

    char buffer[3];
    EXPECT_EQ(TextCopy(cp, buffer, sizeof buffer, text), 0);
    EXPECT_STREQ(buffer, "a"); // the pair would need both remaining bytes and the NUL
    EXPECT_EQ(TextAppend(cp, buffer, sizeof buffer, "xyz"), 0);
    EXPECT_STREQ(buffer, "ax");
    // A lead byte at the text's end stands alone.
    EXPECT_EQ(TextFitLength(cp, "a\x83", 2), 2u);
}
