// A cut card survives what users and other programs do while it is on its way: its sender
// closing or crashing, the plug-in unloaded, typing while it goes back, its document renamed
// or another one in front, a pass to its own file under another name, a new target file, a
// slow or dead writer or taker, and a program that forges a hand-over. Through hostsim.exe
// under both profiles; the journal is this test's own (LOCALAPPDATA).
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>
#include <string>
#include <thread>
#include <vector>

#include "handover/shared_record.h"
#include "harness/harness.h"
#include "resources/resource.h"

using namespace harness;

namespace {

const std::string CardA = "@\r\n2024/01/01(00:00:00)\r\n一枚目 表\r\n";
const std::string CardB = "@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n";
const std::string CardC = "@\r\n2024/01/03(00:00:00)\r\n次の札 能\r\n";
const std::string Receiver = "@\r\n2024/03/03(00:00:00)\r\n受け側\r\n";
const char PendingText[] = "【QiroOrvel】前のカードの転送が終わっていません。";
const char TakenBackText[] = "【QiroOrvel】カードを渡せなかったため元に戻しました。";
const char KeptText[] = "【QiroOrvel】元の場所が見つからないため、カードを保管しました。";
const char RefusedReadOnlyText[] = "【QiroOrvel】送り先が読み取り専用のため、カードを元に戻しました。";
const char SameFileText[] = "同一ファイルは指定できません";
const char UntoldBox[] = "QiroOrvel|届かなかったカードがあります。開きますか？|0x24|editor:1";

std::string U(const std::string &ansi) { return Utf8(Wide(ansi)); }

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The forging program (tests/handover/card_forger.cpp), started as any program may be: it
// writes its hand-over and lives on as its sender until the test is done with it.
class Forger {
public:
    Forger(const std::string &target, const std::string &text, const std::string &mode, int seconds)
    {
        std::wstring exe = Wide(BuildDir() + "\\card_forger.exe");
        std::wstring line = L"\"" + exe + L"\" \"" + Wide(target) + L"\" \"" + Wide(text) + L"\" " + Wide(mode) +
                            L" " + std::to_wstring(seconds);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started))
            return;
        process_ = started.hProcess;
        CloseHandle(started.hThread);
    }
    ~Forger()
    {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 30000);
            CloseHandle(process_);
        }
    }
    // Until the record holds its code (60 s at most), or it has ended having written.
    bool Written(const BlockRecord &record, LONG code) const
    {
        for (int i = 0; process_ && i < 600; ++i) {
            DWORD exit = STILL_ACTIVE;
            GetExitCodeProcess(process_, &exit);
            if (exit != STILL_ACTIVE)
                return exit == 0;
            if (code && record.Get() && record.Get()->PendingAction == code)
                return true;
            Sleep(100);
        }
        return false;
    }

private:
    HANDLE process_ = NULL;
};

// The forger run on the script's cue, while the host's script waits: Cue() is the script's
// lines that let it write (`mode` over `target`, or take) and wait until it has.
class ForgerOnCue {
public:
    ForgerOnCue(const std::string &name, const std::string &target, const std::string &text, const char *mode)
        : ready_("Local\\qiro-" + name + "-ready-" + std::to_string(GetCurrentProcessId())),
          done_("Local\\qiro-" + name + "-done-" + std::to_string(GetCurrentProcessId())),
          readyEvent_(CreateEventA(NULL, TRUE, FALSE, ready_.c_str())),
          doneEvent_(CreateEventA(NULL, TRUE, FALSE, done_.c_str())),
          thread_([this, target, text, mode] {
              if (WaitForSingleObject(readyEvent_, 60000) != WAIT_OBJECT_0)
                  return;
              BlockRecord record;
              Forger forger(target, text, mode, 0);
              if (forger.Written(record, 0))
                  SetEvent(doneEvent_);
          })
    {
    }
    ~ForgerOnCue()
    {
        SetEvent(readyEvent_); // a script that never cued it lets the thread end too
        thread_.join();
        CloseHandle(readyEvent_);
        CloseHandle(doneEvent_);
    }
    std::string Cue() const { return "set-event " + ScriptArg(ready_) + "\nwait-event " + ScriptArg(done_) + " 60\n"; }

private:
    std::string ready_, done_;
    HANDLE readyEvent_, doneEvent_;
    std::thread thread_;
};

