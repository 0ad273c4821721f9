// The command menu and the dispatcher, in process on the stand-in editor: the popup's place,
// a command chosen by its access key, table rows reaching their handlers, and numbers outside
// the table doing nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cards/card_commands.h"
#include "cards/card_locator.h"
#include "harness/harness.h"
#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "host/host_editor.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "plugin/exports.h"
#include "base/plugin_state.h"

using harness::TestEditor;

namespace {

const char *const Three = "@\r\n2004/05/01(10:00:00)\r\nTa 表\r\n@\r\n2004/05/02(11:00:00)\r\nTb ソ\r\n"
                          "@\r\n2004/05/03(12:00:00)\r\nTc 能\r\n";

// Only messages listed here enter the total; one left out could be sent without any test that
// expects a total of 0 failing.
const UINT HostMessages[] = {
    MsgGetSelectedText, MsgGetLineCount, MsgGetCaret, MsgGetPageSize, MsgGetScroll,
    MsgLogicalToView, MsgSetCaret, MsgSetScroll, MsgExecCommand, MsgIsModified, MsgGetSelStart,
    MsgGetSelEnd, MsgGetConfigName, MsgInsertText, MsgSetSelection, MsgFind, MsgShowStatus,
    MsgSetRedraw, MsgGetSelectionType, MsgGetSelectedTextW, MsgInfo,
    MsgGetLineW, MsgInsertTextW, MsgFindW, MsgShowStatusW,
};

int HostMessageTotal(const TestEditor &editor)
{
    int total = 0;
    for (UINT message : HostMessages)
        total += editor.Editor().MessageCount(message);
    return total;
}

// Every stamp in the text is masked, the fixed ones of Three as well as new ones:
// "2004/05/01(10:00:00)" becomes "STAMP". Two runs that fall in different seconds then compare
// equal, while the cards stay distinguishable by their titles.
std::string MaskStamps(const std::string &text)
{
    static const std::regex stamp("\\d{4}/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)");
    return std::regex_replace(text, stamp, "STAMP");
}

// Settings are reset on both sides of a test, so a value such as IsCaret stored by one test does
// not reach the next. PluginState is shared by the whole process and is set afresh too.
class CommandDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL); // this program holds the resources
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
    }
    void TearDown() override { harness::ResetSettings(); }
};

TEST_F(CommandDispatch, NumbersOutsideTheTableDoNothing)
{
    // 2305 is a query number of PlugInProc, not a command. 0x10000 + 40030 has 40030, the select
    // command, in its low 16 bits: a dispatcher that cut the number to a WORD would select the
    // card and fail the HasSelection check below.
    const int numbers[] = {0, 1, 2305, 40000, 40002, 40019, 40020, 40055, 40060, 40061, 65535, 0x10000 + 40030, -40030};
    TestEditor editor(Three);
    editor.SetCaret(4, 2);
    editor.SetScroll(1);
    for (int number : numbers) {
        // The counts start again for each number, so calls made while setting up or checking the
        // previous one are not charged to it.
        editor.Editor().ResetCounts();
        harness::BoxAnswerer answerer({});
        EXPECT_EQ(RunCommand(editor.Window(), number), 1) << number;
        EXPECT_EQ(HostMessageTotal(editor), 0) << number;
        EXPECT_TRUE(answerer.Shown().empty()) << number;
        EXPECT_EQ(editor.Text(), Three);
        EXPECT_EQ(editor.Caret().y, 4);
        EXPECT_EQ(editor.Caret().x, 2);
        EXPECT_FALSE(editor.HasSelection());
        EXPECT_EQ(editor.Scroll().y, 1);
    }
}

