/*
 * Answers questions about a shelf of books by appending ShelfHit rows: the cards that hold every
 * word of a query, the places that name given stamps, and the links whose stamp is not where they
 * point. Rows follow the order of the books, and rows already in the caller's ShelfHits stay. Link
 * checks and stamp counts read shelf.places, a table sorted by key that BuildStampPlaces derives
 * from the books' jump stamps. It must be built before them and again after the books or their
 * order change, since a place holds a book's index. An answer of 0 means the work stopped early.
 */
#include "shelf/shelf_answers.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "base/growing_block.h"
#include "base/hash_table.h"
#include "base/text_core.h"
#include "cards/card_stamps.h"
#include "shelf/shelf_fold.h"

using namespace shelf_fold;

namespace {

bool IsLineBreak(TextUnit c) { return c == '\r' || c == '\n'; }

// --- searching ---------------------------------------------------------------------------

struct Word {
    // Points into the folded copy of the query, without a NUL at the end. The count is at least 1,
    // which FindWord relies on when it reads units[0] and takes count - 1.
    const TextUnit *units;
    size_t count;
};

// A match may not begin or end inside a surrogate pair.
bool WholeCharacters(const TextUnit *text, size_t units, size_t at, size_t count)
{
    // The neighbours are read from the whole text, not just the searched range, so a match at the
    // edge of a card is judged by what really stands beside it.
    if (at > 0 && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]))
        return false;
    size_t end = at + count;
    return !(end < units && IsLowSurrogate(text[end]) && IsHighSurrogate(text[end - 1]));
}

// The first match of `word` lying whole in [from, limit), or `limit`.
size_t FindWord(const TextUnit *text, size_t units, size_t from, size_t limit, const Word &word)
{
    // `from` must not lie past `limit`, or this unsigned difference wraps. Turning away a range
    // shorter than the word also keeps `last` from wrapping.
    if (limit - from < word.count)
        return limit;
    size_t last = limit - word.count; // the last place a match can begin
    TextUnit first = word.units[0];
    size_t restBytes = (word.count - 1) * sizeof(TextUnit);
    for (size_t p = from;; ++p) {
        // With from 10, limit 20 and a word of 4 units, starts up to 16 are scanned, so the
        // comparison never reads past the limit.
        p = ScanUnit(text, p, last + 1, first);
        if (p > last)
            return limit;
        if (memcmp(text + p + 1, word.units + 1, restBytes) == 0 && WholeCharacters(text, units, p, word.count))
            return p;
    }
}

bool AddHit(ShelfHits *hits, const ShelfHit &hit)
{
    return AppendElement(&hits->rows, &hits->count, &hits->capacity, hit, 256);
}

// The zeroed row leaves failure, finding and found at 0; only CheckShelfLinks fills them in.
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
    // A link on a line that belongs to no card still gives a row, with ShelfNone as its card.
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
    // `pos` and `card` only move forward, so the book is scanned once for the longest word, and
    // the other words are looked for only in a card that holds it.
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
        // In a card covering [100, 200), a word of 5 units found at 197 would end at 202 and does
        // not count. The search goes on at 198 and may reach a later card.
        if (p + words[longest].count > c.end) { // runs out of the card
            pos = p + 1;
            continue;
        }
        // Becomes the earliest of the words' first matches in the card; the row then points at the
        // start of the line holding it, not at the match itself.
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
        // A card gives one row at most. A card that lacks a word is left too, since another match
        // of the longest word in it could not supply the missing one.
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
        // The test for 0 comes first because places[0] does not exist then.
        if (count == 0 || counts[(places[0].key >> shift) & 0xFF] == count)
            continue;
        // The counts turn into start positions: 3, 0 and 2 entries for the bytes 0, 1 and 2 give
        // the starts 0, 3 and 3.
        size_t at = 0;
        for (size_t b = 0; b < 256; ++b) {
            size_t n = counts[b];
            counts[b] = at;
            at += n;
        }
        // Going forward and taking the next free position of each byte keeps equal bytes in their
        // order; without that, a pass would undo the work of the lower bytes.
        for (size_t i = 0; i < count; ++i)
            spare[counts[(places[i].key >> shift) & 0xFF]++] = places[i];
        // The arrays swap roles after each pass that moved entries, so the result may end in
        // either one and the caller has to free the other.
        StampPlace *sorted = spare;
        spare = places;
        places = sorted;
    }
    return places;
}

