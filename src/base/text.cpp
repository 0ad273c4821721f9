#include "base/text.h"

#include <windows.h>
#include <string.h>

// Walks whole characters of the first `length` bytes while they fit in `maxBytes`.
static size_t FitWithin(const char *text, size_t length, size_t maxBytes)
{
    size_t i = 0;
    while (i < length) {
        size_t step = (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < length) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

size_t TextFitLength(const char *text, size_t maxBytes)
{
    return FitWithin(text, strlen(text), maxBytes);
}

int TextCopyN(char *buffer, size_t capacity, const char *source, size_t count)
{
    if (capacity == 0)
        return 0;
    size_t length = strnlen(source, count);
    size_t fit = FitWithin(source, length, capacity - 1);
    memmove(buffer, source, fit);
    buffer[fit] = '\0';
    return fit == length;
}

int TextCopy(char *buffer, size_t capacity, const char *source)
{
    return TextCopyN(buffer, capacity, source, (size_t)-1);
}

int TextAppend(char *buffer, size_t capacity, const char *source)
{
    size_t used = strnlen(buffer, capacity);
    if (used >= capacity)
        return 0;
    return TextCopy(buffer + used, capacity - used, source);
}

size_t TextAfterLast(const char *text, char ch)
{
    size_t after = 0;
    for (size_t i = 0; text[i] != '\0';) {
        if (IsDBCSLeadByte((BYTE)text[i]) && text[i + 1] != '\0') {
            i += 2;
            continue;
        }
        if (text[i] == ch)
            after = i + 1;
        ++i;
    }
    return after;
}

int TextIsCharStart(const char *text, size_t index)
{
    size_t i = 0;
    while (i < index && text[i] != '\0')
        i += (IsDBCSLeadByte((BYTE)text[i]) && text[i + 1] != '\0') ? 2 : 1;
    return i == index;
}
