#include "shelf/shelf_index.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "base/growing_block.h"
#include "base/text_core.h"
#include "cards/card_stamps.h"
#include "shelf/shelf_fold.h"

using namespace shelf_fold;

namespace {

// --- lines -------------------------------------------------------------------------------

bool IsLineBreak(TextUnit c) { return c == '\r' || c == '\n'; }

const size_t PrefixUnits = 4; // "anc=" and "pin="

bool BeginsWithAnchor(const TextUnit *text, size_t units)
{
    return units >= PrefixUnits && text[0] == 'a' && text[1] == 'n' && text[2] == 'c' && text[3] == '=';
}

// The first `units` units, at most `limit`, never ending on half of a pair.
size_t WholeUnits(const TextUnit *text, size_t units, size_t limit)
{
    if (units <= limit)
        return units;
    return IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit]) ? limit - 1 : limit;
}

uint32_t KeepTitle(size_t from, size_t to)
{
    return to > from ? (uint32_t)(to - from) : 0;
}

// The link line's fields from its own (unfolded) text.
void TakeLinkApart(const TextUnit *line, size_t units, ShelfLink *link)
{
    size_t prefix = 0;
    if (link->kind == LineAnchorIndex || link->kind == LineAnchor || link->kind == LineAnchorCard ||
        link->kind == LinePinIndex || link->kind == LinePin)
        prefix = PrefixUnits;
    link->title = link->start + (uint32_t)prefix;
    switch (link->kind) {
    case LineAnchorIndex:
    case LinePinIndex:
    case LinePlainIndex: {
        IndexLineFields parts;
        if (!SplitIndexLine(line, units, &parts))
            break;
        link->titleUnits = KeepTitle(prefix, parts.tab);
        link->path = link->start + (uint32_t)parts.path;
        link->pathUnits = (uint32_t)parts.pathUnits;
        if (parts.hasStamp) {
            link->hasStamp = 1;
            link->stamp = link->start + (uint32_t)parts.stamp;
        }
        break;
    }
    case LineAnchor:
    case LinePin: {
        size_t at = 0;
        if (FindLastQuotedStamp(line, units, &at)) {
            link->hasStamp = 1;
            link->stamp = link->start + (uint32_t)at;
            link->titleUnits = KeepTitle(prefix, at - 1);
        } else {
            size_t quote = prefix;
            while (quote < units && line[quote] != '"')
                ++quote;
            link->titleUnits = KeepTitle(prefix, quote);
        }
        break;
    }
    case LineAnchorCard:
        link->titleUnits = KeepTitle(prefix, units);
        break;
    }
}

// The walk of one text: its lines, its cards as the card list finds them, its link lines and
// the units folding changed. They begin in buffers on the walker's stack, enough for a
// notebook of a few hundred cards, and go to the heap only beyond that: the heap is shared by
// the reading's threads, and every call to it may wait for another thread.
struct BookWalk {
    enum { ScratchLines = 3072, ScratchCards = 256, ScratchLinks = 128, ScratchChanges = 2048, ScratchJumps = 512 };
    uint64_t jumpBuffer[ScratchJumps];
    uint32_t lineBuffer[ScratchLines];
    ShelfCard cardBuffer[ScratchCards];
    ShelfLink linkBuffer[ScratchLinks];
    uint32_t changedAtBuffer[ScratchChanges];
    TextUnit changedUnitBuffer[ScratchChanges];

    GrowingArray<uint32_t> lines;
    GrowingArray<ShelfCard> cards;
    GrowingArray<ShelfLink> links;
    GrowingArray<uint32_t> changedAt;
    GrowingArray<TextUnit> changedUnit;
    GrowingArray<uint64_t> jumps;

    BookWalk()
    {
        jumps.StartIn(jumpBuffer, ScratchJumps);
        lines.StartIn(lineBuffer, ScratchLines);
        cards.StartIn(cardBuffer, ScratchCards);
        links.StartIn(linkBuffer, ScratchLinks);
        changedAt.StartIn(changedAtBuffer, ScratchChanges);
        changedUnit.StartIn(changedUnitBuffer, ScratchChanges);
    }
    void Release()
    {
        lines.Release();
        cards.Release();
        links.Release();
        changedAt.Release();
        changedUnit.Release();
        jumps.Release();
    }
};

