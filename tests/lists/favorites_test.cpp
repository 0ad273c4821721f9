// The favourites window as the user meets it: opened by its command, its list and context
// menu driven from another thread, the boxes it shows, and the frtfile values it leaves.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "harness/dialog_driver.h"
#include "harness/harness.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

using namespace harness;

namespace {

// StoredFavorites and the clean-up in the long-path test open this key directly, so they see what
// is really in the registry. The harness setters take only a value name, and the tests hold only
// while those write to this same key.
const char KeyPath[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";

// Two digits with a leading zero make the sort by name in StoredFavorites also the order of
// positions: 2 gives frtfile02, which sorts before frtfile10. The longest name the tests need,
// frtfile31, takes 10 of the 16 bytes with its terminator.
std::string Name(int position)
{
    char name[16];
    wsprintfA(name, "frtfile%02d", position);
    return name;
}

// Every frtfile value in the key, sorted by name.
std::vector<std::pair<std::string, std::string>> StoredFavorites()
{
    // If the key cannot be opened the result is empty, the same as for a key without favourites. A
    // test that expects no entries therefore passes whether or not the key itself was left behind.
    std::vector<std::pair<std::string, std::string>> stored;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return stored;
    // The index runs until the call fails, which is how the end of the values is reported. Both
    // sizes are read and overwritten by the call, so they are set afresh for each value; carried
    // over, a short name would leave too little room for the next one.
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD nameSize = sizeof name;
        static char data[4096];
        DWORD size = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, NULL, &type, (BYTE *)data, &size) != ERROR_SUCCESS)
            break;
        // The text ends at its first null or at the stored size, whichever comes first, because
        // the registry does not promise a terminator. The type is not checked, so a number would
        // be taken as text here; the tests that mix in numbers compare paths or dump lines
        // instead.
        if (strncmp(name, "frtfile", 7) == 0)
            stored.push_back({name, std::string(data, strnlen(data, size))});
    }
    RegCloseKey(key);
    // The registry gives no useful order of enumeration, so without the sort a comparison with
    // Favorites could fail on order alone.
    std::sort(stored.begin(), stored.end());
    return stored;
}

// Builds the expected counterpart of StoredFavorites: the paths in list order at positions from 00
// with no gap. For {a, c} that is frtfile00 = a and frtfile01 = c, which is also how a list loaded
// with a gap must look after its first save.
std::vector<std::pair<std::string, std::string>> Favorites(const std::vector<std::string> &paths)
{
    std::vector<std::pair<std::string, std::string>> list;
    for (size_t i = 0; i < paths.size(); ++i)
        list.push_back({Name((int)i), paths[i]});
    return list;
}

// Writes from position 00 upwards and removes nothing. A shorter list stored over a longer one
// would keep the old tail, so the tests that store in a loop call ResetSettings first.
void Store(const std::vector<std::string> &paths)
{
    for (size_t i = 0; i < paths.size(); ++i)
        SetSettingText(Name((int)i).c_str(), paths[i]);
}

// One row of the list as shown: the file-name column, the full-path column, selected.
struct Row {
    // Rows fills these from the live control, and the tests compare whole vectors of them, so
    // order, text and selection are checked in one go. The equality operator below is what makes
    // that comparison possible.
    std::string file, path;
    bool selected;
    bool operator==(const Row &o) const { return file == o.file && path == o.path && selected == o.selected; }
};

// Reads the list by messages, so it works only while the dialog exists: call it inside a dialog
// step, before Cancel is pressed. The state query is masked with LVIS_SELECTED, so focus or other
// state bits do not make a row count as selected.
std::vector<Row> Rows(HWND list)
{
    std::vector<Row> rows;
    int count = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        rows.push_back({harness::ListCellText(list, i, 0), harness::ListCellText(list, i, 1),
                        SendMessageA(list, LVM_GETITEMSTATE, (WPARAM)i, LVIS_SELECTED) != 0});
    return rows;
}

HWND ListOf(HWND dialog) { return GetDlgItem(dialog, IDC_FAVORITES_LIST); }

// Cheap enough to poll: the steps wait on this count after a menu choice, because the dialog
// handles the command on its own thread and the row may not be there yet when the choice returns.
int RowCount(HWND dialog) { return (int)SendMessageA(ListOf(dialog), LVM_GETITEMCOUNT, 0, 0); }

// These tests run the command inside the test process. The settings are real registry values that
// outlive a process, so they are reset both before a test, against leftovers of an aborted run,
// and after it.
class FavoritesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // The plugin code is linked into the test program here, so the handle of the executable
        // stands in for the DLL's, and resources looked up through it are those of the test
        // program.
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process and is inherited by the children it starts.
        // Clearing it here, not at the end of a test, also covers a test that leaves early on a
        // failed ASSERT.
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }
    // Runs the favourites command with a set of dialog steps and checks that as many steps ran as
    // were given, so a window that never opened fails the test. The steps write into locals of the
    // caller by reference; the tests read those only after this returns, when Finish is done with
    // them.
    void RunFavorites(HWND owner, std::vector<DialogStep> steps)
    {
        // Taken before the move, since the vector must not be relied on for its size afterwards.
        size_t count = steps.size();
        // The driver has to exist before the command runs: the steps act on the dialog while the
        // command is still showing it.
        DialogDriver driver(std::move(steps));
        RunCommand(owner, IDM_FAVORITES);
        EXPECT_EQ(driver.Finish(), (int)count);
    }
    TempDir temp_;
};

} // namespace

