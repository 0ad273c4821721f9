// The arrival of a hand-over in the real DLLs: the test build inserts the block's text once on
// activation; the shipped build has no such code and only takes it.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "handover/shared_record.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using namespace harness;

TEST(Arrival, TestCodeInsertsOnceOnlyInTheTestBuild)
{
    struct Case {
        const char *dll;
        const char *after;
    } cases[] = {
        {"QiroOrvelTest.dll", "表ソ能の札前\r\n"},
        {"QiroOrvel.dll", "前\r\n"},
    };
    ResetSettings();
    BlockRecord block;
    SharedHandoverRecord *shared = block.Get();
    ASSERT_TRUE(shared);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dll);
        LoadedPlugin plugin(c.dll);
        ASSERT_TRUE(plugin.Module());
        typedef void(WINAPI * OnEventsProc)(HWND, UINT, LPARAM);
        OnEventsProc onEvents = (OnEventsProc)(void *)plugin.Proc("OnEvents");
        ASSERT_TRUE(onEvents);

        shared->TransferSize = PutTextToTransfer(L"表ソ能の札");
        shared->PendingAction = TestInsertCode;
        TestEditor editor("前\r\n");
        editor.SetCaret(0, 0);
        onEvents(editor.Window(), 0x8000 | 0x2000, 0);
        EXPECT_EQ(shared->PendingAction, 0);
        onEvents(editor.Window(), 0x2000, 0);
        EXPECT_EQ(editor.Text(), c.after);
    }
}
