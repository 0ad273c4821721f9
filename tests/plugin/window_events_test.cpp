// Window events against the editor window, the settings snapshot and where the shortcuts
// are installed, with several stand-in editor windows of this process; keys and commands
// through the real message queue.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "host/host_numbers.h"
#include "plugin/exports.h"
#include "base/plugin_state.h"
#include "plugin/window_events.h"
#include "resources/resource.h" // IDM_SELECT_CARD

using namespace harness;

namespace {

const char CardText[] =
    "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n"
    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n"
    "@\r\n2024/01/03(00:00:00)\r\n三枚目\r\n";
const char SecondCard[] = "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n";

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        SharedHandover.PendingAction = 0;
    }
    void TearDown() override
    {
        RemoveShortcuts(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        ResetSettings();
    }
};

LONG_PTR Procedure(HWND window)
{
    return GetWindowLongPtrW(window, GWLP_WNDPROC);
}

// True when the window holds the shortcuts' subclass (number 117 in the system's chain).
bool HoldsShortcutSubclass(HWND window)
{
    // Looked up at run time: not every import library of the common controls names it.
    typedef BOOL(WINAPI * Query)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR *);
    HMODULE controls = GetModuleHandleA("comctl32.dll");
    Query query = controls ? (Query)(void *)GetProcAddress(controls, "GetWindowSubclass") : NULL;
    if (!query && controls)
        query = (Query)(void *)GetProcAddress(controls, (LPCSTR)411);
    DWORD_PTR data = 0;
    return query && query(window, ShortcutWindowProc, 117, &data) != FALSE;
}

bool HostSawKey(const TestEditor &editor, WPARAM key)
{
    for (const auto &k : editor.Editor().Keys())
        if (k.message == WM_KEYDOWN && k.code == key)
            return true;
    return false;
}

bool HostSawCommand(const TestEditor &editor, int command)
{
    for (int c : editor.Editor().Commands())
        if (c == command)
            return true;
    return false;
}

} // namespace