// Everything is collected in a single step and checked after the window is gone, because the
// window handles are of no use once Cancel has closed the dialog. The starting values of the
// locals differ from the expected ones, so a step that did not run cannot pass.
TEST_F(FavoritesWindow, OpensWithTheFirstEntrySelectedAndTheFullPathColumnHidden)
{
    // In code page 932 the second byte of 表, ソ and 能 is 0x5C, the code of the backslash. Taking
    // the file name by a plain byte search for the last backslash would cut these names inside a
    // character. The third entry has no backslash at all and must show an empty file column.
    std::string a = temp_.File("表ソ.stk"), b = temp_.File("能.stk");
    Store({a, b, "no backslash"});
    TestEditor editor("text");
    std::string caption, headers[2];
    int widths[2] = {-1, -1};
    LONG headerStyle = 0, listStyle = 0, listExStyle = 0, dialogStyle = 0;
    LRESULT extended = 0;
    std::vector<Row> rows;
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        char text[64] = "";
                                        GetWindowTextA(d, text, sizeof text);
                                        caption = text;
                                        HWND list = ListOf(d);
                                        for (int c = 0; c < 2; ++c) {
                                            char header[64] = "";
                                            LVCOLUMNA column = {};
                                            column.mask = LVCF_TEXT;
                                            column.pszText = header;
                                            column.cchTextMax = sizeof header;
                                            SendMessageA(list, LVM_GETCOLUMNA, c, (LPARAM)&column);
                                            headers[c] = header;
                                            widths[c] = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0);
                                        }
                                        HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
                                        headerStyle = GetWindowLongA(header, GWL_STYLE);
                                        listStyle = GetWindowLongA(list, GWL_STYLE);
                                        listExStyle = GetWindowLongA(list, GWL_EXSTYLE);
                                        dialogStyle = GetWindowLongA(d, GWL_STYLE);
                                        extended = SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
                                        rows = Rows(list);
                                        Press(d, IDCANCEL);
                                    }}});
    EXPECT_EQ(caption, "お気に入り");
    EXPECT_EQ(headers[0], "お気に入りファイル");
    EXPECT_EQ(headers[1], "フルパス");
    EXPECT_EQ(widths[0], 200);
    // The path column exists but has no width: the user does not see it, while Rows can still read
    // its text.
    EXPECT_EQ(widths[1], 0);
    EXPECT_EQ(headerStyle & HDS_BUTTONS, 0); // headers that cannot be clicked
    const LONG wanted = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP;
    // LVS_TYPEMASK is added to the mask because the view types share bits: LVS_REPORT is 1 and
    // LVS_LIST is 3, so testing for the report bit alone would accept a list view too.
    EXPECT_EQ(listStyle & (wanted | LVS_TYPEMASK), wanted);
    EXPECT_TRUE((listStyle & WS_BORDER) || (listExStyle & WS_EX_CLIENTEDGE)); // the dialog draws a border as an edge
    EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(dialogStyle & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), WS_CAPTION | WS_SYSMENU); // not resizable
    EXPECT_EQ(rows, (std::vector<Row>{{"表ソ.stk", a, true}, {"能.stk", b, false}, {"", "no backslash", false}}));
    EXPECT_EQ(StoredFavorites(), Favorites({a, b, "no backslash"})); // opening writes nothing
}

// Each case seeds some positions, opens the window once and compares just the paths listed, in
// order. The cases cover a gap, an unreadable value between good ones and an entry at the last
// position only; a loader that stops at the first position it cannot read would fail them.
TEST_F(FavoritesWindow, LoadingReadsEveryPositionAndSkipsWhatCannotBeRead)
{
    std::string a = temp_.File("a.stk"), c = temp_.File("c.stk"), d = temp_.File("d.stk");
    // 3 + 300 + 4 = 307 characters, well over MAX_PATH, which is 260.
    std::string overlong = "C:\\" + std::string(300, 'x') + ".stk";
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> stored;
        std::vector<int> dwords; // positions holding a number instead of a text
        std::vector<std::string> loaded;
    } cases[] = {
        {"00 and 02 without 01", {{0, a}, {2, c}}, {}, {a, c}},
        {"an overlong 01 costs only itself", {{0, a}, {1, overlong}, {2, c}, {3, d}}, {}, {a, c, d}},
        {"an empty 01 costs only itself", {{0, a}, {1, ""}, {2, c}}, {}, {a, c}},
        {"a number at 01 costs only itself", {{0, a}, {2, c}}, {1}, {a, c}},
        {"only 31 stored", {{31, d}}, {}, {d}},
        {"nothing stored", {}, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // SetUp resets once per test, not per case; without this the values of one case would show
        // up in the next.
        ResetSettings();
        for (const auto &s : k.stored)
            SetSettingText(Name(s.first).c_str(), s.second);
        // The number goes to a position the case leaves out of its texts: the fourth case stores
        // 00 and 02 and puts the value 7 at 01.
        for (int position : k.dwords)
            SetSettingDword(Name(position).c_str(), 7);
        TestEditor editor("text");
        std::vector<Row> rows;
        RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND dlg) {
                                            rows = Rows(ListOf(dlg));
                                            Press(dlg, IDCANCEL);
                                        }}});
        std::vector<std::string> paths;
        for (const Row &r : rows)
            paths.push_back(r.path);
        EXPECT_EQ(paths, k.loaded);
    }
}

