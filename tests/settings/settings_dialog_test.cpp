// The settings dialog as the user meets it: opened by its command or the host's properties
// query, its controls filled and pressed from another thread, what the registry holds after
// OK or Cancel, and the running process brought up to date (snapshot and shortcuts).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "harness/dialog_driver.h"
#include "harness/harness.h"
#include "plugin/command_table.h"
#include "plugin/exports.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

using namespace harness;

namespace {

const char CardText[] =
    "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n"
    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n";

// The order matters: FlagValues names the registry value of the box at the same index, and Look
// fills Shown::boxes in this order. A new box needs an entry in both arrays, and a larger boxes
// array and loop bound.
const int FlagBoxes[] = {IDC_OWN_SHORTCUTS, IDC_JUMP_SELECTS_TITLE, IDC_JUMP_SCROLLS_TO_TOP,
                         IDC_USE_PATH_VARIABLE};
const char *const FlagValues[] = {"IsDefaultOn", "IsJumpTitle", "IsJumpTop", "IsEnvUse"};

// Reads through the ANSI registry call, so the result compares directly with the ANSI literals and
// paths of these tests. Each failure has its own marker text, so a failed comparison tells a
// missing key from a missing value or a value of another type.
std::string StoredText(const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char data[2048] = "";
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(key, name, NULL, &type, (BYTE *)data, &size);
    // Closed before the result is looked at, so both ways out release the key.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return "<none>";
    // The size normally counts the stored terminator; strnlen drops it and also stops at the size
    // when there is none.
    return type == REG_SZ ? std::string(data, strnlen(data, size)) : "<not text>";
}

// -1 when the value is missing.
long StoredDword(const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD data = 0, size = sizeof data, type = 0;
    LONG result = RegQueryValueExA(key, name, NULL, &type, (BYTE *)&data, &size);
    RegCloseKey(key);
    // A value of another type counts as missing too. A long has 32 bits on Windows, so a stored
    // 0xFFFFFFFF would also read as -1; the dialog's flags are expected to be 0 or 1.
    return result == ERROR_SUCCESS && type == REG_DWORD ? (long)data : -1;
}

// What the dialog showed when it opened.
struct Shown {
    std::string caption, folder;
    bool atMouse = false, atCaret = false;
    // Same order as FlagBoxes.
    bool boxes[4] = {};
    // Both handles are kept so that a test can compare them after the dialog has gone, when the
    // handles could no longer be asked for anything.
    HWND focus = NULL, ok = NULL;
    LONG dialogStyle = 0;
};

// Runs inside a step, on another thread than the dialog's, and copies everything out, because the
// window no longer exists when the test makes its comparisons.
Shown Look(HWND dialog)
{
    Shown s;
    char caption[256] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    s.caption = caption;
    s.folder = TextOf(dialog, IDC_BASE_DIR);
    s.atMouse = IsChecked(dialog, IDC_MENU_AT_MOUSE);
    s.atCaret = IsChecked(dialog, IDC_MENU_AT_CARET);
    for (int i = 0; i < 4; ++i)
        s.boxes[i] = IsChecked(dialog, FlagBoxes[i]);
    // GetFocus would answer only for the calling thread, so the focus is asked for by the id of
    // the thread that owns the dialog. cbSize must be set first, or the call fails and focus stays
    // NULL.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info);
    s.focus = info.hwndFocus;
    s.ok = GetDlgItem(dialog, IDOK);
    s.dialogStyle = GetWindowLongA(dialog, GWL_STYLE);
    return s;
}

// How often Ctrl+B reached the host's own window procedure.
int HostSawCtrlB(const TestEditor &editor)
{
    // Cumulative over the life of the editor. Callers therefore take the count before a key press
    // and compare it afterwards, instead of expecting 0 or 1.
    int count = 0;
    for (const std::string &name : editor.Editor().KeyNames())
        count += name == "Ctrl+B";
    return count;
}

// PluginState is global to the test process and the registry outlives it, so both are cleared
// before and after each test. Without that, a flag stored by one test would show up as a checked
// box in the next.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // The tests call the plug-in's functions inside their own process, so the handle of the
        // running executable is used as the module handle.
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
    }
    void TearDown() override
    {
        // Comes first so that a test that stopped at a failed ASSERT with the shortcuts still on
        // does not leave its hook to the following tests.
        RemoveShortcuts(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        ResetSettings();
    }
    // Opens the dialog by its command, as the menu does, with the steps acting inside it.
    void RunSettings(HWND owner, std::vector<DialogStep> steps)
    {
        // Taken before the move, after which the vector's size can no longer be relied on.
        size_t count = steps.size();
        // The driver has to exist before the command runs: the dialog holds this thread until a
        // step closes it, so the last step must end with a Cancel or an accepted OK.
        DialogDriver driver(std::move(steps));
        RunCommand(owner, IDM_SETTINGS);
        // Finish tells how many steps ran. A dialog that did not open, or closed too early, shows
        // up here as a smaller number.
        EXPECT_EQ(driver.Finish(), (int)count);
    }
    TempDir temp_;
};

} // namespace

