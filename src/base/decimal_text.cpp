#include "base/decimal_text.h"

#include "base/text_core.h"

size_t WriteDecimal(TextUnit *out, long long value, int minDigits)
{
    char reversed[DecimalUnits];
    size_t n = 0;
    bool negative = value < 0;
    unsigned long long rest = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        reversed[n++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    size_t least = minDigits < 1 ? 1 : minDigits > DecimalUnits - 1 ? DecimalUnits - 1 : (size_t)minDigits;
    while (n < least)
        reversed[n++] = '0';
    size_t used = 0;
    if (negative)
        out[used++] = '-';
    while (n > 0)
        out[used++] = (TextUnit)reversed[--n];
    return used;
}

int AppendDecimal(TextUnit *buffer, size_t capacity, long long value, int minDigits)
{
    TextUnit digits[DecimalUnits + 1];
    digits[WriteDecimal(digits, value, minDigits)] = 0;
    return TextAppend(buffer, capacity, digits);
}
