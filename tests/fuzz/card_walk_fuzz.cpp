// The card list's walk over any UTF-16 text: the cards it lists are exactly the "@" lines
// followed by a stamp line that ends in a line break, and each row's stamp and title are the
// start of that card's stamp and title lines, at most 511 ANSI bytes wide (20 units for the
// stamp), cut on a whole character and no shorter than that limit asks.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

#include "base/text_core.h"
#include "fuzz_input.h"
#include "lists/card_scan.h"
#include "native_code_page.h"

namespace {

struct Line {
    size_t start, end;
    bool broken; // ends in a line break
};

// Lines as the document has them: CR LF, CR and LF each end one.
std::vector<Line> SplitLines(const TextUnit *text, size_t units)
{
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < units; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back({start, i, true});
        if (text[i] == '\r' && i + 1 < units && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back({start, units, false});
    return lines;
}

// Units of a line up to its first NUL: where the list's field ends.
size_t FieldOf(const TextUnit *text, const Line &line)
{
    size_t n = 0;
    while (line.start + n < line.end && text[line.start + n] != 0)
        ++n;
    return n;
}

void CheckField(const TextUnit *row, size_t rowUnits, const TextUnit *line, size_t lineUnits,
                size_t maxUnits)
{
    const CodePage &cp = Cp932();
    FUZZ_CHECK(TextLength(row) == rowUnits);
    FUZZ_CHECK(rowUnits <= lineUnits && rowUnits <= maxUnits);
    FUZZ_CHECK(memcmp(row, line, rowUnits * sizeof(TextUnit)) == 0);
    FUZZ_CHECK(TextAnsiWidth(cp, row, rowUnits) <= LineBytes - 1);
    if (rowUnits < lineUnits) {
        // Cut on a whole character, and only where the next one would not fit.
        FUZZ_CHECK(!(rowUnits > 0 && IsHighSurrogate(line[rowUnits - 1]) && IsLowSurrogate(line[rowUnits])));
        size_t next = (IsHighSurrogate(line[rowUnits]) && rowUnits + 1 < lineUnits &&
                       IsLowSurrogate(line[rowUnits + 1])) ? 2 : 1;
        FUZZ_CHECK(rowUnits + next > maxUnits ||
                   TextAnsiWidth(cp, line, rowUnits + next) > LineBytes - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::u16string decoded = fuzz::Decode(data, size);
    // A block of exactly the text's size: a read past its end is a sanitizer report.
    size_t units = decoded.size();
    std::vector<TextUnit> text(decoded.begin(), decoded.end());
    const TextUnit *t = units ? text.data() : u"";

    CardRows rows;
    memset(&rows, 0, sizeof rows);
    FUZZ_CHECK(ScanCardRows(Cp932(), t, units, &rows) == 1);

    std::vector<Line> lines = SplitLines(t, units);
    std::vector<size_t> marks;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.broken && line.end == line.start + 1 && t[line.start] == '@' && lines[i + 1].broken)
            marks.push_back(i);
    }
    FUZZ_CHECK(rows.count == marks.size());
    for (size_t k = 0; k < rows.count; ++k) {
        const CardRow &row = rows.rows[k];
        size_t mark = marks[k];
        FUZZ_CHECK(row.markLine >= 0 && (size_t)row.markLine == mark);
        const Line &stamp = lines[mark + 1];
        CheckField(RowStamp(rows, k), row.stampUnits, t + stamp.start, FieldOf(t, stamp), 20);
        const Line &title = lines[mark + 2]; // the stamp line ends in a break: a line follows
        CheckField(RowTitle(rows, k), row.titleUnits, t + title.start, FieldOf(t, title), LineUnits - 1);
    }

    // A walk stopped by its caller reports the cards up to there, and no more.
    size_t seen = 0;
    size_t stopAt = size ? data[0] % 4 : 0;
    struct Stop {
        size_t *seen;
        size_t stopAt;
    } stop = {&seen, stopAt};
    size_t reported = WalkCards(t, units, [](const ScannedCard &, void *context) {
        Stop *s = (Stop *)context;
        return ++*s->seen < s->stopAt ? 1 : 0;
    }, &stop);
    size_t limit = stopAt ? stopAt : 1;
    FUZZ_CHECK(reported == seen);
    FUZZ_CHECK(seen == (marks.size() < limit ? marks.size() : limit));

    FreeCardRows(&rows);
    return 0;
}
