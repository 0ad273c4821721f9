#include "cards/card_stamps.h"

#include "base/decimal_text.h"

void FormatStamp(const struct tm &when, TextUnit *buffer, size_t capacity)
{
    if (capacity == 0)
        return;
    // Year, then five fields, each behind its sign and closing ')': 21 + 5 * 21 + 1 units at
    // most, whatever the record holds.
    TextUnit text[128];
    size_t n = WriteDecimal(text, (long long)when.tm_year + 1900, 4);
    const struct {
        char sign;
        long long value;
    } fields[] = {{'/', (long long)when.tm_mon + 1}, {'/', when.tm_mday}, {'(', when.tm_hour},
                  {':', when.tm_min}, {':', when.tm_sec}};
    for (const auto &field : fields) {
        text[n++] = (TextUnit)field.sign;
        n += WriteDecimal(text + n, field.value, 2);
    }
    text[n++] = ')';
    size_t kept = n < capacity ? n : capacity - 1;
    for (size_t i = 0; i < kept; ++i)
        buffer[i] = text[i];
    buffer[kept] = 0;
}

int IsStampShape(const TextUnit *text, size_t length)
{
    const char shape[] = "dddd/dd/dd(dd:dd:dd)";
    // Checked first, so the loop never reads past the text.
    if (length != StampLength)
        return 0;
    for (size_t i = 0; i < StampLength; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != (TextUnit)shape[i])
            return 0;
    }
    return 1;
}
