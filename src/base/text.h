// Bounded text. The plug-in's own text is UTF-16: every function writes at most `capacity`
// units, always ends the text with a NUL and never leaves half of a surrogate pair behind.
// The ANSI forms (code page of the system) stay for the few stored formats that need them;
// they never leave half of a double-byte character behind.
//
// Limits that count ANSI bytes (a title of 511 bytes, an index line of 1024) are measured on
// UTF-16 text by its ANSI width: what the character takes in the system's code page, and two
// bytes per UTF-16 unit for a character that code page cannot hold. So a cut falls where it
// fell for text the code page holds, and every character has a width of at least one.
#pragma once
#include <stddef.h>

// --- UTF-16 ---

// True for the two halves of a surrogate pair.
inline bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of a NUL-ended text, looking at no more than `limit` units.
size_t TextLength(const wchar_t *text, size_t limit = (size_t)-1);

// Units of the longest prefix of the first `length` units of `text` that takes at most
// `maxUnits` units without splitting a surrogate pair.
size_t TextWholeUnits(const wchar_t *text, size_t length, size_t maxUnits);

// ANSI width of the first `length` units of `text` (see above).
size_t TextAnsiWidth(const wchar_t *text, size_t length);
// Units of the longest prefix of the first `length` units whose ANSI width is at most
// `maxBytes`, ended on a whole character.
size_t TextFitUnits(const wchar_t *text, size_t length, size_t maxBytes);
// The same for a NUL-ended text.
size_t TextFitLength(const wchar_t *text, size_t maxBytes);

// Copies `source` into `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextCopy(wchar_t *buffer, size_t capacity, const wchar_t *source);
// Appends `source` to the text in `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextAppend(wchar_t *buffer, size_t capacity, const wchar_t *source);
// Copies at most `count` units of `source` (stopping at its NUL), same rules.
int TextCopyN(wchar_t *buffer, size_t capacity, const wchar_t *source, size_t count);

// Index of the unit just behind the last `ch` in `text`, or 0 when there is none (used to cut
// a file name at the last backslash).
size_t TextAfterLast(const wchar_t *text, wchar_t ch);

template <size_t N> inline int TextCopy(wchar_t (&buffer)[N], const wchar_t *source) { return TextCopy(buffer, N, source); }
template <size_t N> inline int TextAppend(wchar_t (&buffer)[N], const wchar_t *source) { return TextAppend(buffer, N, source); }

// --- ANSI ---

// Length of the longest prefix of `text` that fits in `maxBytes` bytes without splitting a
// double-byte character (the text's own length when it is shorter).
size_t TextFitLength(const char *text, size_t maxBytes);

int TextCopy(char *buffer, size_t capacity, const char *source);
int TextAppend(char *buffer, size_t capacity, const char *source);
int TextCopyN(char *buffer, size_t capacity, const char *source, size_t count);

// Index of the byte just behind the last `ch` in `text`, skipping trail bytes, or 0.
size_t TextAfterLast(const char *text, char ch);

// True when byte `index` of `text` starts a character (is not the trail byte of a pair).
int TextIsCharStart(const char *text, size_t index);

template <size_t N> inline int TextCopy(char (&buffer)[N], const char *source) { return TextCopy(buffer, N, source); }
template <size_t N> inline int TextAppend(char (&buffer)[N], const char *source) { return TextAppend(buffer, N, source); }
