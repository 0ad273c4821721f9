// A 32-bit and a 64-bit editor on one machine (run by the x64 tests, whose 64-bit prefix runs
// the x86 build's programs too). Each build has a named block of its own, with its record: a
// hand-over or a passed card of one build is invisible to the other. The other build's windows
// take nothing of it, its writer never writes over a text of the other build, and a card on
// its way in one build does not hold the other build's writers.
#if defined(_WIN64) && defined(QIRO_X86_BUILD_DIR)
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "handover/shared_record.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using namespace harness;

namespace {

std::string X86BuildDir()
{
    std::string dos = "Z:";
    for (char c : std::string(QIRO_X86_BUILD_DIR))
        dos += c == '/' ? '\\' : c;
    return dos;
}

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

class CrossBitness : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        for (const char *name : {"\\hostsim.exe", "\\QiroOrvelTest.dll", "\\handover_sender.exe"})
            ASSERT_NE(GetFileAttributesA((X86BuildDir() + name).c_str()), INVALID_FILE_ATTRIBUTES)
                << "the x86 build lacks " << name << " (build it first: ./build.sh)";
        shared_ = block_.Get();
        ASSERT_TRUE(shared_);
        shared_->PendingAction = 0;
    }
    void TearDown() override
    {
        if (shared_)
            shared_->PendingAction = 0;
        ResetSettings();
    }

    // A host of one build on a file of its own, which dumps its state into DUMP and quits.
    std::string HostLine(const std::string &buildDir, const std::string &name)
    {
        temp_.Write(name + ".stk", "元の札\r\n");
        temp_.Write(name + ".script", "dump " + temp_.File(name) + "\nquit\n");
        return Quoted(buildDir + "\\hostsim.exe") + " --plugin " +
               Quoted(buildDir + "\\QiroOrvelTest.dll") + " --script " +
               Quoted(temp_.File(name + ".script")) + " " + Quoted(temp_.File(name + ".stk"));
    }
    std::string X64Host(const std::string &name) { return HostLine(BuildDir(), name); }
    std::string X86Host(const std::string &name) { return HostLine(X86BuildDir(), name); }
    std::string TextOf(const std::string &name) { return ReadDump(temp_.File(name)).text; }

    // Runs a command line to its end; its exit code, or -1.
    int Run(const std::string &commandLine)
    {
        std::string line = commandLine;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
            return -1;
        DWORD code = (DWORD)-1;
        if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return (int)code;
    }

    // The x86 sender hands `text` (one line) over and runs the hosts; the code still pending
    // in the x86 record, or -1.
    int SendFromX86(const std::string &text, const std::vector<std::string> &hosts)
    {
        std::string plan = text + "\r\n";
        for (const std::string &host : hosts)
            plan += host + "\r\n";
        temp_.Write("plan.txt", plan);
        return Run(Quoted(X86BuildDir() + "\\handover_sender.exe") + " " + Quoted(temp_.File("plan.txt")));
    }

    TempDir temp_;
    BlockRecord block_; // the 64-bit block's record
    SharedHandoverRecord *shared_ = NULL;
};

} // namespace

