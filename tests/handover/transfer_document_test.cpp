// The transfer block within one stand-in document: cut and insert of a selection, size 0,
// and a block that another holder left without a NUL.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using namespace harness;

TEST(TransferDocument, CutSelectionThenInsertItElsewhere)
{
    TestEditor editor("一行目\r\n表ソ能の行\r\n三行目\r\n");
    editor.Select(1, 0, 2, 0);
    int size = PutSelectionToTransfer(1);
    EXPECT_EQ(size, (int)std::string("表ソ能の行\r\n").size() + 2); // host's size with NUL, plus one
    EXPECT_EQ(editor.Text(), "一行目\r\n三行目\r\n");
    {
        // Behind the text's NUL the writer leaves its build's mark (see the block's tests).
        HandleGuard mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                               TransferBlockName));
        MappedView view;
        ASSERT_TRUE(view.Map(mapping));
        std::string expected = std::string("表ソ能の行\r\n") + '\0' + (sizeof(void *) == 8 ? "QiroOrvel:x64" : "QiroOrvel:x86");
        EXPECT_EQ(std::string(view.Data(), expected.size()), expected);
    }
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(size), 1);
    EXPECT_EQ(editor.Text(), "表ソ能の行\r\n一行目\r\n三行目\r\n");
}

TEST(TransferDocument, LongSelectionGoesThroughWhole)
{
    std::string line = "表ソ能abcdefghijklmnopqrstuvwxyz0123456789\r\n"; // 46 bytes
    std::string text;
    while (text.size() < 70000)
        text += line;
    TestEditor editor(text + "end");
    editor.Select(0, 0, (int)(text.size() / line.size()), 0);
    int size = PutSelectionToTransfer(0);
    EXPECT_EQ(size, (int)text.size() + 2);
    EXPECT_EQ(editor.Text(), text + "end"); // without cut the document stays
    editor.SetCaret((int)(text.size() / line.size()), 3);
    EXPECT_EQ(InsertTransfer(size), 1);
    EXPECT_EQ(editor.Text(), text + "end" + text);
}

TEST(TransferDocument, NoSelectionStoresAndCutsNothing)
{
    TestEditor editor("表の札\r\n");
    ASSERT_GT(PutTextToTransfer("古い札"), 0);
    editor.SetCaret(0, 1);
    EXPECT_EQ(PutSelectionToTransfer(1), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
}

TEST(TransferDocument, SizeZeroInsertsNothingEvenWithAnOldText)
{
    TestEditor editor("表の札\r\n");
    ASSERT_GT(PutTextToTransfer("古い札"), 0);
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(0), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
}

TEST(TransferDocument, BlockWithoutNulNeverReachesTheHost)
{
    TestEditor editor("表の札\r\n");
    ASSERT_GT(PutTextToTransfer("札"), 0);
    HandleGuard mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                           TransferBlockName));
    MappedView view;
    ASSERT_TRUE(view.Map(mapping));
    memset(view.Data(), 'z', view.Size());
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(10), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
}

TEST(TransferDocument, SelectionTooLargeForAnotherHoldersBlockIsNeitherStoredNorCut)
{
    HandleGuard mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                           TransferBlockName));
    MappedView view;
    ASSERT_TRUE(view.Map(mapping));
    std::string line = "表ソ能の行\r\n";
    std::string text;
    while (text.size() <= view.Size())
        text += line;
    TestEditor editor(text + "end");
    editor.Select(0, 0, (int)(text.size() / line.size()), 0);
    EXPECT_EQ(PutSelectionToTransfer(1), 0);
    EXPECT_EQ(editor.Text(), text + "end"); // a cut here would lose the card
}