class CardSurvival : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ResetSettings();
        ASSERT_TRUE(CreateDirectoryA(temp_.File("base").c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryA(temp_.File("local").c_str(), NULL));
        SetEnvironmentVariableA("LOCALAPPDATA", temp_.File("local").c_str());
        SetSettingText("BaseDir", temp_.File("base"));
        SetSettingDword("IsDefaultOn", 1);
        SetSettingDword("PassTimeout", 86400);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        SetEnvironmentVariableA("HOSTSIM_START_EVENT", NULL);
        if (barrier_)
            CloseHandle(barrier_);
        ResetSettings();
    }

    std::string Journal() const { return temp_.File("local") + "\\QiroOrvel\\" + "転送中"; }
    // The journal's files: untold ones, and those told of (marked in the name).
    std::vector<std::string> JournalFiles(bool told) const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((Journal() + "\\*.stk").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            bool isTold = std::string(found.cFileName).rfind("済-", 0) == 0;
            if (isTold == told)
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    }
    // The card held by the journal's one told file (its text from the BOM up to the target line).
    std::string ToldCard() const
    {
        std::vector<std::string> told = JournalFiles(true);
        if (told.size() != 1)
            return "files: " + std::to_string(told.size());
        std::string bytes;
        std::string path = Journal() + "\\" + told[0];
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (file == INVALID_HANDLE_VALUE)
            return "unreadable";
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, NULL) && read)
            bytes.append(buffer, read);
        CloseHandle(file);
        size_t target = bytes.find(U("送り先: "));
        return bytes.substr(0, target);
    }

    // Hosts the plug-in starts from now on wait for this test's event, which the test sets.
    void HoldStarts()
    {
        std::string name = "Local\\qiro-survival-" + std::to_string(GetCurrentProcessId());
        barrier_ = CreateEventA(NULL, TRUE, FALSE, name.c_str());
        SetEnvironmentVariableA("HOSTSIM_START_EVENT", name.c_str());
    }
    void LetHostsStart() { SetEvent(barrier_); }
    void ChildScript(const std::string &script)
    {
        temp_.Write("child.script", script);
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    // Waits until the file exists (a dump written by a host that runs on its own), 60 s at most.
    bool WaitFor(const std::string &path)
    {
        for (int i = 0; i < 600; ++i) {
            if (Exists(path))
                return true;
            Sleep(100);
        }
        return false;
    }

    Dump Run(const std::string &script, std::vector<std::string> args, const std::string &dump = "main")
    {
        std::string all = script + "dump " + ScriptArg(temp_.File(dump)) + "\nquit\n";
        args.insert(args.begin(), {"--clock", "2024/03/01 09:00:00"});
        EXPECT_EQ(RunHostsim(all, args, 120), 0);
        return ReadDump(temp_.File(dump));
    }
    std::string Pass(const std::string &file) const
    {
        return "key Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File(file)) + "\n";
    }
    bool Sdk() const { return GetParam() == "sdk"; }
    std::string TimeUp() const
    {
        return "ticks-ahead 86401000\n";
    }

    HostsimProfile profile_{GetParam()};
    TempDir temp_;
    HANDLE barrier_ = NULL;
};

