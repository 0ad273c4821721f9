// The host's uninstall query through the shipped DLL: two confirmations, then the settings
// key goes and its parent stays.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "hostsim/box_watch.h"

namespace {

// Calls the plug-in's window-message entry directly with message 2311 and judges it by its return
// value, the message boxes it raises and what is left in the registry. The first test runs three
// sequences of answers without a window and compares text, caption and style of each box. The
// second passes a real editor window and checks who owns the boxes. A message box blocks the
// thread that shows it, so the answers have to come from elsewhere while the call is still
// running. Both tests work on the current user's registry, so settings are reset before and after.
const char SettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";
const char ParentKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro";

typedef LRESULT(WINAPI *PlugInProcFn)(HWND, UINT, WPARAM, LPARAM);

bool KeyExists(const char *path)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

DWORD StoredDword(const char *name)
{
    // A missing key or value gives 0xDEAD, which cannot be mistaken for the 1 the tests store.
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xDEAD;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE *)&value, &size) != ERROR_SUCCESS)
        value = 0xDEAD;
    RegCloseKey(key);
    return value;
}

TEST(Uninstall, AsksTwiceAndErasesOnlyTheSettingsKey)
{
    // MB_DEFBUTTON2 makes No the default, so a bare Enter removes nothing.
    const UINT style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    const std::string first = "DLLを削除しますか?", second = "レジストリ情報を消去しますか?";
    struct Case {
        const char *label;
        std::vector<int> answers;
        // The first answer alone decides this: IDYES then IDNO still gives 1, though the key
        // stays.
        LRESULT result;
        std::vector<std::string> asked;
        bool keyKept;
    } cases[] = {
        {"no at once", {IDNO}, 0, {first}, true},
        {"yes, then keep the settings", {IDYES, IDNO}, 1, {first, second}, true},
        {"yes, then erase", {IDYES, IDYES}, 1, {first, second}, false},
    };
    harness::LoadedPlugin plugin;
    PlugInProcFn proc = reinterpret_cast<PlugInProcFn>(reinterpret_cast<void (*)()>(plugin.Proc("PlugInProc")));
    ASSERT_TRUE(proc != NULL);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        harness::ResetSettings();
        // Creates the key, so that its absence after the call can only come from the call.
        harness::SetSettingDword("IsCaret", 1);
        // A sibling of the settings key: the parent and what else it holds must stay.
        HKEY sibling = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\Other", 0,
                                  NULL, 0, KEY_ALL_ACCESS, NULL, &sibling, NULL), ERROR_SUCCESS);
        RegCloseKey(sibling);

        // Neither expected result is -1, so a value left unset fails.
        LRESULT result = -1;
        std::vector<harness::ShownBox> shown;
        {
            harness::BoxAnswerer answerer(c.answers);
            result = proc(NULL, 2311, 0, 0);
            shown = answerer.Shown();
        }
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(shown.size(), c.asked.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, c.asked[i]);
            EXPECT_EQ(shown[i].caption, "QiroOrvel");
            EXPECT_EQ(shown[i].style, style);
        }
        EXPECT_EQ(KeyExists(SettingsKey), c.keyKept);
        // The key could survive emptied, so its value is checked too.
        if (c.keyKept) {
            EXPECT_EQ(StoredDword("IsCaret"), 1u);
        }
        EXPECT_TRUE(KeyExists(ParentKey));
        EXPECT_TRUE(KeyExists("Software\\EmSoft\\EmEditorPlugIns\\Qiro\\Other"));
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\Other");
    }
    harness::ResetSettings();
}

// The owner of each box the calling thread shows, answered with `answer` in turn, while
// `ask` runs on this thread.
template <class Ask> std::vector<HWND> BoxOwners(int answer, int boxes, Ask ask)
{
    // Taken here because inside the lambda it would be the watcher's own id.
    DWORD thread = GetCurrentThreadId();
    std::vector<HWND> owners;
    std::thread watcher([&] {
        std::vector<HWND> seen;
        // Gives up after 500 polls of 10 ms, so a box that never comes shortens the result instead
        // of hanging the join. `boxes` must cover every box `ask` shows: one beyond it is never
        // pressed and `ask` would not return.
        for (int waited = 0; waited < 5000 && (int)seen.size() < boxes; waited += 10) {
            Sleep(10);
            // "#32770" is the window class of dialogs, message boxes included.
            for (HWND box : hostsim::ThreadWindows(thread, "#32770")) {
                // An answered box may still exist at the next poll and must not be counted twice.
                bool known = false;
                for (HWND old : seen)
                    known = known || old == box;
                if (known)
                    continue;
                seen.push_back(box);
                // Read before the press, since the answer destroys the box.
                owners.push_back(GetWindow(box, GW_OWNER));
                Sleep(30);
                hostsim::PressBoxButton(box, answer);
            }
        }
    });
    ask();
    // Only after the join may this thread read `owners`, which the watcher fills without a lock.
    watcher.join();
    return owners;
}

TEST(Uninstall, BothBoxesBelongToTheHostsWindow)
{
    harness::ResetSettings();
    harness::SetSettingDword("IsCaret", 1);
    harness::LoadedPlugin plugin;
    PlugInProcFn proc = reinterpret_cast<PlugInProcFn>(reinterpret_cast<void (*)()>(plugin.Proc("PlugInProc")));
    ASSERT_TRUE(proc != NULL);
    harness::TestEditor editor("@\r\n");
    LRESULT result = -1;
    std::vector<HWND> owners = BoxOwners(IDYES, 2, [&] { result = proc(editor.Window(), 2311, 0, 0); });
    EXPECT_EQ(result, 1);
    // Stops here if a box was missed, before the indexing below.
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0], editor.Window());
    EXPECT_EQ(owners[1], editor.Window());
    EXPECT_FALSE(KeyExists(SettingsKey));
    EXPECT_TRUE(KeyExists(ParentKey));
    harness::ResetSettings();
}

} // namespace