// Walks one window through two additions and a removal. It reads the rows and the registry after
// each addition while the window is still open, which shows that the save happens with the change
// and not on closing.
TEST_F(FavoritesWindow, AddingPutsTheDocumentAtTheTopAndSavesTheWholeListEachTime)
{
    // Stored 00 and 02 without 01: two entries, and the first save leaves 00 to k-1 only.
    std::string a = temp_.File("a.stk"), c = temp_.File("c.stk"), current = temp_.File("今の表.stk");
    SetSettingText("frtfile00", a);
    SetSettingText("frtfile02", c);
    TestEditor editor("text");
    editor.Editor().SetPath(current);
    // The single answer is for the removal question. Adding must not ask anything, and the count
    // of boxes at the end confirms that.
    BoxAnswerer boxes({IDYES});
    std::vector<Row> once, twice, removed;
    std::vector<std::pair<std::string, std::string>> storedOnce, storedTwice;
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        ChooseFromContextMenu(d, ListOf(d), "a");
                                        WaitFor([&] { return RowCount(d) == 3; });
                                        once = Rows(ListOf(d));
                                        storedOnce = StoredFavorites();
                                        ChooseFromContextMenu(d, ListOf(d), "a"); // twice is allowed
                                        WaitFor([&] { return RowCount(d) == 4; });
                                        twice = Rows(ListOf(d));
                                        storedTwice = StoredFavorites();
                                        ChooseFromContextMenu(d, ListOf(d), "d"); // removes a
                                        WaitFor([&] { return RowCount(d) == 3; });
                                        removed = Rows(ListOf(d));
                                        Press(d, IDCANCEL);
                                    }}});
    // The new row goes in above the old ones and the selection stays with its entry: a.stk moves
    // from row 0 to row 1 and is still the selected one. That is why the removal later in this
    // step takes a.stk, by then at row 2, and not a row just added.
    EXPECT_EQ(once, (std::vector<Row>{{"今の表.stk", current, false}, {"a.stk", a, true}, {"c.stk", c, false}}));
    EXPECT_EQ(storedOnce, Favorites({current, a, c}));
    EXPECT_EQ(twice, (std::vector<Row>{{"今の表.stk", current, false}, {"今の表.stk", current, false},
                                       {"a.stk", a, true}, {"c.stk", c, false}}));
    EXPECT_EQ(storedTwice, Favorites({current, current, a, c}));
    // Once the selected entry is gone no other row takes over the selection, so a second removal
    // would have nothing to work on.
    EXPECT_EQ(removed, (std::vector<Row>{{"今の表.stk", current, false}, {"今の表.stk", current, false},
                                         {"c.stk", c, false}}));
    // Four values were stored before the removal and three remain, so the save also has to delete
    // frtfile03. A save that only overwrote 00 to 02 would leave c.stk in there twice.
    EXPECT_EQ(StoredFavorites(), Favorites({current, current, c}));
    EXPECT_TRUE(boxes.Shown().size() == 1u && boxes.Shown()[0].caption == "削除の確認");
}

// The limit is 32 entries, positions 00 to 31. Starting from 31, the first addition fills the last
// place and the second must bring up the error box and leave both the list and the registry as
// they were.
TEST_F(FavoritesWindow, ThirtyOneTakeOneMoreAndTheThirtyThirdIsRefused)
{
    std::vector<std::string> stored;
    for (int i = 0; i < 31; ++i)
        stored.push_back(temp_.File("札" + std::to_string(i) + ".stk"));
    Store(stored);
    std::string current = temp_.File("能.stk");
    TestEditor editor("text");
    editor.Editor().SetPath(current);
    BoxAnswerer boxes({IDOK});
    HWND list = NULL, dialog = NULL;
    int rowsAfterRefusal = 0;
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        list = ListOf(d);
                                        dialog = d;
                                        ChooseFromContextMenu(d, list, "a");
                                        WaitFor([&] { return RowCount(d) == 32; });
                                        ChooseFromContextMenu(d, list, "a");
                                        // The box is modal and keeps its owner disabled while it
                                        // is open. Waiting first for the box to be recorded and
                                        // then for the dialog to be enabled again makes sure the
                                        // box has come and gone; checking for an enabled dialog
                                        // alone could succeed before the box appears.
                                        WaitFor([&] { return boxes.Shown().size() == 1; });
                                        WaitFor([&] { return IsWindowEnabled(d) != FALSE; });
                                        rowsAfterRefusal = RowCount(d);
                                        Press(d, IDCANCEL);
                                    }}});
    std::vector<std::string> expected = stored;
    // The current document takes 00 and the 31 stored ones move to 01 to 31, so every position is
    // in use.
    expected.insert(expected.begin(), current);
    EXPECT_EQ(StoredFavorites(), Favorites(expected));
    EXPECT_EQ(rowsAfterRefusal, 32);
    std::vector<ShownBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "QiroOrvel");
    EXPECT_EQ(shown[0].text, "これ以上登録できません。");
    // The mask leaves only the icon bits, so the buttons and other flags of the box do not matter
    // here.
    EXPECT_EQ(shown[0].style & MB_ICONMASK, (UINT)MB_ICONERROR);
    EXPECT_EQ(shown[0].owner, dialog); // a box owned by the list belongs to its window
}

// A document without a path has nothing that could be opened later, so adding it shows an error
// box and the one stored entry stays as it is.
TEST_F(FavoritesWindow, NeverSavedDocumentIsRefused)
{
    std::string a = temp_.File("a.stk");
    Store({a});
    TestEditor editor("text"); // path ""
    BoxAnswerer boxes({IDOK});
    HWND list = NULL, dialog = NULL;
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        list = ListOf(d);
                                        dialog = d;
                                        ChooseFromContextMenu(d, list, "a");
                                        WaitFor([&] { return boxes.Shown().size() == 1; });
                                        WaitFor([&] { return IsWindowEnabled(d) != FALSE; });
                                        Press(d, IDCANCEL);
                                    }}});
    std::vector<ShownBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "QiroOrvel");
    EXPECT_EQ(shown[0].text, "保存していないファイルは登録できません。");
    EXPECT_EQ(shown[0].style & MB_ICONMASK, (UINT)MB_ICONERROR);
    EXPECT_EQ(shown[0].owner, dialog); // a box owned by the list belongs to its window
    EXPECT_EQ(StoredFavorites(), Favorites({a}));
}

