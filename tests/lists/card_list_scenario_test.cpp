// The card list as a user meets it: the shipped DLL in hostsim.exe on real CP932 files, the
// list opened from the menu and by its shortcuts, driven with the dlg verbs, checked on the
// dumps of the list and of the editor, on the clipboard, the settings and started hosts.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "harness/harness.h"

using harness::ScriptArg;

namespace {

std::string U(const std::string &ansi) { return harness::Utf8(harness::Wide(ansi)); }

// Line breaks as the dumps write them.
std::string Escaped(const std::string &utf8)
{
    std::string out;
    for (char c : utf8) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

const char *const Five = "前書き\r\n"
                         "@\r\n2004/05/01(10:00:00)\r\n表の札\r\n本文\r\n"
                         "@\r\n2004/05/02(11:00:00)\r\nソの札\r\n"
                         "@\r\n2004/05/03(12:00:00)\r\n能の札\r\n本文\r\n本文\r\n"
                         "@\r\n2004/05/04(13:00:00)\r\n四\r\n"
                         "@\r\n2004/05/05(14:00:00)\r\n五\r\n";

// The work area of the monitor the stand-in's windows are on (the slot's one screen).
RECT WorkArea()
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

std::string Rect(long l, long t, long r, long b)
{
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
}

class CardListScenario : public ::testing::Test, public ::testing::WithParamInterface<std::string> {
protected:
    harness::HostsimProfile profile_{GetParam()}; // each scenario under both profiles
    void SetUp() override
    {
        harness::ResetSettings();
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        dir_.Write("表ソ.stk", Five);
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        harness::ResetSettings();
    }
    std::string Doc() const { return dir_.File("表ソ.stk"); }
    std::string Dir(const std::string &name) const { return ScriptArg(dir_.File(name)); }
    harness::TempDir dir_;
};

} // namespace

// Opening leaves caret, selection and scroll as they were; Down twice steps the editor card by
// card while the keyboard stays with the list; Esc keeps the last card.
TEST_P(CardListScenario, ArrowsStepTheEditorAndEscKeepsTheLastCard)
{
    std::string script = "select 11 0 11 2\n"
                         "dump " + Dir("before") + "\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("open") + "\n"
                         "dlg key Down\n"
                         "dlg dump " + Dir("down1") + "\n"
                         "dlg key Down\n"
                         "dlg dump " + Dir("down2") + "\n"
                         "dlg key Esc\n"
                         "dump " + Dir("after") + "\n"
                         "menu 40021\n"
                         "dlg dblclick 1000 3\n"
                         "dump " + Dir("clicked") + "\n"
                         "menu 40021\n"
                         "dlg key End\n"
                         "dlg dump " + Dir("end") + "\n"
                         "dlg key Home\n"
                         "dlg dump " + Dir("home") + "\n"
                         "dlg key Esc\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {"--lines", "6", Doc()}), 0);

    harness::Dump before = harness::ReadDump(dir_.File("before"));
    harness::Dump open = harness::ReadDialogDump(dir_.File("open"));
    harness::Dump openEditor = harness::ReadDump(dir_.File("open"));
    EXPECT_EQ(open.Get("caption"), U("Card: 5枚 表ソ.stk"));
    EXPECT_EQ(open.Get("owner"), "editor:1");
    EXPECT_EQ(open.Get("focus"), "control:1000");
    EXPECT_EQ(open.All("row"),
              (std::vector<std::string>{"1000|0|2004/05/01(10:00:00)|" + U("表の札") + "|-|SF",
                                        "1000|1|2004/05/02(11:00:00)|" + U("ソの札") + "|-|-",
                                        "1000|2|2004/05/03(12:00:00)|" + U("能の札") + "|-|-",
                                        "1000|3|2004/05/04(13:00:00)|" + U("四") + "|-|-",
                                        "1000|4|2004/05/05(14:00:00)|" + U("五") + "|-|-"}));
    EXPECT_EQ(open.Get("columns"), "1000|120|280");
    EXPECT_EQ(openEditor.Get("caret.logical"), "11,2");
    EXPECT_EQ(openEditor.Get("selection"), "11,0-11,2");
    EXPECT_EQ(openEditor.Get("scroll"), before.Get("scroll"));
    EXPECT_EQ(openEditor.Get("redraw"), "on");

    harness::Dump down1 = harness::ReadDump(dir_.File("down1"));
    harness::Dump down2 = harness::ReadDump(dir_.File("down2"));
    EXPECT_EQ(down1.Get("caret.logical"), "5,0");
    EXPECT_EQ(down2.Get("caret.logical"), "8,0");
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("down1")).Get("focus"), "control:1000");
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("down2")).Get("focus"), "control:1000");
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("down2")).All("row")[2].substr(
                  harness::ReadDialogDump(dir_.File("down2")).All("row")[2].size() - 3), "|SF");

    harness::Dump after = harness::ReadDump(dir_.File("after"));
    EXPECT_EQ(after.Get("caret.logical"), "8,0");
    EXPECT_EQ(after.Get("selection"), "none");
    EXPECT_EQ(after.Get("keys").find("Down"), std::string::npos); // the keys stayed in the list
    EXPECT_EQ(after.text, Five);

    // A double click jumps and closes: the dump after it runs only once no dialog is open.
    harness::Dump clicked = harness::ReadDump(dir_.File("clicked"));
    EXPECT_EQ(clicked.Get("caret.logical"), "13,0");
    EXPECT_EQ(clicked.All("error").size(), 0u);
    // Every row leads to its card's mark line: the last and the first too.
    EXPECT_EQ(harness::ReadDump(dir_.File("end")).Get("caret.logical"), "16,0");
    EXPECT_EQ(harness::ReadDump(dir_.File("home")).Get("caret.logical"), "1,0");
    EXPECT_EQ(harness::ReadDump(dir_.File("home")).All("error").size(), 0u);
}