TEST_F(SettingsDialog, FreshInstallationOpensClearWithFocusOnOk)
{
    TestEditor editor("text", 0, 30, "Text");
    Shown shown;
    // A step pairs a control id with an action, and the action receives the window that holds that
    // control. IDC_BASE_DIR therefore stands for the settings dialog and BrowserTreeId for the
    // folder browser.
    RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                       shown = Look(d);
                                       Press(d, IDOK); // no folder: stays open
                                       Press(d, IDCANCEL);
                                   }}});
    EXPECT_EQ(shown.caption, "QiroOrvel");
    EXPECT_TRUE(shown.atMouse);
    EXPECT_FALSE(shown.atCaret);
    for (bool box : shown.boxes)
        EXPECT_FALSE(box);
    EXPECT_EQ(shown.folder, "");
    EXPECT_EQ(shown.focus, shown.ok);
    // WS_THICKFRAME is in the mask but not in the expected value, so the check also demands that
    // the dialog has no sizing border.
    EXPECT_EQ(shown.dialogStyle & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(editor.Status(), "フォルダが指定されていません");
    // -1 means the value was never written: the refused OK must store none of the controls, not
    // just leave out the folder.
    EXPECT_EQ(StoredDword("IsCaret"), -1);
    EXPECT_EQ(StoredText("BaseDir"), "<none>");
}

TEST_F(SettingsDialog, WrongFolderIsReportedInTheStatusBarAndNothingIsStored)
{
    temp_.Write("memo.txt", "x");
    std::string longText = temp_.Path() + "\\" + std::string(300, 'a');
    // A long text that starts with an existing folder's name would be stored cut.
    std::string cutToFolder = temp_.Path() + std::string(300 - temp_.Path().size(), ' ');
    // Text that names nothing existing gets the "does not exist" message. An existing file gets
    // the same message as an empty box, since it is there but is no folder.
    struct Case {
        const char *name;
        std::string text, message;
    } cases[] = {
        {"empty", "", "フォルダが指定されていません"},
        {"missing folder", temp_.File("無い表"), "指定されたフォルダが存在しません"},
        {"a file", temp_.File("memo.txt"), "フォルダが指定されていません"},
        {"300 bytes", longText, "指定されたフォルダが存在しません"},
        {"300 bytes, an existing folder in the first 259", cutToFolder, "指定されたフォルダが存在しません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a registry with only the old folder in it, so any flag value found
        // afterwards must come from this case.
        ResetSettings();
        SetSettingText("BaseDir", "C:\\前の");
        TestEditor editor("text", 0, 30, "Text");
        bool stayedOpen = false;
        RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                           // Other controls are changed along with the folder, so
                                           // that storing them before the folder is checked would
                                           // show in the registry or the snapshot.
                                           SetCheck(d, IDC_JUMP_SELECTS_TITLE, true);
                                           Press(d, IDC_MENU_AT_CARET);
                                           SetText(d, IDC_BASE_DIR, c.text);
                                           Press(d, IDOK);
                                           // Has to be read between the two presses: Cancel closes
                                           // the dialog in any case.
                                           stayedOpen = IsWindowVisible(d) != FALSE;
                                           Press(d, IDCANCEL);
                                       }}});
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(editor.Status(), c.message);
        EXPECT_EQ(StoredText("BaseDir"), "C:\\前の");
        EXPECT_EQ(StoredDword("IsJumpTitle"), -1);
        EXPECT_EQ(StoredDword("IsCaret"), -1);
        // The snapshot is what the running process works with, so a refused OK must leave it alone
        // just as it leaves the registry.
        EXPECT_EQ(PluginState.SettingsSnapshot.JumpSelectsTitle, 0);
    }
}