// Runs the same removal twice, once answered No and once Yes. After Yes the list is empty, and a
// second removal must end without a question.
TEST_F(FavoritesWindow, RemovingAsksFirstAndTheLastEntryLeavesNoValue)
{
    std::string a = temp_.File("表.stk");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        ResetSettings();
        Store({a});
        TestEditor editor("text");
        BoxAnswerer boxes({answer});
        HWND list = NULL, dialog = NULL;
        int rows = -1;
        size_t boxesAfterEmpty = 0;
        RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                            list = ListOf(d);
                                        dialog = d;
                                            ChooseFromContextMenu(d, list, "d");
                                            WaitFor([&] { return boxes.Shown().size() == 1; });
                                            WaitFor([&] { return IsWindowEnabled(d) != FALSE; });
                                            // A message sent from another thread is handled only
                                            // when the dialog's thread next fetches messages. When
                                            // this returns, the command that showed the box has
                                            // finished its work, so the row count that follows is
                                            // the final one.
                                            SendMessageA(d, WM_NULL, 0, 0);
                                            rows = RowCount(d);
                                            // nothing selected now (or nothing left): no question
                                            if (answer == IDYES)
                                                ChooseFromContextMenu(d, list, "d");
                                            // There is no event to wait for when nothing should
                                            // happen; the pause gives an unwanted second box time
                                            // to appear before the boxes are counted.
                                            Sleep(300);
                                            boxesAfterEmpty = boxes.Shown().size();
                                            Press(d, IDCANCEL);
                                        }}});
        std::vector<ShownBox> shown = boxes.Shown();
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "削除の確認");
        EXPECT_EQ(shown[0].text, "選択されたお気に入りを削除しますか?");
        // With the second button as default, Enter on the question means No and keeps the entry.
        EXPECT_EQ(shown[0].style, (UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(shown[0].owner, dialog); // a box owned by the list belongs to its window
        // One box in total for both answers: with No only one removal is tried, and with Yes the
        // second one finds no selected row.
        EXPECT_EQ(boxesAfterEmpty, 1u);
        EXPECT_EQ(rows, answer == IDYES ? 0 : 1);
        // After Yes not even an empty frtfile00 may remain, since StoredFavorites would list it as
        // an entry with an empty text.
        EXPECT_EQ(StoredFavorites(), answer == IDYES ? Favorites({}) : Favorites({a}));
    }
}

// Covers Enter and the menu item, each with a file that exists and one that does not. A started
// host is recognised by the dump it writes under the child script, not by looking for a process or
// a window.
TEST_F(FavoritesWindow, OpeningStartsAHostOnTheEntryAndDoesNothingWhenItsFileIsGone)
{
    std::string present = temp_.File("ある表.stk"), gone = temp_.File("消えた.stk");
    // Only this file is written. File merely builds a path, so the other entry points to a file
    // that does not exist.
    temp_.Write("ある表.stk", "@\r\n");
    struct Case {
        const char *name;
        // The two ways differ only for a deleted file: Enter closes the window all the same, the
        // menu item leaves it open. So closes cannot be derived from exists, and the table gives
        // both.
        bool byMenu, exists, closes;
    } cases[] = {
        {"Enter on a file", false, true, true},
        {"Enter on a deleted file", false, false, true},
        {"menu on a file", true, true, true},
        {"menu on a deleted file", true, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        Store({c.exists ? present : gone});
        // A new directory for each case, so the dump of an earlier child cannot be taken for the
        // one this case waits for.
        std::string dumpDir = temp_.File("dump" + std::to_string(++n));
        temp_.Write("child.script", "dump " + dumpDir + "\nquit\n");
        // The host started by the plugin inherits this variable and with it the script: dump its
        // state, then quit. It must be set before the command runs.
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
        TestEditor editor("text");
        BoxAnswerer boxes({});
        bool closed = false;
        RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                            if (c.byMenu)
                                                ChooseFromContextMenu(d, ListOf(d), "o");
                                            else
                                                PostKeyTo(ListOf(d), VK_RETURN);
                                            // The time limits are uneven on purpose: a close that
                                            // should happen gets 15 s, while a window that should
                                            // stay open costs the full wait, here 1.5 s. A
                                            // destroyed window also counts as not visible.
                                            closed = WaitFor([&] { return !IsWindowVisible(d); }, c.closes ? 15000 : 1500);
                                        }}});
        EXPECT_EQ(closed, c.closes);
        Dump dump;
        // The lambda assigns each attempt to dump, so the last one read is still there for the
        // check of the path. An empty path means that the child has not written its state yet.
        // Where no child is expected the wait is cut to 2 s, as it is spent in full.
        bool started = WaitFor([&] { return !(dump = ReadDump(dumpDir)).Get("path").empty(); },
                               c.exists ? 30000 : 2000);
        EXPECT_EQ(started, c.exists);
        if (c.exists) {
            // The dump holds UTF-8 and the test's path is in the ANSI code page, so it goes
            // through UTF-16 to be comparable.
            EXPECT_EQ(dump.Get("path"), Utf8(Wide(present)));
        }
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(StoredFavorites(), Favorites({c.exists ? present : gone})); // stays in the list
    }
}

// With IsCaret 1 the menu opens at the top left corner of the list, with 0 at the mouse pointer.
// The pointer is placed by the test so that the second case has a known spot.
TEST_F(FavoritesWindow, ContextMenuOpensAtTheListCornerOrAtTheMouse)
{
    std::string a = temp_.File("a.stk");
    temp_.Write("a.stk", "");
    for (int atCaret : {1, 0}) {
        SCOPED_TRACE(atCaret ? "IsCaret 1" : "IsCaret 0");
        ResetSettings();
        Store({a});
        SetSettingDword("IsCaret", (DWORD)atCaret);
        SetCursorPos(300, 200);
        TestEditor editor("text");
        // Two different impossible points: if the step does not run, the comparison fails instead
        // of matching by accident.
        POINT shownAt = {-1, -1}, expected = {-2, -2};
        bool stayedOpen = false;
        RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                            RECT frame;
                                            GetWindowRect(ListOf(d), &frame);
                                            // Reads the pointer back instead of assuming 300, 200,
                                            // because the system may have put it elsewhere, for
                                            // instance on a smaller screen.
                                            GetCursorPos(&expected);
                                            if (atCaret)
                                                expected = {frame.left, frame.top};
                                            shownAt = ChooseFromContextMenu(d, ListOf(d), "");
                                            Sleep(200);
                                            stayedOpen = IsWindowVisible(d) != FALSE;
                                            Press(d, IDCANCEL);
                                        }}});
        EXPECT_EQ(shownAt.x, expected.x);
        EXPECT_EQ(shownAt.y, expected.y);
        EXPECT_TRUE(stayedOpen); // a dismissed menu leaves the window open
    }
}