// Ctrl+Enter preselects the caret's card; Enter with JumpSelectsTitle jumps and selects the
// title. A stamp line matching no row (25 characters, the list shows 20) selects nothing:
// Enter then says so and the list stays open.
TEST_P(CardListScenario, PreselectAndEnter)
{
    harness::SetSettingDword("IsDefaultOn", 1);
    harness::SetSettingDword("IsJumpTitle", 1);
    dir_.Write("long.stk", "@\r\n2004/05/01(10:00:00)\r\nA\r\n@\r\n2004/05/01(10:00:00)abcde\r\nB\r\n");
    std::string script = "caret 11 1\n"
                         "key Ctrl+Enter\n"
                         "dlg dump " + Dir("pre") + "\n"
                         "dlg key Enter\n"
                         "dump " + Dir("jumped") + "\n"
                         "open " + ScriptArg(dir_.File("long.stk")) + "\n"
                         "caret 5 0\n"
                         "key Ctrl+Enter\n"
                         "dlg dump " + Dir("none") + "\n"
                         "dlg key Enter\n"
                         "dlg dump " + Dir("refused") + "\n"
                         "dlg row 1000 1\n"
                         "dlg dump " + Dir("second") + "\n"
                         "dlg key Esc\n"
                         "dump " + Dir("closed") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);

    std::vector<std::string> pre = harness::ReadDialogDump(dir_.File("pre")).All("row");
    ASSERT_EQ(pre.size(), 5u);
    EXPECT_EQ(pre[2], "1000|2|2004/05/03(12:00:00)|" + U("能の札") + "|-|SF");
    EXPECT_EQ(harness::ReadDump(dir_.File("pre")).Get("caret.logical"), "11,1");
    harness::Dump jumped = harness::ReadDump(dir_.File("jumped"));
    EXPECT_EQ(jumped.Get("selection"), "10,0-10,3");
    EXPECT_EQ(jumped.Get("caret.logical"), "10,3");

    std::vector<std::string> none = harness::ReadDialogDump(dir_.File("none")).All("row");
    EXPECT_EQ(none, (std::vector<std::string>{"1000|0|2004/05/01(10:00:00)|A|-|-",
                                              "1000|1|2004/05/01(10:00:00)|B|-|-"}));
    harness::Dump refused = harness::ReadDialogDump(dir_.File("refused"));
    EXPECT_EQ(refused.Get("caption"), "Card: 2" + U("枚 long.stk"));
    EXPECT_EQ(harness::ReadDump(dir_.File("refused")).Get("caret.logical"), "5,0");
    // The second row then leads to its card (mark line 3), whose title is selected.
    EXPECT_EQ(harness::ReadDump(dir_.File("refused")).Get("selection"), "none");
    EXPECT_EQ(harness::ReadDump(dir_.File("second")).Get("selection"), "5,0-5,1");
    std::vector<std::string> boxes = harness::ReadDump(dir_.File("closed")).All("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U("QiroOrvel|選択されていません|0x10|dialog:Card: 2枚 long.stk"));
    EXPECT_EQ(harness::ReadDump(dir_.File("closed")).Get("selection"), "5,0-5,1");
}

