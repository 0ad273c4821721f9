// The memo files and capture commands as a user meets them: the shipped DLL in hostsim.exe,
// commands from the menu and the shortcut keys, the open-file dialog answered, the hosts the
// plug-in starts driven by a child script, with a fixed clock so stamps are exact; the dumps
// and the saved bytes checked.
#include <gtest/gtest.h>
#include <windows.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

const char Clock[] = "2024/03/01 09:00:00";
const char ClockStamp[] = "2024/03/01(09:00:00)";
const std::string OldCard = "@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n";

std::string U(const std::string &ansi) { return Utf8(Wide(ansi)); }

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An ANSI text as one quoted script argument in UTF-8, its line breaks written \r and \n.
std::string ScriptText(const std::string &ansi)
{
    std::string out;
    for (char c : ScriptArg(ansi)) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The base folder "メモ 表" (its last byte is the trail byte 0x5C of 表) in the plug-in's key,
// the private shortcuts on, and every host the plug-in starts running the child script: dump
// into child\{file}, save, quit.
class MemoBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("メモ 表");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nsave\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }

    std::string InBase(const std::string &name) const { return base_ + "\\" + name; }
    void WriteInBase(const std::string &name, const std::string &bytes) const
    {
        temp_.Write("メモ 表\\" + name, bytes);
    }
    // The dump of the host started on a file of that name.
    Dump ChildDump(const std::string &fileName) const
    {
        return ReadDump(temp_.File("child") + "\\" + fileName);
    }
    // Runs hostsim.exe on `document` with the script; its own dump goes to "main".
    Dump Run(const std::string &script, const std::string &document)
    {
        std::string all = script + "dump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        EXPECT_EQ(RunHostsim(all, {"--clock", Clock, document}, 90), 0);
        return ReadDump(temp_.File("main"));
    }

    TempDir temp_;
    std::string base_;
};

// Every scenario runs under both of the stand-in's profiles, one table of cases for both.
class MemoScenario : public MemoBase, public ::testing::WithParamInterface<std::string> {
protected:
    HostsimProfile profile_{GetParam()};
};

template <class CaseType>
class MemoCases : public MemoBase,
                  public ::testing::WithParamInterface<std::tuple<CaseType, std::string>> {
protected:
    static const CaseType &Case() { return std::get<0>(MemoCases::GetParam()); }
    HostsimProfile profile_{std::get<1>(MemoCases::GetParam())};
};

// A case's name and its profile.
struct CaseAndProfileName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    }
};

// ---- passing a card ----

struct PassCase {
    const char *name;
    std::string senderText;
    int line, col;
    const char *command; // the script line that runs the command
    std::string senderAfter, receiverAfter;
};

void PrintTo(const PassCase &c, std::ostream *os) { *os << c.name; }

class MemoScenarioPassCard : public MemoCases<PassCase> {};