// Each row of the card room runs exactly the handler of its number: the dispatcher and the
// direct call leave identical documents behind (stamps issued now are masked).
TEST_F(CommandDispatch, CardRowsRunTheirOwnHandlers)
{
    // Only the delete is given an answer, because it asks before it removes the card.
    struct Row { int id; std::function<void()> direct; std::vector<int> answers; } rows[] = {
        {40022, [] { CmdInsertCardAbove(); }, {}},
        {40023, [] { CmdInsertCardAtTop(); }, {}},
        {40024, [] { CmdMoveCardToTop(); }, {}},
        {40025, [] { CmdMoveCardUp(); }, {}},
        {40026, [] { CmdMoveCardDown(); }, {}},
        {40027, [] { CmdPrevCard(); }, {}},
        {40028, [] { CmdNextCard(); }, {}},
        {40029, [] { CmdInsertCardBelow(); }, {}},
        {40030, [] { CmdSelectCard(); }, {}},
        {40031, [] { CmdDeleteCard(); }, {IDYES}},
        {40035, [] { CmdRestamp(); }, {}},
    };
    struct Outcome {
        std::string text, selected;
        POINT caret;
    };
    // Each run gets its own editor with the same text and caret, so no command sees what an
    // earlier one left. The outcome is copied out before that editor goes away.
    auto run = [](const std::function<void()> &command, const std::vector<int> &answers) {
        TestEditor editor(Three);
        editor.SetCaret(4, 1);
        {
            harness::BoxAnswerer answerer(answers);
            command();
        }
        return Outcome{MaskStamps(editor.Text()), editor.SelectedText(), editor.Caret()};
    };
    std::vector<std::string> seen;
    for (const Row &row : rows) {
        Outcome direct = run(row.direct, row.answers);
        // The window is NULL here and the direct handlers take none, so the outcomes can agree
        // only if the command finds its document without being given a window.
        Outcome dispatched = run([&] { RunCommand(NULL, row.id); }, row.answers);
        EXPECT_EQ(dispatched.text, direct.text) << row.id;
        EXPECT_EQ(dispatched.selected, direct.selected) << row.id;
        EXPECT_EQ(dispatched.caret.x, direct.caret.x) << row.id;
        EXPECT_EQ(dispatched.caret.y, direct.caret.y) << row.id;
    }
}

TEST_F(CommandDispatch, SelectCardChosenFromTheMenuByItsAccessKey)
{
    TestEditor editor(Three);
    editor.SetCaret(4, 1);
    editor.SetScroll(1);
    BOOL result = FALSE;
    {
        // The driver must exist before OnCommand is called, since that call does not return until
        // the popup has closed.
        harness::MenuDriver driver("s");
        result = OnCommand(editor.Window());
    }
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(editor.SelectedText(), "@\r\n2004/05/02(11:00:00)\r\nTb ソ\r\n");
    EXPECT_EQ(editor.Text(), Three);
    EXPECT_EQ(editor.Scroll().y, 1);
}

TEST_F(CommandDispatch, DismissedMenuRunsNothing)
{
    TestEditor editor(Three);
    editor.SetCaret(4, 1);
    editor.Editor().ResetCounts();
    // Taken here because inside the closer the same call would give the closer's own thread, which
    // owns no menu.
    DWORD thread = GetCurrentThreadId();
    bool dismissed = false;
    // Escape has to come from a second thread: this one is held in OnCommand while the popup is
    // open. The closer gives up after about 5 seconds, so the join below ends even if no menu
    // appears.
    std::thread closer([thread, &dismissed] {
        for (int waited = 0; waited < 5000 && !dismissed; waited += 10) {
            // "#32768" is the window class of Windows menus.
            std::vector<HWND> menus = hostsim::ThreadWindows(thread, "#32768");
            if (menus.empty()) {
                Sleep(10);
                continue;
            }
            Sleep(30);
            PostMessageA(menus.back(), WM_KEYDOWN, VK_ESCAPE, 1);
            dismissed = true;
        }
    });
    EXPECT_EQ(OnCommand(editor.Window()), TRUE);
    // dismissed is a plain bool written by the closer, so it may be read here only after the join.
    closer.join();
    // Tells a menu that was closed from one that never opened, which would also leave the document
    // alone.
    ASSERT_TRUE(dismissed);
    EXPECT_EQ(HostMessageTotal(editor), 0);
    EXPECT_EQ(editor.Text(), Three);
    EXPECT_FALSE(editor.HasSelection());
}