// The sender saves and closes while the receiver's host is still coming up. Where the started
// host runs on its own (classic), it holds the block and takes the card; where the host ends
// with its last document (sdk), the card goes out of the block into the journal, and the next
// host tells the user. Either way the card is on disk exactly once.
TEST_P(CardSurvival, TheSenderClosesBeforeTheReceiverIsUp)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    temp_.Write("r.stk", Receiver);
    ChildScript(std::string(GetParam() == "sdk" ? "wait-box 1 30\n" : "") + "dump " +
                ScriptArg(temp_.File("child")) + "\nsave\nquit\n");
    HoldStarts();
    Dump main = Run("caret 3 0\n" + Pass("r.stk") + "save\n", {temp_.File("s.stk")});
    EXPECT_EQ(main.text, CardA + CardC);
    LetHostsStart();
    ASSERT_TRUE(WaitFor(temp_.File("child") + "\\state.txt"));
    Dump child = ReadDump(temp_.File("child"));

    EXPECT_EQ(temp_.Read("s.stk"), CardA + CardC);
    if (!Sdk()) {
        EXPECT_EQ(child.text, CardB + Receiver);
        EXPECT_TRUE(JournalFiles(false).empty());
        EXPECT_TRUE(JournalFiles(true).empty());
    } else {
        EXPECT_EQ(child.text, Receiver);
        EXPECT_EQ(child.All("box"), std::vector<std::string>{U(UntoldBox)});
        EXPECT_EQ(ToldCard(), "\xEF\xBB\xBF" + U(CardB));
        EXPECT_TRUE(JournalFiles(false).empty());
    }
}

// The host unloads the plug-in while a card waits (its close event with no window, then the
// library freed) and loads it again: the card is in the journal and the user is told; the
// editor's next pass is not refused.
TEST_P(CardSurvival, TheModuleUnloadedWhileACardWaits)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    temp_.Write("r.stk", Receiver);
    Dump main = Run("caret 3 0\n" + Pass("r.stk") + "box no\nunload\nload\nwait-box 1 30\n"
                    "dump " + ScriptArg(temp_.File("loaded")) + "\ncaret 0 0\nmenu " + std::to_string(IDM_PASS_CARD) +
                        "\ndlg file " + ScriptArg(temp_.File("r.stk")) + "\n",
                    {"--log-starts", temp_.File("s.stk")});

    Dump loaded = ReadDump(temp_.File("loaded"));
    EXPECT_EQ(loaded.text, CardA + CardC);
    EXPECT_EQ(loaded.All("box"), std::vector<std::string>{U(UntoldBox)});
    EXPECT_EQ(ToldCard(), "\xEF\xBB\xBF" + U(CardB));
    EXPECT_NE(main.Get("status"), U(PendingText));
    EXPECT_EQ(main.text, CardC);
    EXPECT_EQ(main.All("child").size(), 2u);
}

