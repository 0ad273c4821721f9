// Reading the shelf: the walk under the base folder, the unreadable file, the second reading
// that reads only what changed, and the host's own documents.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "host/host_numbers.h"
#include "shelf/shelf_reader.h"

using harness::TempDir;
using harness::TestEditor;

namespace {

std::string Utf16Bytes(const std::wstring &text) { return std::string((const char *)text.data(), text.size() * 2); }

const UINT ShelfMessage = WM_APP + 17;

std::wstring Card(const std::wstring &stamp, const std::wstring &title, const std::wstring &body = L"本文")
{
    return L"@\r\n" + stamp + L"\r\n" + title + L"\r\n" + body + L"\r\n";
}

void WriteBytes(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << harness::Utf8(path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

// A file's last write time moved on, as an editor's save gives it.
void MoveTimeOn(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time;
    GetFileTime(file, nullptr, nullptr, &time);
    ULARGE_INTEGER t = {{time.dwLowDateTime, time.dwHighDateTime}};
    t.QuadPart += 10000000ull * 60;
    time.dwLowDateTime = t.LowPart;
    time.dwHighDateTime = t.HighPart;
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

// The posted progress of a reading, and the reading waited for while the thread's messages
// run; on the way the prefix of whole books only ever grows.
struct Progress {
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    bool done = false;
    bool prefixShrank = false;
    bool halfBook = false;
};

class NotifyWindow {
public:
    NotifyWindow() : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~NotifyWindow() { DestroyWindow(window_); }
    HWND Window() const { return window_; }

    Progress Wait(int seconds = 30)
    {
        Progress progress;
        size_t ready = 0;
        DWORD end = GetTickCount() + seconds * 1000;
        while (GetTickCount() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.hwnd == window_ && msg.message == ShelfMessage)
                    progress.posts.push_back({msg.wParam, msg.lParam});
                else
                    DispatchMessageW(&msg);
            }
            size_t now = ShelfBooksReady();
            progress.prefixShrank |= now < ready;
            for (size_t i = ready; i < now; ++i) {
                const ShelfBook &book = *CurrentShelf().books[i];
                progress.halfBook |= book.state != BookUnreadable && !book.folded;
            }
            ready = now;
            if (ShelfReadingDone()) {
                progress.done = true;
                // the last post is on its way or already here: every file found, done
                const LPARAM found = (LPARAM)ShelfFilesFound();
                for (DWORD until = GetTickCount() + 5000; GetTickCount() < until; Sleep(2)) {
                    while (PeekMessageW(&msg, window_, ShelfMessage, ShelfMessage, PM_REMOVE))
                        progress.posts.push_back({msg.wParam, msg.lParam});
                    if (!progress.posts.empty() && progress.posts.back().second == found &&
                        progress.posts.back().first == (WPARAM)found)
                        break;
                }
                return progress;
            }
            Sleep(2);
        }
        return progress;
    }

private:
    HWND window_;
};

const ShelfBook *BookNamed(const std::wstring &path)
{
    const Shelf &shelf = CurrentShelf();
    for (size_t i = 0; i < shelf.count; ++i)
        if (CompareStringOrdinal(shelf.books[i]->path, -1, path.c_str(), -1, TRUE) == CSTR_EQUAL)
            return shelf.books[i];
    return nullptr;
}

std::vector<std::wstring> Titles(const ShelfBook &book)
{
    std::vector<std::wstring> titles;
    for (size_t c = 0; c < book.cardCount; ++c) {
        TextUnit title[LineUnits];
        size_t n = CopyOriginal(book, book.cards[c].start, book.cards[c].titleUnits, title, LineUnits);
        titles.push_back(std::wstring(title, n));
    }
    return titles;
}

// The places the shelf holds are the ones BuildStampPlaces makes over its books: every entry,
// in the same order.
void ExpectPlacesAsBuilt()
{
    const Shelf &shelf = CurrentShelf();
    Shelf built = {shelf.books, shelf.count, shelf.count, nullptr, 0};
    ASSERT_EQ(BuildStampPlaces(&built), 1);
    ASSERT_EQ(shelf.placeCount, built.placeCount);
    EXPECT_GT(built.placeCount, 0u);
    for (size_t i = 0; i < built.placeCount; ++i) {
        EXPECT_EQ(shelf.places[i].key, built.places[i].key) << i;
        EXPECT_EQ(shelf.places[i].book, built.places[i].book) << i;
        EXPECT_EQ(shelf.places[i].pin, built.places[i].pin) << i;
    }
    free(built.places);
}

// A shelf in a temp folder: base\... and an outside notebook an index line names.
class ShelfReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = harness::Wide(temp_.Path());
        base_ = root_ + L"\\棚";
        CreateDirectoryW(base_.c_str(), nullptr);
        CreateDirectoryW((base_ + L"\\日本 語").c_str(), nullptr);
        CreateDirectoryW((base_ + L"\\sub").c_str(), nullptr);
        CreateDirectoryW((base_ + L"\\sub\\deep").c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\外").c_str(), nullptr);
        const std::wstring a = Card(L"2024/01/01(00:00:01)", L"一枚目") +
                               Card(L"2024/01/01(00:00:02)", L"二枚目",
                                    L"外へ\t%ORVELPATH%\\..\\外\\target.stk\"2024/09/09(09:09:09)\"\r\n"
                                    L"無い\t%ORVELPATH%\\無い.stk\"2024/09/09(09:09:08)\"\r\n"
                                    L"棚の中\t%ORVELPATH%\\sub\\c.stk\"2024/03/03(00:00:01)\"\r\n"
                                    L"anc=錨\"2024/01/01(00:00:01)\"");
        WriteBytes(base_ + L"\\a.stk", harness::Utf8(a));
        WriteBytes(base_ + L"\\日本 語\\メモ 1.stk",
                   harness::Ansi(Card(L"2024/02/02(00:00:01)", L"表ソ能") + Card(L"2024/01/01(00:00:01)", L"ソ")));
        WriteBytes(base_ + L"\\sub\\deep\\b.STK",
                   "\xFF\xFE" + Utf16Bytes(Card(L"2024/04/04(00:00:01)", L"😀𠮷é") + Card(L"2024/04/04(00:00:02)", L"二") +
                                            Card(L"2024/04/04(00:00:03)", L"三")));
        // a stamp of two books (a copied card) and a pin naming a card's stamp: places of one key
        // in several books and both forms
        WriteBytes(base_ + L"\\sub\\c.stk", "\xEF\xBB\xBF" + harness::Utf8(Card(L"2024/03/03(00:00:01)", L"シー",
                                                                                L"pin=ピン\"2024/01/01(00:00:01)\"")));
        WriteBytes(base_ + L"\\empty.stk", "");
        WriteBytes(base_ + L"\\locked.stk", harness::Utf8(Card(L"2024/05/05(00:00:01)", L"鍵")));
        WriteBytes(base_ + L"\\x.txt", harness::Utf8(Card(L"2024/06/06(00:00:01)", L"no")));
        WriteBytes(base_ + L"\\x.stkx", harness::Utf8(Card(L"2024/06/06(00:00:02)", L"no")));
        WriteBytes(root_ + L"\\外\\target.stk", harness::Utf8(Card(L"2024/09/09(09:09:09)", L"外の札")));
    }
    void TearDown() override { ReleaseShelf(); }

    HANDLE Lock(const std::wstring &path)
    {
        return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    Progress Read(HWND editor = nullptr)
    {
        EXPECT_EQ(StartShelfReading(base_.c_str(), editor, notify_.Window(), ShelfMessage), 1);
        Progress progress = notify_.Wait();
        EXPECT_TRUE(progress.done);
        EXPECT_FALSE(progress.prefixShrank);
        EXPECT_FALSE(progress.halfBook);
        return progress;
    }

    TempDir temp_;
    std::wstring root_, base_;
    NotifyWindow notify_;
};

} // namespace

TEST_F(ShelfReader, ReadsEveryNotebookInItsEncodingAndListsTheUnreadableOne)
{
    HANDLE lock = Lock(base_ + L"\\locked.stk");
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Progress progress = Read();
    CloseHandle(lock);

    EXPECT_EQ(ShelfFilesFound(), 6u); // not x.txt, x.stkx, nor the outside one
    ASSERT_FALSE(progress.posts.empty());
    EXPECT_EQ(progress.posts.back().first, 6u);
    EXPECT_EQ(progress.posts.back().second, 6);

    struct Expected {
        std::wstring path;
        int state;
        std::vector<std::wstring> titles;
        size_t links;
    } expected[] = {
        {base_ + L"\\a.stk", BookRead, {L"一枚目", L"二枚目"}, 4},
        {base_ + L"\\日本 語\\メモ 1.stk", BookRead, {L"表ソ能", L"ソ"}, 0},
        {base_ + L"\\sub\\deep\\b.STK", BookRead, {L"😀𠮷é", L"二", L"三"}, 0},
        {base_ + L"\\sub\\c.stk", BookRead, {L"シー"}, 1},
        {base_ + L"\\empty.stk", BookRead, {}, 0},
        {base_ + L"\\locked.stk", BookUnreadable, {}, 0},
        {root_ + L"\\外\\target.stk", BookRead, {L"外の札"}, 0},
    };
    const Shelf &shelf = CurrentShelf();
    EXPECT_EQ(shelf.count, 7u);
    EXPECT_EQ(ShelfBooksReady(), 7u);
    for (const Expected &e : expected) {
        const ShelfBook *book = BookNamed(e.path);
        ASSERT_NE(book, nullptr) << harness::Utf8(e.path);
        EXPECT_EQ(book->state, e.state) << harness::Utf8(e.path);
        EXPECT_EQ(Titles(*book), e.titles) << harness::Utf8(e.path);
        EXPECT_EQ(book->linkCount, e.links) << harness::Utf8(e.path);
        EXPECT_EQ(book->outside, (int)(e.path.find(L"\\外\\") != std::wstring::npos)) << harness::Utf8(e.path);
    }
    // the outside book comes behind the shelf's own
    EXPECT_EQ(shelf.books[6]->outside, 1);
    EXPECT_EQ(ShelfFilesReadLastTime(), 7u);
    // the stamp places cover the outside target too: its stamp is found in it
    long other = -1;
    uint64_t key = StampKey(L"2024/09/09(09:09:09)");
    EXPECT_EQ(BooksWithStamp(shelf, key, 0, -1, &other), 1u);
    EXPECT_EQ(other, 6);
    ExpectPlacesAsBuilt();
}

TEST_F(ShelfReader, ASecondReadingReadsOnlyWhatChanged)
{
    HANDLE lock = Lock(base_ + L"\\locked.stk");
    Read();
    CloseHandle(lock);
    const ShelfBook *keptBefore = BookNamed(base_ + L"\\日本 語\\メモ 1.stk");
    ASSERT_NE(keptBefore, nullptr);

    // one changed (the same size, a later time), one new, one gone; the unreadable one is tried again
    const std::wstring changedTitle = L"😀𠮷ë";
    WriteBytes(base_ + L"\\sub\\deep\\b.STK", "\xFF\xFE" + Utf16Bytes(Card(L"2024/04/04(00:00:01)", changedTitle) +
                                                                    Card(L"2024/04/04(00:00:02)", L"二") +
                                                                    Card(L"2024/04/04(00:00:03)", L"三")));
    MoveTimeOn(base_ + L"\\sub\\deep\\b.STK");
    WriteBytes(base_ + L"\\new.stk", harness::Utf8(Card(L"2024/07/07(00:00:01)", L"新しい")));
    ASSERT_TRUE(DeleteFileW((base_ + L"\\sub\\c.stk").c_str()));
    Read();

    EXPECT_EQ(ShelfFilesReadLastTime(), 3u); // b.STK, new.stk, locked.stk
    EXPECT_EQ(ShelfFilesFound(), 6u);
    EXPECT_EQ(BookNamed(base_ + L"\\sub\\c.stk"), nullptr);
    ASSERT_NE(BookNamed(base_ + L"\\new.stk"), nullptr);
    EXPECT_EQ(Titles(*BookNamed(base_ + L"\\new.stk")), std::vector<std::wstring>{L"新しい"});
    ASSERT_NE(BookNamed(base_ + L"\\sub\\deep\\b.STK"), nullptr);
    EXPECT_EQ(Titles(*BookNamed(base_ + L"\\sub\\deep\\b.STK"))[0], changedTitle);
    ASSERT_NE(BookNamed(base_ + L"\\locked.stk"), nullptr);
    EXPECT_EQ(BookNamed(base_ + L"\\locked.stk")->state, BookRead);
    EXPECT_EQ(Titles(*BookNamed(base_ + L"\\locked.stk")), std::vector<std::wstring>{L"鍵"});
    // the unchanged notebook is the very book read the first time
    EXPECT_EQ(BookNamed(base_ + L"\\日本 語\\メモ 1.stk"), keptBefore);
    // c.stk is gone from the shelf, so the index line naming it now names an outside file that is
    // not there: no outside book for it
    EXPECT_EQ(CurrentShelf().count, 7u);

    ExpectPlacesAsBuilt();

    Read();
    EXPECT_EQ(ShelfFilesReadLastTime(), 0u);
    EXPECT_EQ(CurrentShelf().count, 7u);

    // the books name their targets through the base folder: under another one none is kept
    ASSERT_EQ(StartShelfReading((base_ + L"\\sub").c_str(), nullptr, notify_.Window(), ShelfMessage), 1);
    EXPECT_TRUE(notify_.Wait().done);
    EXPECT_EQ(ShelfFilesReadLastTime(), 1u);
    Read();
    EXPECT_EQ(ShelfFilesReadLastTime(), 7u);
}

TEST_F(ShelfReader, OpenDocumentsAreReadFromTheHostWithTheirUnsavedText)
{
    // the editor holds a.stk changed and not saved; another window holds c.stk; a third a
    // notebook outside the base folder, which stays off the shelf
    const std::wstring unsavedTitle = L"未保存の題😀";
    TestEditor editor(Card(L"2024/01/01(00:00:01)", unsavedTitle) + Card(L"2024/01/01(00:00:09)", L"足した"));
    editor.Editor().SetPath(base_ + L"\\a.stk");
    editor.Editor().Doc().SetModified(true);
    editor.SetCaret(2, 3);
    TestEditor other(Card(L"2024/03/03(00:00:01)", L"開いたシー"));
    other.Editor().SetPath(base_ + L"\\SUB\\c.stk");
    TestEditor outside(Card(L"2024/09/09(09:09:09)", L"外"));
    outside.Editor().SetPath(root_ + L"\\外\\elsewhere.stk");
    const int linesAsked = editor.Editor().MessageCount(MsgGetLineW);

    Read(editor.Window());

    const ShelfBook *a = BookNamed(base_ + L"\\a.stk");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->state, BookFromHost);
    EXPECT_EQ(Titles(*a), (std::vector<std::wstring>{unsavedTitle, L"足した"}));
    EXPECT_EQ(a->linkCount, 0u); // the disk's link lines are not there
    const ShelfBook *c = BookNamed(base_ + L"\\sub\\c.stk");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->state, BookFromHost);
    EXPECT_EQ(Titles(*c), std::vector<std::wstring>{L"開いたシー"});
    EXPECT_EQ(BookNamed(root_ + L"\\外\\elsewhere.stk"), nullptr);
    EXPECT_EQ(ShelfFilesFound(), 6u);
    EXPECT_EQ(ShelfFilesReadLastTime(), 4u); // the six but the two the host holds
    // read line by line: the caret stayed where the user left it
    EXPECT_GT(editor.Editor().MessageCount(MsgGetLineW), linesAsked);
    EXPECT_EQ(editor.Caret().y, 2);
    EXPECT_EQ(editor.Caret().x, 3);

    // after a repair in the window: the document read again into its book
    editor.Editor().Doc().SetText(Card(L"2024/01/01(00:00:01)", L"直した") + L"索引\t%ORVELPATH%\\new\"2024/01/01(00:00:07)\"\r\n");
    EXPECT_EQ(RereadHostDocument(editor.Window()), 1);
    ASSERT_EQ(BookNamed(base_ + L"\\a.stk"), a);
    EXPECT_EQ(Titles(*a), std::vector<std::wstring>{L"直した"});
    EXPECT_EQ(a->linkCount, 1u);
    long holder = -1;
    EXPECT_EQ(BooksWithStamp(CurrentShelf(), StampKey(L"2024/01/01(00:00:09)"), 0, -1, &holder), 0u);
    ExpectPlacesAsBuilt();
    EXPECT_EQ(RereadHostDocument(outside.Window()), 0);

    // opened again with nothing changed the places before are taken over; a stamp the host's
    // document gained since makes them anew
    Read(editor.Window());
    ExpectPlacesAsBuilt();
    editor.Editor().Doc().SetText(Card(L"2024/01/01(00:00:01)", L"直した") + Card(L"2024/01/01(00:00:05)", L"増えた"));
    Read(editor.Window());
    ExpectPlacesAsBuilt();
    EXPECT_EQ(BooksWithStamp(CurrentShelf(), StampKey(L"2024/01/01(00:00:05)"), 0, -1, &holder), 1u);
    EXPECT_EQ(CurrentShelf().books[holder], BookNamed(base_ + L"\\a.stk"));
}

