// One notebook of the shelf taken apart once: its text folded, its cards, its link lines and
// the stamps a jump would find in it (shelf/shelf_answers.h asks the shelf's questions of
// them). No Windows header: the texts come in as UTF-16 (shelf/shelf_reader.h reads them).
//
// A notebook's text is kept once, folded (letter case and full-width/half-width forms made
// one, unit for unit, so every offset of the folded text is an offset of the original), with
// the few units that folding changed kept beside it to give the original back for display.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/text_types.h"
#include "links/link_shapes.h"

// --- folding ---------------------------------------------------------------------------

// The unit search compares: A-Z and the full-width Ａ-Ｚ/ａ-ｚ as a-z, every other full-width
// ASCII form (U+FF01-FF5E) as its ASCII character, the full-width blank as a blank, half-width
// katakana as full-width katakana (one unit for one: a separate voiced mark stays separate),
// upper-case Latin-1, Greek and Cyrillic letters as lower case. Surrogates and everything
// else stay as they are.
TextUnit FoldUnit(TextUnit unit);

// A blank between words of a query: the blank, the full-width blank, TAB.
int IsQueryBlank(TextUnit unit);

// --- one notebook ----------------------------------------------------------------------

enum ShelfBookState {
    BookRead = 0,       // read from disk
    BookFromHost = 1,   // the text of a document open in this host, unsaved changes included
    BookUnreadable = 2, // could not be opened or read: listed, holds nothing
};

// One card: "@" alone on its line, then a stamp line ending in a line break (as the card
// list finds cards). Offsets in units into the notebook's text.
struct ShelfCard {
    uint32_t markLine;   // 0-based logical line of the "@" line; the title line is markLine + 2
    uint32_t start;      // the title line's first unit: the card's searchable text starts here
    uint32_t end;        // the next card's "@" line, or the text's end
    uint32_t stamp;      // the stamp line's first unit
    uint16_t stampUnits; // at most LineUnits - 1
    uint16_t titleUnits; // the title line's units (at most LineUnits - 1)
    // The stamp a restamp kept: the first body line begins with a stamp (0 when it does not).
    uint32_t earlierStamp;
    uint8_t hasEarlierStamp;
    uint8_t anchorCard; // the title line begins with "anc="
};

// One link line (its kind by ClassifyLinkText; LineOther lines are not kept).
struct ShelfLink {
    uint32_t line;      // 0-based logical line
    uint32_t start;     // the line's first unit
    uint32_t units;     // the line's units, its line break not included
    uint8_t kind;       // LinkLineKind
    uint8_t hasStamp;   // index lines: a stamp behind the path; others: the last quoted stamp
    uint32_t title;     // the title: behind the prefix, up to the TAB (index lines) or the
    uint32_t titleUnits; //  double quote before the stamp (anchor and pin lines)
    uint32_t path;      // index lines only: the path as written (pathUnits 0 for other kinds)
    uint32_t pathUnits;
    uint32_t stamp;     // when hasStamp: StampLength units
};

struct ShelfBook {
    TextUnit path[PathUnits]; // full path
    uint64_t size;            // bytes on disk and last write time when it was read: a later
    uint64_t writeTime;       //  opening reads again only when either changed
    int state;                // ShelfBookState
    int outside;              // not on the shelf: read only as a link's target (never searched)

    TextUnit *folded; // the folded text, NUL-ended; `units` units
    size_t units;
    // The arrays below share one block: only FreeBookIndex frees them.
    // The units folding changed: at offset changedAt[i] the original is changedUnit[i];
    // ascending offsets.
    uint32_t *changedAt;
    TextUnit *changedUnit;
    size_t changedCount;

    ShelfCard *cards;
    size_t cardCount;
    ShelfLink *links;
    size_t linkCount;
    // Line starts (offset of every logical line's first unit), for the line of an offset.
    uint32_t *lineStarts;
    size_t lineCount;
    // The stamps a jump finds here, in line order, for BuildStampPlaces: StampKey * 2 for
    // every line that begins with a stamp, StampKey * 2 + 1 for every pin line's stamp.
    uint64_t *jumpStamps;
    size_t jumpStampCount;
};

// Takes `text` (`units` UTF-16 units, allocated with malloc; the book owns it from now on,
// also on failure; a NUL behind them is added when the block has none) apart into `book`,
// whose path, size, time, state and outside flag the caller has set (the other fields are
// written, never read). CR LF, CR and LF end a line; a NUL unit is text. 0 when memory ran
// out or the text has more than MaxBookUnits units (the book then holds nothing and is
// BookUnreadable).
enum : uint32_t { MaxBookUnits = 0xFFFFFFF0u };
int IndexBookText(ShelfBook *book, TextUnit *text, size_t units);
// Frees what IndexBookText allocated; the record then holds no text, cards, links or lines
// (its path, size, time, state and outside flag stay).
void FreeBookIndex(ShelfBook *book);

// The original text of units [from, from + count) of the book into `buffer` (capacity units,
// NUL-ended; cut at a whole character when it does not fit). Returns the units written.
size_t CopyOriginal(const ShelfBook &book, size_t from, size_t count, TextUnit *buffer, size_t capacity);
// The key (StampKey) of the stamp standing at offset `at` of the original text; 0 when no
// stamp stands there (a full-width digit, folded into a digit, makes none).
uint64_t OriginalStampKey(const ShelfBook &book, size_t at);
// The stamp's 14 digits as one number, plus one so that every stamp has a key; 0 when
// `stamp` (StampLength units) has no stamp shape.
uint64_t StampKey(const TextUnit *stamp);
// The 0-based logical line holding offset `at`.
uint32_t LineOfOffset(const ShelfBook &book, size_t at);
// The logical line `line` as [*start, *start + *units) without its line break; 0 for none.
int LineRange(const ShelfBook &book, uint32_t line, size_t *start, size_t *units);
// The card holding logical line `line`: its index, or -1 when the line stands above the first
// card (or there is none).
long CardOfLine(const ShelfBook &book, uint32_t line);
