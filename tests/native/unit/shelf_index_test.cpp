// The shelf index under the sanitizers: folding, the original text given back, cards and
// link lines taken from a text, and the three questions: search, backlinks, link health.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>

#include "shelf/shelf_index.h"
#include "native_code_page.h"

namespace {

const std::u16string S1 = u"2024/01/02(03:04:05)";
const std::u16string S2 = u"2023/12/31(23:59:59)";
const std::u16string S3 = u"2022/02/22(22:22:22)";

std::u16string Card(const std::u16string &stamp, const std::u16string &title, const std::u16string &body = u"")
{
    return u"@\r\n" + stamp + u"\r\n" + title + u"\r\n" + body;
}

// A book indexed from `text`: the text handed over exactly (no NUL behind it), so a read
// past its end is reported.
struct Book {
    ShelfBook book;
    Book(const std::u16string &path, const std::u16string &text, bool outside = false)
    {
        memset(&book, 0, sizeof book);
        for (size_t i = 0; i < path.size() && i + 1 < PathUnits; ++i)
            book.path[i] = path[i];
        book.outside = outside;
        TextUnit *units = (TextUnit *)malloc((text.size() ? text.size() : 1) * sizeof(TextUnit));
        memcpy(units, text.data(), text.size() * sizeof(TextUnit));
        EXPECT_EQ(IndexBookText(&book, units, text.size()), 1);
    }
    ~Book() { FreeBookIndex(&book); }
    std::u16string Original(size_t from, size_t count, size_t capacity = 4096) const
    {
        std::vector<TextUnit> buffer(capacity);
        size_t n = CopyOriginal(book, from, count, buffer.data(), buffer.size());
        EXPECT_EQ(buffer[n], 0);
        return std::u16string(buffer.data(), n);
    }
    std::u16string Line(uint32_t line) const
    {
        size_t start = 0, units = 0;
        if (!LineRange(book, line, &start, &units))
            return u"<none>";
        return Original(start, units);
    }
};

struct TestShelf {
    std::vector<std::unique_ptr<Book>> books;
    std::vector<ShelfBook *> pointers;
    Shelf shelf;
    TestShelf() { memset(&shelf, 0, sizeof shelf); }
    ~TestShelf() { free(shelf.places); }
    TestShelf &Add(const std::u16string &path, const std::u16string &text, bool outside = false)
    {
        books.emplace_back(new Book(path, text, outside));
        pointers.clear();
        for (auto &b : books)
            pointers.push_back(&b->book);
        shelf.books = pointers.data();
        shelf.count = shelf.capacity = pointers.size();
        return *this;
    }
    void Places() { EXPECT_EQ(BuildStampPlaces(&shelf), 1); }
    const ShelfBook &At(size_t i) const { return books[i]->book; }
};

// File names as the file system compares them here: ASCII letter case ignored.
int SameIgnoringCase(const TextUnit *a, const TextUnit *b)
{
    size_t n = 0;
    while (a[n] && b[n])
        ++n;
    return a[n] == b[n] && (n == 0 || SamePrefixIgnoringCase(a, b, n));
}

// A row as the tests read it: the book, the card's or link line's line number, the row's
// other fields.
struct Row {
    uint32_t book;
    uint32_t line;
    int isCard, failure, finding;
    uint32_t found;
    bool operator==(const Row &o) const
    {
        return book == o.book && line == o.line && isCard == o.isCard && failure == o.failure &&
               finding == o.finding && found == o.found;
    }
};
void PrintTo(const Row &r, std::ostream *out)
{
    *out << "{book " << r.book << ", line " << r.line << ", card " << r.isCard << ", failure " << r.failure
         << ", finding " << r.finding << ", found " << r.found << "}";
}

std::vector<Row> Rows(const TestShelf &t, const ShelfHits &hits)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < hits.count; ++i) {
        const ShelfHit &h = hits.rows[i];
        const ShelfBook &book = t.At(h.book);
        uint32_t line = LineOfOffset(book, h.at);
        rows.push_back({h.book, line, h.isCard, h.failure, h.finding, h.found});
    }
    return rows;
}