// The card leaves the sender (its file unchanged until saved), arrives on top of a file named
// with blanks and Japanese characters in a folder with 表, caret at 0,0; the clipboard is
// untouched in both hosts; nothing is left pending; the receiver's file is saved byte for byte.
TEST_P(MemoScenarioPassCard, CardArrivesOnTopOfTheChosenFile)
{
    const PassCase &c = Case();
    const std::string receiverText = "@\r\n2024/03/03(00:00:00)\r\n受け側ソ\r\n";
    ASSERT_TRUE(CreateDirectoryA(temp_.File("受け 表").c_str(), NULL));
    std::string receiver = temp_.File("受け 表\\受け 取る 能.stk");
    temp_.Write("受け 表\\受け 取る 能.stk", receiverText);
    std::string sender = temp_.File("送り側 ソ.stk");
    temp_.Write("送り側 ソ.stk", c.senderText);

    Dump main = Run("clipboard " + ScriptText("元のクリップ") + "\n"
                    "caret " + std::to_string(c.line) + " " + std::to_string(c.col) + "\n" +
                        c.command + "\n"
                    "dlg file " + ScriptArg(receiver) + "\n"
                    "wait-children 30\n",
                    sender);

    EXPECT_EQ(main.text, c.senderAfter);
    EXPECT_EQ(temp_.Read("送り側 ソ.stk"), c.senderText);
    EXPECT_EQ(main.Get("modified"), "1");
    EXPECT_EQ(main.Get("clipboard"), U("元のクリップ"));
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    std::vector<std::string> children = main.All("child");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(EndsWith(children[0], U("\" \"" + receiver + "\""))) << children[0];
    EXPECT_EQ(main.All("wait-children"), std::vector<std::string>{"done"});

    Dump arrived = ChildDump("受け 取る 能.stk");
    EXPECT_EQ(arrived.Get("path"), U(receiver));
    EXPECT_EQ(arrived.Get("caret.logical"), "0,0");
    EXPECT_EQ(arrived.Get("clipboard"), U("元のクリップ"));
    EXPECT_EQ(arrived.text, c.receiverAfter);
    EXPECT_EQ(temp_.Read("受け 表\\受け 取る 能.stk"), c.receiverAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoScenarioPassCard,
    ::testing::Combine(::testing::Values(
        PassCase{"FirstCardFromTheMenu",
                 OldCard + "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n", 2, 1, "menu 40034",
                 "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n",
                 OldCard + "@\r\n2024/03/03(00:00:00)\r\n受け側ソ\r\n"},
        // The last card of a file without a final line break gets one on arrival, so its last
        // line does not join the receiver's first card mark.
        PassCase{"LastCardWithoutFinalBreakByShortcut",
                 OldCard + "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ", 5, 2, "key Ctrl+Shift+P",
                 OldCard,
                 "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n@\r\n2024/03/03(00:00:00)\r\n受け側ソ\r\n"}),
        ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

struct RefusalCase {
    const char *name;
    bool otherCase; // answer with the current file in capitals, else cancel
    std::string status;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class MemoScenarioPassCardRefused : public MemoCases<RefusalCase> {};

// The dialog as the user sees it (caption, owner, the base folder shown, the STK filter first);
// cancelled, or the current file chosen under another letter case, the card stays selected,
// nothing is started and no code is left.
TEST_P(MemoScenarioPassCardRefused, CardStaysSelected)
{
    const RefusalCase &c = Case();
    const std::string text = OldCard + "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n";
    std::string sender = temp_.File("送り側 ソ.stk");
    temp_.Write("送り側 ソ.stk", text);
    std::string answer = c.otherCase ? "dlg file " + ScriptArg(temp_.File("送り側 ソ.STK")) : "dlg file cancel";

    Dump main = Run("caret 4 1\nmenu 40034\n"
                    "dlg dump " + ScriptArg(temp_.File("dialog")) + "\n" + answer + "\n",
                    sender);

    Dump dialog = ReadDialogDump(temp_.File("dialog"));
    EXPECT_EQ(dialog.Get("caption"), U("STKファイルの指定"));
    EXPECT_EQ(dialog.Get("owner"), "editor:1");
    EXPECT_EQ(dialog.Get("folder"), U(base_));
    EXPECT_EQ(dialog.Get("filter"), U("1|STKファイル(*.stk)|すべてのファイル(*.*)"));
    Dump during = ReadDump(temp_.File("dialog"));
    EXPECT_EQ(during.Get("selection"), "3,0-6,0"); // selected before the dialog opened

    EXPECT_EQ(main.text, text);
    EXPECT_EQ(main.Get("selection"), "3,0-6,0");
    EXPECT_EQ(main.Get("status"), U(c.status));
    EXPECT_TRUE(main.All("child").empty());
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoScenarioPassCardRefused,
                         ::testing::Combine(::testing::Values(RefusalCase{"Cancelled", false, ""},
                                           RefusalCase{"SameFileInOtherCase", true,
                                                       "同一ファイルは指定できません"}),
        ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

// ---- capturing memos ----

struct CaptureCase {
    const char *name;
    bool inMemoFile;      // the command runs in the memo file's own window
    std::string memoText; // the memo file before; "-" = missing
    std::string title, body;
    std::string clipboard; // script line that fills the clipboard
    std::string actions;   // selection and command
    std::string memoAfter;
    std::string caret;
};

void PrintTo(const CaptureCase &c, std::ostream *os) { *os << c.name; }

class MemoScenarioCapture : public MemoCases<CaptureCase> {};

// The selection or the clipboard becomes a memo card on top of the memo file: in a new host on
// the memo file (created empty first when missing), or at once in the memo file's own window
// with no host started. The stamp is the clock's, the caret at the end of the title line.
TEST_P(MemoScenarioCapture, MemoCardOnTopOfTheMemoFile)
{
    const CaptureCase &c = Case();
    if (c.memoText != "-")
        WriteInBase("tavimemo.stk", c.memoText);
    if (!c.title.empty())
        WriteInBase("title.template", c.title);
    if (!c.body.empty())
        WriteInBase("body.template", c.body);
    const std::string other = "前文\r\n選んだ表ソ\r\n後文\r\n";
    temp_.Write("他の 文書.stk", other);

    Dump main = Run(c.clipboard + "\n" + c.actions + "\nwait-children 30\n",
                    c.inMemoFile ? InBase("tavimemo.stk") : temp_.File("他の 文書.stk"));

    if (c.inMemoFile) {
        EXPECT_TRUE(main.All("child").empty());
        EXPECT_EQ(main.Get("handover"), "0,0,0"); // the block was never written
        EXPECT_EQ(main.text, c.memoAfter);
        EXPECT_EQ(main.Get("caret.logical"), c.caret);
        EXPECT_EQ(temp_.Read("メモ 表\\tavimemo.stk"), c.memoText); // not saved
    } else {
        EXPECT_EQ(main.text, other);
        std::vector<std::string> children = main.All("child");
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(EndsWith(children[0], U("\" \"" + InBase("tavimemo.stk") + "\""))) << children[0];
        Dump memo = ChildDump("tavimemo.stk");
        // A memo file the plug-in made is UTF-8 with its mark; one the user had keeps its form.
        const std::string saved = c.memoText == "-" ? "\xEF\xBB\xBF" + U(c.memoAfter) : c.memoAfter;
        EXPECT_EQ(memo.text, saved);
        EXPECT_EQ(memo.Get("caret.logical"), c.caret);
        EXPECT_EQ(memo.Get("clipboard"), main.Get("clipboard"));
        EXPECT_EQ(temp_.Read("メモ 表\\tavimemo.stk"), saved);
    }
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    EXPECT_TRUE(main.All("box").empty());
}

const std::string Head = std::string("@\r\n") + ClockStamp + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoScenarioCapture,
    ::testing::Combine(::testing::Values(
        CaptureCase{"SelectionIntoMissingMemoFile", false, "-", "", "", "clipboard " + ScriptText("そのまま"),
                    "select 1 0 1 5\nmenu 40037", Head + "\r\n\r\n選んだ表ソ\r\n", "2,0"},
        // A text ending with a line break leaves one empty line before the former first card.
        CaptureCase{"SelectionWithLineBreakAndTemplates", false, OldCard, "件名表\r\n", "本文ソ\r\n",
                    "clipboard " + ScriptText("そのまま"), "select 1 0 2 0\nmenu 40037",
                    Head + "件名表\r\n本文ソ\r\n選んだ表ソ\r\n\r\n" + OldCard, "2,3"},
        CaptureCase{"ClipboardByShortcut", false, OldCard, "", "", "clipboard " + ScriptText("クリップ能"),
                    "key Ctrl+Shift+V", Head + "\r\n\r\nクリップ能\r\n" + OldCard, "2,0"},
        CaptureCase{"EmptyClipboard", false, "", "", "", "clipboard-empty", "menu 40038",
                    Head + "\r\n\r\n\r\n", "2,0"},
        CaptureCase{"ClipboardHoldingOnlyABitmap", false, "", "", "", "clipboard-bitmap",
                    "menu 40038", Head + "\r\n\r\n\r\n", "2,0"},
        CaptureCase{"SelectionInTheMemoFileItself", true, OldCard, "件名表\r\n", "", "clipboard-empty",
                    "select 2 0 2 3\nmenu 40037", Head + "件名表\r\n\r\n旧札表\r\n" + OldCard, "2,3"},
        CaptureCase{"ClipboardInTheMemoFileItself", true, OldCard, "", "", "clipboard " + ScriptText("クリップ能"),
                    "key Ctrl+Shift+V", Head + "\r\n\r\nクリップ能\r\n" + OldCard, "2,0"}),
        ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

// F12 inside a line: the line is broken at the caret, the card goes between its two halves,
// the caret on the card's title line; nothing is started, the clipboard stays.
TEST_P(MemoScenario, ClipboardCardInsideALineByShortcut)
{
    temp_.Write("札.stk", OldCard);
    Dump main = Run("clipboard " + ScriptText("貼る表\r\n本文ソ") + "\ncaret 2 1\nkey F12\n", temp_.File("札.stk"));
    EXPECT_EQ(main.text, "@\r\n2024/01/01(00:00:00)\r\n旧\r\n@\r\n" + std::string(ClockStamp) +
                             "\r\n貼る表\r\n本文ソ\r\n札表\r\n");
    EXPECT_EQ(main.Get("caret.logical"), "5,0");
    EXPECT_EQ(main.Get("clipboard"), U("貼る表\\r\\n本文ソ")); // line breaks written escaped
    EXPECT_TRUE(main.All("child").empty());
    EXPECT_EQ(main.Get("handover"), "0,0,0"); // the block was never written
}

// A card selected whole (Ctrl+B) captured with both templates present and empty: the captured
// card's "@" would follow the new stamp, the memo card would have no title line and the title
// typed next would join that "@". The memo card gets an empty title line, the caret on it.
TEST_P(MemoScenario, CapturedCardBelowTwoEmptyTemplatesKeepsItsMark)
{
    WriteInBase("tavimemo.stk", OldCard);
    WriteInBase("title.template", "");
    WriteInBase("body.template", "");
    const std::string card = "@\r\n2024/02/02(00:00:00)\r\n取る札ソ\r\n";
    temp_.Write("札.stk", card + OldCard);
    Dump main = Run("caret 2 1\nkey Ctrl+B\nmenu 40037\nwait-children 30\n", temp_.File("札.stk"));
    EXPECT_EQ(main.All("child").size(), 1u);
    Dump memo = ChildDump("tavimemo.stk");
    EXPECT_EQ(memo.text, Head + "\r\n" + card + "\r\n" + OldCard);
    EXPECT_EQ(memo.Get("caret.logical"), "2,0");
}

// F12 with a copied card on the clipboard: its "@" would stand right below the new stamp, the
// new card would have no title line and the title typed at the caret would join that "@".
// The new card gets an empty title line, the caret on it; the pasted card stays whole.
TEST_P(MemoScenario, ClipboardCardOfACopiedCardKeepsItsMark)
{
    temp_.Write("札.stk", OldCard);
    const std::string copied = "@\r\n2024/02/02(00:00:00)\r\n写しソ";
    Dump main = Run("clipboard " + ScriptText(copied) + "\ncaret 0 0\nkey F12\ntype " + ScriptText("題") + "\n",
                    temp_.File("札.stk"));
    EXPECT_EQ(main.text, Head + "題\r\n" + copied + "\r\n" + OldCard);
    EXPECT_EQ(main.Get("caret.logical"), "2,1");
    EXPECT_EQ(main.Get("handover"), "0,0,0");
}

// ---- today's schedule ----

struct ScheduleCase {
    const char *name;
    const char *clock;
    std::string schedule; // "-" = missing
    const char *command;
    std::string caret;
};

void PrintTo(const ScheduleCase &c, std::ostream *os) { *os << c.name; }

class MemoScenarioTodaySchedule : public MemoCases<ScheduleCase> {};

// The schedule file opens in a new host and the caret stands at the start of the first line
// that begins with today's MM/DD, on whatever day the clock says; a line with a blank before
// the date, or the date without its zeros, is not today's; a missing file is created empty.
TEST_P(MemoScenarioTodaySchedule, CaretOnTheFirstLineForToday)
{
    const ScheduleCase &c = Case();
    if (c.schedule != "-")
        WriteInBase("nissi.stk", c.schedule);
    temp_.Write("札.stk", OldCard);
    std::string all = std::string(c.command) + "\nwait-children 30\ndump " + ScriptArg(temp_.File("main")) + "\nquit\n";
    ASSERT_EQ(RunHostsim(all, {"--clock", c.clock, temp_.File("札.stk")}, 90), 0);
    Dump main = ReadDump(temp_.File("main"));

    ASSERT_EQ(main.All("child").size(), 1u);
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    Dump schedule = ChildDump("nissi.stk");
    EXPECT_EQ(schedule.Get("path"), U(InBase("nissi.stk")));
    EXPECT_EQ(schedule.Get("caret.logical"), c.caret);
    EXPECT_EQ(schedule.Get("selection"), "none");
    // A schedule file the plug-in made holds only the UTF-8 mark.
    EXPECT_EQ(schedule.text, c.schedule == "-" ? "\xEF\xBB\xBF" : c.schedule);
    EXPECT_EQ(temp_.Read("メモ 表\\nissi.stk"), c.schedule == "-" ? "\xEF\xBB\xBF" : c.schedule);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoScenarioTodaySchedule,
    ::testing::Combine(::testing::Values(
        ScheduleCase{"FirstOfTwoOnFirstMarch", "2024/03/01 09:00:00",
                     "予定表\r\n02/29 閏日\r\n03/01 会議表\r\n03/01 二つ目\r\n", "key F5", "2,0"},
        ScheduleCase{"BlankOrShortDateIsNotToday", "2024/03/01 09:00:00",
                     "予定表\r\n 03/01 字下げ\r\n3/1 略記\r\n03/02 翌日\r\n", "menu 40041", "0,0"},
        ScheduleCase{"MissingFileIsCreatedEmpty", "2024/03/01 09:00:00", "-", "key F5", "0,0"},
        ScheduleCase{"LastDayOfTheYear", "2024/12/31 23:59:59", "12/30 前日\r\n12/31 大晦日ソ\r\n",
                     "menu 40041", "1,0"},
        ScheduleCase{"LeapDay", "2024/02/29 00:00:00", "02/28 前日\r\n02/29 閏日\r\n03/01 翌日\r\n",
                     "key F5", "1,0"}),
        ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

// ---- opening files ----

// The memo and ToDo files are created empty and opened; the help file opens in a new host even
// when it is the current document; a name typed into the open-file dialog that does not exist
// is taken, and the host starts on it without creating it; a cancelled dialog starts nothing.
// No code is left pending.
TEST_P(MemoScenario, FilesOpenInNewHosts)
{
    WriteInBase("QiroOrvel.stk", OldCard);
    struct Case {
        const char *name;
        std::string document, actions, opened, fileName;
        bool created; // the opened file exists empty afterwards
    } cases[] = {
        {"memo file from the menu", temp_.File("札.stk"), "menu 40032", InBase("tavimemo.stk"), "tavimemo.stk", true},
        {"ToDo file from the menu", temp_.File("札.stk"), "menu 40042", InBase("ToDo.stk"), "ToDo.stk", true},
        {"memo file by F8", temp_.File("札.stk"), "key F8", InBase("tavimemo.stk"), "tavimemo.stk", true},
        {"ToDo file by Shift+F5", temp_.File("札.stk"), "key Shift+F5", InBase("ToDo.stk"), "ToDo.stk", true},
        {"help, already open", InBase("QiroOrvel.stk"), "menu 40044", InBase("QiroOrvel.stk"),
         "QiroOrvel.stk", false},
        {"a new STK file by Ctrl+I", temp_.File("札.stk"),
         "key Ctrl+I\ndlg file " + ScriptArg(temp_.File("新しい 表.stk")), temp_.File("新しい 表.stk"),
         "新しい 表.stk", false},
        {"open-file dialog cancelled", temp_.File("札.stk"), "menu 40039\ndlg file cancel", "", "", false},
    };
    temp_.Write("札.stk", OldCard);
    temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nquit\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string all = c.actions + "\nwait-children 30\ndump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        ASSERT_EQ(RunHostsim(all, {c.document}, 90), 0);
        Dump main = ReadDump(temp_.File("main"));
        std::vector<std::string> children = main.All("child");
        EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
        if (c.opened.empty()) {
            EXPECT_TRUE(children.empty());
            continue;
        }
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(EndsWith(children[0], U("\" \"" + c.opened + "\""))) << children[0];
        EXPECT_EQ(ChildDump(c.fileName).Get("path"), U(c.opened));
        if (c.created) {
            EXPECT_EQ(temp_.Read("メモ 表\\" + c.fileName), "\xEF\xBB\xBF"); // made with the UTF-8 mark
        } else if (c.opened != InBase("QiroOrvel.stk")) {
            EXPECT_FALSE(Exists(c.opened));
        }
    }
}

// ---- the base folder's shapes ----

// A folder stored with a closing backslash (as a drive root is) gets no second one; a folder
// whose file path is exactly 259 bytes is used; one byte more refuses with the too-long-path
// box, owned by the editor: no file, no host, no code.
TEST_P(MemoScenario, BaseFolderEndingInBackslashAndAtTheLengthLimit)
{
    std::string fits = temp_.Path() + "\\";
    while (fits.size() < 246) fits += "f";
    fits.resize(246); // + "\" + "tavimemo.stk" = 259 bytes
    std::string over = fits.substr(0, 245) + "o" + "o"; // 247 bytes: 260
    ASSERT_TRUE(CreateDirectoryA(fits.c_str(), NULL)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryA(over.c_str(), NULL)) << GetLastError();
    temp_.Write("札.stk", OldCard);
    temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nquit\n");
    struct Case {
        const char *name;
        std::string stored, opened; // opened "" = refused
    } cases[] = {
        {"ends in a backslash", base_ + "\\", base_ + "\\tavimemo.stk"},
        {"exactly at the limit", fits, fits + "\\tavimemo.stk"},
        {"one byte over", over, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetSettingText("BaseDir", c.stored);
        std::string all = "key F8\nwait-children 30\ndump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        ASSERT_EQ(RunHostsim(all, {temp_.File("札.stk")}, 90), 0);
        Dump main = ReadDump(temp_.File("main"));
        EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
        std::vector<std::string> children = main.All("child");
        if (c.opened.empty()) {
            EXPECT_TRUE(children.empty());
            EXPECT_EQ(main.All("box"),
                      std::vector<std::string>{U("QiroOrvel|ベースフォルダのパスが長すぎます。|0x10|editor:1")});
            EXPECT_FALSE(Exists(over + "\\tavimemo.stk"));
            continue;
        }
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(EndsWith(children[0], U("\" \"" + c.opened + "\""))) << children[0];
        EXPECT_TRUE(Exists(c.opened));
        EXPECT_TRUE(main.All("box").empty());
        EXPECT_EQ(ChildDump("tavimemo.stk").Get("path"), U(c.opened));
        DeleteFileA(c.opened.c_str());
    }
    RemoveDirectoryA(fits.c_str());
    RemoveDirectoryA(over.c_str());
}

// A base folder that exists but leaves no room for the files in it (251 bytes: even
// "\ToDo.stk" ends past 259) gets the box of a too long path, not that of a wrong setting, from
// every memo, PIM and link command that needs a file there; owned by the editor, nothing
// written, started or left pending.
TEST_P(MemoScenario, TooLongBaseFolderHasItsOwnBox)
{
    std::string longBase = temp_.Path() + "\\";
    while (longBase.size() < 251) longBase += "l";
    ASSERT_TRUE(CreateDirectoryA(longBase.c_str(), NULL)) << GetLastError();
    SetSettingText("BaseDir", longBase);
    temp_.Write("札.stk", OldCard);
    struct Case {
        const char *name, *verbs;
    } cases[] = {
        {"open memo", "menu 40032"},
        {"today's schedule", "menu 40041"},
        {"to-do list", "menu 40042"},
        {"help", "menu 40044"},
        {"memo from the selection", "select 2 0 2 3\nmenu 40037"},
        {"memo from the clipboard", "clipboard clip\nmenu 40038"},
        {"index registration", "caret 2 0\nmenu 40046\ndlg type title\ndlg key Enter"},
        {"index file from a plain line", "caret 2 0\nmenu 40047"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = std::string(c.verbs) + "\nwait-children 10\ndump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        ASSERT_EQ(RunHostsim(script, {temp_.File("札.stk")}, 60), 0);
        Dump main = ReadDump(temp_.File("main"));
        EXPECT_EQ(main.All("error"), std::vector<std::string>{});
        EXPECT_EQ(main.All("box"), std::vector<std::string>{U("QiroOrvel|ベースフォルダのパスが長すぎます。|0x10|editor:1")});
        EXPECT_TRUE(main.All("child").empty());
        EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
        EXPECT_EQ(main.text, OldCard);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((longBase + "\\*").c_str(), &found);
        int entries = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do entries += strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0;
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        EXPECT_EQ(entries, 0);
    }
    RemoveDirectoryA(longBase.c_str());
}

} // namespace

namespace {

// ---- the status text ----

// A pass refused for the sender's own file leaves its text in the status bar; any later
// command that succeeds (a pass, a capture, a card move, a registration, a jump) leaves none:
// the refusal is over and its text would blame this one.
TEST_P(MemoScenario, SucceedingCommandAfterARefusalLeavesNoStatusText)
{
    const std::string text = OldCard + "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n";
    const std::string sender = temp_.File("送り 表.stk");
    temp_.Write("受け.stk", "");
    struct Case {
        const char *name;
        std::string verbs;
    } cases[] = {
        {"pass card", "caret 2 1\nmenu 40034\ndlg file " + ScriptArg(temp_.File("受け.stk"))},
        {"memo from the selection", "select 2 0 2 3\nmenu 40037"},
        {"memo from the clipboard", "clipboard clip\nmenu 40038"},
        {"card down", "caret 2 1\nmenu 40026"},
        {"card up", "caret 5 1\nmenu 40025"},
        {"card to the top", "caret 5 1\nmenu 40024"},
        {"pin", "caret 2 0\nmenu 40051\ndlg type pin\ndlg key Enter"},
        {"anchor", "caret 2 0\nmenu 40049\ndlg type anchor\ndlg key Enter"},
        {"index registration", "caret 2 0\nmenu 40046\ndlg type title\ndlg key Enter"},
        {"index jump", "caret 2 0\nmenu 40047"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        temp_.Write("送り 表.stk", text);
        std::string script = "caret 2 1\nmenu 40034\ndlg file " + ScriptArg(sender) + "\n"
                             "dump " + ScriptArg(temp_.File("refused")) + "\n" +
                             c.verbs + "\nwait-children 30\n"
                             "activate 1\n"
                             "dump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        ASSERT_EQ(RunHostsim(script, {sender}, 90), 0);
        Dump refused = ReadDump(temp_.File("refused"));
        EXPECT_EQ(refused.Get("status"), U("同一ファイルは指定できません"));
        EXPECT_EQ(refused.text, text);
        Dump main = ReadDump(temp_.File("main"));
        EXPECT_EQ(main.All("error"), std::vector<std::string>{});
        EXPECT_EQ(main.Get("path"), U(sender));
        // The command did its work: the document changed or a host was started.
        EXPECT_TRUE(main.text != text || !main.All("child").empty());
        EXPECT_EQ(main.Get("status"), "");
    }
}

// ---- a host that does not start ----

// The user's host cannot start another one (here its executable has gone from its folder by
// the time the card is passed): the card goes back where it was, selected as before, the status
// bar says so, and no code is left for another window to run later.
TEST_P(MemoScenario, CardStaysWhenNoHostStarts)
{
    std::string hostDir = temp_.File("host 表");
    ASSERT_TRUE(CreateDirectoryA(hostDir.c_str(), NULL));
    std::string exe = hostDir + "\\hostsim.exe";
    std::string dll = hostDir + "\\QiroOrvel.dll";
    ASSERT_TRUE(CopyFileA((BuildDir() + "\\hostsim.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((BuildDir() + "\\QiroOrvel.dll").c_str(), dll.c_str(), FALSE));
    const std::string text = OldCard + "@\r\n2024/01/02(00:00:00)\r\n二枚目ソ\r\n";
    temp_.Write("送り側 ソ.stk", text);
    // The sender goes on once the test has taken the executable away.
    const std::string gone = "Local\\qiro-host-gone-" + std::to_string(GetCurrentProcessId());
    HANDLE goneEvent = CreateEventA(NULL, TRUE, FALSE, gone.c_str());
    ASSERT_NE(goneEvent, (HANDLE)NULL);
    temp_.Write("sender.script", "dump " + ScriptArg(temp_.File("started")) + "\nwait-event " + ScriptArg(gone) +
                                 " 60\ncaret 2 1\nmenu 40034\ndlg file " + ScriptArg(temp_.File("受け.stk")) + "\n"
                                 "wait-status " + ScriptArg("【QiroOrvel】エディタを起動できませんでした。") + "\n"
                                 "dump " + ScriptArg(temp_.File("main")) + "\nquit\n");
    std::string line = "\"" + exe + "\" --plugin \"" + dll + "\" --script \"" + temp_.File("sender.script") +
                       "\" \"" + temp_.File("送り側 ソ.stk") + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION sender;
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &sender));
    for (int waited = 0; waited < 30000 && !Exists(temp_.File("started") + "\\state.txt"); waited += 50)
        Sleep(50);
    EXPECT_TRUE(MoveFileA(exe.c_str(), (exe + ".gone").c_str())) << GetLastError();
    SetEvent(goneEvent);
    EXPECT_EQ(WaitForSingleObject(sender.hProcess, 90000), WAIT_OBJECT_0);
    CloseHandle(sender.hThread);
    CloseHandle(sender.hProcess);
    CloseHandle(goneEvent);

    Dump main = ReadDump(temp_.File("main"));
    EXPECT_EQ(main.All("wait-event"), std::vector<std::string>{"set"});
    EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, text);
    EXPECT_EQ(main.Get("selection"), "0,0-3,0");
    EXPECT_EQ(main.Get("status"), U("【QiroOrvel】エディタを起動できませんでした。"));
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    EXPECT_TRUE(main.All("child").empty());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Profiles, MemoScenario, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