// The card goes back while the user types: what is typed before and after lands where the
// caret was, the caret and the selection stay, and the card is back whole in its place.
TEST_P(CardSurvival, TypingWhileTheCardGoesBack)
{
    struct Case {
        const char *name;
        std::string caret; // where the user types, after the cut
        std::string after, caretAfter;
    } cases[] = {
        {"AboveTheCard", "caret 2 2\n", "@\r\n2024/01/01(00:00:00)\r\n一枚あいうえ目 表\r\n" + CardB + CardC, "2,6"},
        {"BelowTheCard", "caret 5 1\n", CardA + CardB + "@\r\n2024/01/03(00:00:00)\r\n次あいうえの札 能\r\n", "8,5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        temp_.Write("s.stk", CardA + CardB + CardC);
        temp_.Write("r.stk", Receiver);
        Dump main = Run("caret 3 0\n" + Pass("r.stk") + c.caret + "type " + ScriptArg("あい") + "\n" + TimeUp() +
                            "wait-status " + ScriptArg(TakenBackText) + " 60\ntype " + ScriptArg("うえ") + "\n",
                        {"--log-starts", temp_.File("s.stk")});
        EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
        EXPECT_EQ(main.text, c.after);
        EXPECT_EQ(main.Get("caret.logical"), c.caretAfter);
        EXPECT_EQ(main.Get("selection"), "none");
        EXPECT_TRUE(JournalFiles(false).empty());
        EXPECT_TRUE(JournalFiles(true).empty());
    }
}

// A pass to the own file under another name (a hard link, the short name) is refused, and a
// new target file is made first, as the plug-in makes its files (UTF-8), so a card that code
// page 932 cannot hold is saved there whole.
TEST_P(CardSurvival, OneFileUnderTwoNamesAndANewTarget)
{
    temp_.Write("長い名前のノート表.stk", CardA + CardB);
    ASSERT_TRUE(CreateHardLinkA(temp_.File("link.stk").c_str(), temp_.File("長い名前のノート表.stk").c_str(), NULL));
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(temp_.File("長い名前のノート表.stk").c_str(), shortName, MAX_PATH);
    std::vector<std::string> others = {temp_.File("link.stk")};
    if (shortName[0] && std::string(shortName) != temp_.File("長い名前のノート表.stk"))
        others.push_back(shortName);
    for (const std::string &other : others) {
        SCOPED_TRACE(other);
        Dump main = Run("caret 3 0\nkey Ctrl+Shift+P\ndlg file " + ScriptArg(other) + "\n",
                        {"--log-starts", temp_.File("長い名前のノート表.stk")});
        EXPECT_EQ(main.Get("status"), U(SameFileText));
        EXPECT_EQ(main.text, CardA + CardB);
        EXPECT_TRUE(main.All("child").empty());
    }

    const std::string emoji = "@\r\n2024/01/04(00:00:00)\r\n" + Utf8(L"絵文字 \U0001F600 𠮷 é") + "\r\n";
    temp_.Write("e.stk", "\xEF\xBB\xBF" + Utf8(Wide(CardA)) + emoji);
    ChildScript("save\nquit\n");
    Dump sender = Run("caret 3 0\n" + Pass("新しい.stk") + "wait-children 60\n", {temp_.File("e.stk")});
    EXPECT_EQ(sender.All("wait-children"), std::vector<std::string>{"done"});
    EXPECT_EQ(temp_.Read("新しい.stk"), "\xEF\xBB\xBF" + emoji);
}

// A script argument typing TEXT, its line breaks as escapes.
std::string Typed(const std::string &ansi)
{
    std::string arg = ScriptArg(ansi), out;
    for (char c : arg)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// The card goes back only into its own document, told apart from another never-saved document
// that is in front at the time limit (another tab of the one view, sdk; another window,
// classic): that one is left alone, and the card waits until the user is back in its own.
TEST_P(CardSurvival, ACardGoesBackOnlyIntoItsOwnDocument)
{
    temp_.Write("r.stk", Receiver);
    Dump main = Run("config STK\ntype " + Typed(CardA + CardB + CardC) + "\ncaret 3 0\n" + Pass("r.stk") + "new\n" + TimeUp() +
                        "wait-status " + ScriptArg(TakenBackText) + " 3\ndump " + ScriptArg(temp_.File("other")) +
                        "\nactivate 1\nwait-status " + ScriptArg(TakenBackText) + " 60\n" + "caret 0 0\n" +
                        Pass("r.stk"),
                    {"--log-starts"});
    EXPECT_EQ(main.All("wait-status"), (std::vector<std::string>{"timeout", "done"}));
    Dump other = ReadDump(temp_.File("other"));
    EXPECT_EQ(other.text, "");
    EXPECT_EQ(main.text, CardB + CardC);
    EXPECT_NE(main.Get("status"), U(PendingText));
    EXPECT_EQ(main.All("child").size(), 2u);
}

// A never-saved document saved under a name while its card is away is still the card's
// document. Only today's host (sdk) names a never-saved document on Save (its Save As).
class CardSurvivalSaveAs : public CardSurvival {};

TEST_P(CardSurvivalSaveAs, ACardGoesBackIntoItsDocumentSavedUnderANameMeanwhile)
{
    temp_.Write("r.stk", Receiver);
    Dump main = Run("config STK\ntype " + Typed(CardA + CardB + CardC) + "\ncaret 3 0\n" + Pass("r.stk") + "save\ndlg file " +
                        ScriptArg(temp_.File("named.stk")) + "\n" + TimeUp() + "wait-status " +
                        ScriptArg(TakenBackText) + " 60\n",
                    {"--log-starts"});
    EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, CardA + CardB + CardC);
    EXPECT_EQ(temp_.Read("named.stk"), CardA + CardC);
}

// The sender's editor crashes (no close event, nothing saved) while its card waits: the card
// is in the journal, and the next start tells the user; Yes opens it in the editor.
TEST_P(CardSurvival, ASenderThatCrashedIsToldOfAtTheNextStart)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    temp_.Write("r.stk", Receiver);
    ASSERT_EQ(RunHostsim("caret 3 0\n" + Pass("r.stk") + "crash 3\n", {"--log-starts", temp_.File("s.stk")}, 120), 3);
    EXPECT_EQ(temp_.Read("s.stk"), CardA + CardB + CardC); // never saved without it
    ASSERT_EQ(JournalFiles(false).size(), 1u);

    Dump next = Run("box yes\nwait-box 1 30\n", {"--log-starts", temp_.File("s.stk")});
    EXPECT_EQ(next.All("box"), std::vector<std::string>{U(UntoldBox)});
    EXPECT_EQ(ToldCard(), "\xEF\xBB\xBF" + U(CardB));
    EXPECT_TRUE(JournalFiles(false).empty());
    std::vector<std::string> children = next.All("child");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children[0].find(U("済-")), std::string::npos) << children[0];

    // Told once: a later start asks nothing.
    Dump later = Run("", {"--log-starts", temp_.File("r.stk")});
    EXPECT_TRUE(later.All("box").empty());
}