TEST_F(ShelfReader, ARestartOrAReleaseWhileReadingLeavesAWholeShelf)
{
    for (int i = 0; i < 40; ++i)
        WriteBytes(base_ + L"\\many" + std::to_wstring(i) + L".stk",
                   harness::Utf8(Card(L"2024/08/08(00:00:01)", L"多" + std::to_wstring(i))));
    // started, started again over it, released, started, released: each while it ran
    for (int round = 0; round < 5; ++round) {
        if (round == 2 || round == 4)
            ReleaseShelf();
        else
            ASSERT_EQ(StartShelfReading(base_.c_str(), nullptr, notify_.Window(), ShelfMessage), 1);
    }
    EXPECT_EQ(ShelfBooksReady(), 0u);
    EXPECT_EQ(ShelfReadingDone(), 0);
    Read();
    EXPECT_EQ(ShelfFilesFound(), 46u);
    EXPECT_EQ(CurrentShelf().count, 47u);
    ASSERT_NE(BookNamed(base_ + L"\\many39.stk"), nullptr);
    EXPECT_EQ(Titles(*BookNamed(base_ + L"\\many39.stk")), std::vector<std::wstring>{L"多39"});
    ReleaseShelf();
    EXPECT_EQ(ShelfBooksReady(), 0u);
    EXPECT_EQ(CurrentShelf().count, 0u);
}

