// Every hand-over arrives once, in the window of its own file, and a passed card is never
// lost: the races a user meets while a started host is still coming up, through hostsim.exe
// under both profiles. The started hosts come up only once the sender's script has done what
// the user does meanwhile (HOSTSIM_START_EVENT, set by its `set-event`), as a real host's slow
// start lets type-ahead run on, on any machine; they dump, save and quit.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <tuple>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

const std::string CardA = "@\r\n2024/01/01(00:00:00)\r\n一枚目 表\r\n";
const std::string CardB = "@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n";
const std::string CardC = "@\r\n2024/01/03(00:00:00)\r\n次の札 能\r\n";
const std::string Receiver = "@\r\n2024/03/03(00:00:00)\r\n受け側\r\n";
const std::string Other = "@\r\n2024/03/04(00:00:00)\r\n別の文書\r\n本文\r\n";
const char PendingText[] = "【QiroOrvel】前のカードの転送が終わっていません。";
const char TakenBackText[] = "【QiroOrvel】カードを渡せなかったため元に戻しました。";

std::string U(const std::string &ansi) { return Utf8(Wide(ansi)); }

class DeliveryScenario : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ResetSettings();
        ASSERT_TRUE(CreateDirectoryA(temp_.File("base").c_str(), NULL));
        SetSettingText("BaseDir", temp_.File("base"));
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nsave\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
        HoldStartsUntil("up");
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        SetEnvironmentVariableA("HOSTSIM_START_EVENT", NULL);
        ResetSettings();
    }
    // Hosts started from now on wait until the event of that name (of this test) is set; the
    // script line that sets it.
    void HoldStartsUntil(const std::string &name)
    {
        barrier_ = "Local\\qiro-delivery-" + std::to_string(GetCurrentProcessId()) + "-" + name;
        SetEnvironmentVariableA("HOSTSIM_START_EVENT", barrier_.c_str());
    }
    std::string LetHostsStart() const { return "set-event " + ScriptArg(barrier_) + "\n"; }

    Dump Run(const std::string &script, const std::string &document)
    {
        std::string all = script + "dump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        EXPECT_EQ(RunHostsim(all, {"--clock", "2024/03/01 09:00:00", document}, 120), 0);
        return ReadDump(temp_.File("main"));
    }
    Dump ChildDump(const std::string &fileName) const { return ReadDump(temp_.File("child") + "\\" + fileName); }
    std::string Pass(const std::string &file) const
    {
        return "key Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File(file)) + "\n";
    }

    HostsimProfile profile_{GetParam()};
    TempDir temp_;
    std::string barrier_;
};

// Two passes in a row: the first card arrives in its file; the second sender is refused while
// the first is on its way and keeps its card; the other file is never opened for it.
TEST_P(DeliveryScenario, ASecondPassWhileACardIsOnItsWayIsRefused)
{
    temp_.Write("s.stk", CardB + CardC);
    temp_.Write("b.stk", Receiver);
    temp_.Write("c.stk", Receiver);
    Dump main = Run("caret 1 0\n" + Pass("b.stk") + "caret 1 0\nkey Ctrl+Shift+P\n"
                    "dump " + ScriptArg(temp_.File("second")) + "\n" + LetHostsStart() + "wait-children 30\n",
                    temp_.File("s.stk"));

    EXPECT_EQ(ReadDump(temp_.File("second")).Get("status"), U(PendingText));
    EXPECT_EQ(main.text, CardC);
    EXPECT_EQ(main.All("child").size(), 1u);
    EXPECT_EQ(ChildDump("b.stk").text, CardB + Receiver);
    EXPECT_EQ(temp_.Read("b.stk"), CardB + Receiver);
    EXPECT_EQ(temp_.Read("c.stk"), Receiver);
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
}