TEST_F(WindowEvents, BitsMoveWindowSnapshotAndShortcuts)
{
    enum { Stk = 0, StkLower = 1, Text = 2, None = -1 };
    struct Step {
        int window;
        UINT bits;
        const char *config = nullptr; // set before the event when not null
    };
    struct Case {
        const char *name;
        int ownShortcuts;
        std::vector<Step> steps;
        int editor, isStk, installedOn;
    } cases[] = {
        {"0x400 alone records but does not install", 1, {{Stk, 0x400}}, Stk, 1, None},
        {"0x8000 installs on an STK document", 1, {{Stk, 0x8000}}, Stk, 1, Stk},
        {"\"stk\" in another case is STK", 1, {{StkLower, 0x8000}}, StkLower, 1, StkLower},
        {"setting off installs nothing", 0, {{Stk, 0x8000}}, Stk, 1, None},
        {"another configuration installs nothing", 1, {{Text, 0x8000}}, Text, 0, None},
        {"0x8000|0x2000 in one call", 1, {{Stk, 0x8000 | 0x2000}}, Stk, 1, Stk},
        // Activation refreshes the snapshot for its window and applies the shortcut rule there.
        {"0x2000 for a text window removes them", 1, {{Stk, 0x8000}, {Text, 0x2000}}, Text, 0, None},
        {"0x2000 back to STK installs them again", 1, {{Stk, 0x8000}, {Text, 0x2000}, {Stk, 0x2000}}, Stk, 1, Stk},
        {"STK, text, a second STK window", 1, {{Stk, 0x8000}, {Text, 0x2000}, {StkLower, 0x2000}}, StkLower, 1, StkLower},
        {"0x2000 moves them from STK to a second STK window", 1, {{Stk, 0x8000}, {StkLower, 0x2000}}, StkLower, 1, StkLower},
        {"0x2000 for an STK window installs them", 1, {{Text, 0x8000}, {Stk, 0x2000}}, Stk, 1, Stk},
        {"0x2000 with the setting off installs none", 0, {{Stk, 0x2000}}, Stk, 1, None},
        {"0x2000 reads the configuration anew", 1, {{Stk, 0x8000}, {Stk, 0x2000, "Text"}}, Stk, 0, None},
        {"a new STK frame takes them over", 1, {{Stk, 0x8000}, {StkLower, 0x400}, {StkLower, 0x8000}}, StkLower, 1, StkLower},
        {"0x100 away from STK removes", 1, {{Stk, 0x8000}, {Stk, 0x100, "Text"}}, Stk, 0, None},
        {"0x100 back to sTk installs", 1, {{Stk, 0x8000}, {Stk, 0x100, "Text"}, {Stk, 0x100, "sTk"}}, Stk, 1, Stk},
        {"0x800 removes", 1, {{Stk, 0x8000}, {Stk, 0x800}}, Stk, 1, None},
        {"0x800 naming another window removes from the holder", 1, {{Stk, 0x8000}, {Text, 0x800}}, Stk, 1, None},
        {"0x100 naming another window removes from the holder", 1, {{Stk, 0x8000}, {Text, 0x100}}, Stk, 0, None},
        {"0x100 naming a background STK window leaves them on the current one", 1, {{Stk, 0x8000}, {StkLower, 0x100}}, Stk, 1, Stk},
        {"other bits are ignored", 1, {{Stk, 0x8000}, {Text, 0x1 | 0x2 | 0x10 | 0x200 | 0x1000 | 0x4000}}, Stk, 1, Stk},
        // Today's host: tabs switched (0x40000), several bits in one call, its many other bits,
        // and 0x800 once with no window as it ends.
        {"0x40000 to a text document removes them", 1, {{Stk, 0x8000}, {Text, 0x40000}}, Text, 0, None},
        {"0x40000 back to STK installs them", 1, {{Stk, 0x8000}, {Text, 0x40000}, {Stk, 0x40000}}, Stk, 1, Stk},
        {"0x8000|0x40000 in one call", 1, {{Text, 0x8000}, {Stk, 0x8000 | 0x40000}}, Stk, 1, Stk},
        {"0x8000|0x40000 for a text document", 1, {{Stk, 0x8000}, {Text, 0x8000 | 0x40000}}, Text, 0, None},
        {"today's other bits are ignored", 1, {{Stk, 0x8000}, {Text, 0x10 | 0x20 | 0x80 | 0x200 | 0x1000 | 0x10000 | 0x100000 | 0x200000}}, Stk, 1, Stk},
        {"0x800 with no window removes them", 1, {{Stk, 0x8000}, {None, 0x800}}, Stk, 1, None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetSettingDword("IsDefaultOn", (DWORD)c.ownShortcuts);
        SetSettingDword("IsJumpTop", 1);
        TestEditor stk(CardText), lower(CardText, 0, 30, "stk"), text("plain", 0, 30, "Text");
        const TestEditor *windows[] = {&stk, &lower, &text};
        PluginState.EditorWindow = NULL;

        for (const Step &s : c.steps) {
            if (s.config)
                windows[s.window]->Editor().SetConfig(s.config);
            OnEvents(s.window == None ? NULL : windows[s.window]->Window(), s.bits, 0);
        }

        EXPECT_EQ(PluginState.EditorWindow, windows[c.editor]->Window());
        EXPECT_EQ(PluginState.SettingsSnapshot.IsStkDocument, c.isStk);
        EXPECT_EQ(PluginState.SettingsSnapshot.OwnShortcuts, c.ownShortcuts);
        EXPECT_EQ(PluginState.SettingsSnapshot.JumpScrollsToTop, 1);
        EXPECT_EQ(PluginState.HookHandle != NULL, c.installedOn != None);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(HoldsShortcutSubclass(windows[i]->Window()), i == c.installedOn);
        }
        RemoveShortcuts(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
    }
}

// The user's way: Ctrl+B in an STK window, a visit to a text window, back to the STK window
// and on to a second one; the keys are the plug-in's in each STK window and the host's in text.
TEST_F(WindowEvents, KeysFollowTheUserBetweenStkAndTextWindows)
{
    SetSettingDword("IsDefaultOn", 1);
    TestEditor first(CardText), text(CardText, 0, 30, "Text"), second(CardText, 0, 30, "stk");
    OnEvents(first.Window(), 0x8000 | 0x2000, 0);
    TestEditor *visits[] = {&first, &text, &first, &text, &second, &first};
    for (TestEditor *editor : visits) {
        bool stk = editor != &text;
        SCOPED_TRACE(stk ? "STK" : "text");
        OnEvents(editor->Window(), 0x2000, 0);
        editor->SetCaret(6, 1);
        editor->Editor().ResetCounts();
        size_t keysBefore = editor->Editor().Keys().size();
        PressKey(editor->Window(), "Ctrl+B");
        EXPECT_EQ(editor->HasSelection(), stk);
        if (stk) {
            EXPECT_EQ(editor->SelectedText(), SecondCard);
        }
        bool hostSaw = false;
        for (size_t k = keysBefore; k < editor->Editor().Keys().size(); ++k)
            hostSaw |= editor->Editor().Keys()[k].message == WM_KEYDOWN && editor->Editor().Keys()[k].code == 'B';
        EXPECT_EQ(hostSaw, !stk);
    }
}

// The accelerator table is loaded at the first installation and kept for the process.
TEST_F(WindowEvents, ThousandActivationsKeepOneAcceleratorTable)
{
    SetSettingDword("IsDefaultOn", 1);
    PluginState.AccelTable = NULL;
    TestEditor stk(CardText), text(CardText, 0, 30, "Text");
    EXPECT_EQ(PluginState.AccelTable, (HACCEL)NULL);
    OnEvents(stk.Window(), 0x400, 0); // the first host event installs nothing, loads nothing
    EXPECT_EQ(PluginState.AccelTable, (HACCEL)NULL);
    OnEvents(stk.Window(), 0x2000, 0);
    HACCEL table = PluginState.AccelTable;
    ASSERT_NE(table, (HACCEL)NULL);
    for (int i = 0; i < 1000; ++i)
        OnEvents(i % 2 ? stk.Window() : text.Window(), 0x2000, 0);
    EXPECT_EQ(PluginState.AccelTable, table);
    EXPECT_TRUE(HoldsShortcutSubclass(stk.Window()));
}

TEST_F(WindowEvents, ActivationTakesThePendingCodeOnce)
{
    TestEditor stk(CardText);
    // A code no row answers: taken, nothing run, the document untouched; by an activation or a
    // switch of the active document, also both in one call.
    for (UINT bits : {0x8000u | 0x2000u, 0x40000u, 0x8000u | 0x40000u | 0x2000u}) {
        for (LONG code : {42L, 7L, -1L}) {
            SCOPED_TRACE(testing::Message() << bits << " " << code);
            SharedHandover.PendingAction = code;
            OnEvents(stk.Window(), bits, 0);
            EXPECT_EQ(SharedHandover.PendingAction, 0);
            EXPECT_EQ(TakePendingAction(), 0);
            EXPECT_EQ(stk.Text(), CardText);
        }
    }
    // A file opened (in the background, or before its activation) takes no code.
    SharedHandover.PendingAction = 42;
    OnEvents(stk.Window(), 0x8000, 0);
    EXPECT_EQ(SharedHandover.PendingAction, 42);
}

TEST_F(WindowEvents, TextChangeSavesOnlyModifiedStkDocumentsWithAutoSave)
{
    // A never-saved document is not saved: the host would ask for a name at every change.
    struct Case {
        int autoSave;
        const char *config;
        bool modified;
        bool hasPath;
        int saves;
    } cases[] = {
        {1, "STK", true, true, 1},
        {1, "STK", false, true, 0},
        {0, "STK", true, true, 0},
        {1, "Text", true, true, 0},
        {1, "STK", true, false, 0},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoSave << c.config << c.modified << c.hasPath);
        SetSettingDword("IsAutoSave", (DWORD)c.autoSave);
        TestEditor editor(CardText, 0, 30, c.config);
        if (c.hasPath)
            editor.Editor().SetPath(dir.File("auto.stk"));
        OnEvents(editor.Window(), 0x400, 0);
        editor.Editor().Doc().SetModified(c.modified);
        editor.Editor().ResetCounts();
        OnEvents(editor.Window(), 0x40, 0);
        EXPECT_EQ(editor.Editor().CommandCount(HostSave), c.saves);
    }
}

