// The bounded text helpers over a code page handed in; no Windows header.
#include "base/text_core.h"

#include <string.h>

// --- ANSI ---

namespace {

// Walks whole characters of the first `length` bytes while they fit in `maxBytes`.
size_t FitWithin(const CodePage &codePage, const char *text, size_t length, size_t maxBytes)
{
    size_t i = 0;
    while (i < length) {
        size_t step = (codePage.isLeadByte((unsigned char)text[i]) && i + 1 < length) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

} // namespace

size_t TextFitLength(const CodePage &codePage, const char *text, size_t maxBytes)
{
    return FitWithin(codePage, text, strlen(text), maxBytes);
}

int TextCopyN(const CodePage &codePage, char *buffer, size_t capacity, const char *source, size_t count)
{
    if (capacity == 0)
        return 0;
    size_t length = strnlen(source, count);
    size_t fit = FitWithin(codePage, source, length, capacity - 1);
    memmove(buffer, source, fit);
    buffer[fit] = '\0';
    return fit == length;
}

int TextCopy(const CodePage &codePage, char *buffer, size_t capacity, const char *source)
{
    return TextCopyN(codePage, buffer, capacity, source, (size_t)-1);
}

int TextAppend(const CodePage &codePage, char *buffer, size_t capacity, const char *source)
{
    size_t used = strnlen(buffer, capacity);
    if (used >= capacity)
        return 0;
    return TextCopy(codePage, buffer + used, capacity - used, source);
}

size_t TextAfterLast(const CodePage &codePage, const char *text, char ch)
{
    size_t after = 0;
    for (size_t i = 0; text[i] != '\0';) {
        if (codePage.isLeadByte((unsigned char)text[i]) && text[i + 1] != '\0') {
            i += 2;
            continue;
        }
        if (text[i] == ch)
            after = i + 1;
        ++i;
    }
    return after;
}

int TextIsCharStart(const CodePage &codePage, const char *text, size_t index)
{
    size_t i = 0;
    while (i < index && text[i] != '\0')
        i += (codePage.isLeadByte((unsigned char)text[i]) && text[i + 1] != '\0') ? 2 : 1;
    return i == index;
}

// --- UTF-16 ---

size_t TextLength(const TextUnit *text, size_t limit)
{
    size_t i = 0;
    while (i < limit && text[i] != 0)
        ++i;
    return i;
}

size_t TextWholeUnits(const TextUnit *text, size_t length, size_t maxUnits)
{
    if (length <= maxUnits)
        return length;
    if (maxUnits > 0 && IsHighSurrogate(text[maxUnits - 1]) && IsLowSurrogate(text[maxUnits]))
        return maxUnits - 1;
    return maxUnits;
}

namespace {

// Units of the character at `text` (a surrogate pair counts as one character of two).
size_t CharUnits(const TextUnit *text, size_t length)
{
    return length >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

// ANSI width of one character of `units` units: its bytes in the code page when the code page
// holds it exactly, else two bytes per unit.
size_t CharWidth(const CodePage &codePage, const TextUnit *text, size_t units)
{
    if (units == 1 && text[0] < 0x80)
        return 1;
    size_t bytes = codePage.bytesOf(text, units);
    return bytes ? bytes : 2 * units;
}

} // namespace

size_t TextAnsiWidth(const CodePage &codePage, const TextUnit *text, size_t length)
{
    // The whole text at once when the code page holds all of it; else character by character.
    size_t whole = length ? codePage.bytesOf(text, length) : 0;
    if (whole)
        return whole;
    size_t width = 0;
    for (size_t i = 0; i < length;) {
        size_t units = CharUnits(text + i, length - i);
        width += CharWidth(codePage, text + i, units);
        i += units;
    }
    return width;
}

size_t TextFitUnits(const CodePage &codePage, const TextUnit *text, size_t length, size_t maxBytes)
{
    // Every character is at least one byte wide: more units than bytes never fit whole.
    if (length <= maxBytes && length > 0) {
        size_t whole = codePage.bytesOf(text, length);
        if (whole && whole <= maxBytes)
            return length;
    }
    size_t width = 0, i = 0;
    while (i < length) {
        size_t units = CharUnits(text + i, length - i);
        size_t w = CharWidth(codePage, text + i, units);
        if (width + w > maxBytes)
            break;
        width += w;
        i += units;
    }
    return i;
}

size_t TextFitLength(const CodePage &codePage, const TextUnit *text, size_t maxBytes)
{
    return TextFitUnits(codePage, text, TextLength(text), maxBytes);
}

int TextCopyN(TextUnit *buffer, size_t capacity, const TextUnit *source, size_t count)
{
    if (capacity == 0)
        return 0;
    size_t length = TextLength(source, count);
    size_t fit = TextWholeUnits(source, length, capacity - 1);
    memmove(buffer, source, fit * sizeof(TextUnit));
    buffer[fit] = 0;
    return fit == length;
}

int TextCopy(TextUnit *buffer, size_t capacity, const TextUnit *source)
{
    return TextCopyN(buffer, capacity, source, (size_t)-1);
}

int TextAppend(TextUnit *buffer, size_t capacity, const TextUnit *source)
{
    size_t used = TextLength(buffer, capacity);
    if (used >= capacity)
        return 0;
    return TextCopy(buffer + used, capacity - used, source);
}

size_t TextAfterLast(const TextUnit *text, TextUnit ch)
{
    size_t after = 0;
    for (size_t i = 0; text[i] != 0; ++i)
        if (text[i] == ch)
            after = i + 1;
    return after;
}