// A memo capture while the card is on its way is refused too: the block holds the card.
TEST_P(DeliveryScenario, AMemoCaptureWhileACardIsOnItsWayIsRefused)
{
    temp_.Write("s.stk", CardB + CardC);
    temp_.Write("b.stk", Receiver);
    Dump main = Run("clipboard " + ScriptArg("メモの文") + "\ncaret 1 0\n" + Pass("b.stk") +
                        "key Ctrl+Shift+V\ndump " + ScriptArg(temp_.File("memo")) + "\n" + LetHostsStart() +
                        "wait-children 30\n",
                    temp_.File("s.stk"));

    EXPECT_EQ(ReadDump(temp_.File("memo")).Get("status"), U(PendingText));
    EXPECT_EQ(main.All("child").size(), 1u);
    EXPECT_EQ(temp_.Read("b.stk"), CardB + Receiver);
    EXPECT_EQ(GetFileAttributesA(temp_.File("base\\memo.stk").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The user comes to another open document before the card's host is up: that document is
// left alone (text and caret), and the card arrives in its own file afterwards.
TEST_P(DeliveryScenario, APassedCardArrivesOnlyInItsOwnFile)
{
    temp_.Write("s.stk", CardB + CardC);
    temp_.Write("c.stk", Receiver);
    temp_.Write("d.stk", Other);
    Dump main = Run("open " + ScriptArg(temp_.File("d.stk")) + "\ncaret 3 1\nactivate 1\ncaret 1 0\n" +
                        Pass("c.stk") + "activate 2\ndump " + ScriptArg(temp_.File("other")) + "\n" +
                        LetHostsStart() + "wait-children 30\n",
                    temp_.File("s.stk"));

    Dump other = ReadDump(temp_.File("other"));
    EXPECT_EQ(other.text, Other);
    EXPECT_EQ(other.Get("caret.logical"), "3,1");
    EXPECT_EQ(ChildDump("c.stk").text, CardB + Receiver);
    EXPECT_EQ(temp_.Read("c.stk"), CardB + Receiver);
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
}

// The same for a jump from an index line: the other document keeps its caret and shows no
// "target not found"; the target file's host lands on the card's title line.
TEST_P(DeliveryScenario, AJumpRunsOnlyInItsOwnFile)
{
    temp_.Write("t.stk", CardA + CardB);
    temp_.Write("d.stk", Other);
    temp_.Write("base\\index.stk", "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n渡す札 ソ\t" +
                                       temp_.File("t.stk") + "\"2024/01/02(00:00:00)\"\r\n");
    Dump main = Run("open " + ScriptArg(temp_.File("d.stk")) + "\ncaret 3 1\nactivate 1\ncaret 3 2\n"
                    "key F9\nactivate 2\ndump " + ScriptArg(temp_.File("other")) + "\n" + LetHostsStart() +
                        "wait-children 30\n",
                    temp_.File("base\\index.stk"));

    Dump other = ReadDump(temp_.File("other"));
    EXPECT_EQ(other.text, Other);
    EXPECT_EQ(other.Get("caret.logical"), "3,1");
    EXPECT_EQ(other.Get("status"), "");
    Dump target = ChildDump("t.stk");
    EXPECT_EQ(target.Get("caret.logical"), "5,0");
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
}

// A second jump started before the first arrived replaces it: the first file's host opens
// without moving its caret or showing a status, the second lands on its card once.
TEST_P(DeliveryScenario, ANewerJumpReplacesAPendingOne)
{
    temp_.Write("t1.stk", CardA + CardB);
    temp_.Write("t2.stk", CardA + CardB);
    temp_.Write("base\\index.stk", "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n一\t" + temp_.File("t1.stk") +
                                       "\"2024/01/02(00:00:00)\"\r\n二\t" + temp_.File("t2.stk") +
                                       "\"2024/01/02(00:00:00)\"\r\n");
    // One process per document under sdk too: two hosted child scripts running at once in the
    // shared host would both dump the tab that is current.
    SetEnvironmentVariableA("HOSTSIM_OWN_PROCESS", "1");
    Dump main = Run("caret 3 0\nkey F9\ncaret 4 0\nkey F9\n" + LetHostsStart() + "wait-children 30\n",
                    temp_.File("base\\index.stk"));
    SetEnvironmentVariableA("HOSTSIM_OWN_PROCESS", NULL);

    EXPECT_EQ(main.All("child").size(), 2u);
    Dump first = ChildDump("t1.stk");
    EXPECT_EQ(first.Get("caret.logical"), "0,0");
    EXPECT_EQ(first.Get("status"), "");
    Dump second = ChildDump("t2.stk");
    EXPECT_EQ(second.Get("caret.logical"), "5,0");
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
}

struct TakeBackCase {
    const char *name;
    std::string meanwhile; // what the user does in the sender while the card is away
    std::string after, caret;
};

class DeliveryScenarioTakeBack : public DeliveryScenario {};

// A card whose host does not come up within the time limit goes back into its document with
// the status text, where the card that followed it now begins (or at the end when that card is
// gone), the caret left where the user has it (moved down with the text below it); the host that comes up late opens its file without it. The limit is
// a day, ended by the plug-in's tick count moved ahead (ticks-ahead) after what the user did
// meanwhile; the host comes up once the card is back.
TEST_P(DeliveryScenarioTakeBack, ACardNoWindowTookGoesBack)
{
    const std::vector<TakeBackCase> cases = {
        {"NothingChanged", "", CardA + CardB + CardC, "6,0"},
        {"ALineTypedAbove", "caret 0 0\ntype " + ScriptArg("追記") + "\nkey Enter\n",
         "追記\r\n" + CardA + CardB + CardC, "1,0"},
        {"TheNextCardDeleted", "select 3 0 6 0\nkey Delete\n", CardA + CardB, "3,0"},
    };
    SetSettingDword("PassTimeout", 86400);
    for (const TakeBackCase &c : cases) {
        SCOPED_TRACE(c.name);
        HoldStartsUntil(c.name);
        temp_.Write("s.stk", CardA + CardB + CardC);
        temp_.Write("c.stk", Receiver);
        Dump main = Run("caret 4 0\n" + Pass("c.stk") + c.meanwhile + "ticks-ahead 86401000\nwait-status " +
                            ScriptArg(TakenBackText) + " 60\n" + LetHostsStart() + "wait-children 40\n",
                        temp_.File("s.stk"));

        EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
        EXPECT_EQ(main.text, c.after);
        EXPECT_EQ(main.Get("selection"), "none");
        EXPECT_EQ(main.Get("caret.logical"), c.caret);
        EXPECT_EQ(main.Get("status"), U(TakenBackText));
        EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
        EXPECT_EQ(main.All("wait-children"), std::vector<std::string>{"done"});
        EXPECT_EQ(ChildDump("c.stk").text, Receiver);
        EXPECT_EQ(temp_.Read("c.stk"), Receiver);
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Profiles, DeliveryScenario, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Profiles, DeliveryScenarioTakeBack, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