// A program that knows only what is public (the block's name, its marks and layouts) and
// writes a hand-over as a sender would, without a real pass's ticket: no window inserts its
// text, and it holds no hand-over of the user's.
TEST_P(CardSurvival, AForgedHandOverIsNeverInserted)
{
    temp_.Write("r.stk", Receiver);
    temp_.Write("base\\tavimemo.stk", Receiver);
    temp_.Write("s.stk", CardA + CardB);
    struct Case {
        const char *mode;
        std::string target;
        LONG code;
    } cases[] = {{"card", "r.stk", 1}, {"memo", "base\\tavimemo.stk", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        BlockRecord record; // the block lasts while the test looks at it
        Forger forger(temp_.File(c.target), "@\r\n2024/09/09(09:09:09)\r\n偽の札\r\n", c.mode, 120);
        ASSERT_TRUE(forger.Written(record, c.code));
        Dump main = Run("", {temp_.File(c.target)});
        EXPECT_EQ(main.text, Receiver);
        EXPECT_EQ(temp_.Read(c.target), Receiver);
        // The forged record holds nothing: the user's pass goes through.
        Dump pass = Run("caret 3 0\n" + Pass("r.stk"), {"--log-starts", temp_.File("s.stk")}, "pass");
        EXPECT_NE(pass.Get("status"), U(PendingText));
        EXPECT_EQ(pass.All("child").size(), 1u);
        EXPECT_EQ(pass.text, CardA);
        temp_.Write("s.stk", CardA + CardB);
    }
}

// A forger writing its text over a real card on its way: the card's window inserts neither,
// and the card goes back to its sender.
TEST_P(CardSurvival, AForgedTextOverARealCardIsNotInserted)
{
    temp_.Write("r.stk", Receiver);
    temp_.Write("s.stk", CardA + CardB + CardC);
    Dump main;
    {
        ForgerOnCue over("forge", temp_.File("r.stk"), "@\r\n2024/09/09(09:09:09)\r\n偽の札\r\n", "over");
        main = Run("caret 3 0\n" + Pass("r.stk") + over.Cue() + "open " + ScriptArg(temp_.File("r.stk")) +
                       "\ndump " + ScriptArg(temp_.File("receiver")) + "\nactivate 1\n" + TimeUp() +
                       "wait-status " + ScriptArg(TakenBackText) + " 60\n",
                   {"--log-starts", temp_.File("s.stk")});
    }

    EXPECT_EQ(ReadDump(temp_.File("receiver")).text, Receiver);
    EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, CardA + CardB + CardC);
}