// Each scenario runs under both of the stand-in's profiles.
class FavoritesThroughHost : public ::testing::TestWithParam<std::string> {
protected:
    // A member, so it is constructed with the fixture and in place before the test body first
    // calls RunHostsim, and it lasts until the test object is destroyed.
    harness::HostsimProfile profile_{GetParam()};
};

// Through hostsim.exe with the shipped DLL: the window from the command menu and Enter on the
// first entry, which a new host opens; on a deleted file Enter closes the window and nothing
// starts, with no box.
TEST_P(FavoritesThroughHost, EnterOrDoubleClickStartsAHostOnTheEntryOrNothingWhenItIsGone)
{
    TempDir dir;
    std::string present = dir.File("表 ソ.stk"), gone = dir.File("消えた.stk");
    dir.Write("表 ソ.stk", "@\r\n");
    dir.Write("cards.stk", "@\r\n");
    // The child writes its own dump, separate from that of the first host. Its path field shows
    // which document the new host really opened, where the first host can only show the command
    // line it was started with.
    dir.Write("child.script", "dump " + ScriptArg(dir.File("child")) + "\nquit\n");
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", dir.File("child.script").c_str());
    struct Case {
        const char *name, *verb;
        bool exists;
    } cases[] = {
        {"Enter on a file", "dlg key Enter", true},
        {"Enter on a deleted file", "dlg key Enter", false},
        {"double click on a file", "dlg dblclick 1008 0", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool exists = c.exists;
        ++n;
        // All cases share the child's directory. Without this the third case could read the state
        // left by the first and pass without a child of its own.
        DeleteFileA(dir.File("child\\state.txt").c_str());
        ResetSettings();
        // The second entry exists on disk. If the plugin skipped a missing first entry and opened
        // the next one, the case with the deleted file would show a child.
        Store({exists ? present : gone, dir.File("cards.stk")});
        std::string shown = dir.File("shown" + std::to_string(n)), after = dir.File("after" + std::to_string(n));
        // The order matters: the dialog is dumped before the key or double click closes it, and
        // the host only after wait-children, so that the child has had time to write its state.
        std::string script = "menu 40040\n"
                             "dlg dump " + ScriptArg(shown) + "\n"
                             + std::string(c.verb) + "\n"
                             "wait-children 30\n"
                             "dump " + ScriptArg(after) + "\n"
                             "quit\n";
        ASSERT_EQ(RunHostsim(script, {dir.File("cards.stk")}, 60), 0);
        Dump dialog = ReadDialogDump(shown);
        EXPECT_EQ(dialog.Get("caption"), Utf8(Wide("お気に入り")));
        EXPECT_EQ(dialog.Get("owner"), "editor:1");
        EXPECT_EQ(dialog.Get("focus"), "control:1008");
        Dump host = ReadDump(after);
        EXPECT_EQ(host.All("box").size(), 0u);
        // the dump waits for the window to close; had it stayed open, the verb would time out
        EXPECT_EQ(host.All("error").size(), 0u) << host.Get("error");
        std::vector<std::string> children = host.All("child");
        if (exists) {
            ASSERT_EQ(children.size(), 1u);
            // The path contains a space, so it must be in quotes on the command line or the new
            // host would see two arguments. The child's own path, checked next, proves that it
            // arrived whole.
            EXPECT_NE(children[0].find(Utf8(Wide("\"" + present + "\""))), std::string::npos) << children[0];
            EXPECT_EQ(ReadDump(dir.File("child")).Get("path"), Utf8(Wide(present)));
        } else {
            EXPECT_EQ(children.size(), 0u);
        }
    }
    // This fixture has no TearDown, so the tests that use it restore the environment and the
    // settings themselves.
    SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
    ResetSettings();
}

// The context menu through hostsim.exe: a right click on a row, the item by its access key,
// the confirmation answered in turn; the list and the stored values after every change.
TEST_P(FavoritesThroughHost, RightClickAddsAndRemovesAndEachChangeIsStoredWhole)
{
    ResetSettings();
    TempDir dir;
    std::string a = dir.File("a表.stk"), c = dir.File("c.stk"), current = dir.File("今の ソ.stk");
    dir.Write("今の ソ.stk", "@\r\n");
    SetSettingText("frtfile00", a); // 00 and 02 without 01: both are listed
    SetSettingText("frtfile02", c);
    // The added document takes row 0 and pushes a表.stk to row 1. Both removals therefore aim at
    // row 1: the first is answered No and leaves the row there for the second. Each answer is
    // given ahead of the menu command, because that command brings up the box.
    std::string script = "menu 40040\n"
                         "dlg dump " + ScriptArg(dir.File("opened")) + "\n"
                         "dlg menu 1008 0 40006\n"
                         "dlg dump " + ScriptArg(dir.File("added")) + "\n"
                         "box no\n"
                         "dlg menu 1008 1 40005\n"
                         "box yes\n"
                         "dlg menu 1008 1 40005\n"
                         "dlg dump " + ScriptArg(dir.File("removed")) + "\n"
                         "dlg close\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {current}, 60), 0);
    auto u = [](const std::string &ansi) { return Utf8(Wide(ansi)); };
    // Rows with their mark cut to S (selected) or - (not): where the focus goes is the list's.
    auto rows = [](const Dump &d) {
        std::vector<std::string> out;
        for (std::string line : d.All("row")) {
            // The mark is the field after the last bar, and a Windows path cannot contain a bar. A
            // row ending in |0|SF is cut to |0|S, and one that has only the focus would end in
            // |0|-.
            size_t bar = line.rfind('|');
            std::string mark = line.substr(bar + 1);
            out.push_back(line.substr(0, bar + 1) + (mark.find('S') != std::string::npos ? "S" : "-"));
        }
        return out;
    };
    // The settings key may hold other values, so only the frtfile lines are kept, in the order of
    // the dump.
    auto favorites = [&](const Dump &d) {
        std::vector<std::string> values;
        for (const std::string &line : d.All("reg"))
            if (line.compare(0, 7, "frtfile") == 0)
                values.push_back(line);
        return values;
    };

    Dump opened = ReadDialogDump(dir.File("opened"));
    EXPECT_EQ(opened.All("columns"), (std::vector<std::string>{"1008|200|0"}));
    EXPECT_EQ(opened.All("row"), (std::vector<std::string>{u("1008|0|a表.stk|" + a + "|0|SF"), // focused too
                                                            u("1008|1|c.stk|" + c + "|0|-")}));

    Dump added = ReadDialogDump(dir.File("added"));
    // The right click selected a表.stk, and the selection stays with it when the new row goes in
    // above.
    EXPECT_EQ(rows(added), (std::vector<std::string>{u("1008|0|今の ソ.stk|" + current + "|0|-"),
                                                      u("1008|1|a表.stk|" + a + "|0|S"),
                                                      u("1008|2|c.stk|" + c + "|0|-")}));
    // The same dump directory is read a second time, now for the host's state, which includes the
    // registry as it was at that moment. The gap at 01 has been closed: the three entries stand at
    // 00 to 02.
    EXPECT_EQ(favorites(ReadDump(dir.File("added"))),
              (std::vector<std::string>{u("frtfile00|sz|" + current), u("frtfile01|sz|" + a),
                                        u("frtfile02|sz|" + c)}));

    Dump removed = ReadDialogDump(dir.File("removed"));
    EXPECT_EQ(rows(removed), (std::vector<std::string>{u("1008|0|今の ソ.stk|" + current + "|0|-"),
                                                        u("1008|1|c.stk|" + c + "|0|-")}));
    // Two entries are left, so frtfile02 has to be gone from the registry as well.
    EXPECT_EQ(favorites(ReadDump(dir.File("removed"))),
              (std::vector<std::string>{u("frtfile00|sz|" + current), u("frtfile01|sz|" + c)}));

    Dump after = ReadDump(dir.File("after"));
    // Caption, text, style and owner of the box. 0x124 is MB_YESNO (0x4) with MB_ICONQUESTION
    // (0x20) and MB_DEFBUTTON2 (0x100). The question appears twice because it was answered No and
    // then Yes.
    std::string question = u("削除の確認|選択されたお気に入りを削除しますか?|0x124|dialog:お気に入り");
    EXPECT_EQ(after.All("box"), (std::vector<std::string>{question, question}));
    EXPECT_EQ(after.Get("windows"), "1");
    EXPECT_EQ(after.All("child").size(), 0u);
    ResetSettings();
}

// With no favourites yet the user right-clicks the empty list: the current document becomes
// the first entry. A right click on the blank part deselects, so removing then asks nothing
// and changes nothing.
TEST_P(FavoritesThroughHost, TheFirstFavouriteIsAddedToAnEmptyList)
{
    ResetSettings();
    TempDir dir;
    std::string current = dir.File("今の ソ.stk");
    dir.Write("今の ソ.stk", "@\r\n");
    // No answer to a box is scripted, as neither the addition nor the removal on the blank part
    // may show one.
    std::string script = "menu 40040\n"
                         "dlg menu 1008 -1 40006\n"
                         "dlg dump " + ScriptArg(dir.File("added")) + "\n"
                         "dlg menu 1008 -1 40005\n"
                         "dlg dump " + ScriptArg(dir.File("blank")) + "\n"
                         "dlg close\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {current}, 60), 0);
    // Ends before the mark, so the check after the addition leaves open whether the new row is
    // selected. After the click on the blank part the rest of the line is compared too and must be
    // a bare "-".
    std::string row = Utf8(Wide("1008|0|今の ソ.stk|" + current + "|0|"));
    std::string value = Utf8(Wide("frtfile00|sz|" + current));
    std::vector<std::string> added = ReadDialogDump(dir.File("added")).All("row");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].substr(0, row.size()), row);
    EXPECT_EQ(ReadDump(dir.File("added")).All("reg"), (std::vector<std::string>{value}));
    std::vector<std::string> blank = ReadDialogDump(dir.File("blank")).All("row");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].substr(row.size()), "-");
    Dump after = ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("reg"), (std::vector<std::string>{value}));
    EXPECT_EQ(after.All("box").size(), 0u);
    EXPECT_EQ(after.All("error").size(), 0u);
    ResetSettings();
}