// Growing beyond the stack's buffers: room for lines of about 24 units and cards of about 256.
const size_t FirstLinks = 256, FirstChanges = 4096, FirstJumps = 1024;

bool WalkText(const TextUnit *text, size_t units, BookWalk *walk)
{
    const size_t FirstLines = units / 24 + 16, FirstCards = units / 256 + 4;
    const uint32_t none = 0xFFFFFFFFu; // no card waits for its title or body line
    // The card walk, a line at a time: a "@" line with a break behind it waits for the
    // next line; when that one ends in a break too, it is the stamp line of a card whose
    // title line follows. A stamp line that is itself a "@" line is the next card's mark.
    bool pendingMark = false;
    uint32_t markLine = 0, markAt = 0;
    uint32_t titleOf = none, bodyOf = none;

    size_t start = 0;
    for (uint32_t line = 0;; ++line) {
        if (!walk->lines.Add((uint32_t)start, FirstLines))
            return false;
        // Only a line holding a double quote, or beginning with "anc=", can be a link line.
        size_t end = start;
        bool quote = false;
        size_t field = (size_t)-1; // where the line's first NUL ends a stamp or title field
        for (;; ++end) {
            end = SkipPlainText(text, end, units);
            if (end >= units)
                break;
            TextUnit c = text[end];
            if (IsLineBreak(c))
                break;
            if (c == '"')
                quote = true;
            else if (field == (size_t)-1)
                field = end - start; // a NUL
        }
        const TextUnit *at = text + start;
        size_t lineUnits = end - start;
        if (field > lineUnits)
            field = lineUnits;
        bool broken = end < units;
        size_t next = broken ? (text[end] == '\r' && end + 1 < units && text[end + 1] == '\n' ? end + 2 : end + 1) : units;

        if (quote || BeginsWithAnchor(at, lineUnits)) {
            int kind = ClassifyLinkText(at, lineUnits);
            if (kind != LineOther) {
                ShelfLink link;
                memset(&link, 0, sizeof link);
                link.line = line;
                link.start = (uint32_t)start;
                link.units = (uint32_t)lineUnits;
                link.kind = (uint8_t)kind;
                TakeLinkApart(at, lineUnits, &link);
                if (!walk->links.Add(link, FirstLinks))
                    return false;
                if (kind == LinePin && link.hasStamp && !walk->jumps.Add(StampKey(text + link.stamp) * 2 + 1, FirstJumps))
                    return false;
            }
        }

        // A line that begins with a stamp is where a jump by that stamp stops.
        if (lineUnits >= StampLength && at[0] >= '0' && at[0] <= '9') {
            uint64_t key = StampKey(at);
            if (key && !walk->jumps.Add(key * 2, FirstJumps))
                return false;
        }

        bool markShape = lineUnits == 1 && at[0] == '@' && broken;
        bool startsCard = pendingMark && broken;
        uint32_t roleTitle = titleOf, roleBody = bodyOf;
        titleOf = bodyOf = none;
        if (roleTitle != none) {
            ShelfCard &card = walk->cards.items[roleTitle];
            card.titleUnits = (uint16_t)WholeUnits(at, field, LineUnits - 1);
            card.anchorCard = BeginsWithAnchor(at, lineUnits) ? 1 : 0;
            bodyOf = roleTitle;
        } else if (roleBody != none && !startsCard && lineUnits >= StampLength && IsStampShape(at, StampLength)) {
            ShelfCard &card = walk->cards.items[roleBody];
            card.earlierStamp = (uint32_t)start;
            card.hasEarlierStamp = 1;
        }
        if (startsCard) {
            if (walk->cards.count > 0) {
                ShelfCard &last = walk->cards.items[walk->cards.count - 1];
                last.end = markAt > last.start ? markAt : last.start;
            }
            ShelfCard card;
            memset(&card, 0, sizeof card);
            card.markLine = markLine;
            card.stamp = (uint32_t)start;
            card.stampUnits = (uint16_t)WholeUnits(at, field, StampLength);
            card.start = (uint32_t)next;
            card.end = (uint32_t)units;
            titleOf = (uint32_t)walk->cards.count;
            if (!walk->cards.Add(card, FirstCards))
                return false;
            pendingMark = markShape;
        } else {
            pendingMark = markShape;
        }
        if (pendingMark) {
            markLine = line;
            markAt = (uint32_t)start;
        }
        if (!broken)
            break;
        start = next;
    }
    return true;
}

