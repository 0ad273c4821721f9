// Read-only documents as a user meets them: the shipped DLL in hostsim.exe, every command of the
// menu run from the menu or its shortcut key in a read-only notebook, a memo capture in a
// read-only memo file, hand-overs arriving in read-only files and 修復 in a read-only index.
// A command that would change the document refuses before it changes anything, with the status
// text and no dialog; a reading command does its work; an arrival inserts nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

const char Refusal[] = "【QiroOrvel】読み取り専用のため変更できません。";
const char TakenBack[] = "【QiroOrvel】カードを渡せなかったため元に戻しました。";
const char RefusedBack[] = "【QiroOrvel】送り先が読み取り専用のため、カードを元に戻しました。";
const char Bom[] = "\xEF\xBB\xBF";

std::string U(const std::string &ansi) { return Utf8(Wide(ansi)); }

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The notebook of the command table, UTF-8 with LF line breaks: text above the first card, a
// card with an anchor line, a pin line and an index line to another notebook, a second card
// with the same pin, and the anchor card.
const std::wstring Notebook = L"前書き 表😀\n"                                  // 0
                              L"@\n2024/01/01(00:00:01)\n表の札 😀\n本文 ソ能\n"  // 1-4
                              L"anc=錨\"2024/01/01(00:00:09)\"\n"                // 5
                              L"pin=針\"2024/01/01(00:00:08)\"\n"                // 6
                              L"索引\t%ORVELPATH%\\他 表.stk\"2024/02/02(00:00:02)\"\n" // 7
                              L"@\n2024/01/01(00:00:02)\n能の札\n"               // 8-10
                              L"pin=針\"2024/01/01(00:00:08)\"\n"                // 11
                              L"@\n2024/01/01(00:00:09)\nanc=錨\n\n";           // 12-15

// The base folder "base 表" in the plug-in's key with the private shortcuts on; every host the
// plug-in starts runs the child script (dump into child\{file}, quit).
class ReadOnlyBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("base 表");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }

    std::string InBase(const std::string &name) const { return base_ + "\\" + name; }
    void WriteInBase(const std::string &name, const std::string &bytes) const { temp_.Write("base 表\\" + name, bytes); }
    std::string ReadInBase(const std::string &name) const { return temp_.Read("base 表\\" + name); }
    // A file the user may not write: the host opens it read-only.
    void MakeReadOnly(const std::string &path) const
    {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
    }
    Dump ChildDump(const std::string &fileName) const { return ReadDump(temp_.File("child") + "\\" + fileName); }
    // hostsim.exe with `args` and the script; its own dump goes to "main".
    Dump Run(const std::string &script, std::vector<std::string> args)
    {
        std::string all = script + "dump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        EXPECT_EQ(RunHostsim(all, args, 120), 0);
        return ReadDump(temp_.File("main"));
    }

    TempDir temp_;
    std::string base_;
};

template <class CaseType>
class ReadOnlyCases : public ReadOnlyBase,
                      public ::testing::WithParamInterface<std::tuple<CaseType, std::string>> {
protected:
    static const CaseType &Case() { return std::get<0>(ReadOnlyCases::GetParam()); }
    HostsimProfile profile_{std::get<1>(ReadOnlyCases::GetParam())};
};

struct CaseAndProfileName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    }
};

class ReadOnlyScenario : public ReadOnlyBase, public ::testing::WithParamInterface<std::string> {
protected:
    HostsimProfile profile_{GetParam()};
};

// ---- every command of the menu in a read-only notebook ----

struct CommandCase {
    const char *name;
    int line, col;           // the caret before the command
    std::string verbs;       // the command from the menu or its key, and its dialog answered
    bool refused;            // a command that would change the document
    const char *caret;       // afterwards; "" = where it was
    const char *selection;   // afterwards
    std::string dialog;      // the caption of the dialog the command opened (UTF-8), "" = none
    std::string started;     // the file the started host was given (ANSI), "" = none
    int listRow = -1;        // the card list's selected row
};

void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

class ReadOnlyScenarioCommand : public ReadOnlyCases<CommandCase> {};

