// The card list's walk and its field cuts under the sanitizers.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "lists/card_scan.h"
#include "native_code_page.h"

namespace {

// One listed card in comparable form: markLine is the line of its '@', counted from 0.
struct Row {
    std::u16string stamp, title;
    int markLine;
    bool operator==(const Row &o) const { return stamp == o.stamp && title == o.title && markLine == o.markLine; }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. It gives lengths
// only, so rows that differ just in their characters print alike.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << "line " << row.markLine << ", " << row.stamp.size() << "+" << row.title.size() << " units";
}

std::vector<Row> Scan(const std::u16string &text)
{
    // Copied without a terminator, so a read past the text leaves the heap block and is reported.
    std::vector<char16_t> exact(text.begin(), text.end());
    CardRows rows;
    // ASSERT_EQ cannot be used in a function returning a value, so the loop runs even after a
    // failed scan; zeroing keeps it from using an indeterminate count.
    memset(&rows, 0, sizeof rows);
    EXPECT_EQ(ScanCardRows(Cp932(), exact.data(), exact.size(), &rows), 1);
    std::vector<Row> out;
    for (size_t i = 0; i < rows.count; ++i)
        out.push_back({RowStamp(rows, i), RowTitle(rows, i), rows.rows[i].markLine});
    // The strings in out own their text, so they outlive the rows.
    FreeCardRows(&rows);
    return out;
}

} // namespace

TEST(NativeCardScan, ListsEveryMarkWithABrokenStampLine)
{
    const std::u16string stamp = u"2024/01/02(03:04:05)";
    struct Case {
        const char *name;
        std::u16string text;
        std::vector<Row> rows;
    } cases[] = {
        {"CR LF, CR and LF", u"@\r\n" + stamp + u"\r題\n@\n" + stamp + u"\r\nb\r\n",
         {{stamp, u"題", 0}, {stamp, u"b", 3}}},
        {"a stamp line without a break is not listed", u"x\r\n@\r\n" + stamp, {}},
        {"an empty title at the end", u"@\r\n" + stamp + u"\r\n", {{stamp, u"", 0}}},
        {"a mark as the stamp line starts the next card", u"@\r\n@\r\n" + stamp + u"\r\nt\r\n",
         {{u"@", stamp, 0}, {stamp, u"t", 1}}},
        {"a mark as the title line starts the next card", u"@\r\ns\r\n@\r\nt\r\n", {{u"s", u"@", 0}, {u"t", u"", 2}}},
        {"a NUL ends the field, the text goes on", std::u16string(u"@\r\ns\0x\r\nt\0y\r\n@\r\nu\r\n", 19),
         {{u"s", u"t", 0}, {u"u", u"", 3}}},
        {"'@' with text behind it is no mark", u"@ \r\ns\r\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Scan(c.text), c.rows);
    }
}

TEST(NativeCardScan, FieldsAreCutOnAWholeCharacter)
{
    // The stamp column shows 20 units; a pair across the 20th unit goes whole.
    std::u16string longStamp = std::u16string(19, u'1') + u"😀" + u"9";
    // The title: 511 bytes, a two-byte character across the limit stays out, a pair too.
    std::u16string title = std::u16string(510, u'a') + u"表";
    // 508 bytes and the pair's four make 512, one over the limit.
    std::u16string pairTitle = std::u16string(508, u'a') + u"😀";
    std::vector<Row> rows = Scan(u"@\r\n" + longStamp + u"\r\n" + title + u"\r\n@\r\ns\r\n" + pairTitle + u"\r\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stamp, std::u16string(19, u'1'));
    EXPECT_EQ(rows[0].title, std::u16string(510, u'a'));
    EXPECT_EQ(rows[1].title, std::u16string(508, u'a'));
    // The limit is in bytes but the result in units: 510 + 2 bytes exceed 511, so 510 of the 511
    // units stay.
    EXPECT_EQ(CardFieldUnits(Cp932(), title.data(), 511), 510u);
}