// The list opened on the caret's card (Ctrl+Enter) leaves the user's selection as it was,
// with the caret at its end, as the plain list does: reading the caret's stamp line first
// must not drop it.
TEST_P(CardListScenario, PreselectKeepsTheSelection)
{
    harness::SetSettingDword("IsDefaultOn", 1);
    std::string script = "select 11 2 10 1\n"
                         "key Ctrl+Enter\n"
                         "dlg dump " + Dir("open") + "\n"
                         "dlg key Esc\n"
                         "dump " + Dir("closed") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);
    harness::Dump open = harness::ReadDialogDump(dir_.File("open"));
    EXPECT_EQ(open.All("row")[2], "1000|2|2004/05/03(12:00:00)|" + U("能の札") + "|-|SF");
    for (const char *name : {"open", "closed"}) {
        harness::Dump dump = harness::ReadDump(dir_.File(name));
        EXPECT_EQ(dump.Get("selection"), "10,1-11,2") << name;
        EXPECT_EQ(dump.Get("caret.logical"), "10,1") << name;
    }
}

// The copies byte for byte on the clipboard: list form, index form with the full path and
// with the path variable, and a never-saved document; then the copy opened in a new host.
TEST_P(CardListScenario, CopiesOnTheClipboardAndInANewHost)
{
    harness::SetSettingText("BaseDir", dir_.Path());
    std::string stamps[2] = {"2004/05/01(10:00:00)", "2004/05/02(11:00:00)"};
    dir_.Write("two.stk", "@\r\n" + stamps[0] + "\r\n表の札\r\n@\r\n" + stamps[1] + "\r\n\r\n");
    std::string two = dir_.File("two.stk");
    dir_.Write("child.script", "dump " + ScriptArg(dir_.File("child")) + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir_.File("child.script").c_str());
    std::string script = "menu 40021\n"
                         "dlg menu 1000 0 40003\n"
                         "dlg dump " + Dir("list") + "\n"
                         "dlg menu 1000 1 40007\n"
                         "dlg dump " + Dir("index") + "\n"
                         "dlg key Esc\n"
                         "reg set IsEnvUse dword 1\n"
                         "open " + ScriptArg(two) + "\n"
                         "menu 40021\n"
                         "dlg menu 1000 0 40007\n"
                         "dlg dump " + Dir("variable") + "\n"
                         "dlg menu 1000 0 40002\n"
                         "dlg key Esc\n"
                         "wait-children 30\n"
                         "dump " + Dir("launched") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {two}), 0);

    std::string list = "2004/05/01(10:00:00) 表の札\r\n2004/05/02(11:00:00) \r\n";
    EXPECT_EQ(harness::ReadDump(dir_.File("list")).Get("clipboard"), Escaped(U(list)));
    EXPECT_EQ(harness::ReadDump(dir_.File("index")).Get("clipboard"),
              Escaped(U("表の札\t" + two + "\"" + stamps[0] + "\"\r\n\t" + two + "\"" + stamps[1] + "\"\r\n")));
    EXPECT_EQ(harness::ReadDump(dir_.File("variable")).Get("clipboard"),
              Escaped(U("表の札\t%ORVELPATH%\\two.stk\"" + stamps[0] + "\"\r\n\t%ORVELPATH%\\two.stk\"" +
                        stamps[1] + "\"\r\n")));
    harness::Dump launched = harness::ReadDump(dir_.File("launched"));
    EXPECT_EQ(launched.Get("wait-children"), "done");
    std::vector<std::string> children = launched.All("child");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children[0].find("/i"), std::string::npos);
    harness::Dump child = harness::ReadDump(dir_.File("child"));
    EXPECT_EQ(child.Get("path"), "");
    EXPECT_EQ(child.text, list);

    // A never-saved document: the index lines carry an empty path.
    std::string untitled = "type \"@\\r\\n" + stamps[0] + "\\r\\n" + u8"表" + "\\r\\n\"\n"
                           "menu 40021\n"
                           "dlg dump " + Dir("untitled") + "\n"
                           "dlg menu 1000 0 40007\n"
                           "dlg dump " + Dir("untitled") + "\n"
                           "dlg key Esc\n"
                           "quit\n";
    ASSERT_EQ(harness::RunHostsim(untitled, {}), 0);
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("untitled")).Get("caption"), U("Card: 1枚 無題"));
    EXPECT_EQ(harness::ReadDump(dir_.File("untitled")).Get("clipboard"),
              Escaped(U("表\t\"" + stamps[0] + "\"\r\n")));
}

