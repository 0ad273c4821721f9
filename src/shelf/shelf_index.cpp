#include "shelf/shelf_index.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "base/growing_block.h"
#include "base/text_core.h"
#include "cards/card_stamps.h"

// Eight units at a time with SSE2: always there on x64 (and for the native tests); the x86
// build targets processors without it, so there it is asked for at run time, and a plain
// loop does the work where it is missing.
#if defined(__SSE2__)
#include <emmintrin.h>
#define SHELF_SSE2 1
#define SHELF_VECTOR
#elif defined(__GNUC__) && defined(__i386__)
#include <emmintrin.h>
#define SHELF_SSE2 1
#define SHELF_VECTOR __attribute__((target("sse2")))
#endif

namespace {

// --- folding tables ----------------------------------------------------------------------

// Half-width katakana U+FF61-FF9F as their full-width forms, one for one.
constexpr uint16_t HalfWidthKana[0xFF9F - 0xFF61 + 1] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// Below U+0500: ASCII, Latin-1, Greek and Cyrillic capitals as lower case.
constexpr unsigned LowerOf(unsigned u)
{
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return u + 0x20;
    if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2)
        return u + 0x20;
    if (u == 0x386)
        return 0x3AC;
    if (u >= 0x388 && u <= 0x38A)
        return u + 0x25;
    if (u == 0x38C)
        return 0x3CC;
    if (u == 0x38E || u == 0x38F)
        return u + 0x3F;
    if (u >= 0x410 && u <= 0x42F)
        return u + 0x20;
    if (u >= 0x400 && u <= 0x40F)
        return u + 0x50;
    return u;
}

constexpr unsigned LowLimit = 0x500;
constexpr unsigned HighBase = 0xFF00;

// Built by the compiler: nothing to set up when two workers fold at once.
struct FoldTables {
    uint16_t low[LowLimit];
    uint16_t high[0x10000 - HighBase];
    constexpr FoldTables() : low(), high()
    {
        for (unsigned u = 0; u < LowLimit; ++u)
            low[u] = (uint16_t)LowerOf(u);
        for (unsigned u = HighBase; u < 0x10000; ++u) {
            unsigned folded = u;
            if (u >= 0xFF01 && u <= 0xFF5E)
                folded = LowerOf(u - 0xFEE0);
            else if (u >= 0xFF61 && u <= 0xFF9F)
                folded = HalfWidthKana[u - 0xFF61];
            high[u - HighBase] = (uint16_t)folded;
        }
    }
};
constexpr FoldTables Folds;

// Below 'A' and between the tables nothing folds but the full-width blank.
inline bool MayFold(unsigned u) { return (u - 'A') < (LowLimit - 'A') || u == 0x3000 || u >= HighBase; }

inline TextUnit Fold(TextUnit unit)
{
    unsigned u = (unsigned)unit;
    if (u < LowLimit)
        return (TextUnit)Folds.low[u];
    if (u >= HighBase)
        return (TextUnit)Folds.high[u - HighBase];
    return u == 0x3000 ? (TextUnit)' ' : unit;
}

// --- scanning ----------------------------------------------------------------------------

#if SHELF_SSE2
inline bool HasSse2()
{
#if defined(__SSE2__)
    return true;
#else
    return __builtin_cpu_supports("sse2");
#endif
}

#define SHELF_LOAD8(text) _mm_loadu_si128((const __m128i *)(text))
// The index of the first unit whose lane is set in `mask` (two bits a unit).
#define SHELF_FIRST_LANE(mask) ((size_t)__builtin_ctz((unsigned)(mask)) / 2)

// Each vector loop below stops at the block holding the first unit looked for (at that
// unit), or where fewer than eight units are left; the plain loop behind it goes on there.

SHELF_VECTOR size_t SkipPlainTextVector(const TextUnit *text, size_t from, size_t limit)
{
    const __m128i cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n'), quote = _mm_set1_epi16('"');
    const __m128i zero = _mm_setzero_si128();
    for (; from + 8 <= limit; from += 8) {
        __m128i x = SHELF_LOAD8(text + from);
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, cr), _mm_cmpeq_epi16(x, lf)),
                                   _mm_or_si128(_mm_cmpeq_epi16(x, quote), _mm_cmpeq_epi16(x, zero)));
        int mask = _mm_movemask_epi8(hit);
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}