TEST_F(SettingsDialog, WithoutAnEditorWindowTheMessageIsABoxOwnedByTheDialog)
{
    PluginState.EditorWindow = NULL; // properties asked for before any host event
    HWND dialog = NULL;
    // Set up before the dialog opens, as the box appears while the first step is still running and
    // blocks the dialog until it is answered.
    BoxAnswerer boxes({IDOK});
    DialogDriver driver({{IDC_BASE_DIR, [&](HWND d) {
                              dialog = d;
                              // The press is only queued, because the box it brings up holds the
                              // dialog's thread. A step that waited for the press to be handled
                              // could not watch the box meanwhile.
                              PressLater(d, IDOK);
                              // Until the box has come and gone: answered at once, it may
                              // have gone before a look at the dialog would find it disabled.
                              WaitFor([&] { return boxes.Shown().size() == 1 && IsWindowEnabled(d); }, 10000);
                          }},
                         {IDC_BASE_DIR, [&](HWND d) { Press(d, IDCANCEL); }}});
    EXPECT_EQ(PlugInProc(NULL, 2305, 0, 0), 1);
    // Both steps must have run: the second Cancel is possible only if the dialog outlived the box
    // and took input again.
    EXPECT_EQ(driver.Finish(), 2);
    std::vector<ShownBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "QiroOrvel");
    EXPECT_EQ(shown[0].text, "フォルダが指定されていません");
    // Only the icon bits are compared; the buttons and other style bits are left open here.
    EXPECT_EQ(shown[0].style & MB_ICONMASK, (UINT)MB_ICONERROR);
    EXPECT_EQ(shown[0].owner, dialog);
}

TEST_F(SettingsDialog, EveryControlIsStoredOnOkAndShownAtTheNextOpening)
{
    // In code page 932 the second byte of each of 表, ソ and 能 is 0x5C, the backslash. Code that
    // walks the path byte by byte would split the name there; the blank checks that the name is
    // not cut at a space.
    std::string folder = temp_.File("表ソ 能");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    SetSettingDword("IsAutoSave", 1); // no control: shown nowhere, kept, read into the snapshot
    TestEditor editor("text", 0, 30, "Text");
    // The order counts, and nothing is reset between the rounds. The second round starts with
    // everything stored as 1, so it passes only if clearing a box writes 0 over the old value.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "all on" : "all off");
        Shown before;
        RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                           before = Look(d);
                                           Press(d, on ? IDC_MENU_AT_CARET : IDC_MENU_AT_MOUSE);
                                           for (int id : FlagBoxes)
                                               SetCheck(d, id, on);
                                           // A different folder in each round, so a value left
                                           // over from the first cannot pass for the second.
                                           SetText(d, IDC_BASE_DIR, on ? folder : temp_.Path());
                                           Press(d, IDOK);
                                       }}});
        EXPECT_EQ(StoredDword("IsCaret"), on ? 1 : 0);
        for (const char *value : FlagValues)
            EXPECT_EQ(StoredDword(value), on ? 1 : 0) << value;
        EXPECT_EQ(StoredText("BaseDir"), on ? folder : temp_.Path());
        // OK must not remove or change a value it has no control for.
        EXPECT_EQ(StoredDword("IsAutoSave"), 1);
        const SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
        EXPECT_EQ(flags.OwnShortcuts, on ? 1 : 0);
        EXPECT_EQ(flags.JumpSelectsTitle, on ? 1 : 0);
        EXPECT_EQ(flags.JumpScrollsToTop, on ? 1 : 0);
        EXPECT_EQ(flags.UsePathVariable, on ? 1 : 0);
        EXPECT_EQ(flags.AutoSave, 1);
        EXPECT_EQ(PluginState.HookHandle, (HHOOK)NULL); // not an STK document

        // Opened again without a reset, so what it shows can only come from what the previous OK
        // kept. Cancel closes it and leaves those values for the next round.
        Shown after;
        RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                           after = Look(d);
                                           Press(d, IDCANCEL);
                                       }}});
        EXPECT_EQ(after.atCaret, on);
        EXPECT_EQ(after.atMouse, !on);
        for (bool box : after.boxes)
            EXPECT_EQ(box, on);
        EXPECT_EQ(after.folder, on ? folder : temp_.Path());
    }
}

TEST_F(SettingsDialog, RelativeFolderIsStoredAsItsFullPath)
{
    std::string folder = temp_.File("sub");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    // The current folder belongs to the whole process, so it is saved here and put back as soon as
    // the dialog has closed.
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(temp_.Path().c_str()));
    TestEditor editor("text", 0, 30, "Text");
    RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                       SetText(d, IDC_BASE_DIR, "sub");
                                       Press(d, IDOK);
                                   }}});
    // Restored before the check and before the fixture goes: Windows does not remove a folder that
    // is still a process's current one, and later tests would start inside it.
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(StoredText("BaseDir"), folder);
}

