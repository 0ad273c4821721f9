// Races across real processes: eight hosts with the shipped plug-in, all on the hand-over's
// target file, activate their windows at one moment (a barrier their scripts wait on) while
// one hand-over is pending; exactly one runs it, once. Meanwhile a host on another file moves
// a card. This process plays the sender through the block's record, and writes the block as a
// sender of this build does. The hosts are this test program playing the stand-in host (the
// shipped DLL beside it): a plug-in takes a text that is no passed card only from a host of its
// own program, as a jump's sender is.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "handover/shared_handover.h"
#include "handover/shared_record.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "links/link_lines.h"

using namespace harness;

namespace {

const int Hosts = 8;
const std::string Receiver = "@\r\n2024/03/03(00:00:00)\r\n受け側 表\r\n本文\r\n";
const std::string Card = "@\r\n2024/02/02(00:00:00)\r\n渡す札 ソ能\r\n";

class Race : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        SetSettingDword("IsDefaultOn", 1);
        shared_ = block_.Get();
        ASSERT_TRUE(shared_);
        shared_->PendingAction = 0;
        barrierName_ = "qiro-race-" + std::to_string(GetCurrentProcessId());
        barrier_ = CreateEventA(NULL, TRUE, FALSE, barrierName_.c_str());
        ASSERT_TRUE(barrier_);
    }
    void TearDown() override
    {
        SetEvent(barrier_);
        for (PROCESS_INFORMATION &host : hosts_) {
            if (WaitForSingleObject(host.hProcess, 30000) != WAIT_OBJECT_0)
                TerminateProcess(host.hProcess, 1);
            CloseHandle(host.hThread);
            CloseHandle(host.hProcess);
        }
        CloseHandle(barrier_);
        if (shared_)
            shared_->PendingAction = 0;
        ResetSettings();
    }

    // A host on `path` running `script`, ended by the tear-down at the latest: this program on
    // the path alone, which runs the script as a started host runs its child script.
    void StartHost(const std::string &name, const std::string &script, const std::string &path)
    {
        temp_.Write(name + ".script", script);
        std::string line = "\"" + BuildDir() + "\\qiro_tests.exe\" \"" + path + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION host = {};
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File(name + ".script").c_str());
        BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &host);
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ASSERT_TRUE(started);
        hosts_.push_back(host);
    }
    void WaitForDump(const std::string &name)
    {
        for (int waited = 0; waited < 60000 && ReadDump(temp_.File(name)).Get("windows").empty(); waited += 20)
            Sleep(20);
    }
    // The script's part behind the barrier: the window activated, dumped, the host ended.
    std::string AtTheBarrier(const std::string &dump) const
    {
        return "wait-event " + barrierName_ + " 60\nactivate 1\ndump " + ScriptArg(temp_.File(dump)) + "\nquit\n";
    }
    // Eight hosts on target.stk, each dumping once up and once after its activation behind
    // the barrier; returns when all are up (their start's own activation found nothing).
    void StartHostsAtTheBarrier()
    {
        temp_.Write("target.stk", Receiver);
        for (int i = 0; i < Hosts; ++i) {
            std::string n = std::to_string(i);
            StartHost("host" + n, "dump " + ScriptArg(temp_.File("ready" + n)) + "\n" + AtTheBarrier("after" + n),
                      Target());
        }
        for (int i = 0; i < Hosts; ++i)
            WaitForDump("ready" + std::to_string(i));
    }
    // Releases the barrier and waits for every host to end; their dumps after the activation.
    std::vector<Dump> Release()
    {
        SetEvent(barrier_);
        std::vector<Dump> after;
        for (int i = 0; i < Hosts; ++i) {
            EXPECT_EQ(WaitForSingleObject(hosts_[i].hProcess, 60000), WAIT_OBJECT_0); // the eight come first
            after.push_back(ReadDump(temp_.File("after" + std::to_string(i))));
            EXPECT_EQ(after.back().Get("wait-event"), "set");
        }
        return after;
    }
    std::string Target() const { return temp_.File("target.stk"); }

    TempDir temp_;
    BlockRecord block_;
    SharedHandoverRecord *shared_ = NULL;
    std::string barrierName_;
    HANDLE barrier_ = NULL;
    std::vector<PROCESS_INFORMATION> hosts_;
};

} // namespace

// A passed card: exactly one window inserts it, the seven others are untouched, the block is
// free afterwards. A card moved meanwhile in a host on another file moves whole, and that
// host's activation leaves the card for its own file.
TEST_F(Race, EightWindowsAtOnceTakeAPassedCardOnce)
{
    StartHostsAtTheBarrier();
    shared_->TransferSize = PassCardTo(Wide(Card), Target());
    ASSERT_GT(shared_->TransferSize, 0);
    shared_->PendingAction = ActionPasteCard;

    const std::string first = "@\r\n2024/05/01(00:00:00)\r\n一枚目 能\r\n";
    const std::string second = "@\r\n2024/05/02(00:00:00)\r\n二枚目 表\r\n";
    temp_.Write("mover.stk", first + second);
    // The mover stays until the barrier: a window closing now would hand the activation to
    // one of the eight before the others.
    StartHost("mover", "caret 0 0\nkey Ctrl+Shift+Down\ndump " + ScriptArg(temp_.File("mover")) + "\n" +
                           AtTheBarrier("mover after"),
              temp_.File("mover.stk"));
    WaitForDump("mover");
    EXPECT_EQ(ReadDump(temp_.File("mover")).text, second + first);
    EXPECT_EQ(shared_->PendingAction, ActionPasteCard);

    int took = 0;
    for (const Dump &after : Release()) {
        if (after.text == Card + Receiver)
            ++took;
        else
            EXPECT_EQ(after.text, Receiver);
    }
    EXPECT_EQ(WaitForSingleObject(hosts_[Hosts].hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadDump(temp_.File("mover after")).text, second + first);
    EXPECT_EQ(took, 1);
    EXPECT_EQ(shared_->PendingAction, 0);
    EXPECT_GT(PutTextToTransfer(L"次の受け渡し"), 0); // the card no longer holds the block
}

// A jump: exactly one window lands on the card's title line; the others keep their caret and
// show no status.
TEST_F(Race, EightWindowsAtOnceRunAJumpOnce)
{
    StartHostsAtTheBarrier();
    shared_->TransferSize = PutTextToTransfer(L"^\\Q2024/03/03(00:00:00)\\E", Wide(Target()).c_str());
    ASSERT_GT(shared_->TransferSize, 0);
    shared_->JumpKind = LinePlainIndex;
    shared_->PendingAction = ActionJump;

    int jumped = 0;
    for (const Dump &after : Release()) {
        EXPECT_EQ(after.text, Receiver);
        if (after.Get("caret.logical") == "2,0")
            ++jumped;
        else
            EXPECT_EQ(after.Get("caret.logical"), "0,0");
        EXPECT_EQ(after.Get("status"), "");
    }
    EXPECT_EQ(jumped, 1);
    EXPECT_EQ(shared_->PendingAction, 0);
}