TEST_F(CommandDispatch, MenuOpensAtTheMouseOrAtTheCaret)
{
    const char *const middleCard = "@\r\n2004/05/02(11:00:00)\r\nTb ソ\r\n";
    SetCursorPos(210, 170);
    POINT caret = {40, 30};
    // No IsCaret value stored (-1), IsCaret off, IsCaret on.
    for (int stored : {-1, 0, 1}) {
        SCOPED_TRACE(stored);
        if (stored >= 0)
            harness::SetSettingDword("IsCaret", (DWORD)stored);
        TestEditor editor(Three);
        editor.SetCaret(4, 1);
        // The system caret of this thread, which the host keeps in its editor window.
        ASSERT_TRUE(CreateCaret(editor.Window(), NULL, 2, 16));
        SetCaretPos(caret.x, caret.y);
        POINT expected = {210, 170};
        if (stored == 1) {
            expected = caret;
            // SetCaretPos takes client coordinates, while the popup's place is compared in screen
            // coordinates.
            ClientToScreen(editor.Window(), &expected);
            // If both places coincided, the check could not tell the caret from the mouse.
            ASSERT_FALSE(expected.x == 210 && expected.y == 170);
        }
        POINT at = {-1, -1};
        {
            harness::MenuDriver driver("s");
            EXPECT_EQ(OnCommand(editor.Window()), TRUE);
            at = driver.ShownAt();
        }
        DestroyCaret();
        EXPECT_EQ(at.x, expected.x);
        EXPECT_EQ(at.y, expected.y);
        EXPECT_EQ(editor.SelectedText(), middleCard);
    }
}

// Each scenario runs under both of the stand-in's profiles.
class CommandDispatchShippedMenu : public ::testing::TestWithParam<std::string> {
protected:
    // As a member it is built before the test body runs, so the profile is already set when
    // RunHostsim starts the host.
    harness::HostsimProfile profile_{GetParam()};
};

// As the user meets it: the shipped DLL in the stand-in host, a stack of Japanese cards shown
// wrapped in a small window, "カード１枚選択(&S)" chosen from the menu. The card is selected
// to the next mark or the end, the text stays, the view does not move and redraw is back on.
TEST_P(CommandDispatchShippedMenu, SelectCardFromTheMenuInAWrappedWindow)
{
    // Eleven lines with marks on 0, 4 and 8. The middle card is thus "4,0-8,0", ending where the
    // next mark begins, and the last one "8,0-11,0", ending on the empty line after the final
    // break.
    const std::string cards = "@\r\n2004/05/01(10:00:00)\r\n表題ソ能\r\nbody 表\r\n@\r\n"
                              "2004/05/02(11:00:00)\r\n二枚目 ソ\r\n本文 能\r\n@\r\n"
                              "2004/05/03(12:00:00)\r\n三枚目\r\n";
    struct Case { const char *name; const char *caret; const char *selection; } cases[] = {
        {"middle card", "caret 6 2", "4,0-8,0"},
        {"last card runs to the end", "caret 9 1", "8,0-11,0"},
        {"on the mark line itself", "caret 4 0", "4,0-8,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        dir.Write("cards.stk", cards);
        harness::ResetSettings();
        // The first dump is taken after the caret has moved, so it holds the scroll position that
        // the menu command must leave unchanged.
        const std::string script = std::string(c.caret) + "\ndump " + dir.File("before") +
                                   "\nmenu 40030\ndump " + dir.File("after") + "\nquit\n";
        ASSERT_EQ(harness::RunHostsim(script, {"--wrap", "6", "--lines", "4", dir.File("cards.stk")}), 0);
        harness::Dump before = harness::ReadDump(dir.File("before"));
        harness::Dump after = harness::ReadDump(dir.File("after"));
        EXPECT_EQ(after.Get("selection"), c.selection);
        EXPECT_EQ(after.Get("scroll"), before.Get("scroll"));
        EXPECT_NE(before.Get("scroll"), "0,0"); // the window really was scrolled
        EXPECT_EQ(after.Get("redraw"), "on");
        EXPECT_EQ(after.Get("modified"), "0");
        EXPECT_EQ(after.text, cards);
        EXPECT_EQ(after.Get("error"), "");
    }
}

} // namespace

// The profile's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, CommandDispatchShippedMenu, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