TEST_F(WindowEvents, CtrlBSelectsTheCardWithShortcutsAndReachesTheHostWithout)
{
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        SetSettingDword("IsDefaultOn", (DWORD)on);
        TestEditor editor(CardText);
        OnEvents(editor.Window(), 0x8000 | 0x2000, 0);
        editor.SetCaret(6, 1);
        PressKey(editor.Window(), "Ctrl+B");
        if (on) {
            EXPECT_EQ(editor.SelectedText(), SecondCard);
            EXPECT_FALSE(HostSawKey(editor, 'B'));
        } else {
            EXPECT_FALSE(editor.HasSelection());
            EXPECT_TRUE(HostSawKey(editor, 'B'));
        }
        EXPECT_EQ(editor.Text(), CardText);
        RemoveShortcuts(NULL);
    }
}

TEST_F(WindowEvents, KeysForAChildWindowAreNotTranslated)
{
    SetSettingDword("IsDefaultOn", 1);
    TestEditor editor(CardText);
    OnEvents(editor.Window(), 0x8000, 0);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, editor.Window(), NULL,
                                NULL, NULL);
    ASSERT_TRUE(edit);
    editor.SetCaret(6, 1);
    PressKey(edit, "Ctrl+B");
    EXPECT_FALSE(editor.HasSelection());
    DestroyWindow(edit);
}