// The places of one key in one form: whether book `target` is among them, how many other
// books and the first of those.
struct Holders {
    bool target;
    size_t others;
    long other;
};

// A target of -1 equals no book index, so every holder then counts as another book.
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
    // Equal keys stand in book order, so comparing with the last book counted is enough to count
    // each book once, and the first other book is the one with the lowest index.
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
    HashTable table = {nullptr, 0};
    TextUnit lastPath[PathUnits];
    // Means something only while hasLast is set; -1 is then a remembered miss.
    long lastBook = -1;
    bool hasLast = false;

    static uint32_t Hash(const TextUnit *path)
    {
        uint32_t h = HashSeed;
        for (; *path; ++path) {
            TextUnit c = Fold(*path);
            h = HashUnit(h, c == '/' ? (TextUnit)'\\' : c);
        }
        return h;
    }

    bool Build(const Shelf &shelf)
    {
        if (!MakeHashTable(&table, shelf.count))
            return false;
        for (size_t b = 0; b < shelf.count; ++b)
            AddToHashTable(&table, shelf.books[b]->path, Hash(shelf.books[b]->path), b);
        return true;
    }

    long Find(const Shelf &shelf, const TextUnit *path, SameFileName same)
    {
        size_t length = TextLength(path, PathUnits);
        // The same units as in the previous call give the previous answer. That holds because one
        // lookup serves a single shelf and a single comparison.
        if (hasLast && length < PathUnits && memcmp(path, lastPath, (length + 1) * sizeof(TextUnit)) == 0)
            return lastBook;
        const HashSlot *slot = FindInHashTable(table, Hash(path), [&](const void *key) {
            return same((const TextUnit *)key, path) != 0;
        });
        // A comparison that makes more letters one than the hash does: the long way.
        long found = slot ? (long)slot->value : FindBook(shelf, path, same);
        // A path that was not copied whole is not remembered, so a cut copy cannot answer for a
        // different path.
        hasLast = TextCopy(lastPath, PathUnits, path) != 0;
        lastBook = found;
        return found;
    }

    void Release() { FreeHashTable(&table); }
};

} // namespace

// --- the shelf ---------------------------------------------------------------------------

int BuildStampPlaces(Shelf *shelf)
{
    // The old places go first, so a failure below leaves the shelf with none instead of places
    // with outdated book indexes.
    free(shelf->places);
    shelf->places = nullptr;
    shelf->placeCount = 0;
    size_t total = 0;
    for (size_t b = 0; b < shelf->count; ++b)
        total += shelf->books[b]->jumpStampCount;
    // Room for at least one element: malloc(0) may return null, which would look like a failure.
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
            // The lowest bit of a jump stamp tells a pin line from a stamp line and the rest is
            // the key: 13 gives key 6 with pin 1.
            place.key = book.jumpStamps[i] >> 1;
            place.book = (uint32_t)b;
            place.pin = (uint8_t)(book.jumpStamps[i] & 1);
        }
    }
    // The places were filled in book by book and the sort keeps that order among equal keys, so
    // the entries of one key and book now stand together, as the runs below need.
    StampPlace *sorted = SortPlaces(places, spare, count);
    free(sorted == places ? spare : places);
    places = sorted;
    // Within one book and key, stamp lines and pin lines may alternate: each run of them
    // becomes at most one place of each form, the stamp line's first, in one pass (however
    // often one stamp repeats). A run holds at least as many entries as it leaves, so the
    // places are written over in place.
    size_t kept = 0;
    // Stamp, pin, stamp, pin under one key in book 2 leave two places, stamp then pin; the same
    // key in book 5 starts a new run.
    for (size_t i = 0; i < count;) {
        StampPlace run = places[i];
        bool stampLine = false, pinLine = false;
        size_t j = i;
        for (; j < count && places[j].key == run.key && places[j].book == run.book; ++j)
            (places[j].pin ? pinLine : stampLine) = true;
        if (stampLine) {
            run.pin = 0;
            places[kept++] = run;
        }
        if (pinLine) {
            run.pin = 1;
            places[kept++] = run;
        }
        i = j;
    }
    ShrinkElements((void **)&places, kept, sizeof(StampPlace));
    shelf->places = places;
    shelf->placeCount = kept;
    return 1;
}

// The count includes the book `except` when it holds the stamp; only `*other` passes it over,
// giving the first other holder or -1.
size_t BooksWithStamp(const Shelf &shelf, uint64_t key, int pin, long except, long *other)
{
    Holders found = FindHolders(shelf, key, pin, except);
    *other = found.other;
    return found.others + (found.target ? 1 : 0);
}