// Trailing blanks and dots are dropped before the folder is checked, and the full path that
// was checked is stored; a drive letter alone names no folder and is refused.
TEST_F(SettingsDialog, TrailingBlanksAndDotsAreDroppedAndADriveAloneIsRefused)
{
    std::string base = temp_.File("基 表");
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), NULL));
    // Must exist for the cases with a parent step and with dots after a subfolder. "sub\.. " has
    // to come out as the base folder and "sub..." as sub itself.
    ASSERT_TRUE(CreateDirectoryA(temp_.File("基 表\\sub").c_str(), NULL));
    // An empty message means that the text is accepted and the dialog closes. For a refused text,
    // stored is the old folder, which must still be there. "c:." loses its dot and becomes a drive
    // letter alone, so it gets the same answer as "Z:".
    struct Case {
        const char *name;
        std::string text, stored, message;
    } cases[] = {
        {"two blanks", base + "  ", base, ""},
        {"a dot", base + ".", base, ""},
        {"dots and blanks", base + ". . ", base, ""},
        {"a parent step and a blank", base + "\\sub\\.. ", base, ""},
        {"dots after a subfolder", base + "\\sub...", base + "\\sub", ""},
        {"blanks only", "   ", "C:\\前の", "フォルダが指定されていません"},
        {"a drive alone", "Z:", "C:\\前の", "フォルダが指定されていません"},
        {"a drive and a dot", "c:.", "C:\\前の", "フォルダが指定されていません"},
        {"a missing folder with a dot", temp_.File("無い表") + ".", "C:\\前の", "指定されたフォルダが存在しません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        SetSettingText("BaseDir", "C:\\前の");
        TestEditor editor("text", 0, 30, "Text");
        bool stayedOpen = false;
        RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                           SetText(d, IDC_BASE_DIR, c.text);
                                           Press(d, IDOK);
                                           // An accepted folder destroys the dialog, so the handle
                                           // itself is tested before its visibility, and Cancel is
                                           // pressed only when there is still a dialog to close.
                                           stayedOpen = IsWindow(d) && IsWindowVisible(d);
                                           if (stayedOpen)
                                               Press(d, IDCANCEL);
                                       }}});
        EXPECT_EQ(stayedOpen, !c.message.empty());
        EXPECT_EQ(editor.Status(), c.message);
        EXPECT_EQ(StoredText("BaseDir"), c.stored);
    }
}

TEST_F(SettingsDialog, CancelStoresNothingAndLeavesTheSnapshot)
{
    SetSettingText("BaseDir", temp_.Path());
    TestEditor editor("text", 0, 30, "Text");
    RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                       for (int id : FlagBoxes)
                                           SetCheck(d, id, true);
                                       Press(d, IDC_MENU_AT_CARET);
                                       SetText(d, IDC_BASE_DIR, "C:\\");
                                       Press(d, IDCANCEL);
                                   }}});
    EXPECT_EQ(StoredText("BaseDir"), temp_.Path());
    EXPECT_EQ(StoredDword("IsCaret"), -1);
    for (const char *value : FlagValues)
        EXPECT_EQ(StoredDword(value), -1) << value;
    EXPECT_EQ(PluginState.SettingsSnapshot.OwnShortcuts, 0);
    EXPECT_EQ(PluginState.SettingsSnapshot.JumpSelectsTitle, 0);
}

TEST_F(SettingsDialog, OwnShortcutsAreInstalledAndRemovedAtOnceInAnStkDocument)
{
    TestEditor editor(CardText);
    OnEvents(editor.Window(), 0x8000, 0); // the document is STK; the setting is off
    ASSERT_EQ(PluginState.HookHandle, (HHOOK)NULL);
    // Compared later to tell whether the editor window has been subclassed: it must differ while
    // the shortcuts are on and be exactly this value again once they are off.
    LONG_PTR original = GetWindowLongPtrA(editor.Window(), GWLP_WNDPROC);
    // Only the shortcut box is under test, but a folder has to be given as well, because OK
    // refuses an empty one and would leave the dialog open.
    auto setShortcuts = [&](bool on) {
        RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                           SetCheck(d, IDC_OWN_SHORTCUTS, on);
                                           SetText(d, IDC_BASE_DIR, temp_.Path());
                                           Press(d, IDOK);
                                       }}});
    };
    // The second round shows that removing leaves nothing behind that would prevent installing
    // again or make a key arrive twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first time" : "on again after off");
        setShortcuts(true);
        EXPECT_NE(PluginState.HookHandle, (HHOOK)NULL);
        EXPECT_NE(GetWindowLongPtrA(editor.Window(), GWLP_WNDPROC), original);
        editor.SetCaret(6, 1);
        int seen = HostSawCtrlB(editor);
        PressKey(editor.Window(), "Ctrl+B");
        EXPECT_EQ(editor.SelectedText(), "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n二枚目\r\n");
        // The count has not moved: the plug-in used up the key and the host did not see it.
        EXPECT_EQ(HostSawCtrlB(editor), seen);

        setShortcuts(false);
        EXPECT_EQ(PluginState.HookHandle, (HHOOK)NULL);
        EXPECT_EQ(GetWindowLongPtrA(editor.Window(), GWLP_WNDPROC), original);
        // Drops the selection made while the shortcuts were on; otherwise the check below would
        // find the old one.
        editor.SetCaret(6, 1);
        seen = HostSawCtrlB(editor);
        PressKey(editor.Window(), "Ctrl+B");
        EXPECT_FALSE(editor.HasSelection());
        // With the shortcuts off the same key goes through to the host exactly once, and the
        // plug-in selects nothing.
        EXPECT_EQ(HostSawCtrlB(editor), seen + 1);
    }
}

