#include "base/text.h"

#include <windows.h>
#include <string.h>

// --- ANSI ---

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

// --- UTF-16 ---

size_t TextLength(const wchar_t *text, size_t limit)
{
    size_t i = 0;
    while (i < limit && text[i] != 0)
        ++i;
    return i;
}

size_t TextWholeUnits(const wchar_t *text, size_t length, size_t maxUnits)
{
    if (length <= maxUnits)
        return length;
    if (maxUnits > 0 && IsHighSurrogate(text[maxUnits - 1]) && IsLowSurrogate(text[maxUnits]))
        return maxUnits - 1;
    return maxUnits;
}

namespace {

// Units of the character at `text` (a surrogate pair counts as one character of two).
size_t CharUnits(const wchar_t *text, size_t length)
{
    return length >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

// ANSI width of one character of `units` units: its bytes in the code page when the code page
// holds it exactly (no default character, no look-alike), else two bytes per unit.
size_t CharWidth(const wchar_t *text, size_t units)
{
    if (units == 1 && text[0] < 0x80)
        return 1;
    char bytes[8];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, (int)units, bytes,
                                sizeof bytes, NULL, &usedDefault);
    return n <= 0 || usedDefault ? 2 * units : (size_t)n;
}

// The whole text's ANSI bytes when the code page holds every character of it; 0 otherwise
// (then the text is measured character by character).
size_t WholeWidth(const wchar_t *text, size_t length)
{
    if (length == 0 || length > 0x7FFFFFFF)
        return 0;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, (int)length, NULL, 0, NULL,
                                &usedDefault);
    return n <= 0 || usedDefault ? 0 : (size_t)n;
}

} // namespace

size_t TextAnsiWidth(const wchar_t *text, size_t length)
{
    size_t whole = WholeWidth(text, length);
    if (whole)
        return whole;
    size_t width = 0;
    for (size_t i = 0; i < length;) {
        size_t units = CharUnits(text + i, length - i);
        width += CharWidth(text + i, units);
        i += units;
    }
    return width;
}

size_t TextFitUnits(const wchar_t *text, size_t length, size_t maxBytes)
{
    // Every character is at least one byte wide: more units than bytes never fit whole.
    if (length <= maxBytes) {
        size_t whole = WholeWidth(text, length);
        if (whole && whole <= maxBytes)
            return length;
    }
    size_t width = 0, i = 0;
    while (i < length) {
        size_t units = CharUnits(text + i, length - i);
        size_t w = CharWidth(text + i, units);
        if (width + w > maxBytes)
            break;
        width += w;
        i += units;
    }
    return i;
}

size_t TextFitLength(const wchar_t *text, size_t maxBytes)
{
    return TextFitUnits(text, TextLength(text), maxBytes);
}

int TextCopyN(wchar_t *buffer, size_t capacity, const wchar_t *source, size_t count)
{
    if (capacity == 0)
        return 0;
    size_t length = TextLength(source, count);
    size_t fit = TextWholeUnits(source, length, capacity - 1);
    memmove(buffer, source, fit * sizeof(wchar_t));
    buffer[fit] = 0;
    return fit == length;
}

int TextCopy(wchar_t *buffer, size_t capacity, const wchar_t *source)
{
    return TextCopyN(buffer, capacity, source, (size_t)-1);
}

int TextAppend(wchar_t *buffer, size_t capacity, const wchar_t *source)
{
    size_t used = TextLength(buffer, capacity);
    if (used >= capacity)
        return 0;
    return TextCopy(buffer + used, capacity - used, source);
}

size_t TextAfterLast(const wchar_t *text, wchar_t ch)
{
    size_t after = 0;
    for (size_t i = 0; text[i] != 0; ++i)
        if (text[i] == ch)
            after = i + 1;
    return after;
}