SHELF_VECTOR size_t SkipUnfoldableVector(const TextUnit *text, size_t from, size_t limit)
{
    // Unsigned compares by saturating subtraction: a - b is 0 exactly when a <= b.
    const __m128i letterA = _mm_set1_epi16('A'), lowSpan = _mm_set1_epi16((short)(LowLimit - 1 - 'A'));
    const __m128i blank = _mm_set1_epi16(0x3000), high = _mm_set1_epi16((short)HighBase);
    const __m128i zero = _mm_setzero_si128();
    for (; from + 8 <= limit; from += 8) {
        __m128i x = SHELF_LOAD8(text + from);
        __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, letterA), lowSpan), zero);
        __m128i top = _mm_cmpeq_epi16(_mm_subs_epu16(high, x), zero);
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, top), _mm_cmpeq_epi16(x, blank)));
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}

SHELF_VECTOR size_t ScanUnitVector(const TextUnit *text, size_t from, size_t limit, TextUnit unit)
{
    const __m128i pattern = _mm_set1_epi16((short)unit);
    for (; from + 8 <= limit; from += 8) {
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(SHELF_LOAD8(text + from), pattern));
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}
#endif

// The first unit at or after `from` that ends a line, a field or may start a link (CR, LF,
// NUL, the double quote), or `limit`.
inline size_t SkipPlainText(const TextUnit *text, size_t from, size_t limit)
{
#if SHELF_SSE2
    if (HasSse2())
        from = SkipPlainTextVector(text, from, limit);
#endif
    for (; from < limit; ++from) {
        TextUnit c = text[from];
        if (c <= '"' && (c == '\r' || c == '\n' || c == '"' || c == 0))
            break;
    }
    return from;
}

// The first unit at or after `from` that folding may change, or `limit`.
inline size_t SkipUnfoldable(const TextUnit *text, size_t from, size_t limit)
{
#if SHELF_SSE2
    if (HasSse2())
        from = SkipUnfoldableVector(text, from, limit);
#endif
    while (from < limit && !MayFold((uint16_t)text[from]))
        ++from;
    return from;
}

// --- growing blocks ----------------------------------------------------------------------

// Gives back the unused tail of a block once it is whole (an index stays for the process's
// life). A failed shrink keeps the larger block.
template <typename T> void Shrink(T **block, size_t count)
{
    if (!*block)
        return;
    if (count == 0) {
        free(*block);
        *block = nullptr;
        return;
    }
    void *kept = realloc(*block, count * sizeof(T));
    if (kept)
        *block = (T *)kept;
}

// An array that grows by doubling; it may begin in a buffer of the caller's (`onHeap` false),
// left for the heap when it outgrows it.
template <typename T> struct Growing {
    T *items = nullptr;
    size_t count = 0, capacity = 0;
    bool onHeap = true;
    void StartIn(T *buffer, size_t room)
    {
        items = buffer;
        capacity = room;
        onHeap = false;
    }
    bool Add(const T &item, size_t first)
    {
        if (count == capacity && !Grow(first))
            return false;
        items[count++] = item;
        return true;
    }
    bool Grow(size_t first)
    {
        if (onHeap)
            return ReserveElements((void **)&items, &capacity, count + 1, sizeof(T), first);
        T *moved = nullptr;
        size_t room = 0;
        if (!ReserveElements((void **)&moved, &room, capacity * 2 + 1, sizeof(T), first))
            return false;
        memcpy(moved, items, count * sizeof(T));
        items = moved;
        capacity = room;
        onHeap = true;
        return true;
    }
    void Release()
    {
        if (onHeap)
            free(items);
        items = nullptr;
        count = capacity = 0;
    }
};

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

    Growing<uint32_t> lines;
    Growing<ShelfCard> cards;
    Growing<ShelfLink> links;
    Growing<uint32_t> changedAt;
    Growing<TextUnit> changedUnit;
    Growing<uint64_t> jumps;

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
    const uint32_t none = ShelfNone;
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

