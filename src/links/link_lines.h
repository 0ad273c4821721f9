// The link lines in the host's document: pins, anchors, anchor cards and index lines read from
// the caret's logical line with the host's search and judged by their text
// (links/link_shapes.h).
#pragma once
#include <windows.h>
#include <stddef.h>

#include "base/text.h"
#include "links/link_shapes.h"

class HeldText;

#define IndexFileName L"index.stk"
#define UnsortedTitle L"//未整理情報"
#define UnsortedStampPattern L"^9999/99/99\\(99:99:99\\)"

// The index line and the title rule in the system's code page.
inline int BuildIndexLine(wchar_t *buffer, size_t capacity, const wchar_t *prefix, const wchar_t *title,
                          const wchar_t *path, const wchar_t *stamp)
{
    return BuildIndexLine(SystemCodePage, buffer, capacity, prefix, title, path, stamp);
}
inline void KeepFirstLine(wchar_t *text, size_t maxBytes) { KeepFirstLine(SystemCodePage, text, maxBytes); }

// The host's caret to the start of its logical line; returns that line.
long CaretToLineStart();
// Searches `pattern` forward from the start of logical line `line`: 1 when it is found and
// the match ends on that line (a match further down the document does not count).
int MatchesOnLine(long line, const wchar_t *pattern);
// Searches `pattern` forward from the caret: 1 when found and the caret is still on `line`.
int FindOnLine(long line, const wchar_t *pattern);
// Reads the selection into `buffer` (capacity units) whole: 0, and an empty buffer, when
// nothing is selected or the text would not fit.
int ReadWholeSelection(wchar_t *buffer, size_t capacity);

// The whole text of logical line `line`, however long, found by the host's search from the
// line's start (so soft wrap does not cut it) and held in `text`, a NUL character among it
// kept as text. 0 for an empty line or one that cannot be read. The caret is left behind the
// line's last character.
int ReadLinkLine(long line, HeldText &text);
// Selects logical line `line` whole, its line break left out, found as ReadLinkLine finds it:
// a following InsertText replaces the line's text. 0 for an empty line (nothing selected).
int SelectLinkLine(long line);
// 1 when logical line `line` has the shape of `kind` (HasLinkShape).
int LinkLineHasShape(long line, int kind);

// The stamp of an anchor or pin line on logical line `line`: the line's last double-quoted
// field, which must be a stamp. Into a LineUnits buffer; 0 when the line has none.
int ReadQuotedStamp(long line, wchar_t *stamp);
// The first stamp-shaped text on logical line `line`. 0 when the line holds none.
int ReadStampOnLine(long line, wchar_t *stamp);

// The caret line classified by its text (ClassifyLinkText); the caret is left at the line's
// start. Called inside a redraw bracket; the caller ends the search.
int ClassifyLinkLine();