TEST_F(CrossBitness, EachBuildTakesOnlyItsOwnHandOverAndNeverTheOtherBuildsText)
{
    // One line each (the sender's plan is read by lines), of the same length: were the builds
    // to share a block, the size alone would not tell one build's text from the other's.
    const std::string x64Text = "六十四の札 表ソ能" + std::string(300, 'w');
    const std::string x86Text = "三十二の札 表ソ能" + std::string(300, 'w');
    struct Case {
        const char *name;
        bool x64Pending; // a 64-bit hand-over waits when the 32-bit one is sent
        std::string x64Window; // the 64-bit window's text afterwards
    } cases[] = {
        // The 64-bit window does not take the 32-bit code.
        {"only a 32-bit hand-over", false, "元の札\r\n"},
        // The 32-bit writer leaves the 64-bit text alone: the 64-bit window takes its own.
        {"a 64-bit hand-over waits too", true, x64Text + "元の札\r\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string x64 = "x64-" + std::to_string(++n), x86 = "x86-" + std::to_string(n);
        if (c.x64Pending) {
            shared_->TransferSize = PutTextToTransfer(harness::Wide(x64Text).c_str());
            shared_->PendingAction = TestInsertCode;
        }
        int stillPending = SendFromX86(x86Text, {X64Host(x64), X86Host(x86)});
        EXPECT_EQ(TextOf(x64), c.x64Window);
        EXPECT_EQ(shared_->PendingAction, 0);
        // The 32-bit window took the 32-bit code and got its own text.
        EXPECT_EQ(TextOf(x86), x86Text + "元の札\r\n");
        EXPECT_EQ(stillPending, 0);
    }
}

// A 32-bit editor's card is on its way to c.stk (its host comes up only once the 64-bit
// editors are done: HOSTSIM_START_EVENT). A 64-bit window on c.stk takes nothing, and a 64-bit
// editor's pass to d.stk is not held by the 32-bit card: it is cut and arrives; then the
// 32-bit card arrives in c.stk.
TEST_F(CrossBitness, ACardOnItsWayInOneBuildHoldsNothingOfTheOther)
{
    const std::string card = "@\r\n2024/01/02(00:00:00)\r\n三十二の札 表\r\n";
    const std::string stays = "@\r\n2024/01/03(00:00:00)\r\n六十四の札 ソ\r\n";
    const std::string receiver = "@\r\n2024/03/03(00:00:00)\r\n受け側 能\r\n";
    const std::string receiver64 = "@\r\n2024/03/04(00:00:00)\r\n六十四の受け側 表\r\n";
    SetSettingDword("IsDefaultOn", 1);
    ASSERT_TRUE(CreateDirectoryA(temp_.File("base").c_str(), NULL));
    SetSettingText("BaseDir", temp_.File("base"));
    temp_.Write("x86.stk", card);
    temp_.Write("x64.stk", stays);
    temp_.Write("c.stk", receiver);
    temp_.Write("d.stk", receiver64);
    temp_.Write("child.script", "save\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    const std::string barrier = "Local\\qiro-cross-" + std::to_string(GetCurrentProcessId());
    HANDLE held = CreateEventA(NULL, TRUE, FALSE, barrier.c_str());
    ASSERT_NE(held, (HANDLE)NULL);
    SetEnvironmentVariableA("HOSTSIM_START_EVENT", barrier.c_str());
    temp_.Write("x86.script", "caret 1 0\nkey Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File("c.stk")) +
                                  "\ndump " + ScriptArg(temp_.File("sent")) + "\nwait-children 30\nquit\n");
    std::string line = Quoted(X86BuildDir() + "\\hostsim.exe") + " --plugin " +
                       Quoted(X86BuildDir() + "\\QiroOrvel.dll") + " --script " +
                       Quoted(temp_.File("x86.script")) + " " + Quoted(temp_.File("x86.stk"));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION sender = {};
    ASSERT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &sender));
    for (int waited = 0; waited < 30000 && ReadDump(temp_.File("sent")).Get("windows").empty(); waited += 50)
        Sleep(50);
    EXPECT_EQ(TextOf("sent"), "");

    EXPECT_EQ(RunHostsim("dump " + ScriptArg(temp_.File("c64")) + "\nquit\n", {temp_.File("c.stk")}), 0);
    EXPECT_EQ(TextOf("c64"), receiver);

    // The 64-bit pass lets the held hosts come up once it has been made, and waits for its own.
    EXPECT_EQ(RunHostsim("caret 1 0\nkey Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File("d.stk")) + "\ndump " +
                             ScriptArg(temp_.File("x64")) + "\nset-event " + ScriptArg(barrier) +
                             "\nwait-children 60\nquit\n",
                         {temp_.File("x64.stk")}),
              0);
    Dump x64 = ReadDump(temp_.File("x64"));
    EXPECT_EQ(x64.text, "");
    EXPECT_EQ(x64.Get("status"), "");
    EXPECT_EQ(x64.All("child").size(), 1u);
    EXPECT_EQ(temp_.Read("d.stk"), stays + receiver64);

    SetEvent(held); // set by the 64-bit pass already, unless that failed
    EXPECT_EQ(WaitForSingleObject(sender.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(sender.hThread);
    CloseHandle(sender.hProcess);
    CloseHandle(held);
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
    SetEnvironmentVariableA("HOSTSIM_START_EVENT", NULL);
    EXPECT_EQ(temp_.Read("c.stk"), card + receiver);
}

TEST_F(CrossBitness, A32BitWindowLeavesThe64BitHandOverForA64BitWindow)
{
    const std::string text = "六十四の札 表ソ能\r\n二行目";
    shared_->TransferSize = PutTextToTransfer(harness::Wide(text).c_str());
    shared_->PendingAction = TestInsertCode;
    ASSERT_EQ(Run(X86Host("x86")), 0);
    EXPECT_EQ(TextOf("x86"), "元の札\r\n");
    EXPECT_EQ(shared_->PendingAction, TestInsertCode);
    ASSERT_EQ(Run(X64Host("x64")), 0);
    EXPECT_EQ(TextOf("x64"), text + "元の札\r\n");
    EXPECT_EQ(shared_->PendingAction, 0);
}
#endif
