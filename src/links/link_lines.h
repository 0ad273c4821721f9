// The link lines: pins, anchors, anchor cards and index lines, their patterns, and the reading
// of a link line with the host's searches (the caret's logical line only).
#pragma once
#include <windows.h>
#include <stddef.h>

#define PinPrefix "pin="
#define AnchorPrefix "anc="
#define IndexFileName "index.stk"
#define UnsortedTitle "//未整理情報"
#define UnsortedStampPattern "^9999/99/99\\(99:99:99\\)"
#define StampPattern "\\d\\d\\d\\d/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)"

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
#define AnchorIndexLinePattern "^anc=.+?\\t.+?\".+?\""
#define AnchorLinePattern "^anc=.+?\".+?\""
#define AnchorCardTitlePattern "^anc=.+?"
#define PinIndexLinePattern "^pin=.+?\\t.+?\".+?\""
#define PinLinePattern "^pin=.+?\".+?\""
#define PlainIndexLinePattern "^.+?\\t.+?\".+?\""

// 1 when `text` is a stamp in shape: YYYY/MM/DD(HH:MM:SS), digits where digits stand.
int IsStampShape(const char *text, size_t length);

// Target patterns for `stamp` (20 bytes) into a buffer of at least 512 bytes.
void BuildStampLineTarget(char *buffer, size_t capacity, const char *stamp);
void BuildPinTarget(char *buffer, size_t capacity, const char *stamp);
void BuildAnchorTarget(char *buffer, size_t capacity, const char *stamp);
// 1 when `pattern` is exactly a target of one of the shapes above (stamp-line or pin form),
// *pinForm telling which.
int IsJumpTarget(const char *pattern, int *pinForm);

// The index line: [prefix] title TAB path " stamp ", into an IndexLineBytes buffer. Path and
// stamp stay whole; a title that leaves no room is cut at a character boundary, so the entry
// can still be followed. 0 when even path and stamp do not fit (nothing built).
int BuildIndexLine(char *buffer, size_t capacity, const char *prefix, const char *title,
                   const char *path, const char *stamp);

// Cuts `text` at its first CR or LF (a title is one line) and ends it on a whole character
// within `maxBytes`.
void KeepFirstLine(char *text, size_t maxBytes);

// The host's caret to the start of its logical line; returns that line.
long CaretToLineStart();
// Searches `pattern` forward from the start of logical line `line`: 1 when it is found and
// the match ends on that line (a match further down the document does not count).
int MatchesOnLine(long line, const char *pattern);
// Searches `pattern` forward from the caret: 1 when found and the caret is still on `line`.
int FindOnLine(long line, const char *pattern);
// Reads the selection into `buffer` (capacity bytes) whole: 0, and an empty buffer, when
// nothing is selected or the text would not fit.
int ReadWholeSelection(char *buffer, size_t capacity);

// The stamp of an anchor or pin line on logical line `line`: the line's last double-quoted
// field, which must be a stamp. Into a 512-byte buffer; 0 when the line has none.
int ReadQuotedStamp(long line, char *stamp);
// The first stamp-shaped text on logical line `line`, from the caret onward (the caret must be
// on that line). 0 when the line holds none.
int ReadStampOnLine(long line, char *stamp);

// The caret line classified by the patterns above; the caret is left at the line's start.
// Called inside a redraw bracket; the caller ends the search.
int ClassifyLinkLine();
