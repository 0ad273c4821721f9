// The link lines: pins, anchors, anchor cards and index lines, their patterns, and the reading
// of a link line with the host's searches (the caret's logical line only).
#pragma once
#include <windows.h>
#include <stddef.h>

#define PinPrefix L"pin="
#define AnchorPrefix L"anc="
#define IndexFileName L"index.stk"
#define UnsortedTitle L"//未整理情報"
#define UnsortedStampPattern L"^9999/99/99\\(99:99:99\\)"
#define StampPattern L"\\d\\d\\d\\d/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)"

enum { StampLength = 20, IndexLineBytes = 1024 };

// The kind of the caret's line, handed over as JumpKind.
enum LinkLineKind {
    LineOther = 0,
    LineAnchorIndex = 1,
    LinePinIndex = 2,
    LinePlainIndex = 3,
    LineAnchor = 4,
    LineAnchorCard = 5,
    LinePin = 6,
};

// Patterns that recognise a line, in the order ClassifyLinkLine tries them.
#define AnchorIndexLinePattern L"^anc=.+?\\t.+?\".+?\""
#define AnchorLinePattern L"^anc=.+?\".+?\""
#define AnchorCardTitlePattern L"^anc=.+?"
#define PinIndexLinePattern L"^pin=.+?\\t.+?\".+?\""
#define PinLinePattern L"^pin=.+?\".+?\""
#define PlainIndexLinePattern L"^.+?\\t.+?\".+?\""

// 1 when `text` is a stamp in shape: YYYY/MM/DD(HH:MM:SS), digits where digits stand.
int IsStampShape(const wchar_t *text, size_t length);

// Target patterns for `stamp` (20 units) into a buffer of at least LineUnits units.
void BuildStampLineTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp);
void BuildPinTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp);
void BuildAnchorTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp);
// 1 when `pattern` is exactly a target of one of the shapes above (stamp-line or pin form),
// *pinForm telling which.
int IsJumpTarget(const wchar_t *pattern, int *pinForm);

// The index line: [prefix] title TAB path " stamp ", into an IndexLineBytes buffer (units), at
// most IndexLineBytes - 1 ANSI bytes wide. Path and stamp stay whole; a title that leaves no
// room is cut at a character boundary, so the entry can still be followed. 0 when even path
// and stamp do not fit (nothing built).
int BuildIndexLine(wchar_t *buffer, size_t capacity, const wchar_t *prefix, const wchar_t *title,
                   const wchar_t *path, const wchar_t *stamp);

// The title rule: cuts `text` at its first CR or LF (a title is one line), turns each TAB into
// a blank (a title holds none, or the lines made of it could not be followed) and ends it on a
// whole character within `maxBytes` ANSI bytes.
void KeepFirstLine(wchar_t *text, size_t maxBytes);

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

// The stamp of an anchor or pin line on logical line `line`: the line's last double-quoted
// field, which must be a stamp. Into a LineUnits buffer; 0 when the line has none.
int ReadQuotedStamp(long line, wchar_t *stamp);
// The first stamp-shaped text on logical line `line`, from the caret onward (the caret must be
// on that line). 0 when the line holds none.
int ReadStampOnLine(long line, wchar_t *stamp);

// The caret line classified by the patterns above; the caret is left at the line's start.
// Called inside a redraw bracket; the caller ends the search.
int ClassifyLinkLine();
