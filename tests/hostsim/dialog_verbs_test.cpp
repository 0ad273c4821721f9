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
    harness::ResetSettings();
    harness::TempDir dir;
    // box, clipboard and reg also run while a dialog is open (the other verbs would wait).
    std::string script = "test-dialog form\n"
                         "box ok\n"
                         u8"clipboard \"表\"\n"
                         "reg set IsCaret dword 1\n"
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
              (std::vector<std::string>{U("65535|Static|ラベル|-"), U("100|Edit|能\\|表|-"), "101|Button|&Check|1", "102|Button|&A|1",
                                        "103|Button|&B|0", "104|Button|&Nested|-", "105|Button|B&ox|-",
                                        "1|Button|OK|-", "2|Button|Cancel|-", "106|SysListView32||-"}));
    // dlg dump also writes the editor's own dump, taken while the dialog is open.
    harness::Dump firstState = harness::ReadDump(dir.File("first"));
    EXPECT_EQ(firstState.Get("windows"), "1");
    EXPECT_EQ(firstState.All("test-dialog").size(), 0u);
    EXPECT_EQ(firstState.Get("clipboard"), u8"表");
    EXPECT_EQ(firstState.All("reg"), (std::vector<std::string>{"IsCaret|dword|1"}));

    harness::Dump nested = harness::ReadDialogDump(dir.File("nested"));
    EXPECT_EQ(nested.Get("caption"), "Nested");
    EXPECT_EQ(nested.Get("owner"), U("dialog:試験"));

    harness::Dump typed = harness::ReadDialogDump(dir.File("typed"));
    EXPECT_EQ(typed.Get("focus"), "control:100");
    EXPECT_EQ(typed.All("control")[1], U("100|Edit|能ソx|-"));
    EXPECT_EQ(typed.All("control")[2], "101|Button|&Check|0");

    harness::Dump after = harness::ReadDump(dir.File("after"));
    // Each dialog's closing: caption|button|edit text|check|radio|change notifications|minimised.
    // Two texts set (one change each) and two characters typed.
    EXPECT_EQ(after.All("test-dialog"),
              (std::vector<std::string>{U("Nested|cancel|能\\|表|1|A|0|0"), "box|1", U("試験|ok|能ソx|0|B|4|0")}));
    EXPECT_EQ(after.All("box"), (std::vector<std::string>{U("Box|Box text|0x21|dialog:試験")}));
    EXPECT_EQ(after.All("error").size(), 0u);
    harness::ResetSettings();
}

// Keys go to the window that has the focus and through the dialog's own handling: Tab moves the
// focus, Alt+letter presses the control with that access key, arrows step through a group.
TEST(HostsimDialogVerbs, KeysReachTheDialogsOwnHandling)
{
    struct Step {
        const char *keys;
        const char *caption, *focus, *radioA, *radioB;
    } steps[] = {
        {"Tab", "試験", "control:101", "102|Button|&A|1", "103|Button|&B|0"},
        {"Alt+B", "試験", "control:103", "102|Button|&A|0", "103|Button|&B|1"},
        {"Up", "試験", "control:102", "102|Button|&A|1", "103|Button|&B|0"},
        {"Alt+N", "Nested", "control:100", "102|Button|&A|1", "103|Button|&B|0"},
        {"Esc", "試験", "control:104", "102|Button|&A|1", "103|Button|&B|0"},
    };
    harness::TempDir dir;
    std::string script = "test-dialog form\n";
    int n = 0;
    for (const Step &s : steps)
        script += std::string("dlg key ") + s.keys + "\ndlg dump " + ScriptArg(dir.File(std::to_string(++n))) + "\n";
    script += "dlg key Esc\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    n = 0;
    for (const Step &s : steps) {
        harness::Dump d = harness::ReadDialogDump(dir.File(std::to_string(++n)));
        EXPECT_EQ(d.Get("caption"), U(s.caption)) << s.keys;
        EXPECT_EQ(d.Get("focus"), s.focus) << s.keys;
        std::vector<std::string> controls = d.All("control");
        ASSERT_GE(controls.size(), 5u) << s.keys;
        EXPECT_EQ(controls[3], s.radioA) << s.keys;
        EXPECT_EQ(controls[4], s.radioB) << s.keys;
    }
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

// A dialog verb waits for a dialog, then gives up with an error and the script goes on. The
// wait is the script's own dialog limit (10 s unless `limits` says otherwise).
TEST(HostsimDialogVerbs, WithoutADialogTheVerbFailsAfterItsWait)
{
    harness::TempDir dir;
    std::string script = "limits 0 1500\n" // no time: an error, the limits stay
                         "limits 20000 1500\n"
                         "dlg click 1\n"
                         "dlg nonsense\n"
                         "type \"a\"\n"
                         "dump " + ScriptArg(dir.File("d")) + "\n"
                         "quit\n";
    DWORD start = GetTickCount();
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    EXPECT_GE(GetTickCount() - start, 1500u);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.text, "a");
    EXPECT_EQ(d.All("error"), (std::vector<std::string>{"limits: no time 0 1500", "dlg click timeout",
                                                        "unknown verb: dlg nonsense"}));
}