TEST_F(SettingsDialog, OwnShortcutsInATextDocumentAreStoredButNotInstalled)
{
    TestEditor editor("plain", 0, 30, "Text");
    OnEvents(editor.Window(), 0x8000, 0);
    RunSettings(editor.Window(), {{IDC_BASE_DIR, [&](HWND d) {
                                       SetCheck(d, IDC_OWN_SHORTCUTS, true);
                                       SetText(d, IDC_BASE_DIR, temp_.Path());
                                       Press(d, IDOK);
                                   }}});
    EXPECT_EQ(StoredDword("IsDefaultOn"), 1);
    // The setting is taken over for the process even though this document gets no hook: whether to
    // install depends on the kind of document as well as on the flag.
    EXPECT_EQ(PluginState.SettingsSnapshot.OwnShortcuts, 1);
    EXPECT_EQ(PluginState.HookHandle, (HHOOK)NULL);
}

TEST_F(SettingsDialog, FolderBrowserChoiceFillsTheBoxAndCancelStoresNothing)
{
    TempDir browsable(DriveCTempRoot()); // the browser walks its tree to the folder
    std::string folder = browsable.File("選ぶ表");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    SetSettingText("BaseDir", "C:\\前の");
    TestEditor editor("text", 0, 30, "Text");
    std::string title, afterChoice, afterCancel;
    bool selected = false;
    // Five steps alternate between the dialog and the browser. The browser holds the dialog's
    // thread while it is open, so its button is pressed with PressLater, which lets the step end
    // and the next one find the browser.
    RunSettings(editor.Window(),
                {{IDC_BASE_DIR, [&](HWND d) { PressLater(d, IDC_BROWSE_BASE_DIR); }},
                 {BrowserTreeId, [&](HWND b) {
                      title = TextOf(b, BrowserTitleId);
                      selected = BrowseTo(b, folder);
                  }},
                 {IDC_BASE_DIR, [&](HWND d) {
                      afterChoice = TextOf(d, IDC_BASE_DIR);
                      PressLater(d, IDC_BROWSE_BASE_DIR);
                  }},
                 {BrowserTreeId, [&](HWND b) {
                      PostMessageA(b, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                      // The dialog still exists beneath the browser, so the next step could find
                      // its box too early. Waiting here makes sure that afterCancel is read once
                      // the browser has gone.
                      WaitClosed(b);
                  }},
                 {IDC_BASE_DIR, [&](HWND d) {
                      afterCancel = TextOf(d, IDC_BASE_DIR);
                      Press(d, IDCANCEL);
                  }}});
    EXPECT_EQ(title, "STK格納フォルダの選択");
    EXPECT_TRUE(selected);
    EXPECT_EQ(afterChoice, folder);
    // The second browser was cancelled, so the box must keep the first choice rather than become
    // empty or go back to the stored folder.
    EXPECT_EQ(afterCancel, folder);
    // Choosing a folder changes only the box; the stored value changes with the dialog's own OK,
    // which is not pressed here.
    EXPECT_EQ(StoredText("BaseDir"), "C:\\前の");
}

TEST_F(SettingsDialog, ChoiceWithoutAFileSystemPathShowsTheErrorAndLeavesTheBox)
{
    SetSettingText("BaseDir", temp_.Path());
    TestEditor editor("text", 0, 30, "Text");
    BoxAnswerer boxes({IDOK});
    HWND dialog = NULL;
    std::string afterError;
    RunSettings(editor.Window(),
                {{IDC_BASE_DIR, [&](HWND d) {
                      dialog = d;
                      PressLater(d, IDC_BROWSE_BASE_DIR);
                  }},
                 {BrowserTreeId, [&](HWND b) {
                      PIDLIST_ABSOLUTE computer = NULL;
                      // CSIDL_DRIVES is the shell's computer folder, a virtual place that can be
                      // selected in the tree but has no file system path.
                      SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &computer);
                      // FALSE says that the last argument is an item id list; TRUE would have it
                      // read as a path string. The message is sent, not posted, so the list is no
                      // longer needed by this call when it is freed below.
                      SendMessageA(b, BFFM_SETSELECTIONA, FALSE, (LPARAM)computer);
                      // Gives the browser time to take over the new selection before OK is pressed
                      // on it.
                      Sleep(300);
                      PostMessageA(b, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                      // The shell allocated the list for the caller, who has to free it with the
                      // COM allocator.
                      CoTaskMemFree(computer);
                      WaitClosed(b);
                  }},
                 {IDC_BASE_DIR, [&](HWND d) {
                      afterError = TextOf(d, IDC_BASE_DIR);
                      Press(d, IDCANCEL);
                  }}});
    std::vector<ShownBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "QiroOrvel");
    EXPECT_EQ(shown[0].text, "フォルダの選択でエラー発生");
    EXPECT_EQ(shown[0].owner, dialog);
    // After the error the box still shows the stored folder it opened with, not an empty text.
    EXPECT_EQ(afterError, temp_.Path());
}