std::vector<Row> Search(const TestShelf &t, const std::u16string &query)
{
    ShelfHits hits = {nullptr, 0, 0};
    EXPECT_EQ(SearchShelf(t.shelf, t.shelf.count, query.data(), query.size(), &hits), 1);
    std::vector<Row> rows = Rows(t, hits);
    for (size_t i = 0; i < hits.count; ++i) // a card row's card holds the line it points at
        EXPECT_EQ(CardOfLine(t.At(hits.rows[i].book), LineOfOffset(t.At(hits.rows[i].book), hits.rows[i].at)),
                  (long)hits.rows[i].card);
    FreeShelfHits(&hits);
    return rows;
}

Row Card(uint32_t book, uint32_t line) { return {book, line, 1, 0, 0, 0}; }
Row Link(uint32_t book, uint32_t line) { return {book, line, 0, 0, 0, 0}; }
Row Broken(uint32_t book, uint32_t line, int failure, int finding, uint32_t found = ShelfNone)
{
    return {book, line, 0, failure, finding, found};
}

uint64_t Key(const std::u16string &stamp) { return StampKey(stamp.data()); }

} // namespace

TEST(NativeShelfIndex, FoldingMakesCaseAndWidthOne)
{
    struct Case {
        char16_t unit, folded;
    } cases[] = {
        {u'a', u'a'}, {u'A', u'a'}, {u'ａ', u'a'}, {u'Ａ', u'a'}, {u'Ｚ', u'z'}, {u'１', u'1'},
        {u'＂', u'"'}, {u'～', u'~'}, {u'　', u' '}, {u'ｱ', u'ア'}, {u'ｿ', u'ソ'}, {u'ｰ', u'ー'},
        {u'ﾞ', u'゛'}, {u'｡', u'。'}, {u'É', u'é'}, {u'é', u'é'}, {u'×', u'×'}, {u'Ω', u'ω'},
        {u'Ά', u'ά'}, {u'Ж', u'ж'}, {u'Ё', u'ё'}, {u'Ѐ', u'ѐ'}, {u'表', u'表'}, {u'ア', u'ア'}, {u'＀', u'＀'},
        {u'｟', u'｟'}, {0xD83D, 0xD83D}, {0xDE00, 0xDE00}, {0xD842, 0xD842}, {0, 0}, {u'\r', u'\r'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << (unsigned)c.unit);
        EXPECT_EQ(FoldUnit(c.unit), c.folded);
    }
    // Folding once is folding for good: the text folded is what a folded query is held to.
    for (unsigned u = 0; u < 0x10000; ++u)
        ASSERT_EQ(FoldUnit(FoldUnit((TextUnit)u)), FoldUnit((TextUnit)u)) << u;
    EXPECT_TRUE(IsQueryBlank(u' ') && IsQueryBlank(u'　') && IsQueryBlank(u'\t'));
    EXPECT_FALSE(IsQueryBlank(u'a') || IsQueryBlank(u'\0') || IsQueryBlank(u'_'));
}

TEST(NativeShelfIndex, TheOriginalTextComesBackFromTheFoldedOne)
{
    const char16_t lone[] = {u'x', 0xD800, u'Y', 0};
    std::u16string text = Card(S1, u"ＡＢｃ表ソ能😀𠮷é") + u"ﾊﾝｶｸ　Hello\r\n" + lone + u"\r\n";
    Book b(u"C:\\m\\a.stk", text);
    EXPECT_EQ(b.Original(0, text.size()), text);
    EXPECT_EQ(b.Original(0, 100000), text); // a count past the end stops at the end
    EXPECT_EQ(b.Original(text.size() + 5, 3), u"");
    EXPECT_EQ(std::u16string(b.book.folded, b.book.units).find(u"abc表ソ能😀𠮷é"), (size_t)25);
    EXPECT_LT(b.book.changedCount, text.size() / 2); // only the units folding changed are kept

    // A part of it, and a buffer too small: cut before a pair, never in it.
    size_t pair = text.find(u"😀");
    EXPECT_EQ(b.Original(pair - 2, 4), u"ソ能😀");
    EXPECT_EQ(b.Original(pair - 2, 4, 4), u"ソ能");
    EXPECT_EQ(b.Original(pair - 2, 4, 5), u"ソ能😀");
    EXPECT_EQ(b.Original(text.find(u"Ａ"), 3, 3), u"ＡＢ");
    TextUnit none[1] = {u'z'};
    EXPECT_EQ(CopyOriginal(b.book, 0, 3, none, 0), 0u);
    EXPECT_EQ(none[0], u'z');
}