// The box of a copy (the invalid base folder behind the path variable) belongs to the list:
// after it the list keeps the keyboard, so typing and Ctrl+L do not reach the document, and
// Esc closes the one list. "Copy and paste as new" gets the same owner.
TEST_P(CardListScenario, ABoxFromACopyLeavesTheListModal)
{
    harness::SetSettingDword("IsDefaultOn", 1);
    harness::SetSettingDword("IsEnvUse", 1);
    harness::SetSettingText("BaseDir", dir_.File("no such folder"));
    dir_.Write("child.script", "quit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir_.File("child.script").c_str());
    const std::string caption = U("Card: 5枚 表ソ.stk");
    const std::string box = U("QiroOrvel|ベースフォルダの指定に誤りがあります。|0x10|dialog:") + caption;
    struct Case { const char *name; const char *command; } cases[] = {
        {"list form", "40003"}, {"index form", "40007"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = "caret 0 0\n"
                             "menu 40021\n"
                             "dlg menu 1000 1 " + std::string(c.command) + "\n"
                             "dlg dump " + Dir("boxed") + "\n"
                             "dlg type x\n"
                             "dlg key Ctrl+L\n"
                             "dlg key Down\n"
                             "dlg dump " + Dir("keys") + "\n"
                             "dlg key Esc\n"
                             "dump " + Dir("closed") + "\n"
                             "quit\n";
        ASSERT_EQ(harness::RunHostsim(script, {"--lines", "6", Doc()}), 0);
        harness::Dump boxed = harness::ReadDialogDump(dir_.File("boxed"));
        EXPECT_EQ(boxed.Get("caption"), caption);
        EXPECT_EQ(boxed.Get("active"), "dialog:" + caption);
        EXPECT_EQ(boxed.Get("focus"), "control:1000");
        harness::Dump keys = harness::ReadDialogDump(dir_.File("keys"));
        EXPECT_EQ(keys.Get("caption"), caption);
        EXPECT_EQ(keys.Get("owner"), "editor:1");
        EXPECT_EQ(keys.Get("focus"), "control:1000");
        EXPECT_EQ(keys.All("row")[2].substr(keys.All("row")[2].size() - 3), "|SF");
        EXPECT_EQ(harness::ReadDump(dir_.File("keys")).Get("caret.logical"), "8,0"); // the list still jumps
        harness::Dump closed = harness::ReadDump(dir_.File("closed"));
        EXPECT_EQ(closed.All("box"), std::vector<std::string>{box});
        EXPECT_EQ(closed.text, Five);
        EXPECT_EQ(closed.Get("modified"), "0");
        EXPECT_EQ(closed.Get("keys"), "");
        EXPECT_EQ(closed.All("error").size(), 0u);
    }

    std::string script = "menu 40021\n"
                         "dlg menu 1000 0 40002\n"
                         "dlg key Esc\n"
                         "wait-children 30\n"
                         "dump " + Dir("pasted") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);
    harness::Dump pasted = harness::ReadDump(dir_.File("pasted"));
    EXPECT_EQ(pasted.All("box"), std::vector<std::string>{box});
    EXPECT_EQ(pasted.All("child").size(), 1u);
    EXPECT_EQ(pasted.Get("wait-children"), "done");
}

// An empty document lists no card; copying and opening a new host from its empty list still
// starts the host on "/i", and the clipboard keeps what it held.
TEST_P(CardListScenario, AnEmptyListStillOpensANewHost)
{
    dir_.Write("child.script", "dump " + ScriptArg(dir_.File("child")) + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir_.File("child.script").c_str());
    std::string script = "clipboard \"" + std::string(u8"表ソ") + "\"\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("empty") + "\n"
                         "dlg menu 1000 -1 40002\n"
                         "dlg key Esc\n"
                         "wait-children 30\n"
                         "dump " + Dir("launched") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}), 0);
    harness::Dump empty = harness::ReadDialogDump(dir_.File("empty"));
    EXPECT_EQ(empty.Get("caption"), U("Card: 0枚 無題"));
    EXPECT_EQ(empty.All("row").size(), 0u);
    harness::Dump launched = harness::ReadDump(dir_.File("launched"));
    EXPECT_EQ(launched.All("error").size(), 0u);
    EXPECT_EQ(launched.Get("wait-children"), "done");
    std::vector<std::string> children = launched.All("child");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children[0].find("/i"), std::string::npos);
    EXPECT_EQ(harness::ReadDump(dir_.File("child")).text, "表ソ");
}

