// The plug-in under both of the stand-in's profiles, in-process, where today's host answers
// differently: searches that ignore case without 0x2, kind 1 counting ANSI bytes, keyboard
// selections, overwrite mode, documents as tabs of one view, the modified flip reported from
// inside an edit and the focus reported back from a box.
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <time.h>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "cards/card_commands.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "host/host_editor.h"
#include "hostsim/host.h"
#include "hostsim/profile.h"
#include "memo/capture.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

using namespace harness;
using hostsim::ProfileScope;

extern "C" void WINAPI OnEvents(HWND window, UINT events, LPARAM value);

namespace {

const char *const Profiles[] = {"classic", "sdk"};

const char Cards[] =
    "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n"
    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n";

void PutClipboardAnsi(const std::string &ansi)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    memcpy(GlobalLock(block), ansi.c_str(), ansi.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

void SetOverwrite(HWND window, bool on)
{
    if (hostsim::Host::Instance().Overwrite() != on)
        PressKey(window, "Insert");
    ASSERT_EQ(hostsim::Host::Instance().Overwrite(), on);
}

class BothHosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        SharedHandover.PendingAction = ActionNone;
    }
    void TearDown() override
    {
        RemoveShortcuts(NULL);
        hostsim::Host::Instance().SetPlugin(hostsim::PluginApi());
        SharedHandover.PendingAction = ActionNone;
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        ResetSettings();
    }
    // The stand-in's documents report to the plug-in linked into the tests.
    void ConnectPlugin()
    {
        hostsim::PluginApi api;
        api.OnEvents = OnEvents;
        hostsim::Host::Instance().SetPlugin(api);
    }
    void CloseAll()
    {
        hostsim::Host &host = hostsim::Host::Instance();
        while (!host.Editors().empty())
            host.Close(host.Editors().back());
        PumpMessages();
    }
};

} // namespace

// Only text in the plug-in's own letter case is found, on both hosts.
TEST_F(BothHosts, SearchesMatchTheLetterCase)
{
    for (const char *profile : Profiles) {
        SCOPED_TRACE(profile);
        ProfileScope scope(profile);
        TestEditor editor("abc 表\r\nABC 表\r\n");
        editor.SetCaret(0, 0);
        ASSERT_TRUE(Find(FindForward, L"ABC"));
        EXPECT_EQ(editor.SelectedText(), "ABC");
        EXPECT_EQ(editor.Caret().y, 1);
        editor.SetCaret(0, 0);
        EXPECT_FALSE(Find(FindForward, L"Abc")); // in no line in this case
    }
}

// Positions of kind 1 on Japanese lines: a caret in the middle of "表ソ能abc" comes back where it
// was after a refused renewal, and the clipboard card splits the line at that very character.
TEST_F(BothHosts, JapaneseColumnsOfTheCaretHoldOnBothHosts)
{
    for (const char *profile : Profiles) {
        SCOPED_TRACE(profile);
        ProfileScope scope(profile);
        {
            TestEditor editor(std::string("表ソ能abc\r\n") + Cards);
            editor.SetCaret(0, 2);
            EXPECT_EQ(CmdRestamp(), 0); // above the first card: nothing to renew
            EXPECT_EQ(editor.Caret().x, 2);
            EXPECT_EQ(editor.Caret().y, 0);
        }
        {
            PutClipboardAnsi("貼る");
            TestEditor editor("表ソ能abc\r\n");
            editor.SetCaret(0, 2);
            CmdClipboardCard();
            EXPECT_EQ(harness::MaskStamps(editor.Text(), "2024"), "表ソ\r\n@\r\n#\r\n貼る\r\n能abc\r\n");
        }
    }
}