// Folds the text in place, keeping each unit it changed.
bool FoldText(TextUnit *text, size_t units, BookWalk *walk)
{
    // A word of Latin letters is taken a unit at a time, then the search jumps again.
    for (size_t i = SkipUnfoldable(text, 0, units); i < units; i = SkipUnfoldable(text, i, units)) {
        for (; i < units && MayFold((uint16_t)text[i]); ++i) {
            TextUnit c = text[i];
            TextUnit folded = Fold(c);
            if (folded == c)
                continue;
            if (!walk->changedAt.Add((uint32_t)i, FirstChanges) || !walk->changedUnit.Add(c, FirstChanges))
                return false;
            text[i] = folded;
        }
    }
    return true;
}

void ClearIndex(ShelfBook *book)
{
    book->folded = nullptr;
    book->units = 0;
    book->changedAt = nullptr;
    book->changedUnit = nullptr;
    book->changedCount = 0;
    book->cards = nullptr;
    book->cardCount = 0;
    book->links = nullptr;
    book->linkCount = 0;
    book->lineStarts = nullptr;
    book->lineCount = 0;
    book->jumpStamps = nullptr;
    book->jumpStampCount = 0;
}

// The first changed unit at or after `at`.
size_t FirstChangeFrom(const ShelfBook &book, size_t at)
{
    const uint32_t *begin = book.changedAt, *end = book.changedAt + book.changedCount;
    return (size_t)(std::lower_bound(begin, end, (uint32_t)(at > UINT32_MAX ? UINT32_MAX : at)) - begin);
}

// True when folding changed no unit of [from, from + count).
bool Unchanged(const ShelfBook &book, size_t from, size_t count)
{
    size_t i = FirstChangeFrom(book, from);
    return i == book.changedCount || book.changedAt[i] >= from + count;
}

uint64_t KeyAt(const ShelfBook &book, size_t at)
{
    if (at > book.units || book.units - at < StampLength)
        return 0;
    uint64_t key = StampKey(book.folded + at);
    return key && Unchanged(book, at, StampLength) ? key : 0;
}

} // namespace

// --- folding -----------------------------------------------------------------------------

TextUnit FoldUnit(TextUnit unit) { return Fold(unit); }

int IsQueryBlank(TextUnit unit) { return unit == ' ' || unit == 0x3000 || unit == '\t'; }

// --- one notebook ------------------------------------------------------------------------

