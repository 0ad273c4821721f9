// Bounded text in the ANSI code page: every function writes at most `capacity` bytes,
// always ends the text with a NUL and never leaves half of a double-byte character behind.
#pragma once
#include <stddef.h>

// Length of the longest prefix of `text` that fits in `maxBytes` bytes without splitting a
// double-byte character (the text's own length when it is shorter).
size_t TextFitLength(const char *text, size_t maxBytes);

// Copies `source` into `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextCopy(char *buffer, size_t capacity, const char *source);
// Appends `source` to the text in `buffer`; returns 1 when it fitted whole, 0 when it was cut.
int TextAppend(char *buffer, size_t capacity, const char *source);
// Copies at most `count` bytes of `source` (stopping at its NUL), same rules.
int TextCopyN(char *buffer, size_t capacity, const char *source, size_t count);

// Index of the byte just behind the last `ch` in `text`, skipping trail bytes, or 0 when
// there is none (used to cut a file name at the last backslash).
size_t TextAfterLast(const char *text, char ch);

// True when byte `index` of `text` starts a character (is not the trail byte of a pair).
int TextIsCharStart(const char *text, size_t index);

template <size_t N> inline int TextCopy(char (&buffer)[N], const char *source) { return TextCopy(buffer, N, source); }
template <size_t N> inline int TextAppend(char (&buffer)[N], const char *source) { return TextAppend(buffer, N, source); }