// --- searching ---------------------------------------------------------------------------

// The first `unit` in [from, limit), or `limit`.
size_t ScanUnit(const TextUnit *text, size_t from, size_t limit, TextUnit unit)
{
    size_t p = from;
#if SHELF_SSE2
    if (HasSse2())
        p = ScanUnitVector(text, p, limit, unit);
#endif
    while (p < limit && text[p] != unit)
        ++p;
    return p;
}

struct Word {
    const TextUnit *units;
    size_t count;
};

// A match may not begin or end inside a surrogate pair.
bool WholeCharacters(const TextUnit *text, size_t units, size_t at, size_t count)
{
    if (at > 0 && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]))
        return false;
    size_t end = at + count;
    return !(end < units && IsLowSurrogate(text[end]) && IsHighSurrogate(text[end - 1]));
}

// The first match of `word` lying whole in [from, limit), or `limit`.
size_t FindWord(const TextUnit *text, size_t units, size_t from, size_t limit, const Word &word)
{
    if (limit - from < word.count)
        return limit;
    size_t last = limit - word.count; // the last place a match can begin
    TextUnit first = word.units[0];
    size_t restBytes = (word.count - 1) * sizeof(TextUnit);
    for (size_t p = from;; ++p) {
        p = ScanUnit(text, p, last + 1, first);
        if (p > last)
            return limit;
        if (memcmp(text + p + 1, word.units + 1, restBytes) == 0 && WholeCharacters(text, units, p, word.count))
            return p;
    }
}

bool AddHit(ShelfHits *hits, const ShelfHit &hit)
{
    if (hits->count == hits->capacity &&
        !ReserveElements((void **)&hits->rows, &hits->capacity, hits->count + 1, sizeof(ShelfHit), 256))
        return false;
    hits->rows[hits->count++] = hit;
    return true;
}

ShelfHit CardHit(size_t book, size_t card, size_t at)
{
    ShelfHit hit;
    memset(&hit, 0, sizeof hit);
    hit.book = (uint32_t)book;
    hit.card = (uint32_t)card;
    hit.link = ShelfNone;
    hit.at = (uint32_t)at;
    hit.isCard = 1;
    return hit;
}

ShelfHit LinkHit(const ShelfBook &book, size_t bookIndex, size_t link)
{
    ShelfHit hit;
    memset(&hit, 0, sizeof hit);
    hit.book = (uint32_t)bookIndex;
    long card = CardOfLine(book, book.links[link].line);
    hit.card = card < 0 ? ShelfNone : (uint32_t)card;
    hit.link = (uint32_t)link;
    hit.at = book.links[link].start;
    return hit;
}

// Every card of one book holding all words; `longest` is looked for first.
bool SearchBook(const ShelfBook &book, size_t bookIndex, const Word *words, size_t wordCount, size_t longest,
                ShelfHits *hits)
{
    const TextUnit *text = book.folded;
    size_t units = book.units;
    size_t card = 0;
    size_t pos = book.cardCount ? book.cards[0].start : units;
    while (card < book.cardCount) {
        size_t p = FindWord(text, units, pos, units, words[longest]);
        if (p >= units)
            break;
        while (card < book.cardCount && book.cards[card].end <= p)
            ++card;
        if (card == book.cardCount)
            break;
        const ShelfCard &c = book.cards[card];
        if (p < c.start) { // in the mark or stamp line of the card
            pos = c.start;
            continue;
        }
        if (p + words[longest].count > c.end) { // runs out of the card
            pos = p + 1;
            continue;
        }
        size_t first = p;
        bool all = true;
        for (size_t w = 0; w < wordCount && all; ++w) {
            if (w == longest)
                continue;
            size_t q = FindWord(text, units, c.start, c.end, words[w]);
            if (q >= c.end)
                all = false;
            else if (q < first)
                first = q;
        }
        if (all && !AddHit(hits, CardHit(bookIndex, card, book.lineStarts[LineOfOffset(book, first)])))
            return false;
        pos = c.end;
        ++card;
    }
    return true;
}