// Placement and widths stored at closing and used at the next opening; closed while minimised
// nothing is stored; a stored rectangle partly left of the screen, or beyond every monitor,
// keeps its size and is moved until its caption lies whole on the work area.
TEST_P(CardListScenario, PlacementAndWidthsComeBack)
{
    std::string script = "menu 40021\n"
                         "dlg dump " + Dir("first") + "\n"
                         "dlg move 40 50 500 300\n"
                         "dlg colwidth 1000 0 150\n"
                         "dlg colwidth 1000 1 200\n"
                         "dlg close\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("second") + "\n"
                         "dlg colwidth 1000 0 99\n"
                         "dlg move 60 70 500 300\n"
                         "dlg minimize\n"
                         "dlg dump " + Dir("minimised") + "\n"
                         "dlg close\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("third") + "\n"
                         "dlg close\n"
                         "reg set rc_left dword 0xFFFFFFCE\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("negative") + "\n"
                         "dlg close\n"
                         "reg set rc_left dword 30000\n"
                         "reg set rc_right dword 30500\n"
                         "menu 40021\n"
                         "dlg dump " + Dir("unreachable") + "\n"
                         "dlg close\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);

    auto size = [](const std::string &rect) {
        int l, t, r, b;
        if (sscanf(rect.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return std::string("?");
        return std::to_string(r - l) + "x" + std::to_string(b - t);
    };
    harness::Dump first = harness::ReadDialogDump(dir_.File("first"));
    EXPECT_EQ(size(first.Get("rect")), "420x230");
    harness::Dump second = harness::ReadDialogDump(dir_.File("second"));
    EXPECT_EQ(second.Get("rect"), "40,50,540,350");
    EXPECT_EQ(second.Get("columns"), "1000|150|200");
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("minimised")).Get("minimized"), "1");
    harness::Dump third = harness::ReadDialogDump(dir_.File("third"));
    EXPECT_EQ(third.Get("rect"), "40,50,540,350");
    EXPECT_EQ(third.Get("columns"), "1000|150|200");
    RECT w = WorkArea();
    EXPECT_EQ(harness::ReadDialogDump(dir_.File("negative")).Get("rect"),
              Rect(w.left, 50, w.left + 590, 350));
    harness::Dump unreachable = harness::ReadDialogDump(dir_.File("unreachable"));
    EXPECT_EQ(unreachable.Get("rect"), Rect(w.right - 500, 50, w.right, 350));
}