// Compares book by book and returns the lowest matching index.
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
    // Clearing the fields as well lets the same ShelfHits be filled or freed again.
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
    // Words are at least one blank apart, so 5 units hold at most 3 words ("a b c"), which is 5 /
    // 2 + 1.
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
            // Each unit keeps its index, so a word is a slice of `folded` at the same place as in
            // the query; the positions of blanks stay unset and are never read.
            folded[i] = Fold(query[i]);
            ++i;
        }
        // Only blanks were left at the end of the query; an empty word must not get into the list.
        if (i == start)
            continue;
        words[wordCount] = {folded + start, i - start};
        // Among words of equal length the first stays. For the very first word, words[longest] is
        // that word itself, so the comparison reads a filled entry.
        if (words[wordCount].count > words[longest].count)
            longest = wordCount;
        ++wordCount;
    }
    int ok = 1;
    if (bookLimit > shelf.count)
        bookLimit = shelf.count;
    // A query without words gives no rows and still counts as success.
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
        // A key of 0 matches nothing, even if the caller's keys contain a 0.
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
            // Merges the two lists by line number so that rows come in reading order; on the same
            // line the card goes before the link.
            bool takeCard = card < book.cardCount &&
                            (link == book.linkCount || book.cards[card].markLine <= book.links[link].line);
            if (takeCard) {
                const ShelfCard &c = book.cards[card];
                bool self = (long)b == selfBook && (long)card == selfCard;
                // A card gives one row even when both its stamp and its earlier stamp are named.
                // Only the card asked about is left out; links inside it are still collected
                // below.
                if (c.anchorCard && !self &&
                    (named(OriginalStampKey(book, c.stamp)) ||
                     (c.hasEarlierStamp && named(OriginalStampKey(book, c.earlierStamp)))) &&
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

int CheckShelfLinks(const Shelf &shelf, LinkTargetPath target, TargetReach reach, SameFileName same, void *context,
                    ShelfHits *hits)
{
    BookLookup lookup;
    // Release also works after a failed Build, because the table starts out empty.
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
            bool index = IsIndexLineKind(link.kind);
            if (!link.hasStamp || !(index || link.kind == LineAnchor))
                continue;
            // An anchor has to find its stamp in its own book; an index line replaces this with
            // the book of the file it names.
            long targetBook = (long)b;
            if (index) {
                path[0] = 0;
                int named = target(book, link, path, context);
                PathReach where = named ? reach(path) : PathLocal;
                // A target on a network or device path is reported without being looked up among
                // the books or in the places.
                if (where != PathLocal) {
                    ShelfHit hit = LinkHit(book, b, i);
                    hit.failure = (uint8_t)(where == PathNetwork ? TargetOnNetwork : TargetOnDevice);
                    hit.finding = StampNowhere;
                    hit.found = ShelfNone;
                    if (!AddHit(hits, hit))
                        ok = 0;
                    continue;
                }
                // An index line that names no path gets -1, as does a path that is no book of the
                // shelf; both end as TargetFileMissing below.
                targetBook = named ? lookup.Find(shelf, path, same) : -1;
                // A file there but unreadable cannot be looked into: neither held nor broken.
                if (targetBook >= 0 && shelf.books[targetBook]->state == BookUnreadable)
                    continue;
            }
            // A pin index is satisfied only by a pin line with the stamp, every other kind checked
            // here only by a stamp line.
            int pin = link.kind == LinePinIndex;
            Holders found = FindHolders(shelf, StampKey(book.folded + link.stamp), pin, targetBook);
            if (found.target)
                continue;
            ShelfHit hit = LinkHit(book, b, i);
            hit.failure = (uint8_t)(targetBook < 0 ? TargetFileMissing : TargetStampMissing);
            // Tells where else the stamp stands: with holders in books 3 and 7 the finding is
            // StampInSeveral and `found` stays ShelfNone; with book 3 alone it is StampInOneOther
            // and `found` is 3.
            hit.finding = (uint8_t)(found.others == 0 ? StampNowhere : found.others == 1 ? StampInOneOther : StampInSeveral);
            hit.found = found.others == 1 ? (uint32_t)found.other : ShelfNone;
            if (!AddHit(hits, hit))
                ok = 0;
        }
    }
    lookup.Release();
    return ok;
}
