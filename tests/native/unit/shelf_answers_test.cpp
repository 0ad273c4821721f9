// The shelf's questions under the sanitizers: search, backlinks, link health and the stamp
// places they stand on.
#include <gtest/gtest.h>
#include <string>

#include "shelf_fixture.h"

using namespace shelftest;

TEST(NativeShelfAnswers, SearchFindsCardsHoldingEveryWord)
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

TEST(NativeShelfAnswers, BacklinksNameEitherStampOfTheCard)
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

TEST(NativeShelfAnswers, LinkHealthReportsWhatDoesNotHoldAndWhereTheStampIs)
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
    ASSERT_EQ(CheckShelfLinks(t.shelf, TargetOf, ReachOf, SameIgnoringCase, &calls, &hits), 1);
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

namespace {

// The system's word on drives: M: is mapped to a share.
PathReach ReachWithMappedDrive(const TextUnit *path)
{
    return (path[0] == u'M' || path[0] == u'm') && path[1] == u':' ? PathNetwork : ReachOf(path);
}

} // namespace

// A share or a device is never looked up or looked into, even where a book of that very
// path holds the stamp: its link is reported unchecked, with no place to repair it to.
TEST(NativeShelfAnswers, LinkHealthLeavesSharesAndDevicesUnchecked)
{
    TestShelf t;
    t.Add(u"C:\\m\\表.stk", u"net\t\\\\nohost\\share\\x.stk\"" + S1 + u"\"\r\n" +
                               u"unc\t\\\\?\\UNC\\nohost\\share\\x.stk\"" + S1 + u"\"\r\n" +
                               u"port\tCOM1\"" + S1 + u"\"\r\n" +
                               u"pipe\t\\\\.\\pipe\\x\"" + S1 + u"\"\r\n" +
                               u"null\tC:\\m\\nul.stk\"" + S1 + u"\"\r\n" +
                               u"mapped\tM:\\ソ.stk\"" + S1 + u"\"\r\n" +
                               u"local\tC:\\m\\a.stk\"" + S1 + u"\"\r\n");
    t.Add(u"C:\\m\\a.stk", Card(S1, u"a"));
    t.Add(u"\\\\nohost\\share\\x.stk", Card(S1, u"x"), true);
    t.Add(u"M:\\ソ.stk", Card(S1, u"m"), true);
    t.Places();
    int calls = 0;
    ShelfHits hits = {nullptr, 0, 0};
    ASSERT_EQ(CheckShelfLinks(t.shelf, TargetOf, ReachWithMappedDrive, SameIgnoringCase, &calls, &hits), 1);
    EXPECT_EQ(Rows(t, hits), (std::vector<Row>{
                                 Broken(0, 0, TargetOnNetwork, StampNowhere),
                                 Broken(0, 1, TargetOnNetwork, StampNowhere),
                                 Broken(0, 2, TargetOnDevice, StampNowhere),
                                 Broken(0, 3, TargetOnDevice, StampNowhere),
                                 Broken(0, 4, TargetOnDevice, StampNowhere),
                                 Broken(0, 5, TargetOnNetwork, StampNowhere),
                             }));
    FreeShelfHits(&hits);
}

TEST(NativeShelfAnswers, StampKeysAndPlaces)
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

    // One stamp repeated, its pin and stamp lines alternating, 20,000 times: still one place
    // of each form.
    std::u16string repeated;
    for (int i = 0; i < 10000; ++i)
        repeated += u"pin=p\"" + S1 + u"\"\r\n" + S1 + u"\r\n";
    TestShelf one;
    one.Add(u"r", repeated);
    one.Places();
    ASSERT_EQ(one.shelf.placeCount, 2u);
    EXPECT_EQ(one.shelf.places[0].pin, 0);
    EXPECT_EQ(one.shelf.places[1].pin, 1);
}