TEST_F(SettingsDialog, PropertiesQueryOpensTheSameDialogAndAnswersOne)
{
    TestEditor editor("text", 0, 30, "Text");
    // Cancel has to come first, because nothing is reset between the rounds: the expected -1 holds
    // only as long as no OK has stored the value.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        std::string caption;
        DialogDriver driver({{IDC_BASE_DIR, [&](HWND d) {
                                  char text[64] = "";
                                  GetWindowTextA(d, text, sizeof text);
                                  caption = text;
                                  SetCheck(d, IDC_JUMP_SCROLLS_TO_TOP, true);
                                  SetText(d, IDC_BASE_DIR, temp_.Path());
                                  Press(d, button);
                              }}});
        // The answer is 1 for both buttons, so it tells that the query was handled, not that
        // something was stored.
        EXPECT_EQ(PlugInProc(editor.Window(), 2305, 0, 0), 1);
        EXPECT_EQ(driver.Finish(), 1);
        EXPECT_EQ(caption, "QiroOrvel");
        EXPECT_EQ(StoredDword("IsJumpTop"), button == IDOK ? 1 : -1);
        EXPECT_EQ(PluginState.SettingsSnapshot.JumpScrollsToTop, button == IDOK ? 1 : 0);
    }
}

// The BaseDir line of a host dump's values, "<none>" without one.
std::string StoredBaseDir(const Dump &dump)
{
    // The eight characters include the bar, so a value whose name merely begins with BaseDir does
    // not match.
    for (const std::string &line : dump.All("reg"))
        if (line.compare(0, 8, "BaseDir|") == 0)
            return line;
    return "<none>";
}

// Each scenario runs under both of the stand-in's profiles.
class SettingsDialogThroughHost : public ::testing::TestWithParam<std::string> {
protected:
    // Built from the parameter before the test body starts and kept until it ends, so every
    // hostsim run of the test falls under the same profile.
    harness::HostsimProfile profile_{GetParam()};
};

