// The dlg verbs through hostsim.exe on hostsim's own test dialogs (`test-dialog`): a form with
// an edit box, a check box, radio buttons and buttons that open a nested dialog and a box, and
// the system's open-file dialog.
#include <gtest/gtest.h>

#include "harness/harness.h"

using harness::ScriptArg;

namespace {

std::string U(const std::string &ansi) { return harness::Utf8(harness::Wide(ansi)); }

} // namespace

// Keys, clicks and texts reach the controls as a user's would; a click that opens a nested
// dialog or a box returns first, so the next verbs drive what it opened.
TEST(HostsimDialogVerbs, DriveAFormItsNestedDialogAndItsBox)
{
    harness::TempDir dir;
    std::string script = "box ok\n"
                         "test-dialog form\n"
                         "dlg dump " + ScriptArg(dir.File("first")) + "\n"
                         u8"dlg set 100 \"表|ソ\"\n"
                         "dlg click 101\n"
                         "dlg click 103\n"
                         "dlg click 104\n"
                         "dlg dump " + ScriptArg(dir.File("nested")) + "\n"
                         "dlg key Esc\n"
                         "dlg click 105\n"
                         u8"dlg set 100 \"能\"\n"
                         u8"dlg type \"ソx\"\n"
                         "dlg dump " + ScriptArg(dir.File("typed")) + "\n"
                         "dlg key Enter\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);

    harness::Dump first = harness::ReadDialogDump(dir.File("first"));
    EXPECT_EQ(first.Get("caption"), U("試験"));
    EXPECT_EQ(first.Get("owner"), "editor:1");
    EXPECT_EQ(first.Get("focus"), "control:100");
    EXPECT_EQ(first.All("control"),
              (std::vector<std::string>{U("100|Edit|能\\|表|-"), "101|Button|&Check|1", "102|Button|&A|1",
                                        "103|Button|&B|0", "104|Button|&Nested|-", "105|Button|B&ox|-",
                                        "1|Button|OK|-", "2|Button|Cancel|-"}));
    // dlg dump also writes the editor's own dump, taken while the dialog is open.
    EXPECT_EQ(harness::ReadDump(dir.File("first")).Get("windows"), "1");
    EXPECT_EQ(harness::ReadDump(dir.File("first")).All("test-dialog").size(), 0u);

    harness::Dump nested = harness::ReadDialogDump(dir.File("nested"));
    EXPECT_EQ(nested.Get("caption"), "Nested");
    EXPECT_EQ(nested.Get("owner"), U("dialog:試験"));

    harness::Dump typed = harness::ReadDialogDump(dir.File("typed"));
    EXPECT_EQ(typed.Get("focus"), "control:100");
    EXPECT_EQ(typed.All("control")[0], U("100|Edit|能ソx|-"));
    EXPECT_EQ(typed.All("control")[1], "101|Button|&Check|0");

    harness::Dump after = harness::ReadDump(dir.File("after"));
    // Each dialog's closing: caption|button|edit text|check|radio|change notifications. Two
    // texts set (one change each) and two characters typed.
    EXPECT_EQ(after.All("test-dialog"),
              (std::vector<std::string>{U("Nested|cancel|能\\|表|1|A|0"), U("試験|ok|能ソx|0|B|4")}));
    EXPECT_EQ(after.All("box"), (std::vector<std::string>{U("Box|Box text|0x21|dialog:試験")}));
    EXPECT_EQ(after.All("error").size(), 0u);
}

TEST(HostsimDialogVerbs, OpenFileDialogShowsItsFolderAndFiltersAndTakesANewName)
{
    harness::TempDir dir;
    const std::string folder = dir.File("表 ソ");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string chosen = folder + "\\新 規.stk"; // does not exist
    std::string script = "test-dialog open " + ScriptArg(folder) + "\n"
                         "dlg dump " + ScriptArg(dir.File("shown")) + "\n"
                         "dlg file " + ScriptArg(chosen) + "\n"
                         "test-dialog open\n"
                         "dlg file cancel\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump shown = harness::ReadDialogDump(dir.File("shown"));
    EXPECT_EQ(shown.Get("caption"), U("試験ファイル"));
    EXPECT_EQ(shown.Get("owner"), "editor:1");
    EXPECT_EQ(shown.Get("folder"), U(folder));
    EXPECT_EQ(shown.Get("filter"), U("1|STKファイル(*.stk)|すべてのファイル(*.*)"));
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("test-dialog"), (std::vector<std::string>{U("open|" + chosen), "open|cancel"}));
    EXPECT_EQ(after.All("error").size(), 0u);
}

// A dialog verb waits for a dialog, then gives up with an error and the script goes on.
TEST(HostsimDialogVerbs, WithoutADialogTheVerbFailsAfterItsWait)
{
    harness::TempDir dir;
    std::string script = "dlg click 1\n"
                         "dlg nonsense\n"
                         "type \"a\"\n"
                         "dump " + ScriptArg(dir.File("d")) + "\n"
                         "quit\n";
    DWORD start = GetTickCount();
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    EXPECT_GE(GetTickCount() - start, 10000u);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.text, "a");
    EXPECT_EQ(d.All("error"), (std::vector<std::string>{"dlg click: no dialog", "unknown verb: dlg nonsense"}));
}
