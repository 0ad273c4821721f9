// The shipped DLL's resources read back through the system: command menu, shortcut table,
// toolbar pictures and the version block.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "resources/resource.h"

namespace {

using harness::ProcOf;

// Loads the built DLL for each test and lets the tests read its resources through the system calls
// a host would use, comparing them with values written out here. The module handle is the shared
// state: menus, accelerators, bitmaps and strings are found through it, and pointers to locked
// resources stay valid only until it is freed. The version test works from the file's path
// instead, with functions looked up at run time. A failed load ends the test before its body, but
// the teardown still runs, so it checks the handle first.
class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryA(harness::BuiltDll().c_str());
        ASSERT_TRUE(module_ != NULL);
    }
    void TearDown() override
    {
        if (module_)
            FreeLibrary(module_);
    }
    HMODULE module_ = NULL;
};

// One line per menu entry: depth, kind, text (Shift-JIS) and id.
enum Kind { Item, Separator, Submenu };
// Separators and submenus are recorded with id 0, so an id counts in the comparison for plain
// items only. The text keeps its ampersand mnemonics, so a changed access key fails too.
struct Entry {
    int depth;
    Kind kind;
    std::string text;
    UINT id;
    bool operator==(const Entry &o) const { return depth == o.depth && kind == o.kind && text == o.text && id == o.id; }
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry;
// without it a mismatch would print as raw bytes.
void PrintTo(const Entry &e, std::ostream *os)
{
    *os << "{" << e.depth << ", " << (e.kind == Item ? "item" : e.kind == Separator ? "sep" : "sub")
        << ", \"" << e.text << "\", " << e.id << "}";
}

// Walks the menu depth first, writing a submenu's own line before its children, one level deeper.
// It returns void because ASSERT_TRUE needs that; a failed assertion leaves only the current
// level, and the caller carries on with a shorter list.
void Flatten(HMENU menu, int depth, std::vector<Entry> *out)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        // Built afresh for each entry, because the call overwrites cch with the length of the text
        // it found, which would shrink the buffer size given for the next one.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text;
        // TRUE selects by position, the only way to reach separators and submenus, which have no
        // command id to look up.
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        if (info.fType & MFT_SEPARATOR) {
            out->push_back({depth, Separator, "", 0});
        } else if (info.hSubMenu) {
            out->push_back({depth, Submenu, text, 0});
            Flatten(info.hSubMenu, depth + 1, out);
        } else {
            out->push_back({depth, Item, text, info.wID});
        }
    }
}

TEST_F(Resources, CommandMenuHoldsEveryItemInOrder)
{
    const std::vector<Entry> expected = {
        {0, Submenu, "dummy", 0},
        {1, Submenu, "ファイル(&F)", 0},
        {2, Item, "STKファイルを開く...(&O)", 40039},
        {2, Item, "お気に入り...(&F)", 40040},
        {1, Separator, "", 0},
        {1, Submenu, "PIM(&W)", 0},
        {2, Item, "本日の日程(&N)", 40041},
        {2, Item, "ToDoリスト(&T)", 40042},
        {2, Item, "Doneに移動(&D)", 40043},
        {1, Separator, "", 0},
        {1, Submenu, "超簑(&H)", 0},
        {2, Item, "インデックスジャンプ(&J)", 40047},
        {2, Item, "インデックス登録(&K)", 40046},
        {2, Item, "アンカー<往復>カード(&Z)", 40048},
        {2, Item, "アンカーを打つ(&A)", 40049},
        {2, Item, "ピンを巡る(&P)", 40050},
        {2, Item, "ピンを打つ(&L)", 40051},
        {1, Separator, "", 0},
        {1, Item, "空カード上挿入(&I)", 40022},
        {1, Item, "空カード下挿入(&J)", 40029},
        {1, Item, "空カード先頭挿入(&K)", 40023},
        {1, Separator, "", 0},
        {1, Item, "１カード削除(&X)", 40031},
        {1, Item, "カード１枚選択(&S)", 40030},
        {1, Separator, "", 0},
        {1, Item, "簑メモを開く(&M)", 40032},
        {1, Separator, "", 0},
        {1, Item, "STK⇔LST ジャンプ(&G)", 40033},
        {1, Item, "リストを見る(&L)", 40021},
        {1, Separator, "", 0},
        {1, Item, "このカード１枚上へ(&U)", 40025},
        {1, Item, "このカード１枚下へ(&D)", 40026},
        {1, Item, "このカード先頭へ(&Y)", 40024},
        {1, Item, "このカード他STKへパス...(&O)", 40034},
        {1, Separator, "", 0},
        {1, Item, "↑前カードへジャンプ(&P)", 40027},
        {1, Item, "↓次カードへジャンプ(&N)", 40028},
        {1, Separator, "", 0},
        {1, Item, "カードのタイムスタンプ更新(&T)", 40035},
        {1, Item, "選択範囲を簑メモに登録(&@)", 40037},
        {1, Item, "クリップボード簑メモ登録(&^)", 40038},
        {1, Separator, "", 0},
        {1, Item, "本棚を検索(&R)", 40052},
        {1, Item, "このカードへのリンク(&B)", 40053},
        {1, Item, "リンクを点検(&E)", 40054},
        {1, Separator, "", 0},
        {1, Item, "共通設定(&C)", 40036},
        {1, Item, "ヘルプ(&?)", 40044},
    };
    HMENU menu = LoadMenuA(module_, MAKEINTRESOURCEA(113));
    ASSERT_TRUE(menu != NULL);
    std::vector<Entry> actual;
    // The outermost popup is itself an entry, so it takes depth 0 and the visible menus start at
    // 1.
    Flatten(menu, 0, &actual);
    DestroyMenu(menu);
    // Fatal on purpose: the loop below indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "entry " << i;
}