// --- stamp places ------------------------------------------------------------------------

// Sorts places that stand in book order by key, keeping that order among equal keys: a byte
// of the key at a time, from the lowest, through `spare` (as large). A byte that all keys
// share is passed over. Returns the array that holds the result.
StampPlace *SortPlaces(StampPlace *places, StampPlace *spare, size_t count)
{
    for (unsigned shift = 0; shift < 64; shift += 8) {
        size_t counts[256] = {0};
        for (size_t i = 0; i < count; ++i)
            ++counts[(places[i].key >> shift) & 0xFF];
        if (count == 0 || counts[(places[0].key >> shift) & 0xFF] == count)
            continue;
        size_t at = 0;
        for (size_t b = 0; b < 256; ++b) {
            size_t n = counts[b];
            counts[b] = at;
            at += n;
        }
        for (size_t i = 0; i < count; ++i)
            spare[counts[(places[i].key >> shift) & 0xFF]++] = places[i];
        StampPlace *sorted = spare;
        spare = places;
        places = sorted;
    }
    return places;
}

bool SamePlace(const StampPlace &a, const StampPlace &b)
{
    return a.key == b.key && a.book == b.book && a.pin == b.pin;
}

// The places of one key in one form: whether book `target` is among them, how many other
// books and the first of those.
struct Holders {
    bool target;
    size_t others;
    long other;
};

Holders FindHolders(const Shelf &shelf, uint64_t key, int pin, long target)
{
    Holders found = {false, 0, -1};
    StampPlace probe;
    memset(&probe, 0, sizeof probe);
    probe.key = key;
    const StampPlace *begin = shelf.places, *end = shelf.places + shelf.placeCount;
    const StampPlace *p = std::lower_bound(begin, end, probe, [](const StampPlace &a, const StampPlace &b) {
        return a.key < b.key;
    });
    long last = -1;
    for (; p < end && p->key == key; ++p) {
        if (p->pin != (pin ? 1 : 0) || (long)p->book == last)
            continue;
        last = (long)p->book;
        if (last == target) {
            found.target = true;
        } else {
            if (found.others == 0)
                found.other = last;
            ++found.others;
        }
    }
    return found;
}

// Paths of the shelf's books by a hash coarser than any file name comparison (letter case
// and both slashes made one), so the handed-in comparison decides only among a few.
struct BookLookup {
    uint32_t *hashes = nullptr;
    long *slots = nullptr;
    size_t mask = 0;
    TextUnit lastPath[PathUnits];
    long lastBook = -1;
    bool hasLast = false;

    static uint32_t Hash(const TextUnit *path)
    {
        uint32_t h = 2166136261u;
        for (; *path; ++path) {
            TextUnit c = Fold(*path);
            if (c == '/')
                c = '\\';
            h = (h ^ (uint32_t)(uint16_t)c) * 16777619u;
        }
        return h;
    }

    bool Build(const Shelf &shelf)
    {
        size_t size = 16;
        while (size < shelf.count * 2)
            size *= 2;
        hashes = (uint32_t *)malloc(size * sizeof *hashes);
        slots = (long *)malloc(size * sizeof *slots);
        if (!hashes || !slots)
            return false;
        mask = size - 1;
        for (size_t i = 0; i <= mask; ++i)
            slots[i] = -1;
        for (size_t b = 0; b < shelf.count; ++b) {
            uint32_t h = Hash(shelf.books[b]->path);
            size_t s = h & mask;
            while (slots[s] >= 0)
                s = (s + 1) & mask;
            slots[s] = (long)b;
            hashes[s] = h;
        }
        return true;
    }