// Values that cannot be shown (a number, an empty text, a text longer than a path) and a gap
// among the stored favourites: every readable one is listed; a change writes the entries into
// the other positions in list order and leaves the unreadable values where they were.
TEST_P(FavoritesThroughHost, UnreadableValuesKeepTheirPositionsAndHideNoEntry)
{
    ResetSettings();
    TempDir dir;
    std::string a = dir.File("a表.stk"), c = dir.File("c.stk"), d = dir.File("d.stk"), current = dir.File("今の ソ.stk");
    std::string overlong = "C:\\" + std::string(300, 'x') + ".stk";
    dir.Write("今の ソ.stk", "@\r\n");
    // Positions 00, 03 and 05 can be read; 01, 02 and 06 hold a value that cannot be shown, and 04
    // is free. The list must therefore open with a, c and d.
    SetSettingText("frtfile00", a);
    SetSettingDword("frtfile01", 7);
    SetSettingText("frtfile02", "");
    SetSettingText("frtfile03", c);
    SetSettingText("frtfile05", d); // 04 missing
    SetSettingText("frtfile06", overlong);
    // Adds at the top, removes row 1, which is a表.stk by then, and opens the window again, so the
    // positions written by the two saves are also proven by reading them back.
    std::string script = "menu 40040\n"
                         "dlg dump " + ScriptArg(dir.File("opened")) + "\n"
                         "dlg menu 1008 0 40006\n"
                         "dlg dump " + ScriptArg(dir.File("added")) + "\n"
                         "box yes\n"
                         "dlg menu 1008 1 40005\n"
                         "dlg dump " + ScriptArg(dir.File("removed")) + "\n"
                         "dlg close\n"
                         "menu 40040\n"
                         "dlg dump " + ScriptArg(dir.File("reopened")) + "\n"
                         "dlg close\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {current}, 60), 0);
    auto u = [](const std::string &ansi) { return Utf8(Wide(ansi)); };
    auto paths = [](const std::string &file) {
        std::vector<std::string> out;
        for (const std::string &line : ReadDialogDump(file).All("row")) {
            // A row reads control|index|name|path|PARAM|mark. The inner search finds the bar
            // before the mark, the outer one the bar before PARAM, which is where the path ends.
            // The next search to the left finds the bar in front of the path.
            size_t end = line.rfind('|', line.rfind('|') - 1); // before PARAM
            size_t start = line.rfind('|', end - 1) + 1;
            out.push_back(line.substr(start, end - start));
        }
        return out;
    };
    auto favorites = [&](const std::string &file) {
        std::vector<std::string> values;
        for (const std::string &line : ReadDump(file).All("reg"))
            if (line.compare(0, 7, "frtfile") == 0)
                values.push_back(line);
        return values;
    };
    // The three lines that must come through both saves unchanged, in name and in content.
    const std::string number = "frtfile01|dword|7", empty = "frtfile02|sz|", kept = u("frtfile06|sz|" + overlong);

    EXPECT_EQ(paths(dir.File("opened")), (std::vector<std::string>{u(a), u(c), u(d)}));
    EXPECT_EQ(paths(dir.File("added")), (std::vector<std::string>{u(current), u(a), u(c), u(d)}));
    // Four entries go into the positions not held by an unreadable value: 00, 03, 04 and 05. So a
    // moves from 00 to 03, c from 03 to 04, and d stays at 05 by coincidence.
    EXPECT_EQ(favorites(dir.File("added")),
              (std::vector<std::string>{u("frtfile00|sz|" + current), number, empty, u("frtfile03|sz|" + a),
                                        u("frtfile04|sz|" + c), u("frtfile05|sz|" + d), kept}));
    EXPECT_EQ(paths(dir.File("removed")), (std::vector<std::string>{u(current), u(c), u(d)}));
    // With three entries 00, 03 and 04 are enough. Position 05 is emptied, while 06 beyond it is
    // kept, so a save may not simply delete everything after its last entry.
    EXPECT_EQ(favorites(dir.File("removed")),
              (std::vector<std::string>{u("frtfile00|sz|" + current), number, empty, u("frtfile03|sz|" + c),
                                        u("frtfile04|sz|" + d), kept}));
    EXPECT_EQ(paths(dir.File("reopened")), (std::vector<std::string>{u(current), u(c), u(d)}));
    Dump after = ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("error").size(), 0u) << after.Get("error");
    ResetSettings();
}