// Rows are selected, double-clicked and right-clicked as with the mouse; the dialog hears of
// each through its notifications; placement, column widths and marks show in dialog.txt.
TEST(HostsimDialogVerbs, ListViewRowsMenusAndThePlacement)
{
    harness::TempDir dir;
    std::string script = "test-dialog form\n"
                         "dlg row 106 1\n"
                         "dlg colwidth 106 0 77\n"
                         "dlg move 20 30 400 300\n"
                         "dlg dump " + ScriptArg(dir.File("placed")) + "\n"
                         "dlg menu 106 2 203\n" // in the submenu
                         "dlg menu 106 0 999\n" // no such item: the menu is left
                         "dlg dblclick 106 0\n"
                         "dlg row 106 5\n"
                         "dlg minimize\n"
                         "dlg dump " + ScriptArg(dir.File("minimized")) + "\n"
                         "dlg close\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);

    harness::Dump placed = harness::ReadDialogDump(dir.File("placed"));
    EXPECT_EQ(placed.Get("rect"), "20,30,420,330");
    EXPECT_EQ(placed.Get("focus"), "control:106");
    EXPECT_EQ(placed.Get("active"), U("dialog:試験"));
    EXPECT_EQ(placed.Get("columns"), "106|77|60");
    EXPECT_EQ(placed.All("row"),
              (std::vector<std::string>{U("106|0|表ソ|1|10|-"), "106|1|b\\|x|2|20|SF", "106|2|c|3|-30|-"}));
    EXPECT_EQ(placed.Get("minimized"), "");

    harness::Dump minimized = harness::ReadDialogDump(dir.File("minimized"));
    EXPECT_EQ(minimized.Get("minimized"), "1");
    EXPECT_EQ(minimized.All("row")[0], U("106|0|表ソ|1|10|SF"));

    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("test-dialog"),
              (std::vector<std::string>{"select|1", "select|2", "menu|203|2", "select|0", "menu|0|0", "dblclick|0",
                                        "activate|0", U("試験|close|能\\|表|1|A|0|1")}));
    EXPECT_EQ(after.All("error"), (std::vector<std::string>{"dlg menu: no item 999", "dlg: no row 5"}));
}

// A verb whose command never returns by itself runs out of time once the script has left it
// alone for its limit (20 s, here 2 s by `limits`; verbs run inside its dialog for longer keep
// it alive): the error names it, the thread's dialogs are cancelled and the script goes on.
// Alt keys and F10 reach the editor without putting it into menu mode.
TEST(HostsimDialogVerbs, AStuckDialogIsCancelledAtTheVerbsTimeLimit)
{
    harness::TempDir dir;
    std::string script = "limits 2000 1000\n"
                         "key Alt+F6\n"
                         "key Shift+F10\n"
                         "key F10\n"
                         "test-dialog form\n"
                         "sleep 1000\n"
                         "sleep 1000\n"
                         "sleep 1000\n"
                         "dlg click 104\n"
                         "dump " + ScriptArg(dir.File("d")) + "\n"
                         "quit\n";
    DWORD start = GetTickCount();
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    // Three sleeps of 1 s, each shorter than the limit, add up to more than it: the dialog
    // lasts until 2 s after the last one.
    EXPECT_GE(GetTickCount() - start, 5000u);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.Get("keys"), "Alt+F6,Shift+F10,F10");
    EXPECT_EQ(d.All("test-dialog"),
              (std::vector<std::string>{U("Nested|cancel|能\\|表|1|A|0|0"), U("試験|cancel|能\\|表|1|A|0|0")}));
    EXPECT_EQ(d.All("error"), (std::vector<std::string>{"test-dialog timeout"}));
}

// The system folder browser: a folder chosen (Japanese, with a blank), Cancel, a place with no
// file-system path, and a folder that cannot be selected (an error, then Cancel).
TEST(HostsimDialogVerbs, FolderBrowserChoosesCancelsAndOffersAPlaceWithoutAPath)
{
    harness::TempDir dir(harness::DriveCTempRoot()); // the browser walks its tree to the folder
    const std::string folder = dir.File("表 ソ");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    std::string script = "test-dialog browse\n"
                         "dlg dump " + ScriptArg(dir.File("shown")) + "\n"
                         "dlg browse " + ScriptArg(folder) + "\n"
                         "test-dialog browse\n"
                         "dlg browse cancel\n"
                         "test-dialog browse\n"
                         "dlg browse nonfs\n"
                         "test-dialog browse\n"
                         "dlg browse " + ScriptArg(dir.File("missing")) + "\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 90), 0);
    harness::Dump shown = harness::ReadDialogDump(dir.File("shown"));
    EXPECT_EQ(shown.Get("title"), U("試験フォルダの選択"));
    EXPECT_EQ(shown.Get("owner"), "editor:1");
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("test-dialog"),
              (std::vector<std::string>{U("browse|" + folder), "browse|cancel", "browse|nopath", "browse|cancel"}));
    EXPECT_EQ(after.All("error"), (std::vector<std::string>{U("dlg browse: cannot select " + dir.File("missing"))}));
}

// dlg wait-enabled goes on once the control can be used (the form's buttons at once), dlg
// wait-hidden waits out its time on a control that stays shown; a control the dialog does not
// have is an error, and the script goes on.
TEST(HostsimDialogVerbs, WaitEnabledGoesOnOnceTheControlCanBeUsed)
{
    harness::TempDir dir;
    std::string script = "test-dialog form\n"
                         "dlg wait-enabled 104 5\n"
                         "dlg wait-hidden 104 1\n"
                         "dlg wait-enabled 999\n"
                         "dlg key Esc\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("wait-enabled"), std::vector<std::string>{"done"});
    EXPECT_EQ(after.All("wait-hidden"), std::vector<std::string>{"timeout"});
    EXPECT_EQ(after.All("error"), (std::vector<std::string>{"wait-hidden timeout", "dlg: no control 999"}));
    EXPECT_EQ(after.All("test-dialog"), std::vector<std::string>{U("試験|cancel|能\\|表|1|A|0|0")});
}