// The whole road through hostsim.exe with the shipped DLL: the dialog from the command menu,
// its controls in their tab order, the focus on OK, and OK applying the shortcuts at once.
TEST_P(SettingsDialogThroughHost, MenuOpensTheDialogAndOkTurnsTheShortcutsOnAtOnce)
{
    // This fixture has no SetUp of its own, so each test clears the registry itself. The separate
    // process writes to the same user key, which is how StoredText and StoredDword can check its
    // work afterwards.
    ResetSettings();
    TempDir dir;
    std::string base = dir.File("基 表");
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), NULL));
    dir.Write("cards.stk", CardText);
    // The same key is pressed before and after the dialog. The first press must go to the host,
    // the second to the plug-in, without reopening the document between them.
    std::string script = "caret 5 1\n"
                         "key Ctrl+B\n"
                         "menu 40036\n"
                         "dlg dump " + ScriptArg(dir.File("shown")) + "\n"
                         "dlg set 1004 " + ScriptArg(base) + "\n"
                         "dlg click 1007\n"
                         "dlg click 1003\n"
                         "dlg click 1\n"
                         "caret 6 1\n"
                         "key Ctrl+B\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {dir.File("cards.stk")}, 60), 0);

    Dump shown = ReadDialogDump(dir.File("shown"));
    EXPECT_EQ(shown.Get("caption"), "QiroOrvel");
    EXPECT_EQ(shown.Get("owner"), "editor:1");
    EXPECT_EQ(shown.Get("focus"), "control:1");
    std::vector<std::string> controls;
    // Drops the class, whose name is of no interest here: a line such as "1|Button|OK|-" becomes
    // "1|OK|-".
    for (const std::string &line : shown.All("control")) {
        // ID|CLASS|TEXT|CHECKED without the class
        size_t first = line.find('|'), second = line.find('|', first + 1);
        std::string id = line.substr(0, first);
        if (id == "-1" || id == "65535")
            id = "none"; // a label without an id: -1 in an extended template, 65535 in a plain one
        controls.push_back(id + "|" + line.substr(second + 1));
    }
    // The dumps hold UTF-8 while the literals are in the ANSI code page, so the expected texts are
    // converted before comparing.
    auto u = [](const char *ansi) { return Utf8(Wide(ansi)); };
    // Compared as a whole list, which checks the order of the controls as well as their texts. The
    // last field is the check state, with "-" for a control that has none.
    EXPECT_EQ(controls, (std::vector<std::string>{
                            "1|OK|-", u("2|ｷｬﾝｾﾙ|-"), u("none|メニュー表示位置(&M)|-"),
                            u("1002|マウスポインタ|1"), u("1003|カーソル位置|0"),
                            u("none|STKファイル格納フォルダ(&S)|-"), "1004||-", "1006|...|-",
                            u("1007|STK設定時に独自ショートカットを有効にする。(&K)|0"),
                            u("1008|ジャンプの際にタイトルを選択(&T)|0"),
                            u("1009|ジャンプの際に画面の先頭にスクロール(&J)|0"),
                            u("1010|格納フォルダを %ORVELPATH% で登録(&E)|0")}));

    Dump after = ReadDump(dir.File("after"));
    EXPECT_EQ(after.Get("selection"), "4,0-8,0"); // the second card, by the plug-in's Ctrl+B
    EXPECT_EQ(after.Get("keys"), "Ctrl+B");       // only the first press reached the host
    EXPECT_EQ(StoredDword("IsDefaultOn"), 1);
    EXPECT_EQ(StoredDword("IsCaret"), 1);
    // A box nobody touched is stored as 0 by OK rather than left missing, which would read as -1.
    EXPECT_EQ(StoredDword("IsJumpTitle"), 0);
    EXPECT_EQ(StoredText("BaseDir"), base);
    ResetSettings();
}

// The folder browser through hostsim.exe, from the host's properties button: its title, Cancel
// leaving the box, a chosen folder filling it, a place without a path giving the error box and
// leaving the choice; a wrong folder reported in the status bar while the dialog stays open;
// Cancel after all that storing nothing.
TEST_P(SettingsDialogThroughHost, FolderBrowserChoiceCancelErrorAndStatusMessages)
{
    ResetSettings();
    TempDir dir(DriveCTempRoot()); // the browser walks its tree to the folder
    std::string chosen = dir.File("選んだ 表");
    ASSERT_TRUE(CreateDirectoryA(chosen.c_str(), NULL));
    SetSettingText("BaseDir", dir.Path());
    // One run goes through cancel, choice and error in turn without closing the dialog, so each
    // dump shows what the box kept from the step before. The last "dlg click 2" is the dialog's
    // Cancel.
    std::string script = "properties\n"
                         "dlg click 1006\n"
                         "dlg dump " + ScriptArg(dir.File("browser")) + "\n"
                         "dlg browse cancel\n"
                         "dlg dump " + ScriptArg(dir.File("cancelled")) + "\n"
                         "dlg click 1006\n"
                         "dlg browse " + ScriptArg(chosen) + "\n"
                         "dlg dump " + ScriptArg(dir.File("chosen")) + "\n"
                         "dlg click 1006\n"
                         "dlg browse nonfs\n"
                         "dlg dump " + ScriptArg(dir.File("nonfs")) + "\n"
                         "dlg set 1004 " + ScriptArg(dir.File("無い")) + "\n"
                         "dlg click 1\n"
                         "dlg dump " + ScriptArg(dir.File("missing")) + "\n"
                         "dlg click 2\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {dir.File("notes.stk")}, 90), 0);
    auto u = [](const std::string &ansi) { return Utf8(Wide(ansi)); };
    // Returns the whole line of the folder box, or a marker when the dump has none, so a dialog
    // that closed too early fails with a readable text.
    auto folderBox = [&](const std::string &name) {
        for (const std::string &line : ReadDialogDump(dir.File(name)).All("control"))
            if (line.compare(0, 5, "1004|") == 0)
                return line;
        return std::string("<no box>");
    };

    EXPECT_EQ(ReadDialogDump(dir.File("browser")).Get("title"), u("STK格納フォルダの選択"));
    EXPECT_EQ(folderBox("cancelled"), u("1004|Edit|" + dir.Path() + "|-"));
    EXPECT_EQ(folderBox("chosen"), u("1004|Edit|" + chosen + "|-"));
    // Still the folder chosen earlier and not the stored one: the failed choice leaves the box as
    // it was just before.
    EXPECT_EQ(folderBox("nonfs"), u("1004|Edit|" + chosen + "|-"));
    // The same dump is read in two ways, once for the host's status bar and once for the dialog's
    // own fields.
    EXPECT_EQ(ReadDump(dir.File("missing")).Get("status"), u("指定されたフォルダが存在しません"));
    EXPECT_EQ(ReadDialogDump(dir.File("missing")).Get("caption"), "QiroOrvel"); // still open

    Dump after = ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("error").size(), 0u) << after.Get("error");
    EXPECT_EQ(after.Get("properties"), "1");
    // The full list is compared, so exactly one box may have appeared in the run. The missing
    // folder in particular must be reported in the status bar only.
    EXPECT_EQ(after.All("box"), (std::vector<std::string>{u("QiroOrvel|フォルダの選択でエラー発生|0x0|dialog:QiroOrvel")}));
    // The folder stored before the run is the only value allowed, so this also shows that no flag
    // was written.
    EXPECT_EQ(after.All("reg"), (std::vector<std::string>{u("BaseDir|sz|" + dir.Path())}));
    ResetSettings();
}