// With the current folder elsewhere, a relative index line of a book in a subfolder names the
// outside notebook beside that book's folder; the decoy of the same relative name under the
// current folder is never read.
TEST_F(ShelfReader, RelativeIndexPathsAreReadFromTheBooksFolder)
{
    const std::wstring elsewhere = root_ + L"\\居る\\深\\更に";
    CreateDirectoryW((root_ + L"\\居る").c_str(), nullptr);
    CreateDirectoryW((root_ + L"\\居る\\深").c_str(), nullptr);
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    CreateDirectoryW((root_ + L"\\居る\\外").c_str(), nullptr);
    WriteBytes(root_ + L"\\居る\\外\\近く 😀.stk", harness::Utf8(Card(L"2024/07/07(07:07:08)", L"囮")));
    WriteBytes(root_ + L"\\外\\近く 😀.stk", harness::Utf8(Card(L"2024/07/07(07:07:07)", L"本物 é")));
    WriteBytes(base_ + L"\\sub\\rel.stk",
               harness::Utf8(Card(L"2024/07/07(07:07:01)", L"相対", L"外へ\t..\\..\\外\\近く 😀.stk\"2024/07/07(07:07:07)\"\n")));
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));
    Read();
    SetCurrentDirectoryW(before);

    const std::wstring real = root_ + L"\\外\\近く 😀.stk", decoy = root_ + L"\\居る\\外\\近く 😀.stk";
    const std::vector<std::wstring> titles = {L"本物 é"};
    const ShelfBook *outside = BookNamed(real);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->outside, 1);
    EXPECT_EQ(Titles(*outside), titles);
    EXPECT_EQ(BookNamed(decoy), nullptr);
}
