// The one decimal writer under the sanitizers: digits, leading zeros, the sign, the extremes
// and an append cut short.
#include <gtest/gtest.h>
#include <limits.h>
#include <string>

#include "base/decimal_text.h"

namespace {

std::u16string Written(long long value, int minDigits)
{
    TextUnit out[DecimalUnits];
    size_t n = WriteDecimal(out, value, minDigits);
    EXPECT_LE(n, (size_t)DecimalUnits);
    return std::u16string(out, n);
}

} // namespace

TEST(NativeDecimalText, WritesDigitsWithLeadingZerosAndSign)
{
    struct Case {
        long long value;
        int minDigits;
        std::u16string text;
    } cases[] = {
        {0, 1, u"0"},
        {7, 2, u"07"},        // a stamp's field, a stored position
        {2024, 4, u"2024"},
        {12345, 2, u"12345"}, // more digits than asked stay whole
        {5, 0, u"5"},         // at least one digit
        {-42, 1, u"-42"},
        {-3, 3, u"-003"},
        {LLONG_MAX, 1, u"9223372036854775807"},
        {LLONG_MIN, 1, u"-9223372036854775808"},
        {1, 99, std::u16string(22, u'0') + u"1"}, // leading zeros end within the units
    };
    for (const Case &c : cases)
        EXPECT_EQ(Written(c.value, c.minDigits), c.text) << c.value << " " << c.minDigits;
}

TEST(NativeDecimalText, AppendsBehindTheTextAndCutsWhereItEnds)
{
    TextUnit buffer[16] = u"本棚: ";
    EXPECT_EQ(AppendDecimal(buffer, 16, 1234), 1);
    EXPECT_EQ(std::u16string(buffer), u"本棚: 1234");
    TextUnit small[6] = u"ab";
    EXPECT_EQ(AppendDecimal(small, 6, -98765), 0);
    EXPECT_EQ(std::u16string(small), u"ab-98");
}
