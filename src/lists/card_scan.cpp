#include "lists/card_scan.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "base/growing_block.h"
#include "base/text_core.h"

namespace {

// Column 0 shows the stamp's own length, 20 units, even when the line is longer.
const size_t StampUnits = 20;

bool IsLineEnd(TextUnit c) { return c == '\r' || c == '\n'; }

// Position after the line break at `at` (CR LF counts once).
size_t AfterBreak(const TextUnit *text, size_t units, size_t at)
{
    return (text[at] == '\r' && at + 1 < units && text[at + 1] == '\n') ? at + 2 : at + 1;
}

// End of the line starting at `at`: the next CR, LF or the end of the text.
size_t LineEnd(const TextUnit *text, size_t units, size_t at)
{
    while (at < units && !IsLineEnd(text[at]))
        ++at;
    return at;
}

// Units of the field that starts at `at` and ends at `end`: a character 0 inside the line ends
// it, as it would end the field's text in the list, so the copy never holds a 0 unit.
size_t FieldUnits(const TextUnit *text, size_t at, size_t end)
{
    size_t i = at;
    while (i < end && text[i] != 0)
        ++i;
    return i - at;
}

struct ScanContext {
    const CodePage *codePage;
    CardRows *rows;
    int ok;
};

int AddScanned(const ScannedCard &card, void *context)
{
    ScanContext *scan = (ScanContext *)context;
    size_t stampUnits = CardFieldUnits(*scan->codePage, card.stamp, card.stampUnits);
    size_t titleUnits = CardFieldUnits(*scan->codePage, card.title, card.titleUnits);
    if (!AppendCardRow(scan->rows, card.stamp, stampUnits, card.title, titleUnits, card.markLine)) {
        scan->ok = 0;
        return 0;
    }
    return 1;
}

} // namespace

size_t WalkCards(const TextUnit *text, size_t units, CardFound found, void *context)
{
    size_t cards = 0;
    int line = 0;
    bool lineStart = true;
    size_t i = 0;
    // The size tells where the text ends: a character 0 before it is text like any other
    // (the host's size counts the whole document), so the cards after it are listed too.
    while (i < units) {
        TextUnit c = text[i];
        if (IsLineEnd(c)) {
            ++line;
            i = AfterBreak(text, units, i);
            lineStart = true;
            continue;
        }
        if (c == '@' && lineStart && i + 1 < units && IsLineEnd(text[i + 1])) {
            int markLine = line++;
            size_t stamp = AfterBreak(text, units, i + 1);
            size_t stampEnd = LineEnd(text, units, stamp);
            if (stampEnd >= units)
                break; // a stamp line without a break after it: the card is not listed
            ++line;
            size_t title = AfterBreak(text, units, stampEnd);
            ScannedCard card;
            card.stamp = text + stamp;
            card.stampUnits = TextWholeUnits(card.stamp, FieldUnits(text, stamp, stampEnd), StampUnits);
            card.title = text + title;
            card.titleUnits = FieldUnits(text, title, LineEnd(text, units, title));
            card.markLine = markLine;
            ++cards;
            if (!found(card, context))
                break;
            // The title line is looked at like any line: "@" there starts the next card. A
            // stamp line that is itself a mark ("@" alone) is the next card's start: the walk
            // goes on there, or that card would be missing from the list.
            if (stampEnd == stamp + 1 && text[stamp] == '@') {
                i = stamp;
                line = markLine + 1;
            } else {
                i = title;
            }
            lineStart = true;
            continue;
        }
        lineStart = false;
        ++i;
    }
    return cards;
}

size_t CardFieldUnits(const CodePage &codePage, const TextUnit *units, size_t count)
{
    return TextFitUnits(codePage, units, count, LineBytes - 1);
}

int AppendCardRow(CardRows *rows, const TextUnit *stamp, size_t stampUnits, const TextUnit *title,
                  size_t titleUnits, int markLine)
{
    if (stampUnits >= LineUnits || titleUnits >= LineUnits)
        return 0;
    size_t units = stampUnits + 1 + titleUnits + 1;
    if (rows->textUsed > SIZE_MAX - units || rows->count == SIZE_MAX)
        return 0;
    if (!ReserveElements((void **)&rows->text, &rows->textCapacity, rows->textUsed + units, sizeof(TextUnit), 1024) ||
        !ReserveElements((void **)&rows->rows, &rows->rowCapacity, rows->count + 1, sizeof(CardRow), 1024))
        return 0;
    CardRow &row = rows->rows[rows->count++];
    row.stamp = rows->textUsed;
    memcpy(rows->text + row.stamp, stamp, stampUnits * sizeof(TextUnit));
    rows->text[row.stamp + stampUnits] = 0;
    row.title = row.stamp + stampUnits + 1;
    memcpy(rows->text + row.title, title, titleUnits * sizeof(TextUnit));
    rows->text[row.title + titleUnits] = 0;
    row.stampUnits = (unsigned short)stampUnits;
    row.titleUnits = (unsigned short)titleUnits;
    row.markLine = markLine;
    rows->textUsed += units;
    return 1;
}

int ScanCardRows(const CodePage &codePage, const TextUnit *text, size_t units, CardRows *rows)
{
    ScanContext scan = {&codePage, rows, 1};
    WalkCards(text, units, AddScanned, &scan);
    return scan.ok;
}

void FreeCardRows(CardRows *rows)
{
    free(rows->text);
    free(rows->rows);
    memset(rows, 0, sizeof *rows);
}
