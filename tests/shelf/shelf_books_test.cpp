// The shelf's books: the one rule for which files are on the shelf, the one way from a link
// line to its file, and the two ends that ask the rule agreeing on a notebook named ".stk"
// directly in the base folder (the reading holds it, the backlinks command opens on it).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "base/plugin_state.h"
#include "harness/dialog_driver.h"
#include "harness/harness.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "resources/resource.h"
#include "shelf/shelf_books.h"
#include "shelf/shelf_reader.h"

using harness::DialogDriver;
using harness::TempDir;
using harness::TestEditor;

namespace {

const wchar_t Stamp[] = L"2024/06/07(08:09:10)";

std::wstring Card(const std::wstring &stamp, const std::wstring &title, const std::wstring &body = L"本文")
{
    return L"@\r\n" + stamp + L"\r\n" + title + L"\r\n" + body + L"\r\n";
}

// A book indexed from `text` under `path`, as the reader makes one.
struct IndexedBook {
    ShelfBook *book;
    IndexedBook(const std::wstring &path, const std::wstring &text)
        : book(NewBook(path.c_str(), 0, 0, BookRead, 0))
    {
        TextUnit *units = (TextUnit *)malloc((text.size() + 1) * sizeof(TextUnit));
        memcpy(units, text.c_str(), (text.size() + 1) * sizeof(TextUnit));
        EXPECT_EQ(IndexBookText(book, units, text.size()), 1);
    }
    ~IndexedBook() { DeleteBook(book); }
};

} // namespace

// A base folder of the settings, under a name with a blank and Japanese; the shelf freed after.
class ShelfBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        base_ = harness::Wide(temp_.Path()) + L"\\棚 能";
        ASSERT_TRUE(CreateDirectoryW(base_.c_str(), nullptr));
        harness::SetSettingText(L"BaseDir", base_);
    }
    void TearDown() override
    {
        ReleaseShelf();
        harness::ResetSettings();
    }
    TempDir temp_;
    std::wstring base_;
};