TEST_F(WindowEvents, SubclassRunsOwnCommandsAndPassesTheHostsOn)
{
    SetSettingDword("IsDefaultOn", 1);
    TestEditor editor(CardText);
    OnEvents(editor.Window(), 0x8000, 0);
    editor.SetCaret(6, 1);
    SendMessageA(editor.Window(), WM_COMMAND, IDM_SELECT_CARD, 0);
    EXPECT_EQ(editor.SelectedText(), SecondCard);
    EXPECT_FALSE(HostSawCommand(editor, IDM_SELECT_CARD));
    for (int passed : {40020, 40055, 4099}) {
        SendMessageA(editor.Window(), WM_COMMAND, (WPARAM)passed, 0);
        EXPECT_TRUE(HostSawCommand(editor, passed)) << passed;
    }
}

TEST_F(WindowEvents, HookFailureShowsTheBoxAndUndoesTheSubclass)
{
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    DestroyWindow(gone);
    BoxAnswerer boxes({IDOK});
    EXPECT_EQ(InstallShortcuts(gone), 0);
    EXPECT_EQ(PluginState.HookHandle, (HHOOK)NULL);
    EXPECT_EQ(PluginState.WindowSubclassed, 0);
    std::vector<ShownBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "QiroOrvel");
    EXPECT_EQ(shown[0].text, "メッセージのフッキングに失敗しました。");
    EXPECT_TRUE(shown[0].style & MB_ICONERROR);
}

TEST_F(WindowEvents, UnloadingTheModuleLeavesNoHookOrSubclassBehind)
{
    // The host may unload the plug-in (an uninstall) while an STK window holds the shortcuts;
    // its keys and messages must then reach the host and never the unloaded code.
    SetSettingDword("IsDefaultOn", 1);
    TestEditor editor(CardText);
    LONG_PTR original = Procedure(editor.Window());
    {
        LoadedPlugin plugin("QiroOrvel.dll");
        ASSERT_TRUE(plugin.Module());
        typedef void(WINAPI * OnEventsProc)(HWND, UINT, LPARAM);
        OnEventsProc onEvents = (OnEventsProc)(void *)plugin.Proc("OnEvents");
        ASSERT_TRUE(onEvents);
        onEvents(editor.Window(), 0x8000 | 0x2000, 0);
        ASSERT_NE(Procedure(editor.Window()), original);
    }
    EXPECT_EQ(Procedure(editor.Window()), original);
    editor.SetCaret(6, 1);
    PressKey(editor.Window(), "Ctrl+B");
    SendMessageA(editor.Window(), WM_COMMAND, IDM_SELECT_CARD, 0);
    EXPECT_TRUE(HostSawKey(editor, 'B'));
    EXPECT_TRUE(HostSawCommand(editor, IDM_SELECT_CARD));
    EXPECT_FALSE(editor.HasSelection());
}