    long Find(const Shelf &shelf, const TextUnit *path, SameFileName same)
    {
        size_t length = TextLength(path, PathUnits);
        if (hasLast && length < PathUnits && memcmp(path, lastPath, (length + 1) * sizeof(TextUnit)) == 0)
            return lastBook;
        uint32_t h = Hash(path);
        long found = -1;
        for (size_t s = h & mask; slots[s] >= 0; s = (s + 1) & mask) {
            if (hashes[s] == h && same(shelf.books[slots[s]]->path, path)) {
                found = slots[s];
                break;
            }
        }
        // A comparison that makes more letters one than the hash does: the long way.
        if (found < 0)
            found = FindBook(shelf, path, same);
        hasLast = TextCopy(lastPath, PathUnits, path) != 0;
        lastBook = found;
        return found;
    }

    void Release()
    {
        free(hashes);
        free(slots);
    }
};

bool IsIndexKind(int kind) { return kind == LineAnchorIndex || kind == LinePinIndex || kind == LinePlainIndex; }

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

// --- the shelf ---------------------------------------------------------------------------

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

int BuildStampPlaces(Shelf *shelf)
{
    free(shelf->places);
    shelf->places = nullptr;
    shelf->placeCount = 0;
    size_t total = 0;
    for (size_t b = 0; b < shelf->count; ++b)
        total += shelf->books[b]->jumpStampCount;
    StampPlace *places = (StampPlace *)malloc((total ? total : 1) * sizeof(StampPlace));
    StampPlace *spare = (StampPlace *)malloc((total ? total : 1) * sizeof(StampPlace));
    if (!places || !spare) {
        free(places);
        free(spare);
        return 0;
    }
    size_t count = 0;
    for (size_t b = 0; b < shelf->count; ++b) {
        const ShelfBook &book = *shelf->books[b];
        for (size_t i = 0; i < book.jumpStampCount; ++i) {
            StampPlace &place = places[count++];
            memset(&place, 0, sizeof place);
            place.key = book.jumpStamps[i] >> 1;
            place.book = (uint32_t)b;
            place.pin = (uint8_t)(book.jumpStamps[i] & 1);
        }
    }
    StampPlace *sorted = SortPlaces(places, spare, count);
    free(sorted == places ? spare : places);
    places = sorted;
    // Within one book and key, stamp lines and pin lines may alternate: each run of them is
    // put in the order of the form, so that every repeat of a place stands next to it.
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && places[j].key == places[j - 1].key && places[j].book == places[j - 1].book &&
                           places[j].pin < places[j - 1].pin;
             --j) {
            StampPlace moved = places[j];
            places[j] = places[j - 1];
            places[j - 1] = moved;
        }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (kept == 0 || !SamePlace(places[kept - 1], places[i]))
            places[kept++] = places[i];
    Shrink(&places, kept);
    shelf->places = places;
    shelf->placeCount = kept;
    return 1;
}

size_t BooksWithStamp(const Shelf &shelf, uint64_t key, int pin, long except, long *other)
{
    Holders found = FindHolders(shelf, key, pin, except);
    *other = found.other;
    return found.others + (found.target ? 1 : 0);
}

long FindBook(const Shelf &shelf, const TextUnit *path, SameFileName same)
{
    for (size_t i = 0; i < shelf.count; ++i)
        if (same(shelf.books[i]->path, path))
            return (long)i;
    return -1;
}

// --- answers -----------------------------------------------------------------------------

void FreeShelfHits(ShelfHits *hits)
{
    free(hits->rows);
    hits->rows = nullptr;
    hits->count = hits->capacity = 0;
}

