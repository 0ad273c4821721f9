// One notebook taken apart under the sanitizers: folding, the original text given back, the
// cards, lines and link lines taken from a text, and the texts an index cannot hold.
#include <gtest/gtest.h>
#include <string>

#include "shelf_fixture.h"

using namespace shelftest;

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
