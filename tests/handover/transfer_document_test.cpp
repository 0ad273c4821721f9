// The transfer block within one stand-in document: cut and insert of a selection, size 0,
// and a block that another holder left without a NUL.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "handover/transfer_block.h"
#include "base/plugin_state.h"
#include "harness/harness.h"
#include "host/host_numbers.h"

using namespace harness;

TEST(TransferDocument, CutSelectionThenInsertItElsewhere)
{
    TestEditor editor("一行目\r\n表ソ能の行\r\n三行目\r\n");
    editor.Select(1, 0, 2, 0);
    int size = PutSelectionToTransfer(1);
    EXPECT_EQ(size, (int)std::string("表ソ能の行\r\n").size() + 1); // the text stored, with its NUL
    EXPECT_EQ(editor.Text(), "一行目\r\n三行目\r\n");
    {
        // Behind the text's NUL the writer leaves its build's mark (see the block's tests).
        HandleGuard mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                               TransferBlockName));
        MappedView view;
        ASSERT_TRUE(view.Map(mapping));
        // A block made with its pages reserved shows them to this view once committed here.
        ASSERT_TRUE(VirtualAlloc(view.Data(), 4096, MEM_COMMIT, PAGE_READWRITE));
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
    EXPECT_EQ(size, (int)text.size() + 1);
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

TEST(TransferDocument, TextReplacedByAnotherWriterNeverReachesTheHost)
{
    TestEditor editor("表の札\r\n");
    int size = PutTextToTransfer("札");
    ASSERT_EQ(size, 3);
    HandleGuard mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName));
    ASSERT_TRUE(mapping);
    char *data = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096);
    ASSERT_TRUE(data);
    memcpy(data, "zzzz", 5); // another writer's text, of another length
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(size), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
    UnmapViewOfFile(data);
}

// An editor that reports a selection larger than the block can hold, and records what the
// plug-in asks of it: the writer must refuse before it cuts anything.
namespace {
struct HugeSelection {
    int commands = 0;
    int textReads = 0;
    std::string status;
};
HugeSelection *Huge;

LRESULT CALLBACK HugeSelectionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MsgGetSelectedText:
        if (wParam == 0 || lParam == 0)
            return (LRESULT)(TransferBlockBytes + 1); // the size with its NUL
        ++Huge->textReads;
        return 0;
    case MsgGetSelectionType:
        return 1; // characters
    case MsgExecCommand:
        ++Huge->commands;
        return 1;
    case MsgShowStatus:
        Huge->status = lParam ? (const char *)lParam : "";
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

TEST(TransferDocument, SelectionTooLargeForTheBlockIsRefusedBeforeAnyCut)
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = HugeSelectionProc;
    cls.hInstance = GetModuleHandleA(NULL);
    cls.lpszClassName = "QiroHugeSelection";
    RegisterClassA(&cls);
    HWND window = CreateWindowExA(0, cls.lpszClassName, "", 0, 0, 0, 1, 1, NULL, NULL, cls.hInstance, NULL);
    ASSERT_TRUE(window);
    HugeSelection seen;
    Huge = &seen;
    HWND before = PluginState.EditorWindow;
    PluginState.EditorWindow = window;
    int size = PutTextToTransfer("古い札");
    ASSERT_GT(size, 0);

    EXPECT_EQ(PutSelectionToTransfer(1), 0);
    EXPECT_EQ(seen.commands, 0);  // nothing cut
    EXPECT_EQ(seen.textReads, 0); // nothing read
    EXPECT_EQ(seen.status, "【QiroOrvel】テキストが大きすぎて転送できません。");
    char buffer[16];
    EXPECT_EQ(ReadTransfer(size, buffer, sizeof buffer), 1); // the earlier text stays
    EXPECT_STREQ(buffer, "古い札");

    PluginState.EditorWindow = before;
    DestroyWindow(window);
    Huge = NULL;
}
