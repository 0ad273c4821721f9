// The link lines as text: their kinds and shapes, the targets a jump searches for, the index
// line's assembly and the title rule. Each works on a line's own text, read from the host
// (links/link_lines.h) or built here. No Windows header: widths come from the code page
// handed in.
#pragma once
#include <stddef.h>

#include "base/text_types.h"
#include "cards/card_stamps.h"

#define PinPrefix UNIT_TEXT("pin=")
#define AnchorPrefix UNIT_TEXT("anc=")

enum { IndexLineBytes = 1024 };

// The kind of a line, handed over as JumpKind.
enum LinkLineKind {
    LineOther = 0,
    LineAnchorIndex = 1,
    LinePinIndex = 2,
    LinePlainIndex = 3,
    LineAnchor = 4,
    LineAnchorCard = 5,
    LinePin = 6,
};

// The shape of each kind, in the order ClassifyLinkText tries them; "x" stands for at least
// one character of any kind (a TAB or a double quote among them), TAB and the double quote
// for themselves, and the letters at the start for themselves, in this case only:
//   LineAnchorIndex  anc= x TAB x " x "     LinePinIndex  pin= x TAB x " x "
//   LineAnchor       anc= x " x "           LinePin       pin= x " x "
//   LineAnchorCard   anc= x                 LinePlainIndex  x TAB x " x "
// Anything may follow. `units` units of `line` are looked at, a NUL among them as text; a
// line break ends the line.
int HasLinkShape(const TextUnit *line, size_t units, int kind);
// The first kind above whose shape the line has; LineOther for none.
int ClassifyLinkText(const TextUnit *line, size_t units);
// 1 for the three kinds of index line (anchor, pin, plain): the kinds that name a file by a
// path behind their TAB.
int IsIndexLineKind(int kind);

// The stamp of an anchor or pin line: the line's last double-quoted field, when it is a stamp
// and only unquoted text follows it. 1 with *at its index; 0 when the line has none.
int FindLastQuotedStamp(const TextUnit *line, size_t units, size_t *at);
// The first stamp-shaped text of the line at or after index `from`; 1 with *at its index.
int FindStamp(const TextUnit *line, size_t units, size_t from, size_t *at);

// An index line taken apart: the path runs from behind the line's first TAB to the next
// double quote (at least one character: a quote right behind the TAB belongs to the path),
// and the stamp is the first one behind the path. 0 when there is no path; *hasStamp tells
// whether a stamp follows it.
struct IndexLineFields {
    size_t tab;       // index of the first TAB
    size_t path;      // index of the path, behind the TAB
    size_t pathUnits;
    int hasStamp;
    size_t stamp;     // index of the stamp when hasStamp
};
int SplitIndexLine(const TextUnit *line, size_t units, IndexLineFields *parts);

// Target patterns for `stamp` (20 units) into a buffer of at least LineUnits units.
void BuildStampLineTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp);
void BuildPinTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp);
void BuildAnchorTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp);
// 1 when `pattern` is exactly a target of one of the shapes above (stamp-line or pin form),
// *pinForm telling which.
int IsJumpTarget(const TextUnit *pattern, int *pinForm);

// The index line: [prefix] title TAB path " stamp ", into an IndexLineBytes buffer (units), at
// most IndexLineBytes - 1 ANSI bytes wide. Path and stamp stay whole; a title that leaves no
// room is cut at a character boundary, so the entry can still be followed. 0 when path and
// stamp leave no room for the title's first character (nothing built).
int BuildIndexLine(const CodePage &codePage, TextUnit *buffer, size_t capacity, const TextUnit *prefix,
                   const TextUnit *title, const TextUnit *path, const TextUnit *stamp);

// The title rule: cuts `text` at its first CR or LF (a title is one line), turns each TAB into
// a blank (a title holds none, or the lines made of it could not be followed) and ends it on a
// whole character within `maxBytes` ANSI bytes.
void KeepFirstLine(const CodePage &codePage, TextUnit *text, size_t maxBytes);
