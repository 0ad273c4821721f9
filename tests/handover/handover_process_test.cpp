// Hand-over across real hostsim.exe processes with the test build of the plug-in, whose one
// extra arrival code inserts the block's text. This process plays the sender: it writes the
// block and the shared record of the DLL that the started hosts load, and starts them the way
// the plug-in does.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "handover/shared_record.h"

using namespace harness;

namespace {

// A host installed under a folder with blanks and Japanese characters (表 and ソ end in 0x5C):
// hostsim.exe beside the test build of the plug-in under the name a started host loads.
class HandOverProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        hostDir_ = temp_.File("host 表ソ");
        ASSERT_TRUE(CreateDirectoryA(hostDir_.c_str(), NULL));
        exe_ = hostDir_ + "\\hostsim.exe";
        ASSERT_TRUE(CopyFileA((BuildDir() + "\\hostsim.exe").c_str(), exe_.c_str(), FALSE));
        std::string dll = hostDir_ + "\\QiroOrvel.dll";
        ASSERT_TRUE(CopyFileA((BuildDir() + "\\QiroOrvelTest.dll").c_str(), dll.c_str(), FALSE));
        module_ = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(module_);
        shared_ = SharedRecordOf(module_);
        ASSERT_TRUE(shared_);
        shared_->PendingAction = 0;
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        if (module_)
            FreeLibrary(module_);
        ResetSettings();
    }

    // Starts a host on `path` as the plug-in would; the host dumps its state and quits.
    Dump LaunchAndDump(const std::string &path, const std::string &name)
    {
        std::string dir = temp_.File(name);
        temp_.Write(name + ".script", "dump " + dir + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File(name + ".script").c_str());
        EXPECT_EQ(LaunchHostExecutable(exe_.c_str(), path.c_str()), 1);
        for (int waited = 0; waited < 60000; waited += 100) {
            Dump dump = ReadDump(dir);
            if (!dump.Get("windows").empty())
                return dump;
            Sleep(100);
        }
        ADD_FAILURE() << "no dump from the host started on " << path;
        return Dump();
    }

    TempDir temp_;
    std::string hostDir_, exe_;
    HMODULE module_ = NULL;
    SharedHandoverRecord *shared_ = NULL;
};

} // namespace

TEST_F(HandOverProcesses, OnlyTheSecondOfTwoArrivesWholeOnceInOneArgument)
{
    std::string target = temp_.File("note 能 表ソ.stk");
    temp_.Write("note 能 表ソ.stk", "");

    int first = PutTextToTransfer("古い札");
    ASSERT_GT(first, 0);
    shared_->TransferSize = first;
    shared_->PendingAction = TestInsertCode;
    std::string text;
    while (text.size() < 70000)
        text += "表ソ能の札\r\nabcdefghijklmnopqrstuvwxyz\r\n";
    int second = PutTextToTransfer(text.c_str());
    ASSERT_EQ(second, (int)text.size() + 1);
    shared_->TransferSize = second;
    shared_->PendingAction = TestInsertCode;

    Dump arrived = LaunchAndDump(target, "first");
    EXPECT_EQ(arrived.Get("path"), Utf8(Wide(target)));
    EXPECT_EQ(arrived.Get("windows"), "1");
    EXPECT_EQ(arrived.text.size(), text.size());
    EXPECT_TRUE(arrived.text == text);
    EXPECT_EQ(shared_->PendingAction, 0);

    Dump later = LaunchAndDump(target, "third");
    EXPECT_EQ(later.Get("path"), Utf8(Wide(target)));
    EXPECT_EQ(later.text, "");
    EXPECT_EQ(shared_->PendingAction, 0);
}

TEST(HandOverWriterEnded, ReaderGetsAnEmptyText)
{
    // Only meaningful when no process (this one included) still holds the block.
    HANDLE held = OpenFileMappingA(FILE_MAP_READ, FALSE, TransferBlockName);
    if (held) {
        CloseHandle(held);
        GTEST_SKIP() << "the block is still held by a process";
    }
    ResetSettings();
    SetSettingDword("IsDefaultOn", 1);
    TempDir temp;
    const std::string cards = "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n"
                              "@\r\n2024/01/02(00:00:00)\r\nソの札\r\n";
    temp.Write("cards.stk", cards);
    // The writer: a host that moves a card down through the block, then ends.
    std::string dump = temp.File("writer");
    EXPECT_EQ(RunHostsim("caret 0 0\nkey Ctrl+Shift+Down\ndump " + dump + "\nquit\n",
                         {temp.File("cards.stk")}),
              0);
    EXPECT_EQ(ReadDump(dump).text, "@\r\n2024/01/02(00:00:00)\r\nソの札\r\n"
                                   "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n");
    char buffer[512] = "x";
    EXPECT_EQ(ReadTransfer(100, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    ResetSettings();
}

TEST_F(HandOverProcesses, SwitchStaysBare)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    const char text[] = "表ソ能の札";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();

    Dump started = LaunchAndDump("/i", "switch");
    std::string line = started.Get("cmdline");
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.substr(line.size() - 4), "\" /i") << line;
    EXPECT_EQ(started.text, text); // the host took the switch, not a file named "/i"
}

// LaunchHostOn itself, run by the test build's launch code inside a host started from a
// folder with blanks and Japanese characters: the started host is that same executable and
// gets the path (or the bare switch) as its one argument, whatever characters end it; a
// path holding a quote starts nothing.
TEST_F(HandOverProcesses, HostStartsItsOwnExecutableOnTheHandedPath)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    CloseClipboard();
    std::string target = temp_.File("note 能 表ソ.stk");
    temp_.Write("note 能 表ソ.stk", "表ソ能の札\r\n");
    struct Case {
        std::string argument, tail, path, text;
        bool started;
    } cases[] = {
        {target, "\" \"" + target + "\"", target, "表ソ能の札\r\n", true},
        {"/i", "\" /i", "", "", true},
        // A closing backslash is doubled, the trail byte 0x5C of a closing 表 is not.
        {temp_.Path() + "\\", "\" \"" + temp_.Path() + "\\\\\"", temp_.Path() + "\\", "", true},
        {temp_.File("表"), "\" \"" + temp_.File("表") + "\"", temp_.File("表"), "", true},
        {temp_.File("a\" /x \"b.stk"), "", "", "", false},
    };
    temp_.Write("sender.script", "wait-children 30\nquit\n");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        std::string dir = temp_.File("started" + std::to_string(++n));
        temp_.Write("child.script", "dump " + dir + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
        shared_->TransferSize = PutTextToTransfer(c.argument.c_str());
        shared_->PendingAction = TestLaunchCode;

        // The sending host runs its own script, so only the host it starts runs the child's.
        std::string line = "\"" + exe_ + "\" --script \"" + temp_.File("sender.script") + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION sender;
        ASSERT_TRUE(CreateProcessA(exe_.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL,
                                   &startup, &sender));
        EXPECT_EQ(WaitForSingleObject(sender.hProcess, 60000), WAIT_OBJECT_0);
        CloseHandle(sender.hThread);
        CloseHandle(sender.hProcess);

        EXPECT_EQ(shared_->PendingAction, 0);
        Dump started = ReadDump(dir);
        if (!c.started) {
            EXPECT_EQ(started.Get("windows"), "");
            continue;
        }
        EXPECT_EQ(started.Get("cmdline"), Utf8(Wide("\"" + exe_ + c.tail)));
        EXPECT_EQ(started.Get("path"), Utf8(Wide(c.path)));
        EXPECT_EQ(started.text, c.text);
    }
}