TEST(NativeShelfIndex, CardsAreTheOnesTheCardListFinds)
{
    struct Case {
        const char *name;
        std::u16string text;
        std::vector<uint32_t> markLines;
    } cases[] = {
        {"CR LF, CR and LF mixed", u"above\r\n@\r" + S1 + u"\n題\r\n本文\r@\n" + S2 + u"\r\nt\n", {1, 5}},
        {"a stamp line without a break is no card", u"@\r\n@\r\n" + S1, {0}},
        {"a mark as the stamp line starts the next card", u"@\r\n@\r\n" + S1 + u"\r\nt\r\n", {0, 1}},
        {"'@' with text behind it is no mark", u"@ \r\n" + S1 + u"\r\nt\r\n", {}},
        {"a mark at the very end", u"x\r\n@", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Book b(u"a", c.text);
        std::vector<uint32_t> marks;
        for (size_t i = 0; i < b.book.cardCount; ++i) {
            marks.push_back(b.book.cards[i].markLine);
            // Each card's searchable text lies behind its own mark and stamp lines.
            EXPECT_LE(b.book.cards[i].start, b.book.cards[i].end);
            if (i + 1 < b.book.cardCount)
                EXPECT_LE(b.book.cards[i].end, b.book.cards[i + 1].start);
        }
        EXPECT_EQ(marks, c.markLines);
    }

    std::u16string text = u"above\r\n@\r" + S1 + u"\n題\r\n" + S2 + u" kept\r@\n" + S3 + u"\r\nanc=目印\n2021";
    Book b(u"a", text);
    ASSERT_EQ(b.book.cardCount, 2u);
    const ShelfCard &first = b.book.cards[0], &second = b.book.cards[1];
    EXPECT_EQ(b.Original(first.stamp, first.stampUnits), S1);
    EXPECT_EQ(b.Original(first.start, first.titleUnits), u"題");
    EXPECT_EQ(first.start, text.find(u"題"));
    EXPECT_EQ(first.end, text.find(u"@\n"));
    EXPECT_TRUE(first.hasEarlierStamp);
    EXPECT_EQ(OriginalStampKey(b.book, first.earlierStamp), Key(S2));
    EXPECT_FALSE(first.anchorCard);
    EXPECT_TRUE(second.anchorCard);
    EXPECT_FALSE(second.hasEarlierStamp); // "2021" is no stamp
    EXPECT_EQ(second.end, text.size());
    EXPECT_EQ(CardOfLine(b.book, 0), -1);
    EXPECT_EQ(CardOfLine(b.book, 1), 0);
    EXPECT_EQ(CardOfLine(b.book, 4), 0);
    EXPECT_EQ(CardOfLine(b.book, 5), 1);
    EXPECT_EQ(CardOfLine(b.book, 99), 1);

    // Lines: each break ends one, an empty line behind the last break.
    std::u16string lines = u"a\r\nb\rc\n\r\nd\r\n";
    Book l(u"l", lines);
    ASSERT_EQ(l.book.lineCount, 6u);
    const std::u16string expected[] = {u"a", u"b", u"c", u"", u"d", u""};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(l.Line(i), expected[i]) << i;
    EXPECT_EQ(l.Line(6), u"<none>");
    EXPECT_EQ(LineOfOffset(l.book, lines.find(u'c')), 2u);
    EXPECT_EQ(LineOfOffset(l.book, lines.find(u'\r')), 0u); // the break belongs to its line
    EXPECT_EQ(LineOfOffset(l.book, lines.size()), 5u);

    // A mark as the title line: the next card's stamp line is none of this card's body.
    Book m(u"m", u"@\r\n" + S1 + u"\r\n@\r\n" + S2 + u"\r\nt\r\n");
    ASSERT_EQ(m.book.cardCount, 2u);
    EXPECT_EQ(m.book.cards[0].start, m.book.cards[0].end);
    EXPECT_FALSE(m.book.cards[0].hasEarlierStamp);
    EXPECT_EQ(m.Original(m.book.cards[1].stamp, m.book.cards[1].stampUnits), S2);

    // A full-width stamp folds into digits but is no stamp: the original decides.
    Book w(u"w", Card(u"２０２４/01/02(03:04:05)", u"t", S1 + u"\r\n"));
    ASSERT_EQ(w.book.cardCount, 1u);
    EXPECT_EQ(OriginalStampKey(w.book, w.book.cards[0].stamp), 0u);
    EXPECT_EQ(OriginalStampKey(w.book, w.book.cards[0].earlierStamp), Key(S1));
}

TEST(NativeShelfIndex, LinkLinesAreTakenApart)
{
    std::u16string text = u"anc=表題\t%ORVELPATH%\\ソ\\a.stk\"" + S1 + u"\"\r\n" + // 0
                          u"pin=能\tC:\\x.stk\"" + S2 + u"\"\r\n" +              // 1
                          u"カード表\tC:\\y.stk\"" + S3 + u"\" 後\r\n" +          // 2
                          u"anc=目印\"" + S1 + u"\"\r\n" +                       // 3
                          u"pin=ピン\"" + S2 + u"\"\n" +                         // 4
                          u"anc=札\r" +                                          // 5
                          u"Quote \"" + S1 + u"\" only\r\n" +                    // 6: no kind
                          u"無印\tC:\\z.stk\"no stamp\"\r\n" +                   // 7
                          u"ANC=大文字\r\n";                                     // 8: no kind
    Book b(u"a", text);
    struct Expect {
        uint32_t line;
        int kind;
        std::u16string title, path, stamp;
    } expected[] = {
        {0, LineAnchorIndex, u"表題", u"%ORVELPATH%\\ソ\\a.stk", S1},
        {1, LinePinIndex, u"能", u"C:\\x.stk", S2},
        {2, LinePlainIndex, u"カード表", u"C:\\y.stk", S3},
        {3, LineAnchor, u"目印", u"", S1},
        {4, LinePin, u"ピン", u"", S2},
        {5, LineAnchorCard, u"札", u"", u""},
        {7, LinePlainIndex, u"無印", u"C:\\z.stk", u""},
    };
    ASSERT_EQ(b.book.linkCount, sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < b.book.linkCount; ++i) {
        const ShelfLink &link = b.book.links[i];
        const Expect &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(link.line, e.line);
        EXPECT_EQ(link.kind, e.kind);
        EXPECT_EQ(b.Original(link.start, link.units), b.Line(e.line));
        EXPECT_EQ(b.Original(link.title, link.titleUnits), e.title);
        EXPECT_EQ(b.Original(link.path, link.pathUnits), e.path);
        EXPECT_EQ(link.hasStamp, !e.stamp.empty());
        if (link.hasStamp)
            EXPECT_EQ(b.Original(link.stamp, StampLength), e.stamp);
    }
}

TEST(NativeShelfIndex, SearchFindsCardsHoldingEveryWord)
{
    TestShelf t;
    t.Add(u"a", u"Ｂａｎａｎａ above the cards\r\n" +             // 0
                    Card(S1, u"果物の表", u"Apple と banana\r\nソ能\r\n") + // 1-5
                    Card(S2, u"ｶﾀｶﾅ 𠮷野家", u"nothing\r\n"));      // 6-10
    t.Add(u"b", Card(S3, u"題", u"x\r\nBANANA　split\r\n"));      // 0-4
    t.Add(u"outside", Card(S1, u"banana", u""), true);
    struct Case {
        const char *name;
        std::u16string query;
        std::vector<Row> rows;
    } cases[] = {
        {"one word, case and width folded", u"ＢＡＮａｎa", {Card(0, 4), Card(1, 4)}},
        {"several words, the first line holding any", u"banana 表", {Card(0, 3)}},
        {"words split by a full-width blank and a TAB", u"ソ能　apple\tと", {Card(0, 4)}},
        {"half-width katakana as full-width", u"カタカナ", {Card(0, 8)}},
        {"a title word", u"題", {Card(1, 2)}},
        {"a pair whole", u"𠮷", {Card(0, 8)}},
        {"half a pair finds nothing", std::u16string(1, (char16_t)0xDFB7), {}},
        {"above the first card, not searched", u"above", {}},
        {"a stamp line is no card text", u"2023/12/31", {}},
        {"a word in one card, the other in the next", u"apple nothing", {}},
        {"no hit", u"梨", {}},
        {"blanks only", u" 　\t", {}},
        {"empty", u"", {}},
        {"longer than any card", std::u16string(300, u'a'), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Search(t, c.query), c.rows);
    }
    // A card where the longest word comes first, hit again and again, is reported once.
    TestShelf many;
    std::u16string body;
    for (int i = 0; i < 50; ++i)
        body += u"long word long word\r\n";
    many.Add(u"m", Card(S1, u"t", body + u"x\r\n") + Card(S2, u"long word", u"") + Card(S3, u"x long word"));
    EXPECT_EQ(Search(many, u"x long"), (std::vector<Row>{Card(0, 3), Card(0, 59)}));
}

TEST(NativeShelfIndex, BacklinksNameEitherStampOfTheCard)
{
    TestShelf t;
    // Book 0: the card (S1, restamped from S2) and an anchor line to it; book 1: links from
    // elsewhere, an anchor card with the earlier stamp; book 2 outside: never listed.
    t.Add(u"a", Card(S1, u"本体", S2 + u"\r\nanc=目印\"" + S1 + u"\"\r\n") + Card(S1, u"anc=同じ印", u""));
    t.Add(u"b", u"表\tC:\\a.stk\"" + S2 + u"\"\r\n" + u"pin=x\tC:\\a.stk\"" + S3 + u"\"\r\n" +
                    Card(S2, u"anc=前の印", u"pin=ピン\"" + S1 + u"\"\r\n"));
    t.Add(u"o", u"o\tC:\\a.stk\"" + S1 + u"\"\r\n", true);
    uint64_t keys[] = {Key(S1), Key(S2)};
    ShelfHits hits = {nullptr, 0, 0};
    ASSERT_EQ(CollectBacklinks(t.shelf, t.shelf.count, keys, 2, 0, 0, &hits), 1);
    EXPECT_EQ(Rows(t, hits), (std::vector<Row>{Link(0, 4), Card(0, 7), Link(1, 0), Card(1, 4), Link(1, 5)}));
    ASSERT_EQ(hits.count, 5u);
    EXPECT_EQ(hits.rows[1].card, 1u);
    EXPECT_EQ(hits.rows[2].card, ShelfNone); // a link above the first card
    EXPECT_EQ(hits.rows[4].card, 0u);
    FreeShelfHits(&hits);
    // From the anchor card itself: the other card with the stamp is not it.
    ASSERT_EQ(CollectBacklinks(t.shelf, t.shelf.count, keys, 1, 0, 1, &hits), 1);
    EXPECT_EQ(Rows(t, hits), (std::vector<Row>{Link(0, 4), Link(1, 5)}));
    FreeShelfHits(&hits);
    // Books beyond the limit (still being read) are not looked at.
    ASSERT_EQ(CollectBacklinks(t.shelf, 1, keys, 2, 0, 0, &hits), 1);
    EXPECT_EQ(hits.count, 2u);
    FreeShelfHits(&hits);
}

namespace {

// The target path of an index line: %ORVELPATH% as C:\m, the rest as written.
int TargetOf(const ShelfBook &book, const ShelfLink &link, TextUnit *path, void *context)
{
    ++*(int *)context;
    TextUnit original[PathUnits];
    CopyOriginal(book, link.path, link.pathUnits, original, PathUnits);
    std::u16string written = original;
    const std::u16string base = u"%ORVELPATH%";
    if (written.compare(0, base.size(), base) == 0)
        written = u"C:\\m" + written.substr(base.size());
    if (written == u"unreadable path" || written.size() >= PathUnits)
        return 0;
    memcpy(path, written.c_str(), (written.size() + 1) * sizeof(TextUnit));
    return 1;
}

} // namespace

TEST(NativeShelfIndex, LinkHealthReportsWhatDoesNotHoldAndWhereTheStampIs)
{
    const std::u16string S4 = u"2020/04/04(04:04:04)", S5 = u"2019/05/05(05:05:05)";
    TestShelf t;
    // 0: the links checked.
    t.Add(u"C:\\m\\links.stk",
          u"ok\t%ORVELPATH%\\A.STK\"" + S1 + u"\"\r\n" +         // 0 holds (case ignored)
              u"moved\tC:\\m\\a.stk\"" + S2 + u"\"\r\n" +         // 1 stamp missing, in b only
              u"gone\tC:\\m\\none.stk\"" + S2 + u"\"\r\n" +       // 2 file missing, in b only
              u"dup\tC:\\m\\a.stk\"" + S3 + u"\"\r\n" +           // 3 stamp missing, in b and c
              u"void\tC:\\m\\a.stk\"" + S5 + u"\"\r\n" +          // 4 nowhere
              u"pin=p\tC:\\m\\a.stk\"" + S4 + u"\"\r\n" +         // 5 pin line in a: holds
              u"pin=q\tC:\\m\\a.stk\"" + S1 + u"\"\r\n" +         // 6 no pin line for S1 anywhere
              u"anc=a\tC:\\m\\b.stk\"" + S2 + u"\"\r\n" +         // 7 anchor index: holds
              u"nostamp\tC:\\m\\zz.stk\"x\"\r\n" +               // 8 not checkable
              u"bad\tunreadable path\"" + S1 + u"\"\r\n" +        // 9 path not had: missing
              u"lock\tC:\\m\\locked.stk\"" + S1 + u"\"\r\n" +     // 10 unreadable file: unchecked
              u"out\tD:\\x.stk\"" + S4 + u"\"\r\n" +              // 11 outside target holds
              Card(S4, u"t", u"anc=here\"" + S4 + u"\"\r\n" +     // 12-14, 15 anchor line holds
                                 u"anc=lost\"" + S2 + u"\"\r\n"));  // 16 anchor line: in b
    t.Add(u"C:\\m\\a.stk", Card(S1, u"a", u"pin=x\"" + S4 + u"\"\r\npin=y\"2222/02/22(22:22:22)\"\r\n"));
    t.Add(u"C:\\m\\b.stk", Card(S2, u"b") + Card(S3, u"b2") + S4 + u" a line that begins with it\r\n");
    t.Add(u"C:\\m\\c.stk", Card(u"", u"c", S3 + u"\r\n")); // S3 as the earlier stamp a restamp kept
    t.Add(u"C:\\m\\locked.stk", u"");
    t.books.back()->book.state = BookUnreadable;
    t.Add(u"D:\\x.stk", Card(S4, u"x", u"o\tC:\\m\\none.stk\"" + S1 + u"\"\r\n"), true);
    t.Places();
    int calls = 0;
    ShelfHits hits = {nullptr, 0, 0};
    ASSERT_EQ(CheckShelfLinks(t.shelf, TargetOf, SameIgnoringCase, &calls, &hits), 1);
    EXPECT_EQ(Rows(t, hits), (std::vector<Row>{
                                 Broken(0, 1, TargetStampMissing, StampInOneOther, 2),
                                 Broken(0, 2, TargetFileMissing, StampInOneOther, 2),
                                 Broken(0, 3, TargetStampMissing, StampInSeveral),
                                 Broken(0, 4, TargetStampMissing, StampNowhere),
                                 Broken(0, 6, TargetStampMissing, StampNowhere),
                                 Broken(0, 9, TargetFileMissing, StampInOneOther, 1),
                                 Broken(0, 16, TargetStampMissing, StampInOneOther, 2),
                             }));
    EXPECT_EQ(calls, 11); // once per index line with a stamp, none for anchor lines
    FreeShelfHits(&hits);

    long other = 7;
    EXPECT_EQ(BooksWithStamp(t.shelf, Key(S3), 0, 2, &other), 2u);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(BooksWithStamp(t.shelf, Key(S4), 1, 1, &other), 1u);
    EXPECT_EQ(other, -1);
    EXPECT_EQ(BooksWithStamp(t.shelf, Key(S4), 0, -1, &other), 3u); // links' card, b's line, x
    EXPECT_EQ(other, 0);
    EXPECT_EQ(FindBook(t.shelf, u"c:\\M\\B.stk", SameIgnoringCase), 2);
    EXPECT_EQ(FindBook(t.shelf, u"C:\\m\\b", SameIgnoringCase), -1);
}

TEST(NativeShelfIndex, StampKeysAndPlaces)
{
    EXPECT_EQ(Key(S1), 20240102030405ull + 1);
    EXPECT_NE(Key(u"0000/00/00(00:00:00)"), 0u);
    EXPECT_EQ(Key(u"2024-01-02(03:04:05)"), 0u);
    EXPECT_EQ(Key(u"２024/01/02(03:04:05)"), 0u);

    TestShelf t;
    t.Add(u"a", Card(S1, u"x") + Card(S1, u"same stamp again") + u"pin=p\"" + S2 + u"\"\r\n");
    t.Add(u"b", u"");
    t.Add(u"c", Card(S2, u"y"));
    // Pin lines and a line that begins with the stamp, one after the other.
    t.Add(u"d", u"pin=a\"" + S1 + u"\"\r\n" + S1 + u" x\r\npin=b\"" + S1 + u"\"\r\n" + S1 + u"\r\n");
    t.Places();
    // One place per book and form, sorted by key, then book, then form.
    struct Place {
        uint64_t key;
        uint32_t book;
        int pin;
    } expected[] = {{Key(S2), 0, 1}, {Key(S2), 2, 0}, {Key(S1), 0, 0}, {Key(S1), 3, 0}, {Key(S1), 3, 1}};
    ASSERT_EQ(t.shelf.placeCount, 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.shelf.places[i].key, expected[i].key);
        EXPECT_EQ(t.shelf.places[i].book, expected[i].book);
        EXPECT_EQ(t.shelf.places[i].pin, expected[i].pin);
    }
    // Built again, the places are the same, not doubled.
    t.Places();
    EXPECT_EQ(t.shelf.placeCount, 5u);
}