// The status bar's complaint about the folder lasts only until a folder is accepted: OK on
// an empty box and then on a folder that exists stores it and leaves the status bar empty.
TEST_P(SettingsDialogThroughHost, AnAcceptedFolderClearsTheEarlierComplaint)
{
    ResetSettings();
    TempDir dir;
    std::string base = dir.File("基 表");
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), NULL));
    // Both presses of OK happen in the same dialog, so the message of the first is still in the
    // status bar when the second is accepted.
    std::string script = "menu 40036\n"
                         "dlg set 1004 \"\"\n"
                         "dlg click 1\n"
                         "dlg dump " + ScriptArg(dir.File("empty")) + "\n"
                         "dlg set 1004 " + ScriptArg(base) + "\n"
                         "dlg click 1\n"
                         "dump " + ScriptArg(dir.File("accepted")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {dir.File("notes.stk")}, 60), 0);
    Dump empty = ReadDump(dir.File("empty"));
    EXPECT_EQ(empty.Get("status"), Utf8(Wide("フォルダが指定されていません")));
    EXPECT_EQ(ReadDialogDump(dir.File("empty")).Get("caption"), "QiroOrvel"); // still open
    Dump accepted = ReadDump(dir.File("accepted"));
    EXPECT_EQ(accepted.Get("status"), "");
    EXPECT_EQ(StoredBaseDir(accepted), Utf8(Wide("BaseDir|sz|" + base)));
    EXPECT_EQ(accepted.All("error").size(), 0u) << accepted.Get("error");
    ResetSettings();
}

// A folder typed with trailing blanks or dots through hostsim.exe: OK stores the folder that
// exists, not the text as typed.
TEST_P(SettingsDialogThroughHost, TrailingBlanksAndDotsAreNotStored)
{
    ResetSettings();
    TempDir dir;
    std::string base = dir.File("基 表");
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), NULL));
    std::string script;
    const char *const endings[] = {"  ", ".", " . "};
    // Each ending gets its own dump, named from its first characters: "." gives afterdot, two
    // blanks give afterblanks, and " . ", whose second character is a dot, gives aftermixed. The
    // names in the loop further down must match these.
    for (const char *ending : endings)
        script += "menu 40036\n"
                  "dlg set 1004 " + ScriptArg(base + ending) + "\n"
                  "dlg click 1\n"
                  "dump " + ScriptArg(dir.File(std::string("after") + (ending[0] == '.' ? "dot" : ending[1] == ' ' ? "blanks" : "mixed"))) + "\n";
    script += "quit\n";
    ASSERT_EQ(RunHostsim(script, {dir.File("notes.stk")}, 60), 0);
    std::string stored = Utf8(Wide("BaseDir|sz|" + base));
    for (const char *name : {"blanks", "dot", "mixed"}) {
        SCOPED_TRACE(name);
        Dump after = ReadDump(dir.File(std::string("after") + name));
        EXPECT_EQ(StoredBaseDir(after), stored);
        EXPECT_EQ(after.Get("status"), "");
        EXPECT_EQ(after.All("error").size(), 0u) << after.Get("error"); // the dialog closed
    }
    ResetSettings();
}

// The profile's name becomes the suffix of the test name, so each must be unique and hold only
// characters that gtest accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, SettingsDialogThroughHost, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
