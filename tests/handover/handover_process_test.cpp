// Hand-over across real hostsim.exe processes with the test build of the plug-in, whose one
// extra arrival code inserts the block's text. This process plays the sender: it writes the
// block and its record, which the started hosts' plug-in reads, and starts them the way the
// plug-in does.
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
class HandoverProcess : public ::testing::TestWithParam<std::string> {
protected:
    HostsimProfile profile_{GetParam()}; // each scenario under both profiles
    void SetUp() override
    {
        ResetSettings();
        hostDir_ = temp_.File("host 表ソ");
        ASSERT_TRUE(CreateDirectoryA(hostDir_.c_str(), NULL));
        exe_ = hostDir_ + "\\hostsim.exe";
        ASSERT_TRUE(CopyFileA((BuildDir() + "\\hostsim.exe").c_str(), exe_.c_str(), FALSE));
        std::string dll = hostDir_ + "\\QiroOrvel.dll";
        ASSERT_TRUE(CopyFileA((BuildDir() + "\\QiroOrvelTest.dll").c_str(), dll.c_str(), FALSE));
        shared_ = block_.Get();
        ASSERT_TRUE(shared_);
        shared_->PendingAction = 0;
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }

    // Starts a host on `path` as the plug-in would; the host dumps its state and quits.
    Dump LaunchAndDump(const std::string &path, const std::string &name)
    {
        std::string dir = temp_.File(name);
        temp_.Write(name + ".script", "dump " + dir + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File(name + ".script").c_str());
        EXPECT_EQ(LaunchHostExecutable(harness::Wide(exe_).c_str(), harness::Wide(path).c_str()), 1);
        for (int waited = 0; waited < 60000; waited += 100) {
            Dump dump = ReadDump(dir);
            if (!dump.Get("windows").empty())
                return dump;
            Sleep(100);
        }
        ADD_FAILURE() << "no dump from the host started on " << path;
        return Dump();
    }

    // Starts the copied host with a script of its own (hosts it starts run the child script).
    PROCESS_INFORMATION StartHost(const std::string &script, const std::string &path)
    {
        std::string scriptFile = temp_.File("host" + std::to_string(++started_) + ".script");
        temp_.Write("host" + std::to_string(started_) + ".script", script);
        std::string line = "\"" + exe_ + "\" --script \"" + scriptFile + "\" \"" + path + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CreateProcessA(exe_.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL,
                                   &startup, &process));
        return process;
    }
    // The hosts started by a host run this script: dump into DIR (no blanks), then quit.
    void ChildDumpsTo(const std::string &dir)
    {
        temp_.Write("child.script", "dump " + dir + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    // Asks the next host whose window becomes active to hand its caret's card to `target`.
    void PassNextCardTo(const std::string &target)
    {
        shared_->TransferSize = PutTextToTransfer(harness::Wide(target).c_str());
        shared_->PendingAction = TestPassCode;
    }
    static Dump WaitForDump(const std::string &dir)
    {
        for (int waited = 0; waited < 90000; waited += 100) {
            Dump dump = ReadDump(dir);
            if (!dump.Get("windows").empty())
                return dump;
            Sleep(100);
        }
        ADD_FAILURE() << "no dump in " << dir;
        return Dump();
    }

    TempDir temp_;
    int started_ = 0;
    std::string hostDir_, exe_;
    BlockRecord block_;
    SharedHandoverRecord *shared_ = NULL;
};

} // namespace

