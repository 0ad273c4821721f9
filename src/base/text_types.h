// The plug-in's text types, the same on every compiler: UTF-16 units (wchar_t on Windows,
// char16_t elsewhere, where wchar_t is 32 bits wide), the sizes of its text buffers, and the
// system's ANSI code page as the measuring helpers receive it. No Windows header: the text
// logic built on these compiles for the plug-in and natively for its sanitized tests.
#pragma once
#include <stddef.h>

#if defined(_WIN32)
typedef wchar_t TextUnit;
#define UNIT_TEXT(text) L##text
#else
typedef char16_t TextUnit;
#define UNIT_TEXT(text) u##text
#endif
static_assert(sizeof(TextUnit) == 2, "text is held in UTF-16 units");

// Paths in UTF-16 units (the system's limit, MAX_PATH, NUL included); lines and list texts in
// units of buffers that hold a line of LineBytes - 1 ANSI bytes (every character is at least
// one byte wide, so such a line never takes more units).
enum { PathUnits = 260, LineBytes = 512, LineUnits = LineBytes, MessageUnits = 1024 };

// The system's ANSI code page, handed to every helper that measures or cuts by it.
struct CodePage {
    // The code page's bytes for the first `units` units of `text` when it holds every
    // character of them exactly (no default character, no look-alike); 0 otherwise.
    size_t (*bytesOf)(const TextUnit *text, size_t units);
    // True when `byte` starts a double-byte character.
    bool (*isLeadByte)(unsigned char byte);
};