// A selection made with Shift+arrows (today's host adds 0x10 to its type) is a selection: the
// clipboard card goes in front of it and nothing is deleted. With nothing selected (today's host
// answers 1 for its size) the delete asks and removes nothing.
TEST_F(BothHosts, KeyboardSelectionsAndNothingSelected)
{
    for (const char *profile : Profiles) {
        SCOPED_TRACE(profile);
        ProfileScope scope(profile);
        {
            PutClipboardAnsi("貼る");
            TestEditor editor("表ソ能abc\r\n");
            editor.SetCaret(0, 1);
            PressKey(editor.Window(), "Shift+Right");
            PressKey(editor.Window(), "Shift+Right");
            ASSERT_EQ(editor.SelectedText(), "ソ能");
            EXPECT_FALSE(NothingSelected());
            CmdClipboardCard();
            EXPECT_EQ(harness::MaskStamps(editor.Text(), "2024"), "表\r\n@\r\n#\r\n貼る\r\nソ能abc\r\n");
        }
        {
            TestEditor editor("");
            EXPECT_TRUE(NothingSelected());
            BoxAnswerer yes({IDYES});
            CmdDeleteCard();
            EXPECT_EQ(editor.Text(), "");
            EXPECT_EQ(editor.Editor().CommandCount(HostDelete), 0);
        }
    }
}

// In the user's overwrite mode every command leaves the text as in insert mode.
TEST_F(BothHosts, OverwriteModeEatsNoText)
{
    struct Case {
        const char *name;
        int line, col;
        void (*run)();
    } cases[] = {
        {"insert above", 6, 0, [] { CmdInsertCardAbove(); }},
        {"insert below", 2, 1, [] { CmdInsertCardBelow(); }},
        {"insert at top", 3, 0, [] { CmdInsertCardAtTop(); }},
        {"move down", 2, 0, [] { CmdMoveCardDown(); }},
        {"move up", 7, 0, [] { CmdMoveCardUp(); }},
        {"restamp", 2, 0, [] { CmdRestamp(); }},
        {"clipboard card", 3, 1, [] { CmdClipboardCard(); }},
    };
    ProfileScope scope("sdk");
    PutClipboardAnsi("貼る表");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string texts[2];
        for (int overwrite = 0; overwrite < 2; ++overwrite) {
            TestEditor editor(Cards);
            SetOverwrite(editor.Window(), overwrite != 0);
            editor.SetCaret(c.line, c.col);
            c.run();
            texts[overwrite] = harness::MaskStamps(editor.Text(), "2024");
            SetOverwrite(editor.Window(), false); // the mode is the host's, for every window
        }
        EXPECT_NE(texts[0], harness::MaskStamps(Cards, "2024"));
        EXPECT_EQ(texts[1], texts[0]);
    }
}

// Today's host: an STK tab and a text tab in one view. A switch to the text tab takes the
// shortcuts off, a switch back puts them on again; the snapshot follows the document; a card
// handed over arrives on the switch to its tab; the host's end (0x800, no window) removes them.
TEST_F(BothHosts, TabSwitchesMoveShortcutsAndTakeTheHandOver)
{
    ProfileScope scope("sdk");
    SetSettingDword("IsDefaultOn", 1);
    TempDir dir;
    dir.Write("a.stk", Cards);
    dir.Write("b.txt", "文書\r\n");
    ConnectPlugin();
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *stk = host.Open(dir.File("a.stk"));
    HWND view = stk->Window();
    EXPECT_EQ(PluginState.EditorWindow, view);
    EXPECT_TRUE(PluginState.HookHandle != NULL);
    EXPECT_EQ(PluginState.SettingsSnapshot.IsStkDocument, 1);

    hostsim::Editor *text = host.Open(dir.File("b.txt")); // 0x8000 | 0x40000 in one call
    ASSERT_EQ(text->Window(), view);
    EXPECT_TRUE(PluginState.HookHandle == NULL);
    EXPECT_EQ(PluginState.SettingsSnapshot.IsStkDocument, 0);
    PressKey(view, "Ctrl+B"); // the host's own key now
    EXPECT_FALSE(text->Doc().HasSelection());

    host.Activate(stk); // 0x40000 alone
    EXPECT_TRUE(PluginState.HookHandle != NULL);
    EXPECT_EQ(PluginState.SettingsSnapshot.IsStkDocument, 1);
    stk->Doc().SetCaret(hostsim::Pos{6, 0});
    PressKey(view, "Ctrl+B");
    EXPECT_EQ(Ansi(stk->Doc().SelectedText()), "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n");

    int size = PassCardTo(L"@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n", dir.File("b.txt"));
    ASSERT_GT(size, 0);
    SharedHandover.TransferSize = size;
    SharedHandover.PendingAction = ActionPasteCard;
    host.Activate(text);
    EXPECT_EQ(Ansi(text->Doc().Text()), "@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n文書\r\n");
    EXPECT_EQ(SharedHandover.PendingAction, ActionNone);

    host.Activate(stk);
    ASSERT_TRUE(PluginState.HookHandle != NULL);
    CloseAll(); // the last document: 0x800 with no window
    EXPECT_TRUE(PluginState.HookHandle == NULL);
    EXPECT_EQ(PluginState.WindowSubclassed, 0);
}

