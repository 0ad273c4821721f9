// The card walk of the card list: one pass over a document's UTF-16 text that finds every
// listed card, and the rows it yields as ANSI texts, kept together in two growing blocks.
#pragma once
#include <windows.h>
#include <stddef.h>

// One card as the walk finds it: pointers into the walked text.
struct ScannedCard {
    const wchar_t *stamp; // the stamp line, at most its first 20 units
    size_t stampUnits;
    const wchar_t *title; // the title line (may be empty)
    size_t titleUnits;
    int markLine;         // 0-based logical line of the "@" line
};

// Called for each card in document order; a result of 0 stops the walk.
typedef int (*CardFound)(const ScannedCard &card, void *context);

// Walks all `units` UTF-16 units (a character 0 among them is text; in a stamp or title it
// ends the field): CR LF, CR and LF each end one line; "@" alone on its line starts a card
// whose stamp line must end in a line break to be listed; the title line is then examined
// like any other line. Returns the number of cards reported.
size_t WalkCards(const wchar_t *text, size_t units, CardFound found, void *context);

// `units` UTF-16 units in the ANSI code page into `buffer` (`capacity` bytes, NUL added),
// cut at a character boundary when they do not fit: never half a double-byte character,
// never half a surrogate pair. Returns the bytes written before the NUL.
size_t WideToAnsiField(const wchar_t *units, size_t count, char *buffer, size_t capacity);

// The rows of one card list: each row's stamp and title as ANSI texts (each at most 511
// bytes), NUL-ended, in one text block, and the mark line.
struct CardRow {
    size_t stamp; // offsets into CardRows::text
    size_t title;
    unsigned short stampBytes;
    unsigned short titleBytes;
    int markLine;
};

struct CardRows {
    char *text;
    size_t textUsed, textCapacity;
    CardRow *rows;
    size_t count, rowCapacity;
};

// Appends a row; 0 when memory ran out or the sizes would overflow (the row is not added).
int AppendCardRow(CardRows *rows, const char *stamp, size_t stampBytes, const char *title,
                  size_t titleBytes, int markLine);
// Every card of the text as rows, appended to `rows`. 0 when memory ran out (the rows found
// until then stay).
int ScanCardRows(const wchar_t *text, size_t units, CardRows *rows);
void FreeCardRows(CardRows *rows); // releases both blocks; the record is empty again

inline const char *RowStamp(const CardRows &rows, size_t i) { return rows.text + rows.rows[i].stamp; }
inline const char *RowTitle(const CardRows &rows, size_t i) { return rows.text + rows.rows[i].title; }
