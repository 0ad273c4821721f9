// The card walk of the card list: one pass over a document's UTF-16 text that finds every
// listed card, and the rows it yields, kept together in two growing blocks. No Windows
// header: the field cuts measure by the code page handed in.
#pragma once
#include <stddef.h>

#include "base/text_types.h"

// One card as the walk finds it: pointers into the walked text.
struct ScannedCard {
    const TextUnit *stamp; // the stamp line, at most its first 20 units
    size_t stampUnits;
    const TextUnit *title; // the title line (may be empty)
    size_t titleUnits;
    int markLine;         // 0-based logical line of the "@" line
};

// Called for each card in document order; a result of 0 stops the walk.
typedef int (*CardFound)(const ScannedCard &card, void *context);

// Walks all `units` UTF-16 units (a character 0 among them is text; in a stamp or title it
// ends the field): CR LF, CR and LF each end one line; "@" alone on its line starts a card
// whose stamp line must end in a line break to be listed; the title line is then examined
// like any other line. Returns the number of cards reported.
size_t WalkCards(const TextUnit *text, size_t units, CardFound found, void *context);

// Units of the first `count` units of a field that the list shows: at most LineBytes - 1
// ANSI bytes wide, cut at a character boundary, never inside a surrogate pair.
size_t CardFieldUnits(const CodePage &codePage, const TextUnit *units, size_t count);

// The rows of one card list: each row's stamp and title (each at most LineBytes - 1 ANSI
// bytes wide, so at most that many units), NUL-ended, in one text block, and the mark line.
struct CardRow {
    size_t stamp; // offsets into CardRows::text, in units
    size_t title;
    unsigned short stampUnits;
    unsigned short titleUnits;
    int markLine;
};

struct CardRows {
    TextUnit *text;
    size_t textUsed, textCapacity;
    CardRow *rows;
    size_t count, rowCapacity;
};

// Appends a row; 0 when memory ran out or the sizes would overflow (the row is not added).
int AppendCardRow(CardRows *rows, const TextUnit *stamp, size_t stampUnits, const TextUnit *title,
                  size_t titleUnits, int markLine);
// Every card of the text as rows, appended to `rows`. 0 when memory ran out (the rows found
// until then stay).
int ScanCardRows(const CodePage &codePage, const TextUnit *text, size_t units, CardRows *rows);
void FreeCardRows(CardRows *rows); // releases both blocks; the record is empty again

inline const TextUnit *RowStamp(const CardRows &rows, size_t i) { return rows.text + rows.rows[i].stamp; }
inline const TextUnit *RowTitle(const CardRows &rows, size_t i) { return rows.text + rows.rows[i].title; }