// A writer held up in the middle of its text (a slow disk, a suspended process) keeps the block:
// a pass meanwhile is refused and cuts nothing, so no card can be passed that the writer's late
// release would free; once that writer has ended there, the next pass goes through.
TEST_P(CardSurvival, AHeldUpWriterIsNeitherOverwrittenNorWaitedForForever)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, "QiroHostileWriterReady");
    ResetEvent(ready);
    std::string exe = BuildDir() + "\\hostile_block_writer.exe";
    std::string line = "\"" + exe + "\" writing 120";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION writer = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &writer));
    HANDLE both[2] = {ready, writer.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, both, FALSE, 30000), WAIT_OBJECT_0);

    Dump refused = Run("caret 3 0\n" + Pass("r.stk"), {"--log-starts", temp_.File("s.stk")}, "refused");
    EXPECT_EQ(refused.Get("status"), U(PendingText));
    EXPECT_EQ(refused.text, CardA + CardB + CardC);
    EXPECT_TRUE(refused.All("child").empty());
    EXPECT_TRUE(JournalFiles(false).empty());

    TerminateProcess(writer.hProcess, 9);
    WaitForSingleObject(writer.hProcess, 30000);
    CloseHandle(writer.hProcess);
    CloseHandle(writer.hThread);
    CloseHandle(ready);
    Dump passed = Run("caret 3 0\n" + Pass("r.stk"), {"--log-starts", temp_.File("s.stk")}, "passed");
    EXPECT_EQ(passed.text, CardA + CardC);
    EXPECT_EQ(passed.All("child").size(), 1u);
}

// A receiving window that ends while it takes the card (its process gone before it was done)
// leaves the card to its sender, which puts it back at its time limit; the block is free for
// the next pass.
TEST_P(CardSurvival, ACardWhoseTakerEndedGoesBackToItsSender)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    Dump main;
    {
        ForgerOnCue take("take", temp_.File("r.stk"), "-", "take");
        main = Run("caret 3 0\n" + Pass("r.stk") + take.Cue() + TimeUp() + "wait-status " +
                       ScriptArg(TakenBackText) + " 60\ncaret 0 0\n" + Pass("r.stk"),
                   {"--log-starts", temp_.File("s.stk")});
    }
    EXPECT_EQ(main.All("wait-event"), std::vector<std::string>{"set"});
    EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, CardB + CardC);
    EXPECT_NE(main.Get("status"), U(PendingText));
    EXPECT_EQ(main.All("child").size(), 2u);
}

// A jump from an index line that names the index's own file under another name (a hard link)
// runs in this window: the file is not opened a second time.
TEST_P(CardSurvival, AJumpToTheOwnFileUnderAnotherNameStaysHere)
{
    const std::string index = "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n渡す札 ソ\t" + temp_.File("base\\link.stk") +
                              "\"2024/01/02(00:00:00)\"\r\n" + CardA + CardB;
    temp_.Write("base\\index.stk", index);
    ASSERT_TRUE(CreateHardLinkA(temp_.File("base\\link.stk").c_str(), temp_.File("base\\index.stk").c_str(), NULL));
    Dump main = Run("caret 3 2\nkey F9\n", {"--log-starts", temp_.File("base\\index.stk")});
    EXPECT_TRUE(main.All("child").empty());
    EXPECT_EQ(main.Get("caret.logical"), "9,0");
    EXPECT_EQ(main.text, index);
}

// A block of the plug-in's name made first under another owner (another user's program that
// got there first) is not used: the pass is refused before anything is cut, nothing starts.
TEST_P(CardSurvival, ABlockMadeByAnotherOwnerIsNotUsed)
{
    temp_.Write("s.stk", CardA + CardB + CardC);
    PSECURITY_DESCRIPTOR descriptor = NULL;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                      &descriptor, NULL));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    HANDLE foreign = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE | SEC_RESERVE, 0,
                                        (DWORD)BlockReservedBytes, BlockNameOfThisBuild);
    LocalFree(descriptor);
    ASSERT_TRUE(foreign != NULL);
    ASSERT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS) << "the block was there before the test";

    Dump main = Run("caret 3 0\n" + Pass("r.stk"), {"--log-starts", temp_.File("s.stk")});
    CloseHandle(foreign);
    EXPECT_EQ(main.text, CardA + CardB + CardC);
    EXPECT_TRUE(main.All("child").empty());
    EXPECT_TRUE(JournalFiles(false).empty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardSurvival, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Profiles, CardSurvivalSaveAs, ::testing::Values(std::string("sdk")),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

} // namespace