TEST_F(Resources, ShortcutTableInStoredOrder)
{
    const BYTE C = FCONTROL, S = FSHIFT;
    // Letter keys are virtual-key codes, which equal the upper-case ASCII letters; Shift is stated
    // in mods and not by the letter's case.
    struct Key { BYTE mods; WORD key; WORD cmd; } expected[] = {
        {C, 'B', 40030}, {C, 'I', 40039}, {C | S, 'I', 40040}, {C, 'L', 40021}, {C | S, 'L', 40052},
        {C | S, 'P', 40034}, {C | S, 'T', 40035}, {C | S, 'V', 40038},
        {C, VK_DOWN, 40028}, {C | S, VK_DOWN, 40026},
        {0, VK_F10, 40050}, {C, VK_F10, 40051}, {0, VK_F12, 40045},
        {0, VK_F5, 40041}, {C, VK_F5, 40043}, {S, VK_F5, 40042},
        {0, VK_F6, 40022}, {S, VK_F6, 40029}, {C | S, VK_F6, 40023},
        {0, VK_F7, 40031}, {S, VK_F7, 40024}, {0, VK_F8, 40032},
        {0, VK_F9, 40047}, {C, VK_F9, 40046}, {S, VK_F9, 40048}, {C | S, VK_F9, 40049},
        {C, VK_RETURN, 40033}, {C, VK_UP, 40027}, {C | S, VK_UP, 40025},
    };
    const int count = sizeof expected / sizeof expected[0];
    ASSERT_EQ(count, 29);
    HACCEL table = LoadAcceleratorsA(module_, MAKEINTRESOURCEA(117));
    ASSERT_TRUE(table != NULL);
    ACCEL entries[64];
    // With no buffer the call returns the full number of entries, so a table too long for the
    // array is noticed rather than cut off at 64.
    ASSERT_EQ(CopyAcceleratorTableA(table, NULL, 0), count);
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 64), count);
    DestroyAcceleratorTable(table);
    for (int i = 0; i < count; ++i) {
        // The mask drops the 0x80 bit, which marks the last entry of a stored table, and keeps the
        // Alt bit, so an unexpected Alt fails. Ctrl+B must give 1 | 2 | 8 = 0x0B.
        EXPECT_EQ(entries[i].fVirt & 0x7F, FVIRTKEY | FNOINVERT | expected[i].mods) << "entry " << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << "entry " << i;
        EXPECT_EQ(entries[i].cmd, expected[i].cmd) << "entry " << i;
    }
}