TEST_P(HandoverProcess, OnlyTheSecondOfTwoArrivesWholeOnceInOneArgument)
{
    std::string target = temp_.File("note 能 表ソ.stk");
    temp_.Write("note 能 表ソ.stk", "");

    int first = PutTextToTransfer(L"古い札");
    ASSERT_GT(first, 0);
    shared_->TransferSize = first;
    shared_->PendingAction = TestInsertCode;
    std::string text;
    while (text.size() < 70000)
        text += "表ソ能の札\r\nabcdefghijklmnopqrstuvwxyz\r\n";
    int second = PutTextToTransfer(harness::Wide(text).c_str());
    ASSERT_EQ(second, (int)(harness::Wide(text).size() + 1) * 2);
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

// A card of about `bytes` bytes with Japanese text (表, ソ and 能 end in 0x5C).
static std::string BigCard(const char *stamp, size_t bytes)
{
    std::string card = std::string("@\r\n") + stamp + "\r\n大きい札 表ソ能\r\n";
    while (card.size() < bytes)
        card += "表ソ能の本文 abcdefghijklmnopqrstuvwxyz 0123456789\r\n";
    return card;
}

// One host makes a small hand-over and keeps running, so it holds the block. Hosts of another
// process then hand over a 70,000-byte and an 8 MiB card and move a card of the same size
// within their own document: every card arrives whole, and every move is made.
TEST_P(HandoverProcess, SmallWriteFromOneHostThenLargeCardsFromAnother)
{
    SetSettingDword("IsDefaultOn", 1);
    const std::string small = "@\r\n2024/01/01(00:00:00)\r\n小さい札 表\r\n";
    temp_.Write("small.stk", small);
    temp_.Write("to small.stk", "");
    ChildDumpsTo(temp_.File("arrived_small"));
    PassNextCardTo(temp_.File("to small.stk"));
    PROCESS_INFORMATION holder = StartHost("wait-children 60\ndump " + temp_.File("holder") + "\n",
                                           temp_.File("small.stk"));
    Dump held = WaitForDump(temp_.File("holder"));
    EXPECT_EQ(held.text, "");
    // Waited for: wait-children can end before a started host's hand-over to the holder
    // (profile sdk) has reached it, so the holder's dump may come first.
    EXPECT_EQ(WaitForDump(temp_.File("arrived_small")).text, small);

    const std::string rest = "@\r\n2024/03/01(00:00:00)\r\n残る札 ソ\r\n";
    for (size_t bytes : {(size_t)70000, (size_t)8 << 20}) {
        SCOPED_TRACE(bytes);
        std::string name = std::to_string(bytes);
        std::string handed = BigCard("2024/02/01(00:00:00)", bytes);
        std::string moved = BigCard("2024/02/02(00:00:00)", bytes);
        temp_.Write(name + ".stk", handed + moved + rest);
        temp_.Write("to " + name + ".stk", "");
        ChildDumpsTo(temp_.File("arrived_" + name));
        PassNextCardTo(temp_.File("to " + name + ".stk"));
        // Its window's activation hands the first card over; then the user moves the next one.
        PROCESS_INFORMATION sender = StartHost(
            "caret 0 0\nkey Ctrl+Shift+Down\nwait-children 60\ndump " + temp_.File("sender_" + name) + "\nquit\n",
            temp_.File(name + ".stk"));
        EXPECT_EQ(WaitForSingleObject(sender.hProcess, 100000), WAIT_OBJECT_0);
        CloseHandle(sender.hThread);
        CloseHandle(sender.hProcess);

        Dump arrived = WaitForDump(temp_.File("arrived_" + name));
        EXPECT_EQ(arrived.text.size(), handed.size());
        EXPECT_TRUE(arrived.text == handed);
        Dump sent = ReadDump(temp_.File("sender_" + name));
        EXPECT_EQ(sent.text.size(), (rest + moved).size());
        EXPECT_TRUE(sent.text == rest + moved);
        EXPECT_EQ(sent.Get("status"), "");
        EXPECT_EQ(shared_->PendingAction, 0);
    }
    TerminateProcess(holder.hProcess, 0);
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
}

// A card is on its way to another host when the user moves a card in a window of a third
// process: the move carries its card in its own memory, and the handed card arrives intact.
// The mover (the shipped plug-in, which shares its build's block with the test build) gives
// the code back, its file not being the card's.
TEST_P(HandoverProcess, MoveWhileAHandOverIsPendingLeavesTheHandedCard)
{
    SetSettingDword("IsDefaultOn", 1);
    std::string handed = BigCard("2024/04/01(00:00:00)", 5000);
    temp_.Write("target.stk", "");
    shared_->TransferSize = PassCardTo(harness::Wide(handed), temp_.File("target.stk"));
    ASSERT_GT(shared_->TransferSize, 0);
    shared_->PendingAction = ActionPasteCard;

    std::string first = BigCard("2024/05/01(00:00:00)", 70000);
    std::string second = "@\r\n2024/05/02(00:00:00)\r\n二枚目 能\r\n";
    temp_.Write("mover.stk", first + second);
    std::string dir = temp_.File("mover");
    EXPECT_EQ(RunHostsim("caret 0 0\nkey Ctrl+Shift+Down\ndump " + dir + "\nquit\n",
                         {temp_.File("mover.stk")}),
              0);
    EXPECT_TRUE(ReadDump(dir).text == second + first);
    EXPECT_EQ(shared_->PendingAction, ActionPasteCard);

    Dump arrived = LaunchAndDump(temp_.File("target.stk"), "arrived");
    EXPECT_EQ(arrived.text.size(), handed.size());
    EXPECT_TRUE(arrived.text == handed);
    EXPECT_EQ(shared_->PendingAction, 0);
    EXPECT_EQ(CardOnItsWay(), 0);
}

TEST_P(HandoverProcess, SwitchStaysBare)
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
TEST_P(HandoverProcess, HostStartsItsOwnExecutableOnTheHandedPath)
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
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        std::string senderDir = temp_.File("sender" + std::to_string(n));
        std::string dir = temp_.File("started" + std::to_string(++n));
        temp_.Write("sender.script", "wait-children 30\ndump " + senderDir + "\nquit\n");
        temp_.Write("child.script", "dump " + dir + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
        shared_->TransferSize = PutTextToTransfer(harness::Wide(c.argument).c_str());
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
        std::vector<std::string> children = ReadDump(senderDir).All("child");
        if (!c.started) {
            EXPECT_EQ(started.Get("windows"), "");
            EXPECT_TRUE(children.empty());
            continue;
        }
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0], Utf8(Wide("\"" + exe_ + c.tail)));
        // Today's host takes the file into its own process, as a tab: the started one has ended.
        if (!profile_.Tabs()) {
            EXPECT_EQ(started.Get("cmdline"), children[0]);
        }
        EXPECT_EQ(started.Get("path"), Utf8(Wide(c.path)));
        EXPECT_EQ(started.text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, HandoverProcess, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
