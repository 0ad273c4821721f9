// Bounded text. The plug-in's own text is UTF-16: every function writes at most `capacity`
// units, always ends the text with a NUL and never leaves half of a surrogate pair behind.
// The ANSI forms (code page of the system) stay for the few stored formats that need them;
// they never leave half of a double-byte character behind.
//
// Limits that count ANSI bytes (a title of 511 bytes, an index line of 1024) are measured on
// UTF-16 text by its ANSI width: what the character takes in the system's code page, and two
// bytes per UTF-16 unit for a character that code page cannot hold. So a cut falls where it
// fell for text the code page holds, and every character has a width of at least one.
//
// No Windows header: the code page comes in as a CodePage (base/text.h has the system's).
#pragma once
#include <stddef.h>

#include "base/text_types.h"

// --- UTF-16 ---

// True for the two halves of a surrogate pair.
inline bool IsHighSurrogate(TextUnit c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(TextUnit c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of a NUL-ended text, looking at no more than `limit` units.
size_t TextLength(const TextUnit *text, size_t limit = (size_t)-1);

// Units of the longest prefix of the first `length` units of `text` that takes at most
// `maxUnits` units without splitting a surrogate pair.
size_t TextWholeUnits(const TextUnit *text, size_t length, size_t maxUnits);

// ANSI width of the first `length` units of `text` (see above).
size_t TextAnsiWidth(const CodePage &codePage, const TextUnit *text, size_t length);
// Units of the longest prefix of the first `length` units whose ANSI width is at most
// `maxBytes`, ended on a whole character.
size_t TextFitUnits(const CodePage &codePage, const TextUnit *text, size_t length, size_t maxBytes);
// The same for a NUL-ended text.
size_t TextFitLength(const CodePage &codePage, const TextUnit *text, size_t maxBytes);

// Copies `source` into `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextCopy(TextUnit *buffer, size_t capacity, const TextUnit *source);
// Appends `source` to the text in `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextAppend(TextUnit *buffer, size_t capacity, const TextUnit *source);
// Copies at most `count` units of `source` (stopping at its NUL), same rules.
int TextCopyN(TextUnit *buffer, size_t capacity, const TextUnit *source, size_t count);

// Index of the unit just behind the last `ch` in `text`, or 0 when there is none (used to cut
// a file name at the last backslash).
size_t TextAfterLast(const TextUnit *text, TextUnit ch);

template <size_t N> inline int TextCopy(TextUnit (&buffer)[N], const TextUnit *source) { return TextCopy(buffer, N, source); }
template <size_t N> inline int TextAppend(TextUnit (&buffer)[N], const TextUnit *source) { return TextAppend(buffer, N, source); }

// --- ANSI ---

// Length of the longest prefix of `text` that fits in `maxBytes` bytes without splitting a
// double-byte character (the text's own length when it is shorter).
size_t TextFitLength(const CodePage &codePage, const char *text, size_t maxBytes);

int TextCopy(const CodePage &codePage, char *buffer, size_t capacity, const char *source);
int TextAppend(const CodePage &codePage, char *buffer, size_t capacity, const char *source);
int TextCopyN(const CodePage &codePage, char *buffer, size_t capacity, const char *source, size_t count);

// Index of the byte just behind the last `ch` in `text`, skipping trail bytes, or 0.
size_t TextAfterLast(const CodePage &codePage, const char *text, char ch);

// True when byte `index` of `text` starts a character (is not the trail byte of a pair).
int TextIsCharStart(const CodePage &codePage, const char *text, size_t index);