// The notebook opened read-only (--read-only); hosts are logged, not started (--log-starts).
// Its text and file stay byte for byte and unmodified whatever the command; a changing command
// leaves the refusal in the status bar, the caret where it was, and opens no dialog or box and
// starts nothing; a reading command shows no refusal and does its work.
TEST_P(ReadOnlyScenarioCommand, ChangesNothingAndRefusesOnlyWhatWouldChange)
{
    const CommandCase &c = Case();
    const std::string bytes = Bom + Utf8(Notebook);
    WriteInBase("表 帳.stk", bytes);
    WriteInBase("他 表.stk", "@\n2024/02/02(00:00:02)\n他の札\n");
    WriteInBase("QiroOrvel.stk", "@\n2024/01/01(00:00:00)\nヘルプ\n");
    std::string script = u8"clipboard \"貼る😀\"\ncaret " + std::to_string(c.line) + " " + std::to_string(c.col) +
                         "\n" + c.verbs + "\n";
    if (!c.dialog.empty()) {
        size_t answer = script.rfind("dlg ");
        script.insert(answer, "dlg dump " + ScriptArg(temp_.File("dialog")) + "\n");
    }
    Dump main = Run(script, {"--log-starts", "--read-only", InBase("表 帳.stk")});

    EXPECT_EQ(main.wideText, Notebook);
    EXPECT_EQ(ReadInBase("表 帳.stk"), bytes);
    EXPECT_EQ(main.Get("modified"), "0");
    EXPECT_EQ(main.Get("readonly"), "1");
    EXPECT_EQ(main.Get("status"), c.refused ? U(Refusal) : "");
    const std::string at = std::to_string(c.line) + "," + std::to_string(c.col);
    EXPECT_EQ(main.Get("caret.logical"), *c.caret ? c.caret : at);
    EXPECT_EQ(main.Get("selection"), c.selection);
    EXPECT_TRUE(main.All("box").empty());
    EXPECT_EQ(main.All("error"), std::vector<std::string>{}); // no dialog was left open
    if (!c.dialog.empty()) {
        Dump dialog = ReadDialogDump(temp_.File("dialog"));
        EXPECT_EQ(dialog.Get("caption"), c.dialog);
        if (c.listRow >= 0) {
            std::vector<std::string> selected;
            for (const std::string &row : dialog.All("row"))
                if (EndsWith(row, "|SF") || EndsWith(row, "|S"))
                    selected.push_back(row.substr(0, row.find('|', 5)));
            EXPECT_EQ(selected, std::vector<std::string>{"1000|" + std::to_string(c.listRow)});
        }
    }
    std::vector<std::string> children = main.All("child");
    if (c.started.empty()) {
        EXPECT_TRUE(children.empty());
        EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    } else {
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(EndsWith(children[0], U("\\" + c.started + "\""))) << children[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadOnlyScenarioCommand,
    ::testing::Combine(::testing::Values(
        // The commands that would change the document.
        CommandCase{"InsertAbove", 3, 1, "menu 40022", true, "", "none", "", ""},
        CommandCase{"InsertBelow", 3, 1, "key Shift+F6", true, "", "none", "", ""},
        CommandCase{"InsertAtTop", 3, 1, "key Ctrl+Shift+F6", true, "", "none", "", ""},
        CommandCase{"MoveToTop", 10, 1, "key Shift+F7", true, "", "none", "", ""},
        CommandCase{"MoveUp", 10, 1, "key Ctrl+Shift+Up", true, "", "none", "", ""},
        CommandCase{"MoveDown", 3, 1, "menu 40026", true, "", "none", "", ""},
        CommandCase{"Delete", 3, 1, "box yes\nkey F7", true, "", "none", "", ""},
        CommandCase{"Pass", 3, 1, "menu 40034", true, "", "none", "", ""},
        CommandCase{"Restamp", 3, 1, "key Ctrl+Shift+T", true, "", "none", "", ""},
        CommandCase{"MoveToDone", 4, 1, "key Ctrl+F5", true, "", "none", "", ""},
        CommandCase{"ClipboardCard", 4, 1, "key F12", true, "", "none", "", ""},
        CommandCase{"SetAnchor", 4, 1, "menu 40049", true, "", "none", "", ""},
        CommandCase{"SetPin", 4, 1, "key Ctrl+F10", true, "", "none", "", ""},
        // The commands that read it, or change another file.
        CommandCase{"ShowList", 3, 1, "key Ctrl+L\ndlg key Esc", false, "", "none", U("Card: 3枚 表 帳.stk"), "", 0},
        CommandCase{"StkListJump", 10, 1, "key Ctrl+Enter\ndlg key Esc", false, "", "none", U("Card: 3枚 表 帳.stk"), "", 1},
        CommandCase{"PrevCard", 10, 1, "key Ctrl+Up", false, "1,0", "none", "", ""},
        CommandCase{"NextCard", 3, 1, "menu 40028", false, "8,0", "none", "", ""},
        CommandCase{"SelectCard", 3, 1, "key Ctrl+B", false, "8,0", "1,0-8,0", "", ""},
        CommandCase{"OpenMemo", 3, 1, "key F8", false, "", "none", "", "tavimemo.stk"},
        CommandCase{"Settings", 3, 1, "menu 40036\ndlg key Esc", false, "", "none", "QiroOrvel", ""},
        CommandCase{"MemoFromSelection", 3, 0, "select 3 0 3 3\nmenu 40037", false, "3,3", "3,0-3,3", "",
                    "tavimemo.stk"},
        CommandCase{"MemoFromClipboard", 3, 1, "key Ctrl+Shift+V", false, "", "none", "", "tavimemo.stk"},
        CommandCase{"OpenStk", 3, 1, "key Ctrl+I\ndlg file cancel", false, "", "none", U("STKファイルの指定"), ""},
        CommandCase{"Favorites", 3, 1, "key Ctrl+Shift+I\ndlg key Esc", false, "", "none", U("お気に入り"), ""},
        CommandCase{"TodaySchedule", 3, 1, "key F5", false, "", "none", "", "nissi.stk"},
        CommandCase{"TodoList", 3, 1, "menu 40042", false, "", "none", "", "ToDo.stk"},
        CommandCase{"Help", 3, 1, "menu 40044", false, "", "none", "", "QiroOrvel.stk"},
        CommandCase{"RegisterIndex", 3, 1, u8"key Ctrl+F9\ndlg type \"題😀\"\ndlg key Enter", false, "", "none",
                    U("インデックスのタイトル"), "index.stk"},
        CommandCase{"IndexJump", 7, 1, "key F9", false, "", "none", "", "他 表.stk"},
        CommandCase{"AnchorCard", 5, 1, "key Shift+F9", false, "14,0", "none", "", ""},
        CommandCase{"CyclePins", 6, 1, "key F10", false, "11,0", "none", "", ""},
        CommandCase{"SearchShelf", 3, 1, "key Ctrl+Shift+L\ndlg key Esc", false, "", "none", U("本棚: 0件"), ""},
        CommandCase{"Backlinks", 3, 1, "menu 40053\ndlg key Esc", false, "", "none", U("本棚: 0件"), ""},
        CommandCase{"CheckLinks", 3, 1, "menu 40054\ndlg key Esc", false, "", "none", U("本棚: 0件"), ""}),
        ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

// ---- a memo capture in the read-only memo file itself ----

struct CaptureCase {
    const char *name;
    std::string verbs;
};

void PrintTo(const CaptureCase &c, std::ostream *os) { *os << c.name; }

class ReadOnlyScenarioMemoFile : public ReadOnlyCases<CaptureCase> {};

// The memo file is the current document, made read-only by the verb: the capture refuses, the
// block is never written, no host is started, the memo file stays as it was.
TEST_P(ReadOnlyScenarioMemoFile, CaptureRefusesAndWritesNothing)
{
    const std::string memo = std::string(Bom) + Utf8(L"@\n2024/01/01(00:00:00)\n旧札 表😀\n本文\n");
    WriteInBase("tavimemo.stk", memo);
    Dump main = Run(u8"read-only on\nclipboard \"貼る😀\"\n" + Case().verbs + "\nwait-children 30\n",
                    {InBase("tavimemo.stk")});

    EXPECT_EQ(main.text, memo);
    EXPECT_EQ(ReadInBase("tavimemo.stk"), memo);
    EXPECT_EQ(main.Get("modified"), "0");
    EXPECT_EQ(main.Get("status"), U(Refusal));
    EXPECT_TRUE(main.All("child").empty());
    EXPECT_EQ(main.Get("handover"), "0,0,0");
}

INSTANTIATE_TEST_SUITE_P(Captures, ReadOnlyScenarioMemoFile,
                         ::testing::Combine(::testing::Values(CaptureCase{"Selection", "select 2 0 2 2\nmenu 40037"},
                                                              CaptureCase{"Clipboard", "key Ctrl+Shift+V"}),
                                            ::testing::ValuesIn(HostProfiles)),
                         CaseAndProfileName());

// ---- hand-overs arriving in read-only files ----

struct ArrivalCase {
    const char *name;
    const char *file; // in the base folder, read-only by its attribute
    std::string verbs;
};

void PrintTo(const ArrivalCase &c, std::ostream *os) { *os << c.name; }

class ReadOnlyScenarioArrival : public ReadOnlyCases<ArrivalCase> {};

// A memo captured or a card filed in a writable notebook goes to its file, which the started
// host opens read-only: the arrival inserts nothing and says why; the file stays as it was,
// and the notebook it came from too.
TEST_P(ReadOnlyScenarioArrival, InsertsNothing)
{
    const ArrivalCase &c = Case();
    const std::string target = std::string(Bom) + Utf8(L"@\n9999/99/99(99:99:99)\n//未整理情報\n残る 表😀\n");
    WriteInBase(c.file, target);
    MakeReadOnly(InBase(c.file));
    const std::string notebook = "@\r\n2024/01/01(00:00:01)\r\n表の札\r\n本文 ソ\r\n";
    temp_.Write("札 能.stk", notebook);
    Dump main = Run(u8"clipboard \"貼る😀\"\n" + c.verbs + "\nwait-children 60\n", {temp_.File("札 能.stk")});

    ASSERT_EQ(main.All("child").size(), 1u);
    EXPECT_EQ(main.All("wait-children"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, notebook);
    Dump arrived = ChildDump(c.file);
    EXPECT_EQ(arrived.Get("readonly"), "1");
    EXPECT_EQ(arrived.text, target);
    EXPECT_EQ(arrived.Get("modified"), "0");
    EXPECT_EQ(arrived.Get("status"), U(Refusal));
    EXPECT_EQ(ReadInBase(c.file), target);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, ReadOnlyScenarioArrival,
    ::testing::Combine(::testing::Values(ArrivalCase{"MemoFromSelection", "tavimemo.stk", "select 2 0 2 3\nmenu 40037"},
                                         ArrivalCase{"MemoFromClipboard", "tavimemo.stk", "key Ctrl+Shift+V"},
                                         ArrivalCase{"IndexFiling", "index.stk",
                                                     u8"caret 2 1\nkey Ctrl+F9\ndlg type \"題\"\ndlg key Enter"}),
                       ::testing::ValuesIn(HostProfiles)),
    CaseAndProfileName());

// A card passed to a notebook its host opens read-only stays out of it and goes back to its
// sender at once, not at its time limit (a day): the card is where it was, the caret below it,
// with the status text, and saved the sender's file holds it as before.
TEST_P(ReadOnlyScenario, ACardPassedToAReadOnlyNotebookComesBack)
{
    SetSettingDword("PassTimeout", 86400);
    const std::string sender = "@\r\n2024/01/01(00:00:00)\r\n一枚目 表\r\n"
                               "@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n"
                               "@\r\n2024/01/03(00:00:00)\r\n次の札 能\r\n";
    const std::string receiver = std::string(Bom) + Utf8(L"@\n2024/03/03(00:00:00)\n受け側 😀\n");
    temp_.Write("送り 表.stk", sender);
    temp_.Write("受け 能.stk", receiver);
    MakeReadOnly(temp_.File("受け 能.stk"));
    Dump main = Run("caret 4 0\nkey Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File("受け 能.stk")) + "\n"
                    "wait-children 60\nwait-status " + ScriptArg(RefusedBack) + " 60\nsave\n",
                    {temp_.File("送り 表.stk")});

    Dump arrived = ChildDump("受け 能.stk");
    EXPECT_EQ(arrived.Get("readonly"), "1");
    EXPECT_EQ(arrived.text, receiver);
    EXPECT_EQ(arrived.Get("status"), U(Refusal));
    EXPECT_EQ(temp_.Read("受け 能.stk"), receiver);

    EXPECT_EQ(main.All("wait-status"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.text, sender);
    EXPECT_EQ(main.Get("selection"), "none");
    EXPECT_EQ(main.Get("caret.logical"), "6,0");
    EXPECT_EQ(main.Get("status"), U(RefusedBack));
    EXPECT_EQ(temp_.Read("送り 表.stk"), sender);
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    EXPECT_EQ(main.All("error"), std::vector<std::string>{});
}

// The sender's own notebook made read-only while its card is away (no host takes it: hosts
// are logged, not started): at its time the card cannot go back, so it waits, and the status
// says why; made writable again, the card goes back where it was, selected. The time is a day,
// ended by the plug-in's tick count moved ahead once the notebook is read-only.
TEST_P(ReadOnlyScenario, ACardTakenBackWaitsWhileItsNotebookIsReadOnly)
{
    SetSettingDword("PassTimeout", 86400);
    const std::string sender = "@\r\n2024/01/01(00:00:00)\r\n一枚目 表\r\n"
                               "@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n"
                               "@\r\n2024/01/03(00:00:00)\r\n次の札 能\r\n";
    const std::string away = "@\r\n2024/01/01(00:00:00)\r\n一枚目 表\r\n"
                             "@\r\n2024/01/03(00:00:00)\r\n次の札 能\r\n";
    temp_.Write("送り 表.stk", sender);
    temp_.Write("受け 能.stk", "");
    Dump main = Run("caret 4 0\nkey Ctrl+Shift+P\ndlg file " + ScriptArg(temp_.File("受け 能.stk")) + "\n"
                    "read-only on\nticks-ahead 86401000\nwait-status " + ScriptArg(Refusal) + " 60\n"
                    "dump " + ScriptArg(temp_.File("held")) + "\n"
                    "read-only off\nwait-status " + ScriptArg(TakenBack) + " 60\nsave\n",
                    {"--log-starts", temp_.File("送り 表.stk")});

    Dump held = ReadDump(temp_.File("held"));
    EXPECT_EQ(held.text, away);
    EXPECT_EQ(held.Get("modified"), "1");
    EXPECT_EQ(main.All("wait-status"), (std::vector<std::string>{"done", "done"}));
    EXPECT_EQ(main.text, sender);
    EXPECT_EQ(main.Get("selection"), "none");
    EXPECT_EQ(main.Get("caret.logical"), "6,0");
    EXPECT_EQ(temp_.Read("送り 表.stk"), sender);
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    EXPECT_EQ(main.All("error"), std::vector<std::string>{});
}

// ---- 修復 in a read-only document ----

// The index holds a link whose card now stands in another file; 修復 (enabled once the row is
// in) refuses in the read-only index: the line, the file and the row stay.
TEST_P(ReadOnlyScenario, RepairChangesNothing)
{
    ASSERT_TRUE(CreateDirectoryA(InBase("新 能").c_str(), NULL));
    WriteInBase("新 能\\着.stk", std::string(Bom) + Utf8(L"@\n2024/01/01(00:00:01)\n着いた札 😀\n"));
    const std::string index = std::string(Bom) + Utf8(L"@\n2024/05/05(05:05:05)\n索引の札\n"
                                                      L"一つ 😀\t%ORVELPATH%\\旧.stk\"2024/01/01(00:00:01)\"\n");
    WriteInBase("index.stk", index);
    Dump main = Run("read-only on\ncaret 3 2\nmenu 40054\ndlg wait-enabled 1003 60\ndlg click 1003\n"
                    "dlg dump " + ScriptArg(temp_.File("shelf")) + "\ndlg key Esc\n",
                    {InBase("index.stk")});

    Dump shelf = ReadDialogDump(temp_.File("shelf"));
    EXPECT_EQ(shelf.Get("caption"), U("本棚: 1件"));
    EXPECT_EQ(shelf.All("row").size(), 1u);
    EXPECT_EQ(main.All("wait-enabled"), std::vector<std::string>{"done"});
    EXPECT_EQ(main.Get("status"), U(Refusal));
    EXPECT_EQ(main.text, index);
    EXPECT_EQ(main.Get("modified"), "0");
    EXPECT_EQ(main.Get("caret.logical"), "3,2");
    EXPECT_EQ(ReadInBase("index.stk"), index);
    EXPECT_EQ(main.All("error"), std::vector<std::string>{});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Profiles, ReadOnlyScenario, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
