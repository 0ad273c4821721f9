// The shelf index over any UTF-16 text: the original comes back whole from the folded text,
// the folded text is every unit folded, the lines, cards and link lines agree with the card
// list's walk and the link shapes, every offset stays in the text, and a search finds exactly
// the cards a plain search of each card's folded text finds, each at the first line holding
// a word. The first two bytes choose the query (a piece of the text) and a range to copy.
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/text_core.h"
#include "fuzz_input.h"
#include "shelf/shelf_answers.h"
#include "lists/card_scan.h"

namespace {

struct WalkedCard {
    size_t stamp, stampUnits, title, titleUnits;
    int markLine;
};

int Collect(const ScannedCard &card, void *context)
{
    auto *cards = (std::pair<const TextUnit *, std::vector<WalkedCard>> *)context;
    const TextUnit *text = cards->first;
    cards->second.push_back({(size_t)(card.stamp - text), card.stampUnits, (size_t)(card.title - text),
                             card.titleUnits, card.markLine});
    return 1;
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// A match of `word` at `at` that begins and ends on whole characters.
bool Whole(const std::u16string &text, size_t at, size_t count)
{
    if (at > 0 && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]))
        return false;
    size_t end = at + count;
    return !(end < text.size() && IsLowSurrogate(text[end]) && IsHighSurrogate(text[end - 1]));
}

// The first whole match of `word` in [from, to), or npos.
size_t PlainFind(const std::u16string &text, const std::u16string &word, size_t from, size_t to)
{
    for (size_t at = text.find(word, from); at != std::u16string::npos && at + word.size() <= to;
         at = text.find(word, at + 1))
        if (Whole(text, at, word.size()))
            return at;
    return std::u16string::npos;
}

void CheckSearch(const ShelfBook &book, const std::u16string &folded, const std::u16string &query)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : query + u" ") {
        if (IsQueryBlank(c) || IsBreak(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += FoldUnit(c);
        }
    }
    // What a plain search of each card gives.
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (size_t c = 0; c < book.cardCount && !words.empty(); ++c) {
        size_t first = std::u16string::npos;
        bool all = true;
        for (const auto &w : words) {
            size_t at = PlainFind(folded, w, book.cards[c].start, book.cards[c].end);
            if (at == std::u16string::npos)
                all = false;
            else if (first == std::u16string::npos || at < first)
                first = at;
        }
        if (all)
            expected.push_back({(uint32_t)c, book.lineStarts[LineOfOffset(book, first)]});
    }
    ShelfBook *books[] = {const_cast<ShelfBook *>(&book)};
    Shelf shelf = {books, 1, 1, nullptr, 0};
    ShelfHits hits = {nullptr, 0, 0};
    FUZZ_CHECK(SearchShelf(shelf, 1, query.data(), query.size(), &hits) == 1);
    FUZZ_CHECK(hits.count == expected.size());
    for (size_t i = 0; i < hits.count; ++i) {
        FUZZ_CHECK(hits.rows[i].book == 0 && hits.rows[i].isCard == 1);
        FUZZ_CHECK(hits.rows[i].card == expected[i].first && hits.rows[i].at == expected[i].second);
    }
    FreeShelfHits(&hits);
}

int OwnPath(const ShelfBook &book, const ShelfLink &, TextUnit *path, void *)
{
    return TextCopy(path, PathUnits, book.path);
}