// The limit of 32 counts the unreadable values too: with 29 entries and 2 of them one more is
// taken, and the next is refused with the box.
TEST_P(FavoritesThroughHost, UnreadableValuesCountAgainstTheLimit)
{
    ResetSettings();
    TempDir dir;
    std::string current = dir.File("今の ソ.stk");
    dir.Write("今の ソ.stk", "@\r\n");
    // Leaves 10 and 11 free for the unreadable values: 0 to 9 go to their own positions, and 10 to
    // 28 go to 12 to 30. Together with those two, 31 positions are taken and only 31 is free.
    for (int i = 0; i < 29; ++i)
        SetSettingText(Name(i < 10 ? i : i + 2).c_str(), dir.File("札" + std::to_string(i) + ".stk"));
    SetSettingDword("frtfile10", 7);
    SetSettingText("frtfile11", "");
    std::string script = "menu 40040\n"
                         "dlg menu 1008 0 40006\n"
                         "dlg dump " + ScriptArg(dir.File("added")) + "\n"
                         "box ok\n"
                         "dlg menu 1008 0 40006\n"
                         "dlg dump " + ScriptArg(dir.File("refused")) + "\n"
                         "dlg close\n"
                         "dump " + ScriptArg(dir.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(script, {current}, 60), 0);
    // 29 + 1 = 30 rows, though all 32 positions are now in use. The second addition must leave the
    // count at 30.
    EXPECT_EQ(ReadDialogDump(dir.File("added")).All("row").size(), 30u);
    EXPECT_EQ(ReadDialogDump(dir.File("refused")).All("row").size(), 30u);
    Dump after = ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("box"),
              (std::vector<std::string>{Utf8(Wide("QiroOrvel|これ以上登録できません。|0x10|dialog:お気に入り"))}));
    std::vector<std::string> values;
    for (const std::string &line : after.All("reg"))
        if (line.compare(0, 7, "frtfile") == 0)
            values.push_back(line);
    // All 32 positions are filled, so an index into this vector is also the position. That is what
    // the checks below rely on.
    ASSERT_EQ(values.size(), 32u);
    EXPECT_EQ(values[0], Utf8(Wide("frtfile00|sz|" + current)));
    EXPECT_EQ(values[10], "frtfile10|dword|7");
    EXPECT_EQ(values[11], "frtfile11|sz|");
    // The addition moved each entry to the next position open to entries: 札28 was at 30 and is now
    // at 31, while 10 and 11 were stepped over.
    EXPECT_EQ(values[31], Utf8(Wide("frtfile31|sz|" + dir.File("札28.stk"))));
    ResetSettings();
}