// Stored rectangles that only touch the monitor (a 2 x 2 corner, the caption above the
// screen), lie far off it or are larger than it: the window keeps its size (shrunk to the
// work area when larger) and its caption lies whole on the work area, and that is stored.
TEST_P(CardListScenario, AStoredRectangleOutOfReachIsMovedOnTheWorkArea)
{
    RECT w = WorkArea();
    struct Case {
        const char *name;
        RECT stored;
        std::string shown; // "" for the bottom case, checked apart
    } cases[] = {
        {"2 x 2 at the top-left corner", {w.left - 498, w.top - 298, w.left + 2, w.top + 2},
         Rect(w.left, w.top, w.left + 500, w.top + 300)},
        {"caption above the screen", {w.left + 30, w.top - 20, w.left + 530, w.top + 280},
         Rect(w.left + 30, w.top, w.left + 530, w.top + 300)},
        {"far off-screen", {w.right + 30000, w.top - 30000, w.right + 30500, w.top - 29700},
         Rect(w.right - 500, w.top, w.right, w.top + 300)},
        {"larger than the screen", {w.left - 100, w.top - 100, w.right + 300, w.bottom + 300},
         Rect(w.left, w.top, w.right, w.bottom)},
        {"2 x 2 at the bottom-right corner", {w.right - 2, w.bottom - 2, w.right + 498, w.bottom + 298}, ""},
    };
    std::string script;
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        script += "reg set rc_left dword " + std::to_string((long)c.stored.left) + "\n"
                  "reg set rc_top dword " + std::to_string((long)c.stored.top) + "\n"
                  "reg set rc_right dword " + std::to_string((long)c.stored.right) + "\n"
                  "reg set rc_bottom dword " + std::to_string((long)c.stored.bottom) + "\n"
                  "menu 40021\n"
                  "dlg dump " + Dir("shown" + std::to_string(n)) + "\n"
                  "dlg close\n"
                  "dump " + Dir("after" + std::to_string(n)) + "\n";
    }
    script += "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);
    n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        std::string shown = harness::ReadDialogDump(dir_.File("shown" + std::to_string(n))).Get("rect");
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        } else {
            // The caption's foot on the work area's bottom edge: the window's top a caption's
            // height above it.
            int l = 0, t = 0, r = 0, b = 0;
            ASSERT_EQ(sscanf(shown.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
            EXPECT_EQ(l, (int)w.right - 500);
            EXPECT_EQ(r, (int)w.right);
            EXPECT_EQ(b - t, 300);
            EXPECT_LE(t + GetSystemMetrics(SM_CYCAPTION), (int)w.bottom);
            EXPECT_GE(t, (int)w.bottom - 2 * (GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)));
        }
        int l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(sscanf(shown.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
        std::vector<std::string> stored;
        for (const std::string &line : harness::ReadDump(dir_.File("after" + std::to_string(n))).All("reg"))
            if (line.compare(0, 3, "rc_") == 0)
                stored.push_back(line);
        EXPECT_EQ(stored, (std::vector<std::string>{"rc_bottom|dword|" + std::to_string(b),
                                                     "rc_left|dword|" + std::to_string(l),
                                                     "rc_right|dword|" + std::to_string(r),
                                                     "rc_top|dword|" + std::to_string(t)}));
    }
}

// Stored column widths outside 1 to 10,000 pixels give way to the defaults, both when shown
// and when written back at closing; the bounds themselves are kept.
TEST_P(CardListScenario, StoredWidthsOutOfRangeFallBackToTheDefaults)
{
    struct Case {
        const char *name, *clm0, *clm1, *shown;
    } cases[] = {
        {"zero", "0", "0", "1000|120|280"},
        {"negative and the largest", "0xFFFFFFCE", "2147483647", "1000|120|280"},
        {"one above the bound", "10001", "0x80000000", "1000|120|280"},
        {"the bounds", "1", "10000", "1000|1|10000"},
    };
    std::string script;
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        script += std::string("reg set clm0 dword ") + c.clm0 + "\n"
                  "reg set clm1 dword " + c.clm1 + "\n"
                  "menu 40021\n"
                  "dlg dump " + Dir("shown" + std::to_string(n)) + "\n"
                  "dlg close\n"
                  "dump " + Dir("after" + std::to_string(n)) + "\n";
    }
    script += "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {Doc()}), 0);
    n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        EXPECT_EQ(harness::ReadDialogDump(dir_.File("shown" + std::to_string(n))).Get("columns"), c.shown);
        std::vector<std::string> widths;
        for (const std::string &line : harness::ReadDump(dir_.File("after" + std::to_string(n))).All("reg"))
            if (line.compare(0, 3, "clm") == 0)
                widths.push_back(line);
        std::string shown = c.shown;
        size_t bar = shown.find('|', 5);
        EXPECT_EQ(widths, (std::vector<std::string>{"clm0|dword|" + shown.substr(5, bar - 5),
                                                     "clm1|dword|" + shown.substr(bar + 1)}));
    }
}