int SearchShelf(const Shelf &shelf, size_t bookLimit, const TextUnit *query, size_t units, ShelfHits *hits)
{
    // The query folded, its words cut at blanks (and at line breaks: no word spans one).
    if (units >= SIZE_MAX / sizeof(Word))
        return 0;
    TextUnit *folded = (TextUnit *)malloc((units + 1) * sizeof(TextUnit));
    Word *words = (Word *)malloc((units / 2 + 1) * sizeof(Word));
    if (!folded || !words) {
        free(folded);
        free(words);
        return 0;
    }
    size_t wordCount = 0, longest = 0;
    for (size_t i = 0; i < units;) {
        while (i < units && (IsQueryBlank(query[i]) || IsLineBreak(query[i])))
            ++i;
        size_t start = i;
        while (i < units && !IsQueryBlank(query[i]) && !IsLineBreak(query[i])) {
            folded[i] = Fold(query[i]);
            ++i;
        }
        if (i == start)
            continue;
        words[wordCount] = {folded + start, i - start};
        if (words[wordCount].count > words[longest].count)
            longest = wordCount;
        ++wordCount;
    }
    int ok = 1;
    if (bookLimit > shelf.count)
        bookLimit = shelf.count;
    for (size_t b = 0; b < bookLimit && wordCount > 0 && ok; ++b) {
        const ShelfBook &book = *shelf.books[b];
        if (!book.outside && !SearchBook(book, b, words, wordCount, longest, hits))
            ok = 0;
    }
    free(folded);
    free(words);
    return ok;
}

int CollectBacklinks(const Shelf &shelf, size_t bookLimit, const uint64_t *keys, size_t count, long selfBook,
                     long selfCard, ShelfHits *hits)
{
    auto named = [&](uint64_t key) {
        if (key == 0)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (keys[i] == key)
                return true;
        return false;
    };
    if (bookLimit > shelf.count)
        bookLimit = shelf.count;
    for (size_t b = 0; b < bookLimit; ++b) {
        const ShelfBook &book = *shelf.books[b];
        if (book.outside)
            continue;
        // Links and anchor cards by their place in the book.
        size_t link = 0, card = 0;
        while (link < book.linkCount || card < book.cardCount) {
            bool takeCard = card < book.cardCount &&
                            (link == book.linkCount || book.cards[card].markLine <= book.links[link].line);
            if (takeCard) {
                const ShelfCard &c = book.cards[card];
                bool self = (long)b == selfBook && (long)card == selfCard;
                if (c.anchorCard && !self &&
                    (named(KeyAt(book, c.stamp)) || (c.hasEarlierStamp && named(KeyAt(book, c.earlierStamp)))) &&
                    !AddHit(hits, CardHit(b, card, c.start)))
                    return 0;
                ++card;
            } else {
                const ShelfLink &l = book.links[link];
                if (l.hasStamp && named(StampKey(book.folded + l.stamp)) && !AddHit(hits, LinkHit(book, b, link)))
                    return 0;
                ++link;
            }
        }
    }
    return 1;
}

int CheckShelfLinks(const Shelf &shelf, LinkTargetPath target, SameFileName same, void *context, ShelfHits *hits)
{
    BookLookup lookup;
    if (!lookup.Build(shelf)) {
        lookup.Release();
        return 0;
    }
    int ok = 1;
    TextUnit path[PathUnits];
    for (size_t b = 0; b < shelf.count && ok; ++b) {
        const ShelfBook &book = *shelf.books[b];
        if (book.outside)
            continue;
        for (size_t i = 0; i < book.linkCount && ok; ++i) {
            const ShelfLink &link = book.links[i];
            bool index = IsIndexKind(link.kind);
            if (!link.hasStamp || !(index || link.kind == LineAnchor))
                continue;
            long targetBook = (long)b;
            if (index) {
                path[0] = 0;
                targetBook = target(book, link, path, context) ? lookup.Find(shelf, path, same) : -1;
                // A file there but unreadable cannot be looked into: neither held nor broken.
                if (targetBook >= 0 && shelf.books[targetBook]->state == BookUnreadable)
                    continue;
            }
            int pin = link.kind == LinePinIndex;
            Holders found = FindHolders(shelf, StampKey(book.folded + link.stamp), pin, targetBook);
            if (found.target)
                continue;
            ShelfHit hit = LinkHit(book, b, i);
            hit.failure = (uint8_t)(targetBook < 0 ? TargetFileMissing : TargetStampMissing);
            hit.finding = (uint8_t)(found.others == 0 ? StampNowhere : found.others == 1 ? StampInOneOther : StampInSeveral);
            hit.found = found.others == 1 ? (uint32_t)found.other : ShelfNone;
            if (!AddHit(hits, hit))
                ok = 0;
        }
    }
    lookup.Release();
    return ok;
}