TEST_F(ShelfBooks, EveryNotebookUnderTheBaseFolderIsOnTheShelf)
{
    const std::wstring root = L"C:\\メモ 表";
    struct Case {
        std::wstring path;
        int onShelf;
    } cases[] = {
        {root + L"\\a.stk", 1},
        {root + L"\\.stk", 1}, // a notebook named only by its extension
        {root + L"\\sub\\.stk", 1},
        {root + L"\\ソ 能\\深い\\b.STK", 1},
        {L"c:\\メモ 表\\x.Stk", 1}, // letter case ignored in the folder and the extension
        {root + L"\\sub\\..\\c.stk", 1}, // compared once made full
        {root + L"\\a.stk.txt", 0},
        {root + L"\\a.stkx", 0},
        {root + L"\\stk", 0},
        {root + L"\\", 0},
        {root, 0},
        {root + L".stk", 0},          // beside the folder, not in it
        {root + L"2\\a.stk", 0},      // a folder whose name only begins alike
        {root + L"\\..\\a.stk", 0},   // out of it again
        {L"C:\\other\\a.stk", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsShelfFile(c.path.c_str(), root.c_str()), c.onShelf) << harness::Utf8(c.path);
    EXPECT_EQ(IsShelfFile((root + L"\\a.stk").c_str(), L""), 0); // no base folder: no shelf
}

TEST_F(ShelfBooks, ALinkLineLeadsToAFullPathOrToItsOwnBook)
{
    const std::wstring root = L"C:\\棚 😀";
    const std::wstring s = Stamp;
    std::wstring longPath(PathUnits, L'x');
    IndexedBook b(root + L"\\a.stk", Card(s, L"題", L"変数\t%ORVELPATH%\\sub\\..\\𠮷.stk\"" + s + L"\"\r\n"
                                                  L"絶対\tD:\\外\\能.stk\"" + s + L"\"\r\n"
                                                  L"pin=ピン\t%orvelpath%\\p.stk\"" + s + L"\"\r\n"
                                                  L"anc=錨\"" + s + L"\"\r\n"
                                                  L"長い\t" + longPath + L"\"" + s + L"\"\r\n"));
    ASSERT_EQ(b.book->linkCount, 5u);
    const std::wstring expected[] = {root + L"\\𠮷.stk", L"D:\\外\\能.stk", root + L"\\p.stk", root + L"\\a.stk", L""};
    for (size_t i = 0; i < 5; ++i) {
        TextUnit path[PathUnits];
        int got = LinkTargetFile(*b.book, b.book->links[i], root.c_str(), path);
        EXPECT_EQ(got, expected[i].empty() ? 0 : 1) << i;
        EXPECT_EQ(std::wstring(path), expected[i]) << i;
    }
}

// A notebook named ".stk" directly in the base folder, open in the editor with the caret in
// its card, and another notebook whose index line names that card: the reading takes the
// document in, and the backlinks command opens on it and lists the index line.
TEST_F(ShelfBooks, ANotebookNamedDotStkInTheBaseFolderIsOnTheShelfForTheBacklinks)
{
    const std::wstring dotStk = base_ + L"\\.stk";
    temp_.Write("棚 能\\.stk", harness::Utf8(Card(Stamp, L"点の札 é")));
    temp_.Write("棚 能\\index.stk", "\xEF\xBB\xBF" + harness::Utf8(Card(L"2024/01/01(00:00:01)", L"索引") +
                                                                L"名指す\t%ORVELPATH%\\.stk\"" + Stamp + L"\"\r\n"));
    TestEditor editor(Card(Stamp, L"点の札 é"));
    editor.Editor().SetPath(dotStk);
    editor.SetCaret(3, 1);

    std::string caption;
    std::wstring file, line;
    DialogDriver driver({{IDC_SHELF_LIST, [&](HWND dialog) {
                              // the rows come once the reading has ended
                              harness::WaitFor(
                                  [&] {
                                      char text[64] = "";
                                      GetWindowTextA(dialog, text, sizeof text);
                                      caption = text;
                                      return caption != "本棚: 0件";
                                  },
                                  30000);
                              HWND list = GetDlgItem(dialog, IDC_SHELF_LIST);
                              file = harness::WideListCellText(list, 0, 0);
                              line = harness::WideListCellText(list, 0, 3);
                              harness::Press(dialog, IDCANCEL);
                          }}});
    RunCommand(editor.Window(), IDM_SHOW_BACKLINKS);
    EXPECT_EQ(driver.Finish(), 1); // the window opened: the document is a card of the shelf
    EXPECT_EQ(editor.WideStatus(), L"");
    EXPECT_EQ(caption, "本棚: 1件");
    EXPECT_EQ(file, L"index.stk");
    EXPECT_EQ(line, std::wstring(L"名指す\t%ORVELPATH%\\.stk\"") + Stamp + L"\"");

    // the reading holds the same document, read from the host
    ASSERT_EQ(ShelfReadingDone(), 1);
    const Shelf &shelf = CurrentShelf();
    long at = FindBook(shelf, dotStk.c_str(), [](const TextUnit *a, const TextUnit *b) {
        return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL ? 1 : 0;
    });
    ASSERT_GE(at, 0);
    EXPECT_EQ(shelf.books[at]->state, BookFromHost);
    EXPECT_EQ(shelf.books[at]->outside, 0);
    EXPECT_EQ(shelf.books[at]->cardCount, 1u);
}

// The walk's decision on a directory entry: a folder is walked whatever reparse point it is
// (a synced folder's placeholder), but a mount point or a symbolic link leads elsewhere; a
// tag means nothing without the reparse attribute, and a file is never walked into.
TEST_F(ShelfBooks, TheWalkSkipsOnlyMountPointsAndSymbolicLinks)
{
    const uint32_t folder = FILE_ATTRIBUTE_DIRECTORY, reparse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const uint32_t cloud = 0x9000001A; // a cloud files placeholder's tag
    struct Case {
        uint32_t attributes, tag;
        int walked;
    } const cases[] = {
        {folder, 0, 1},
        {folder, IO_REPARSE_TAG_SYMLINK, 1}, // no reparse point: the field holds nothing
        {reparse | FILE_ATTRIBUTE_READONLY, cloud, 1},
        {reparse, 0x80000017 /* a deduplicated folder */, 1},
        {reparse, IO_REPARSE_TAG_MOUNT_POINT, 0},
        {reparse, IO_REPARSE_TAG_SYMLINK, 0},
        {FILE_ATTRIBUTE_ARCHIVE, 0, 0},
        {FILE_ATTRIBUTE_REPARSE_POINT, cloud, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WalksInto(c.attributes, c.tag), c.walked) << std::hex << c.attributes << " " << c.tag;
}

// A relative index path is the book's own folder's, whatever the current folder is (here
// another folder than any book's).
TEST_F(ShelfBooks, ARelativeIndexPathIsTheBooksOwnFolders)
{
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(harness::Wide(temp_.Path()).c_str()));
    const std::wstring s = Stamp, root = L"C:\\棚 😀", unc = L"\\\\機械\\共有 é";
    struct Case {
        std::wstring book, line, target;
    } const cases[] = {
        {root + L"\\sub\\a.stk", L"sub\\t.stk", root + L"\\sub\\sub\\t.stk"},
        {root + L"\\a.stk", L".\\表.stk", root + L"\\表.stk"},
        {root + L"\\sub\\a.stk", L"..\\..\\外\\𠮷.stk", L"C:\\外\\𠮷.stk"},
        {root + L"\\sub\\a.stk", L"\\根.stk", L"C:\\根.stk"}, // from the book's drive's root
        {root + L"\\sub\\a.stk", L"c:ソ.stk", root + L"\\sub\\ソ.stk"}, // its own drive: its folder
        {root + L"\\sub\\a.stk", L"D:ソ.stk", L"D:\\ソ.stk"},  // another drive: that drive's root
        {L"C:\\a.stk", L"能.stk", L"C:\\能.stk"},
        {unc + L"\\棚\\a.stk", L"..\\b.stk", unc + L"\\b.stk"},
        {unc + L"\\棚\\a.stk", L"\\b.stk", unc + L"\\b.stk"},
        {root + L"\\a.stk", L"D:\\絶対\\.\\x.stk", L"D:\\絶対\\x.stk"}, // a full path as before
    };
    for (const Case &c : cases) {
        IndexedBook b(c.book, Card(s, L"題", L"行\t" + c.line + L"\"" + s + L"\"\r\n"));
        ASSERT_EQ(b.book->linkCount, 1u);
        TextUnit path[PathUnits];
        EXPECT_EQ(LinkTargetFile(*b.book, b.book->links[0], root.c_str(), path), 1) << harness::Utf8(c.line);
        EXPECT_EQ(std::wstring(path), c.target) << harness::Utf8(c.line);
    }
    SetCurrentDirectoryW(before);
}
