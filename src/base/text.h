// The bounded text helpers (base/text_core.h) over the system's ANSI code page: the forms the
// plug-in's rooms call. The code page is asked through WideCharToMultiByte and
// IsDBCSLeadByte (base/text.cpp).
#pragma once
#include <stddef.h>

#include "base/text_core.h"

// The system's ANSI code page (CP_ACP).
extern const CodePage SystemCodePage;

// --- UTF-16, measured in the system's code page ---

inline size_t TextAnsiWidth(const wchar_t *text, size_t length) { return TextAnsiWidth(SystemCodePage, text, length); }
inline size_t TextFitUnits(const wchar_t *text, size_t length, size_t maxBytes)
{
    return TextFitUnits(SystemCodePage, text, length, maxBytes);
}
inline size_t TextFitLength(const wchar_t *text, size_t maxBytes) { return TextFitLength(SystemCodePage, text, maxBytes); }

// --- ANSI, in the system's code page ---

inline size_t TextFitLength(const char *text, size_t maxBytes) { return TextFitLength(SystemCodePage, text, maxBytes); }
inline int TextCopy(char *buffer, size_t capacity, const char *source) { return TextCopy(SystemCodePage, buffer, capacity, source); }
inline int TextAppend(char *buffer, size_t capacity, const char *source) { return TextAppend(SystemCodePage, buffer, capacity, source); }
inline int TextCopyN(char *buffer, size_t capacity, const char *source, size_t count)
{
    return TextCopyN(SystemCodePage, buffer, capacity, source, count);
}
inline size_t TextAfterLast(const char *text, char ch) { return TextAfterLast(SystemCodePage, text, ch); }
inline int TextIsCharStart(const char *text, size_t index) { return TextIsCharStart(SystemCodePage, text, index); }

template <size_t N> inline int TextCopy(char (&buffer)[N], const char *source) { return TextCopy(buffer, N, source); }
template <size_t N> inline int TextAppend(char (&buffer)[N], const char *source) { return TextAppend(buffer, N, source); }