int SameExactly(const TextUnit *a, const TextUnit *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Backlinks and link health over a shelf of this one book: every row within it.
void CheckAnswers(ShelfBook *book)
{
    ShelfBook *books[] = {book};
    Shelf shelf = {books, 1, 1, nullptr, 0};
    FUZZ_CHECK(BuildStampPlaces(&shelf) == 1);
    for (size_t i = 0; i + 1 < shelf.placeCount; ++i)
        FUZZ_CHECK(shelf.places[i].key < shelf.places[i + 1].key ||
                   (shelf.places[i].key == shelf.places[i + 1].key && shelf.places[i].pin < shelf.places[i + 1].pin));
    ShelfHits hits = {nullptr, 0, 0};
    FUZZ_CHECK(CheckShelfLinks(shelf, OwnPath, ReachOf, SameExactly, nullptr, &hits) == 1);
    for (size_t i = 0; i < hits.count; ++i) {
        const ShelfHit &h = hits.rows[i];
        FUZZ_CHECK(h.book == 0 && h.link < book->linkCount && !h.isCard);
        // Its own book is the only one: the stamp is in no other, and the file is there.
        FUZZ_CHECK(h.failure == TargetStampMissing && h.finding == StampNowhere);
        long other = 0;
        FUZZ_CHECK(BooksWithStamp(shelf, StampKey(book->folded + book->links[h.link].stamp),
                                  book->links[h.link].kind == LinePinIndex, -1, &other) == 0);
    }
    FreeShelfHits(&hits);
    uint64_t keys[2] = {0, 0};
    size_t count = 0;
    for (size_t c = 0; c < book->cardCount && count < 2; ++c)
        if ((keys[count] = OriginalStampKey(*book, book->cards[c].stamp)) != 0)
            ++count;
    FUZZ_CHECK(CollectBacklinks(shelf, 1, keys, count, 0, 0, &hits) == 1);
    for (size_t i = 0; i < hits.count; ++i) {
        const ShelfHit &h = hits.rows[i];
        FUZZ_CHECK(h.isCard ? h.card < book->cardCount && h.card != 0 && book->cards[h.card].anchorCard
                            : h.link < book->linkCount && book->links[h.link].hasStamp);
        FUZZ_CHECK(h.at <= book->units);
    }
    FreeShelfHits(&hits);
    free(shelf.places);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    std::u16string input = fuzz::Decode(data + 2, size - 2);
    size_t units = input.size();

    ShelfBook book;
    memset(&book, 0, sizeof book);
    TextUnit *text = (TextUnit *)malloc((units ? units : 1) * sizeof(TextUnit));
    memcpy(text, input.data(), units * sizeof(TextUnit));
    FUZZ_CHECK(IndexBookText(&book, text, units) == 1);
    FUZZ_CHECK(book.units == units && book.folded[units] == 0);

    std::u16string folded(book.folded, units);
    for (size_t i = 0; i < units; ++i)
        FUZZ_CHECK(folded[i] == FoldUnit(input[i]));
    std::vector<TextUnit> copy(units + 16); // room for every capacity chosen below
    FUZZ_CHECK(CopyOriginal(book, 0, units, copy.data(), copy.size()) == units);
    FUZZ_CHECK(std::u16string(copy.data(), units) == input);

    // A range cut by a smaller buffer: a prefix of the original, never half of a pair.
    size_t from = units ? data[0] % (units + 1) : 0, capacity = data[1] % 16;
    size_t n = CopyOriginal(book, from, units, copy.data(), capacity);
    FUZZ_CHECK(n == 0 || n < capacity);
    FUZZ_CHECK(input.compare(from, n, copy.data(), n) == 0);
    if (n > 0 && from + n < units)
        FUZZ_CHECK(!(IsHighSurrogate(input[from + n - 1]) && IsLowSurrogate(input[from + n])));

    // Lines: each starts behind a break, and every break ends one.
    std::vector<uint32_t> starts = {0};
    for (size_t i = 0; i < units; ++i)
        if (IsBreak(input[i])) {
            if (input[i] == u'\r' && i + 1 < units && input[i + 1] == u'\n')
                ++i;
            starts.push_back((uint32_t)(i + 1));
        }
    FUZZ_CHECK(book.lineCount == starts.size());
    for (size_t l = 0; l < starts.size(); ++l) {
        FUZZ_CHECK(book.lineStarts[l] == starts[l]);
        FUZZ_CHECK(LineOfOffset(book, starts[l]) == l);
    }

    // Cards: the card list's, with ranges in order inside the text.
    std::pair<const TextUnit *, std::vector<WalkedCard>> walked(input.data(), {});
    WalkCards(input.data(), units, Collect, &walked);
    FUZZ_CHECK(book.cardCount == walked.second.size());
    for (size_t c = 0; c < book.cardCount; ++c) {
        const ShelfCard &card = book.cards[c];
        const WalkedCard &w = walked.second[c];
        FUZZ_CHECK(card.markLine == (uint32_t)w.markLine && card.stamp == w.stamp && card.stampUnits == w.stampUnits);
        FUZZ_CHECK(card.start == w.title && card.titleUnits == TextWholeUnits(input.data() + w.title, w.titleUnits, LineUnits - 1));
        FUZZ_CHECK(card.start <= card.end && card.end <= units);
        FUZZ_CHECK(c + 1 == book.cardCount ? card.end == units : card.end <= book.cards[c + 1].start);
        FUZZ_CHECK(CardOfLine(book, card.markLine) == (long)c);
        if (card.hasEarlierStamp) {
            FUZZ_CHECK(card.earlierStamp >= card.start && card.earlierStamp + StampLength <= card.end);
            FUZZ_CHECK(IsStampShape(input.data() + card.earlierStamp, StampLength));
        }
    }

    // Link lines: every line of a link kind, its fields inside it. The stamps a jump finds:
    // each line's that begins with one, each pin line's.
    size_t link = 0;
    std::vector<uint64_t> jumps;
    for (size_t l = 0; l < starts.size(); ++l) {
        size_t start = 0, lineUnits = 0;
        FUZZ_CHECK(LineRange(book, (uint32_t)l, &start, &lineUnits) == 1);
        FUZZ_CHECK(start == starts[l] && start + lineUnits <= units);
        if (lineUnits >= StampLength && IsStampShape(input.data() + start, StampLength))
            jumps.push_back(StampKey(input.data() + start) * 2);
        int kind = ClassifyLinkText(input.data() + start, lineUnits);
        if (kind == LineOther)
            continue;
        FUZZ_CHECK(link < book.linkCount);
        const ShelfLink &k = book.links[link++];
        FUZZ_CHECK(k.line == l && k.start == start && k.units == lineUnits && k.kind == kind);
        size_t end = start + lineUnits;
        FUZZ_CHECK(k.title >= start && k.title + k.titleUnits <= end);
        FUZZ_CHECK(k.pathUnits == 0 || (k.path >= start && k.path + k.pathUnits <= end));
        if (k.hasStamp)
            FUZZ_CHECK(k.stamp >= start && k.stamp + StampLength <= end && IsStampShape(input.data() + k.stamp, StampLength));
        if (k.hasStamp && kind == LinePin)
            jumps.push_back(StampKey(input.data() + k.stamp) * 2 + 1);
    }
    FUZZ_CHECK(link == book.linkCount);
    FUZZ_CHECK(jumps == std::vector<uint64_t>(book.jumpStamps, book.jumpStamps + book.jumpStampCount));

    // A query cut from the text itself, so that it has something to find.
    size_t at = units ? data[0] % units : 0;
    std::u16string query = input.substr(at, data[1] % 9);
    CheckSearch(book, folded, query);
    CheckAnswers(&book);

    FreeBookIndex(&book);
    return 0;
}