// A host loop that looks at a message before it takes it (PeekMessage without removing, then
// with): the shortcut's command runs once, when the message is taken.
TEST_F(WindowEvents, AShortcutRunsOnceWhenTheLoopPeeksBeforeItRemoves)
{
    SetSettingDword("IsDefaultOn", 1);
    TestEditor editor(CardText);
    OnEvents(editor.Window(), 0x8000 | 0x2000, 0);
    ASSERT_TRUE(PluginState.HookHandle != NULL);
    editor.SetCaret(6, 1);
    BYTE saved[256];
    GetKeyboardState(saved);
    ASSERT_TRUE(hostsim::PostKey(editor.Window(), "F6")); // a new card above the caret's
    MSG msg;
    for (int round = 0; round < 8; ++round) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) &&
            PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    SetKeyboardState(saved);
    std::string text = MaskStamps(editor.Text(), "2024");
    EXPECT_EQ(text, "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n@\r\n#\r\n\r\n\r\n"
                    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n"
                    "@\r\n2024/01/03(00:00:00)\r\n三枚目\r\n");
}

// The shortcuts' subclass keeps the view a Unicode window: every typed character reaches the
// editor as it was typed, a surrogate pair as its two units.
TEST_F(WindowEvents, TypedCharactersStayWholeWithTheShortcutsOn)
{
    const std::wstring typed = L"😀𠮷é丂한表ソ能";
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        SetSettingDword("IsDefaultOn", (DWORD)on);
        TestEditor editor(std::wstring(L""));
        OnEvents(editor.Window(), 0x8000 | 0x2000, 0);
        EXPECT_EQ(PluginState.HookHandle != NULL, on == 1);
        EXPECT_TRUE(IsWindowUnicode(editor.Window()));
        for (wchar_t unit : typed)
            PostMessageW(editor.Window(), WM_CHAR, (WPARAM)unit, 1);
        PumpMessages();
        EXPECT_TRUE(editor.WideText() == typed);
        RemoveShortcuts(NULL);
    }
}

// A host that shows a box while it saves runs a modal loop, and the focus coming back from the
// box is reported inside the save. The auto-save is guarded like a command: an arrival waiting
// for this window runs once the save has returned, never inside it.
namespace {
struct SaveWatch {
    int saves = 0;
    LONG pendingAfterInnerEvent = -1;
};
SaveWatch *Watch;

LRESULT CALLBACK BoxDuringSave(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == MsgExecCommand && wParam == HostSave && Watch) {
        ++Watch->saves;
        OnEvents(window, 0x2000, 0); // the focus back from the host's box
        Watch->pendingAfterInnerEvent = SharedHandover.PendingAction;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
} // namespace

TEST_F(WindowEvents, AnArrivalWaitsForTheAutoSaveToReturn)
{
    SetSettingDword("IsAutoSave", 1);
    TempDir dir;
    TestEditor editor(CardText);
    editor.Editor().SetPath(dir.File("auto.stk"));
    OnEvents(editor.Window(), 0x400, 0);
    SaveWatch watch;
    Watch = &watch;
    ASSERT_TRUE(SetWindowSubclass(editor.Window(), BoxDuringSave, 1, 0));
    int size = PassCardTo(L"@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n", dir.File("auto.stk"));
    ASSERT_GT(size, 0);
    SharedHandover.TransferSize = size;
    SharedHandover.PendingAction = 1; // a passed card, for whichever window comes first
    editor.Editor().Doc().SetModified(true);
    editor.SetCaret(0, 0);
    OnEvents(editor.Window(), 0x40, 0);
    RemoveWindowSubclass(editor.Window(), BoxDuringSave, 1);
    Watch = nullptr;
    EXPECT_EQ(watch.saves, 1);
    EXPECT_EQ(watch.pendingAfterInnerEvent, 1); // not taken inside the save
    EXPECT_EQ(SharedHandover.PendingAction, 0); // taken after it
    const std::string card = "@\r\n2024/02/02(00:00:00)\r\n渡す札\r\n";
    EXPECT_EQ(editor.Text(), card + CardText);
}