// A document whose path the host gives back cut (it writes at most 259 units, and a path of
// 259 may be one it cut) is refused with the "too long" status text: nothing is listed or
// stored, so no entry can open another file of the cut name. A path of 258 units is the
// document's own and is stored whole.
TEST_P(FavoritesThroughHost, APathTooLongForTheHostIsRefusedAndNothingCutIsStored)
{
    ResetSettings();
    TempDir dir;
    std::string kept = dir.File("kept.stk");
    SetSettingText("frtfile00", kept);
    const std::string head = dir.Path() + "\\";
    // Pads the name so that the whole path has exactly the wanted length: the folder with its
    // backslash, the filler, and 4 characters for the extension. The folder must be short enough
    // to leave room, or the subtraction would wrap round; the ASSERT in the loop checks the
    // resulting length.
    auto named = [&](size_t units) {
        // ASCII: one unit a byte.
        return head + std::string(units - head.size() - 4, 'c') + ".stk";
    };
    // Three lengths around the limit. 261 really is cut. 259 is complete but cannot be told from a
    // cut path, so it is refused as well. 258 is the longest that is known to be whole.
    struct Case { const char *name; size_t units; bool stored; } cases[] = {
        {"cut by the host", 261, false}, {"the host's whole buffer", 259, false}, {"one unit shorter", 258, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string current = named(c.units);
        ASSERT_EQ(current.size(), c.units);
        std::string script = "menu 40040\n"
                             "dlg menu 1008 0 40006\n"
                             "dlg dump " + ScriptArg(dir.File("added")) + "\n"
                             "dlg close\n"
                             "dump " + ScriptArg(dir.File("after")) + "\n"
                             "quit\n";
        ASSERT_EQ(RunHostsim(script, {current}, 60), 0);
        std::vector<std::string> rows = ReadDialogDump(dir.File("added")).All("row");
        Dump after = ReadDump(dir.File("after"));
        std::vector<std::string> values;
        for (const std::string &line : after.All("reg"))
            if (line.compare(0, 7, "frtfile") == 0)
                values.push_back(line);
        // Shows that the host was given the full document, so a refusal comes from the length the
        // plugin gets back and not from a path already shortened on the way in.
        EXPECT_EQ(after.Get("path"), current); // the host holds the whole path
        EXPECT_EQ(after.All("box").size(), 0u);
        EXPECT_EQ(after.All("error").size(), 0u);
        if (c.stored) {
            ASSERT_EQ(rows.size(), 2u);
            // 7 characters for "1008|0|", then the file name, one bar and the path. Only this much
            // is compared, so PARAM and the mark at the end of the row do not matter.
            EXPECT_EQ(rows[0].substr(0, 7 + current.size() - head.size() + 1 + current.size()),
                      "1008|0|" + current.substr(head.size()) + "|" + current);
            EXPECT_EQ(values, (std::vector<std::string>{"frtfile00|sz|" + current, "frtfile01|sz|" + kept}));
            EXPECT_EQ(after.Get("status"), "");
        } else {
            ASSERT_EQ(rows.size(), 1u);
            // "1008|0|" is 7 characters, "kept.stk" is 8 and the bar is 1, hence 16.
            EXPECT_EQ(rows[0].substr(0, 16), "1008|0|kept.stk|");
            EXPECT_EQ(values, (std::vector<std::string>{"frtfile00|sz|" + kept}));
            EXPECT_EQ(after.Get("status"), Utf8(Wide("【QiroOrvel】ファイル名が長すぎます。")));
        }
        // Puts back the starting state for the next case. A path that was stored has taken 00 and
        // moved kept.stk to 01, so 00 is written again and 01 is deleted.
        SetSettingText("frtfile00", kept);
        SetSettingText("frtfile01", "");
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "frtfile01");
            RegCloseKey(key);
        }
    }
    ResetSettings();
}

// The profile's name becomes the ending of the test name. GoogleTest accepts only letters, digits
// and underscores there and requires the names to be unique, so a new profile needs a name of that
// kind.
INSTANTIATE_TEST_SUITE_P(Profiles, FavoritesThroughHost, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// A document named with characters the ANSI code page cannot hold is listed and stored under
// its own name, UTF-16 in the registry, and read back whole by the next window.
TEST_F(FavoritesWindow, ANameTheCodePageCannotHoldIsListedAndStoredWhole)
{
    // The characters come from several scripts, so no single ANSI code page holds the whole path.
    // 😀 and 𠮷 each take two UTF-16 units, which also catches code that treats one unit as one
    // character.
    const std::wstring folder = Wide(temp_.Path()) + L"\\é 😀";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), NULL));
    const std::wstring current = folder + L"\\丂𠮷 표.stk";
    TestEditor editor("text");
    editor.Editor().SetPath(current);
    std::wstring shownName, shownPath, reloaded;
    auto cell = WideListCellText;
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        ChooseFromContextMenu(d, ListOf(d), "a");
                                        WaitFor([&] { return RowCount(d) == 1; });
                                        shownName = cell(ListOf(d), 0, 0);
                                        shownPath = cell(ListOf(d), 0, 1);
                                        Press(d, IDCANCEL);
                                    }}});
    // A second window starts from the registry alone, so what it shows proves that the path was
    // stored and read without loss, not just kept in the first window's list.
    RunFavorites(editor.Window(), {{IDC_FAVORITES_LIST, [&](HWND d) {
                                        WaitFor([&] { return RowCount(d) == 1; });
                                        reloaded = cell(ListOf(d), 0, 1);
                                        Press(d, IDCANCEL);
                                    }}});
    const std::wstring name = L"丂𠮷 표.stk";
    // Compared inside EXPECT_TRUE so that a failure can print the text as UTF-8.
    EXPECT_TRUE(shownName == name) << Utf8(shownName);
    EXPECT_TRUE(shownPath == current) << Utf8(shownPath);
    EXPECT_TRUE(reloaded == current) << Utf8(reloaded);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t stored[MAX_PATH + 1] = L"";
    // One unit less than the buffer is offered: 520 of its 522 bytes. As the array starts out
    // zeroed, the text stays terminated even if the value was stored without its null.
    DWORD size = sizeof stored - sizeof(wchar_t), type = 0;
    // Read with the wide call on purpose; the ANSI one would convert the text to the code page and
    // lose the very characters this test is about.
    EXPECT_EQ(RegQueryValueExW(key, L"frtfile00", NULL, &type, (BYTE *)stored, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_TRUE(std::wstring(stored) == current) << Utf8(stored);
}
