// Texts held in the process's own memory: the selection (kept or cut), the clipboard's text,
// and their insertion. The transfer block and the user's clipboard stay untouched throughout.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "handover/held_text.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using namespace harness;

namespace {

void PutClipboardBytes(const std::string &bytes)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    if (!bytes.empty()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

std::string ClipboardText()
{
    std::string text = "(none)";
    if (!OpenClipboard(NULL))
        return text;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        text = (const char *)GlobalLock(data);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::string BlockText(int size)
{
    char buffer[64] = "";
    ReadTransfer(size, buffer, sizeof buffer);
    return buffer;
}

} // namespace

TEST(HeldText, SelectionIsHeldWholeAndCutWithoutTouchingBlockOrClipboard)
{
    std::string longLine;
    while (longLine.size() < 70000)
        longLine += "表ソ能の行 abcdefghij\r\n";
    struct Case {
        const char *name;
        std::string text;
        int l1, c1, l2, c2; // the selection (logical)
        int cut;
        int result;
        std::string held, after;
    } const cases[] = {
        {"kept", "一行目\r\n表ソ能の行\r\n三行目\r\n", 1, 0, 2, 0, 0, 1, "表ソ能の行\r\n", "一行目\r\n表ソ能の行\r\n三行目\r\n"},
        {"cut", "一行目\r\n表ソ能の行\r\n三行目\r\n", 1, 0, 2, 0, 1, 1, "表ソ能の行\r\n", "一行目\r\n三行目\r\n"},
        {"nothing selected", "一行目\r\n表ソ能\r\n", 1, 1, 1, 1, 1, 0, "", "一行目\r\n表ソ能\r\n"},
        {"70,000 bytes", longLine + "end", 0, 0, (int)(longLine.size() / 23), 0, 1, 1, longLine, "end"},
    };
    int size = PutTextToTransfer("渡す札");
    ASSERT_GT(size, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardBytes(std::string("クリップ表", 11));
        TestEditor editor(c.text);
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        HeldText held;
        EXPECT_EQ(HoldSelection(held, c.cut), c.result);
        EXPECT_EQ(held.Length(), c.held.size());
        EXPECT_TRUE(held.Text() == c.held);
        EXPECT_EQ(held.Empty(), c.held.empty());
        EXPECT_TRUE(editor.Text() == c.after);
        EXPECT_EQ(ClipboardText(), "クリップ表");
        EXPECT_EQ(BlockText(size), "渡す札");
    }
}

TEST(HeldText, ClipboardTextIsReadNoFurtherThanItsBlock)
{
    struct Case {
        const char *name;
        std::string bytes; // the CF_TEXT block; "" = no text on the clipboard
        std::string held;
    } const cases[] = {
        {"ended by NUL", std::string("表ソ能\0ゴミ", 12), "表ソ能"},
        {"a lone lead byte at the block's end", std::string("表ソ\x95", 5), "表ソ"},
        {"a lone lead byte before the NUL", std::string("表ソ\x95\0", 6), "表ソ"},
        {"empty", std::string("\0", 1), ""},
        {"absent", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardBytes(c.bytes);
        HeldText held;
        EXPECT_EQ(HoldClipboard(held), 1);
        EXPECT_EQ(held.Empty(), c.held.empty());
        EXPECT_EQ(std::string(held.Text()), c.held);
        EXPECT_EQ(held.Length(), c.held.size());
    }
}

TEST(HeldText, InsertHeldPutsTheTextAtTheCaret)
{
    TestEditor source("表ソ能の札\r\n");
    source.Select(0, 0, 1, 0);
    HeldText held;
    ASSERT_EQ(HoldSelection(held, 0), 1);

    TestEditor target("前\r\n後\r\n");
    target.SetCaret(1, 0);
    EXPECT_EQ(InsertHeld(held), 1);
    EXPECT_EQ(target.Text(), "前\r\n表ソ能の札\r\n後\r\n");
    EXPECT_EQ(target.Caret().y, 2);

    HeldText empty;
    EXPECT_EQ(InsertHeld(empty), 0);
    EXPECT_EQ(target.Text(), "前\r\n表ソ能の札\r\n後\r\n");
    EXPECT_STREQ(empty.Text(), "");
}