// Auto-save during a move: the change reported from inside the move's first cut (today's host)
// or after it (the other) saves once, the whole move, never a document with the card cut out.
TEST_F(BothHosts, AutoSaveDuringAMoveSavesTheWholeMoveOnce)
{
    const std::string moved =
        "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n"
        "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n";
    for (const char *profile : Profiles) {
        SCOPED_TRACE(profile);
        ProfileScope scope(profile);
        SetSettingDword("IsAutoSave", 1);
        TempDir dir;
        dir.Write("a.stk", Cards);
        ConnectPlugin();
        hostsim::Editor *stk = hostsim::Host::Instance().Open(dir.File("a.stk"));
        stk->ResetCounts();
        stk->Doc().SetCaret(hostsim::Pos{1, 0});
        RunCommand(stk->Window(), IDM_MOVE_CARD_DOWN);
        PumpMessages();
        EXPECT_EQ(Ansi(stk->Doc().Text()), moved);
        EXPECT_EQ(dir.Read("a.stk"), moved);
        EXPECT_EQ(stk->CommandCount(HostSave), 1);
        EXPECT_FALSE(stk->Doc().Modified());
        CloseAll();
    }
}

// Today's host reports the focus coming back from the delete's box while the command runs: a
// card handed over meanwhile arrives after the delete, not in the middle of it.
TEST_F(BothHosts, ACardArrivingDuringTheDeleteBoxWaitsForTheDelete)
{
    ProfileScope scope("sdk");
    TempDir dir;
    dir.Write("a.stk", Cards);
    ConnectPlugin();
    hostsim::Editor *stk = hostsim::Host::Instance().Open(dir.File("a.stk"));
    stk->Doc().SetCaret(hostsim::Pos{2, 0});
    int size = PassCardTo(L"@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n", dir.File("a.stk"));
    ASSERT_GT(size, 0);
    SharedHandover.TransferSize = size;
    SharedHandover.PendingAction = ActionPasteCard;
    {
        BoxAnswerer yes({IDYES});
        RunCommand(stk->Window(), IDM_DELETE_CARD);
        ASSERT_EQ(yes.Shown().size(), 1u);
    }
    EXPECT_EQ(Ansi(stk->Doc().Text()),
              "@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n");
    EXPECT_EQ(SharedHandover.PendingAction, ActionNone);
    CloseAll();
}

// Today's schedule from the schedule file itself: no host is started (none would report the
// arrival), the caret goes to today's line at once.
TEST_F(BothHosts, TodaysScheduleInTheScheduleFileRunsAtOnce)
{
    __time64_t now = _time64(NULL);
    char today[16] = "";
    strftime(today, sizeof today, "%m/%d", _localtime64(&now));
    const std::string schedule = std::string("予定表\r\n01/01 元日\r\n") + today + " 今日ソ\r\n";
    for (const char *profile : Profiles) {
        SCOPED_TRACE(profile);
        ProfileScope scope(profile);
        TempDir dir;
        SetSettingText("BaseDir", dir.Path());
        dir.Write("nissi.stk", schedule);
        ConnectPlugin();
        hostsim::Host &host = hostsim::Host::Instance();
        hostsim::Editor *nissi = host.Open(dir.File("nissi.stk"));
        size_t editors = host.Editors().size();
        RunCommand(nissi->Window(), IDM_TODAY_SCHEDULE);
        PumpMessages();
        EXPECT_EQ(nissi->Doc().Caret(), (hostsim::Pos{2, 0}));
        EXPECT_EQ(host.Editors().size(), editors);
        EXPECT_EQ(SharedHandover.PendingAction, ActionNone);
        EXPECT_EQ(dir.Read("nissi.stk"), schedule);
        CloseAll();
    }
}