int IndexBookText(ShelfBook *book, TextUnit *text, size_t units)
{
    ClearIndex(book);
    bool fits = units <= MaxBookUnits && units < SIZE_MAX / sizeof(TextUnit);
    TextUnit *ended = fits ? (TextUnit *)realloc(text, (units + 1) * sizeof(TextUnit)) : nullptr;
    if (!ended) {
        free(text);
        book->state = BookUnreadable;
        return 0;
    }
    text = ended;
    text[units] = 0;

    BookWalk walk;
    bool ok = WalkText(text, units, &walk) && FoldText(text, units, &walk);
    // The index's arrays in one block of their own size (the eight-byte keys first, the rest
    // of four-byte alignment): one call to the heap for the notebook, nothing left over.
    size_t jumpBytes = walk.jumps.count * sizeof(uint64_t);
    size_t lineBytes = walk.lines.count * sizeof(uint32_t), cardBytes = walk.cards.count * sizeof(ShelfCard);
    size_t linkBytes = walk.links.count * sizeof(ShelfLink), atBytes = walk.changedAt.count * sizeof(uint32_t);
    size_t unitBytes = walk.changedUnit.count * sizeof(TextUnit);
    unsigned char *block =
        ok ? (unsigned char *)malloc(jumpBytes + lineBytes + cardBytes + linkBytes + atBytes + unitBytes) : nullptr;
    if (!block) {
        walk.Release();
        free(text);
        book->state = BookUnreadable;
        return 0;
    }
    book->folded = text;
    book->units = units;
    book->jumpStamps = (uint64_t *)block;
    book->jumpStampCount = walk.jumps.count;
    block += jumpBytes;
    book->lineStarts = (uint32_t *)block;
    book->lineCount = walk.lines.count;
    book->cards = (ShelfCard *)(block + lineBytes);
    book->cardCount = walk.cards.count;
    book->links = (ShelfLink *)(block + lineBytes + cardBytes);
    book->linkCount = walk.links.count;
    book->changedAt = (uint32_t *)(block + lineBytes + cardBytes + linkBytes);
    book->changedUnit = (TextUnit *)(block + lineBytes + cardBytes + linkBytes + atBytes);
    book->changedCount = walk.changedAt.count;
    memcpy(book->jumpStamps, walk.jumps.items, jumpBytes);
    memcpy(book->lineStarts, walk.lines.items, lineBytes);
    memcpy(book->cards, walk.cards.items, cardBytes);
    memcpy(book->links, walk.links.items, linkBytes);
    memcpy(book->changedAt, walk.changedAt.items, atBytes);
    memcpy(book->changedUnit, walk.changedUnit.items, unitBytes);
    walk.Release();
    return 1;
}

void FreeBookIndex(ShelfBook *book)
{
    free(book->folded);
    free(book->jumpStamps); // the block of every array of the index
    ClearIndex(book);
}

size_t CopyOriginal(const ShelfBook &book, size_t from, size_t count, TextUnit *buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    if (from > book.units)
        from = book.units;
    if (count > book.units - from)
        count = book.units - from;
    size_t n = count < capacity - 1 ? count : capacity - 1;
    memcpy(buffer, book.folded + from, n * sizeof(TextUnit));
    for (size_t i = FirstChangeFrom(book, from); i < book.changedCount && book.changedAt[i] < from + n; ++i)
        buffer[book.changedAt[i] - from] = book.changedUnit[i];
    // Cut short: never half of a pair (surrogates are never folded, so the folded text shows it).
    if (n < count && n > 0 && IsHighSurrogate(buffer[n - 1]) && IsLowSurrogate(book.folded[from + n]))
        --n;
    buffer[n] = 0;
    return n;
}

uint64_t OriginalStampKey(const ShelfBook &book, size_t at) { return KeyAt(book, at); }

uint32_t LineOfOffset(const ShelfBook &book, size_t at)
{
    if (book.lineCount == 0)
        return 0;
    const uint32_t *begin = book.lineStarts, *end = book.lineStarts + book.lineCount;
    uint32_t key = at > UINT32_MAX ? UINT32_MAX : (uint32_t)at;
    return (uint32_t)(std::upper_bound(begin, end, key) - begin - 1);
}

int LineRange(const ShelfBook &book, uint32_t line, size_t *start, size_t *units)
{
    if (line >= book.lineCount)
        return 0;
    size_t s = book.lineStarts[line];
    size_t e = book.units;
    if ((size_t)line + 1 < book.lineCount) {
        e = book.lineStarts[line + 1] - 1; // the break's last unit
        if (book.folded[e] == '\n' && e > s && book.folded[e - 1] == '\r')
            --e;
    }
    *start = s;
    *units = e - s;
    return 1;
}

long CardOfLine(const ShelfBook &book, uint32_t line)
{
    const ShelfCard *begin = book.cards, *end = book.cards + book.cardCount;
    const ShelfCard *after = std::upper_bound(begin, end, line, [](uint32_t l, const ShelfCard &card) {
        return l < card.markLine;
    });
    return (long)(after - begin) - 1;
}
uint64_t StampKey(const TextUnit *stamp)
{
    if (!IsStampShape(stamp, StampLength))
        return 0;
    uint64_t key = 0;
    for (size_t i = 0; i < StampLength; ++i)
        if (stamp[i] >= '0' && stamp[i] <= '9')
            key = key * 10 + (uint64_t)(stamp[i] - '0');
    return key + 1;
}