TEST_F(Resources, ToolbarPicturesHaveTheirSizesDepthsAndTransparentBackground)
{
    struct Case { int id; LONG size; WORD bits; COLORREF transparent; } cases[] = {
        {101, 16, 4, RGB(0xC0, 0xC0, 0xC0)}, {102, 16, 8, RGB(0xFF, 0x00, 0xFF)},
        {103, 24, 4, RGB(0xC0, 0xC0, 0xC0)}, {104, 24, 8, RGB(0xFF, 0x00, 0xFF)},
    };
    for (const Case &c : cases) {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(c.id), (LPCSTR)RT_BITMAP);
        ASSERT_TRUE(found != NULL) << c.id;
        // A bitmap resource is stored without the file header, so its first byte already belongs
        // to the info header.
        const BITMAPINFOHEADER *header = (const BITMAPINFOHEADER *)LockResource(LoadResource(module_, found));
        ASSERT_TRUE(header != NULL);
        EXPECT_EQ(header->biWidth, c.size) << c.id;
        EXPECT_EQ(header->biHeight, c.size) << c.id; // bottom-up
        EXPECT_EQ(header->biBitCount, c.bits) << c.id;
        EXPECT_EQ(header->biCompression, (DWORD)BI_RGB) << c.id;
        // A zero biClrUsed means a full palette: 16 colours at 4 bits, 256 at 8. The pixel rows
        // start after the palette, so a wrong count would shift every pixel read.
        DWORD colours = header->biClrUsed ? header->biClrUsed : (1u << c.bits);
        const RGBQUAD *palette = (const RGBQUAD *)((const BYTE *)header + header->biSize);
        const BYTE *rows = (const BYTE *)(palette + colours);
        // Rows are padded to a multiple of four bytes: 24 pixels at 4 bits are 96 bits, (96 + 31)
        // / 32 = 3 words, so 12 bytes.
        int rowBytes = ((c.size * c.bits + 31) / 32) * 4;
        // The top line is stored last, so y = 0 in a 16-pixel picture reads row 15. At 4 bits a
        // byte holds two pixels with the left one in the high half: x = 5 is the low half of byte
        // 2.
        auto pixel = [&](int x, int y) { // y from the top
            const BYTE *row = rows + (c.size - 1 - y) * rowBytes;
            int index = c.bits == 8 ? row[x] : (x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4);
            return RGB(palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue);
        };
        // The corners are background; the picture itself covers part of the square.
        EXPECT_EQ(pixel(0, 0), c.transparent) << c.id;
        EXPECT_EQ(pixel(c.size - 1, 0), c.transparent) << c.id;
        EXPECT_EQ(pixel(0, c.size - 1), c.transparent) << c.id;
        // Each comparison adds 1 or 0. More than a quarter must differ from the background, so at
        // least 65 of 256 pixels or 145 of 576; a blank picture fails.
        int drawn = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                drawn += pixel(x, y) != c.transparent;
        EXPECT_GT(drawn, c.size * c.size / 4) << c.id;
    }
}

TEST_F(Resources, VersionBlockIsJapaneseUnicode)
{
    typedef DWORD(WINAPI * SizeFn)(LPCSTR, LPDWORD);
    typedef BOOL(WINAPI * InfoFn)(LPCSTR, DWORD, DWORD, LPVOID);
    typedef BOOL(WINAPI * QueryFn)(LPCVOID, LPCSTR, LPVOID *, PUINT);
    HMODULE version = LoadLibraryA("version.dll");
    ASSERT_TRUE(version != NULL);
    SizeFn size = ProcOf<SizeFn>(version, "GetFileVersionInfoSizeA");
    InfoFn info = ProcOf<InfoFn>(version, "GetFileVersionInfoA");
    QueryFn query = ProcOf<QueryFn>(version, "VerQueryValueA");
    ASSERT_TRUE(size && info && query);

    std::string path = harness::BuiltDll();
    DWORD bytes = size(path.c_str(), NULL);
    ASSERT_GT(bytes, 0u);
    std::vector<char> block(bytes);
    ASSERT_TRUE(info(path.c_str(), 0, bytes, block.data()));

    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    // The query returns pointers into the block, not copies, so the block must outlive every value
    // read below.
    ASSERT_TRUE(query(block.data(), "\\", (LPVOID *)&fixed, &length));
    // Each half packs two 16-bit numbers, high word first: 0x00010000 is 1.0 and 0x00050000 is
    // 5.0, together 1.0.5.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00050000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00050000u);

    WORD *translation = NULL;
    ASSERT_TRUE(query(block.data(), "\\VarFileInfo\\Translation", (LPVOID *)&translation, &length));
    // Four bytes are exactly one pair of language and code page, so both reads below stay within
    // the value.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 0x04B0);

    struct Case { const char *name; std::string value; } cases[] = {
        {"FileDescription", "メモツール"}, {"InternalName", "QiroOrvel"},
        {"ProductName", "QiroOrvel"},      {"OriginalFilename", "QiroOrvel.dll"},
        {"FileVersion", "1.0.5.0"},        {"ProductVersion", "1.0.5.0"},
    };
    for (const Case &c : cases) {
        // The table's name is that same pair in hexadecimal, 0411 then 04B0; the strings are found
        // only under a matching name.
        std::string key = std::string("\\StringFileInfo\\041104B0\\") + c.name;
        char *value = NULL;
        ASSERT_TRUE(query(block.data(), key.c_str(), (LPVOID *)&value, &length)) << c.name;
        EXPECT_EQ(std::string(value), c.value) << c.name;
    }
    FreeLibrary(version);
}

TEST_F(Resources, StringsLoadAsShiftJis)
{
    struct Case { UINT id; std::string text; } cases[] = {
        {1, "メモツール"}, {2, "メモツール\nメモツール"}, {3, "Ver 1.05 by Ulmet"},
    };
    for (const Case &c : cases) {
        char text[80] = "";
        // The return value counts bytes without the terminator, so a double-byte character counts
        // twice: the five kana of string 1 give 10, and string 2 gives 10 + 1 + 10 = 21. A missing
        // string returns 0.
        EXPECT_EQ(LoadStringA(module_, c.id, text, sizeof text), (int)c.text.size()) << c.id;
        EXPECT_EQ(std::string(text), c.text) << c.id;
    }
}

} // namespace