TEST(NativeShelfIndex, ATextBeyondItsOffsetsIsRefused)
{
    // Offsets are 32 bits: a longer text is never looked at, only freed, and the book is
    // listed as unreadable.
    ShelfBook book;
    memset(&book, 0, sizeof book);
    TextUnit *text = (TextUnit *)malloc(4 * sizeof(TextUnit));
    EXPECT_EQ(IndexBookText(&book, text, (size_t)MaxBookUnits + 1), 0);
    EXPECT_EQ(book.state, BookUnreadable);
    EXPECT_TRUE(book.folded == nullptr && book.units == 0 && book.cardCount == 0 && book.lineCount == 0);
    FreeBookIndex(&book);
}

TEST(NativeShelfIndex, ALargeNotebookKeepsEveryCardLinkLineAndChange)
{
    // More lines, cards, link lines and folded units than the walk holds before it grows.
    std::u16string text;
    const size_t cards = 1000;
    for (size_t i = 0; i < cards; ++i)
        text += Card(S1, u"ＴＩＴＬＥ " + std::u16string(1, (char16_t)(u'a' + i % 26)),
                     u"pin=p\"" + S2 + u"\"\r\n本文\r\n");
    Book b(u"big", text);
    ASSERT_EQ(b.book.cardCount, cards);
    EXPECT_EQ(b.book.linkCount, cards);
    EXPECT_EQ(b.book.lineCount, cards * 5 + 1);
    EXPECT_EQ(b.book.changedCount, cards * 5);
    EXPECT_EQ(b.Original(0, text.size(), text.size() + 1), text);
    const ShelfCard &last = b.book.cards[cards - 1];
    EXPECT_EQ(last.markLine, (uint32_t)(cards - 1) * 5);
    EXPECT_EQ(b.Original(last.start, last.titleUnits), u"ＴＩＴＬＥ l"); // 999 % 26 = 11
    EXPECT_EQ(b.book.links[cards - 1].line, (uint32_t)(cards - 1) * 5 + 3);
    TestShelf t;
    t.Add(u"big", text);
    EXPECT_EQ(Search(t, u"title z").size(), 38u); // i % 26 == 25 for 38 of the 1000 cards
}