// A character 0 inside the text (a stray byte in a body or a title) is text like any other:
// every card after it is listed and reached, and a field holding one ends there, so that the
// copy carries no 0 byte that would cut the clipboard's text short.
TEST_P(CardListScenario, ACharacterZeroHidesNoCard)
{
    const std::string nul(1, '\0');
    const std::string text = "@\r\n2004/05/01(10:00:00)\r\n表の" + nul + "札\r\n本" + nul + "文\r\n"
                             "@\r\n2004/05/02(11:00:00)\r\nソの札\r\n"
                             "@\r\n2004/05/03(12:00:00)\r\n能\r\n";
    dir_.Write("zero.stk", text);
    std::string script = "menu 40021\n"
                         "dlg dump " + Dir("zero") + "\n"
                         "dlg key Down\n"
                         "dlg dump " + Dir("second") + "\n"
                         "dlg key End\n"
                         "dlg menu 1000 2 40003\n"
                         "dlg dump " + Dir("copied") + "\n"
                         "dlg key Esc\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {dir_.File("zero.stk")}), 0);
    harness::Dump zero = harness::ReadDialogDump(dir_.File("zero"));
    EXPECT_EQ(zero.Get("caption"), U("Card: 3枚 zero.stk"));
    EXPECT_EQ(zero.All("row"),
              (std::vector<std::string>{"1000|0|2004/05/01(10:00:00)|" + U("表の") + "|-|SF",
                                        "1000|1|2004/05/02(11:00:00)|" + U("ソの札") + "|-|-",
                                        "1000|2|2004/05/03(12:00:00)|" + U("能") + "|-|-"}));
    EXPECT_EQ(harness::ReadDump(dir_.File("second")).Get("caret.logical"), "4,0");
    harness::Dump copied = harness::ReadDump(dir_.File("copied"));
    EXPECT_EQ(copied.Get("caret.logical"), "7,0");
    EXPECT_EQ(copied.Get("clipboard"),
              Escaped(U("2004/05/01(10:00:00) 表の\r\n2004/05/02(11:00:00) ソの札\r\n"
                        "2004/05/03(12:00:00) 能\r\n")));
}

// A notebook of 100,000 cards: the count in the title and the last row right.
TEST_P(CardListScenario, HundredThousandCards)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "@\r\n2004/05/01(10:20:30)\r\n" + std::string("表の札") + std::to_string(i) + "\r\n本文ソ\r\n";
    dir_.Write("big.stk", text);
    std::string script = "menu 40021\n"
                         "dlg dump " + Dir("big") + "\n"
                         "dlg key End\n"
                         "dlg key Enter\n"
                         "dump " + Dir("after") + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {dir_.File("big.stk")}, 120), 0);
    harness::Dump big = harness::ReadDialogDump(dir_.File("big"));
    EXPECT_EQ(big.Get("caption"), U("Card: 100000枚 big.stk"));
    std::vector<std::string> rows = big.All("row");
    ASSERT_EQ(rows.size(), 100000u);
    EXPECT_EQ(rows.back(), "1000|99999|2004/05/01(10:20:30)|" + U("表の札99999") + "|-|-");
    EXPECT_EQ(harness::ReadDump(dir_.File("after")).Get("caret.logical"), "399996,0");
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardListScenario, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
