// Texts held in the process's own memory: the selection (kept or cut), the clipboard's text,
// and their insertion. The transfer block and the user's clipboard stay untouched throughout.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "host/held_text.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using namespace harness;

namespace {

void PutClipboardUnits(const std::wstring &units, bool present = true)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    if (present) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(wchar_t) + 1);
        memcpy(GlobalLock(block), units.data(), units.size() * sizeof(wchar_t));
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

std::wstring ClipboardText()
{
    std::wstring text = L"(none)";
    if (!OpenClipboard(NULL))
        return text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const wchar_t *units = (const wchar_t *)GlobalLock(data);
        text.assign(units, wcsnlen(units, GlobalSize(data) / sizeof(wchar_t)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::wstring BlockText(int size)
{
    wchar_t buffer[64] = L"";
    ReadTransfer(size, buffer, 64);
    return buffer;
}

} // namespace

TEST(HeldText, SelectionIsHeldWholeAndCutWithoutTouchingBlockOrClipboard)
{
    std::wstring longLine;
    int longLines = 0;
    for (; longLine.size() < 70000; ++longLines)
        longLine += L"表ソ能の行 😀 abcdefghij\r\n";
    const std::wstring unheld = L"😀𠮷é丂한\xD800表ソ能\r\n";
    struct Case {
        const char *name;
        std::wstring text;
        int l1, c1, l2, c2; // the selection (logical)
        int cut;
        int result;
        std::wstring held, after, status;
    } const cases[] = {
        {"kept", L"一行目\r\n表ソ能の行\r\n三行目\r\n", 1, 0, 2, 0, 0, 1, L"表ソ能の行\r\n", L"一行目\r\n表ソ能の行\r\n三行目\r\n", L""},
        {"cut", L"一行目\r\n表ソ能の行\r\n三行目\r\n", 1, 0, 2, 0, 1, 1, L"表ソ能の行\r\n", L"一行目\r\n三行目\r\n", L""},
        {"what the code page cannot hold", L"一\r\n" + unheld + L"三\r\n", 1, 0, 2, 0, 1, 1, unheld, L"一\r\n三\r\n", L""},
        {"nothing selected", L"一行目\r\n表ソ能\r\n", 1, 1, 1, 1, 1, 0, L"", L"一行目\r\n表ソ能\r\n", L""},
        {"70,000 units", longLine + L"end", 0, 0, longLines, 0, 1, 1, longLine, L"end", L""},
        // Inserted again the text would end at the NUL: refused whole, nothing cut.
        {"a NUL character", std::wstring(L"一\r\n表\0ソ\r\n三\r\n", 11), 1, 0, 2, 0, 1, 0, L"",
         std::wstring(L"一\r\n表\0ソ\r\n三\r\n", 11), L"【QiroOrvel】NUL文字を含むため移動できません。"},
    };
    int size = PutTextToTransfer(L"渡す札");
    ASSERT_GT(size, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring clip = L"クリップ表😀";
        PutClipboardUnits(clip + L'\0');
        TestEditor editor(c.text);
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        HeldText held;
        EXPECT_EQ(HoldSelection(held, c.cut), c.result);
        EXPECT_EQ(held.Length(), c.held.size());
        EXPECT_TRUE(held.Text() == c.held);
        EXPECT_EQ(held.Empty(), c.held.empty());
        EXPECT_TRUE(editor.WideText() == c.after);
        EXPECT_TRUE(editor.WideStatus() == c.status);
        EXPECT_TRUE(ClipboardText() == clip);
        EXPECT_TRUE(BlockText(size) == L"渡す札");
    }
}

TEST(HeldText, ClipboardTextIsReadNoFurtherThanItsBlock)
{
    struct Case {
        const char *name;
        std::wstring units; // the CF_UNICODETEXT block
        bool present;       // false: no text on the clipboard
        std::wstring held;
    } const cases[] = {
        {"ended by NUL", std::wstring(L"表ソ能😀\0ゴミ", 8), true, L"表ソ能😀"},
        {"no NUL: ended by the block", L"表ソ能é", true, L"表ソ能é"},
        {"a lone surrogate, kept", L"a\xD83D", true, L"a\xD83D"},
        {"empty", std::wstring(1, L'\0'), true, L""},
        {"absent", L"", false, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardUnits(c.units, c.present);
        HeldText held;
        EXPECT_EQ(HoldClipboard(held), 1);
        EXPECT_EQ(held.Empty(), c.held.empty());
        EXPECT_TRUE(std::wstring(held.Text()) == c.held);
        EXPECT_EQ(held.Length(), c.held.size());
    }
    // Not left behind: once in a CI run the process crashed at its end after this test had
    // passed, and a clipboard text without its NUL is the one unusual thing it leaves; Wine
    // looks at the clipboard's texts as a process ends.
    PutClipboardUnits(L"", false);
}

TEST(HeldText, InsertHeldPutsTheTextAtTheCaret)
{
    TestEditor source(std::wstring(L"表ソ能の札😀\r\n"));
    source.Select(0, 0, 1, 0);
    HeldText held;
    ASSERT_EQ(HoldSelection(held, 0), 1);

    TestEditor target("前\r\n後\r\n");
    target.SetCaret(1, 0);
    EXPECT_EQ(InsertHeld(held), 1);
    const std::wstring inserted = L"前\r\n表ソ能の札😀\r\n後\r\n";
    EXPECT_TRUE(target.WideText() == inserted);
    EXPECT_EQ(target.Caret().y, 2);

    HeldText empty;
    EXPECT_EQ(InsertHeld(empty), 0);
    EXPECT_TRUE(target.WideText() == inserted);
    EXPECT_TRUE(std::wstring(empty.Text()).empty());
}
