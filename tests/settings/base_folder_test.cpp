// The base folder on the real registry and file system: its checks and their box, and the
// path variable swapped against the stored folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>

#include "base/plugin_state.h"
#include "harness/harness.h"
#include "hostsim/box_watch.h"
#include "settings/base_folder.h"
#include "settings/settings_store.h"

namespace {

std::wstring Upper(std::wstring text)
{
    CharUpperBuffW(&text[0], (DWORD)text.size());
    return text;
}

// A folder made for one test, removed at the end; it must be empty by then.
class Folder {
public:
    explicit Folder(const std::wstring &path) : path_(path) { CreateDirectoryW(path_.c_str(), NULL); }
    ~Folder() { RemoveDirectoryW(path_.c_str()); }
    const std::wstring &Path() const { return path_; }
private:
    std::wstring path_;
};

// The process's current folder for the life of the guard.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring &path)
    {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        SetCurrentDirectoryW(path.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(previous_); }
private:
    wchar_t previous_[MAX_PATH];
};

class BaseFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.EditorWindow = NULL;
    }
    void TearDown() override { harness::ResetSettings(); }
};

TEST_F(BaseFolder, InvalidFolderShowsItsBoxOnce)
{
    harness::TempDir temp;
    const std::wstring root = harness::Wide(temp.Path());
    Folder valid(root + L"\\base");
    temp.Write("file.txt", "x");
    const std::wstring tooLong = root + L"\\" + std::wstring(300, L'a');
    // The folder exists from the current folder, and without the drive from the current drive:
    // still not a full path, as another host's current folder would name another folder.
    CurrentFolder current(root);
    const std::wstring rooted = valid.Path().substr(2);
    ASSERT_EQ(rooted[0], L'\\');

    struct Case { const char *label; std::wstring base; int expected; int boxes; std::wstring read; } cases[] = {
        {"empty", L"", 0, 1, L""},
        {"a file", root + L"\\file.txt", 0, 1, root + L"\\file.txt"},
        {"missing", root + L"\\no such folder", 0, 1, root + L"\\no such folder"},
        {"longer than a path", tooLong, 0, 1, L""},
        {"relative to the current folder", L"base", 0, 1, L"base"},
        {"rooted, without its drive", rooted, 0, 1, rooted},
        {"a folder", valid.Path(), 1, 0, valid.Path()},
    };
    ASSERT_NE(GetFileAttributesW(L"base"), INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(GetFileAttributesW(rooted.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteBaseDir(c.base.c_str());
        std::vector<harness::ShownBox> shown;
        {
            wchar_t buffer[PathUnits] = L"";
            harness::BoxAnswerer answerer({IDOK, IDOK, IDOK, IDOK});
            EXPECT_EQ(GetValidBaseDir(buffer), c.expected);
            EXPECT_EQ(std::wstring(buffer), c.read);
            shown = answerer.Shown();
        }
        ASSERT_EQ(shown.size(), (size_t)c.boxes);
        if (c.boxes) {
            EXPECT_EQ(shown[0].text, "ベースフォルダの指定に誤りがあります。");
            EXPECT_EQ(shown[0].caption, "QiroOrvel");
            EXPECT_EQ(shown[0].style, (UINT)MB_ICONERROR);
        }

        // The path operations check the folder first, whatever the path.
        wchar_t path[PathUnits] = L"C:\\a.stk";
        {
            harness::BoxAnswerer answerer({IDOK, IDOK, IDOK, IDOK});
            EXPECT_EQ(ExpandStoredBaseFolder(path), 0);
            EXPECT_EQ(ContractToStoredBaseFolder(path), 0);
            shown = answerer.Shown();
        }
        EXPECT_STREQ(path, L"C:\\a.stk");
        EXPECT_EQ(shown.size(), (size_t)(2 * c.boxes));
    }
}

TEST_F(BaseFolder, PathVariableSwapsFolderPrefixes)
{
    harness::TempDir temp;
    const std::wstring root = harness::Wide(temp.Path());
    Folder notes(root + L"\\notes");
    Folder japanese(root + L"\\表ソ能");
    Folder katakanaA(root + L"\\ア"); // U+30A2: ヂ U+30C2 differs from it by 0x20 only
    Folder beyond(root + L"\\😀𠮷é丂");
    ASSERT_NE(GetFileAttributesW(japanese.Path().c_str()), INVALID_FILE_ATTRIBUTES)
        << "Wine needs the ja_JP.UTF-8 locale for Japanese file names";
    ASSERT_NE(GetFileAttributesW(beyond.Path().c_str()), INVALID_FILE_ATTRIBUTES);
    const std::wstring upperRoot = Upper(root);
    const std::wstring drive = root.substr(0, 3); // "Z:\\": a folder that ends in a backslash
    const std::wstring lone = L"\\a\xD800" L".stk";

    struct Case { std::wstring base, path; int contracted; std::wstring contractedPath; } cases[] = {
        {notes.Path(), notes.Path() + L"\\memo\\a.stk", 1, L"%ORVELPATH%\\memo\\a.stk"},
        {notes.Path(), upperRoot + L"\\NOTES\\x.stk", 1, L"%ORVELPATH%\\x.stk"},
        {notes.Path(), notes.Path(), 1, L"%ORVELPATH%"}, // the folder itself
        // C:\memo is no prefix of C:\memo2\a.stk: the folder's name does not end there.
        {notes.Path(), root + L"\\notes2\\a.stk", 0, L""},
        {notes.Path(), root + L"\\note", 0, L""},
        {notes.Path(), L"C:\\other\\a.stk", 0, L""},
        {drive, drive + L"x\\a.stk", 1, L"%ORVELPATH%x\\a.stk"},
        {japanese.Path(), japanese.Path() + L"\\表.stk", 1, L"%ORVELPATH%\\表.stk"},
        {katakanaA.Path(), root + L"\\ヂ\\x.stk", 0, L""},
        {beyond.Path(), Upper(beyond.Path()) + L"\\能ソ.stk", 1, L"%ORVELPATH%\\能ソ.stk"},
        {notes.Path(), notes.Path() + lone, 1, L"%ORVELPATH%" + lone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(harness::Utf8(c.path));
        WriteBaseDir(c.base.c_str());
        wchar_t path[PathUnits];
        lstrcpynW(path, c.path.c_str(), PathUnits);
        harness::BoxAnswerer answerer({IDOK});
        EXPECT_EQ(ContractToStoredBaseFolder(path), c.contracted);
        if (!c.contracted) {
            EXPECT_EQ(std::wstring(path), c.path);
            continue;
        }
        EXPECT_EQ(std::wstring(path), c.contractedPath);
        EXPECT_EQ(ExpandStoredBaseFolder(path), 1);
        EXPECT_EQ(std::wstring(path), c.base + c.contractedPath.substr(11));
        EXPECT_TRUE(answerer.Shown().empty());
    }
}

TEST_F(BaseFolder, ExpandRecognisesTheVariableInAnyCaseOnlyAtTheStart)
{
    harness::TempDir temp;
    Folder notes(harness::Wide(temp.Path()) + L"\\notes");
    WriteBaseDir(notes.Path().c_str());
    const std::wstring beyond = L"\\😀𠮷é丂\xD800" L"表.stk";
    struct Case { std::wstring path; int expanded; std::wstring result; } cases[] = {
        {L"%ORVELPATH%\\x.stk", 1, notes.Path() + L"\\x.stk"},
        {L"%orvelpath%\\x.stk", 1, notes.Path() + L"\\x.stk"},
        {L"%OrvelPath%", 1, notes.Path()},
        {L"%ORVELPATH%" + beyond, 1, notes.Path() + beyond},
        {L"%ORVELPATH", 0, L"%ORVELPATH"},
        {L"C:\\%ORVELPATH%\\x.stk", 0, L"C:\\%ORVELPATH%\\x.stk"},
        {L"", 0, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(harness::Utf8(c.path));
        wchar_t path[PathUnits];
        lstrcpynW(path, c.path.c_str(), PathUnits);
        EXPECT_EQ(ExpandStoredBaseFolder(path), c.expanded);
        EXPECT_EQ(std::wstring(path), c.result);
    }
}

TEST_F(BaseFolder, SwapThatWouldPassTheBufferIsRefused)
{
    harness::TempDir temp;
    Folder notes(harness::Wide(temp.Path()) + L"\\notes");
    Folder shortBase(L"C:\\qz"); // shorter than the variable: contracting grows the path
    const size_t limit = PathUnits - 1;
    const std::wstring pair = L"😀";

    struct Case { std::wstring base; std::wstring path; bool expand; int expected; } cases[] = {
        // grows by exactly the room left: still fits in 259 units
        {notes.Path(), L"%ORVELPATH%" + std::wstring(limit - notes.Path().size(), L'a'), true, 1},
        {notes.Path(), L"%ORVELPATH%" + std::wstring(limit - notes.Path().size() + 1, L'a'), true, 0},
        {L"C:\\qz", L"C:\\qz\\" + std::wstring(limit - 12, L'b'), false, 1},
        {L"C:\\qz", L"C:\\qz\\" + std::wstring(limit - 11, L'b'), false, 0},
        // 表 (0x95 0x5C in the code page) is one unit: it fits exactly
        {L"C:\\qz", L"C:\\qz\\" + std::wstring(limit - 13, L'b') + L"表", false, 1},
        // a cut would have to land inside the surrogate pair: refused whole
        {L"C:\\qz", L"C:\\qz\\" + std::wstring(limit - 13, L'b') + pair, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.size());
        WriteBaseDir(c.base.c_str());
        ASSERT_LE(c.path.size(), limit);
        wchar_t path[PathUnits];
        lstrcpynW(path, c.path.c_str(), PathUnits);
        int result = c.expand ? ExpandStoredBaseFolder(path) : ContractToStoredBaseFolder(path);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(wcslen(path), c.expected ? limit : c.path.size());
        if (!c.expected) {
            EXPECT_EQ(std::wstring(path), c.path);
        }
    }
}

// The box of an invalid base folder belongs to the window the user works in, not to the
// desktop, so it cannot hide behind the editor.
TEST_F(BaseFolder, BoxBelongsToTheEditorWindow)
{
    harness::TestEditor editor("@\r\n");
    WriteBaseDir(L"");
    DWORD thread = GetCurrentThreadId();
    HWND owner = NULL;
    bool seen = false;
    std::thread watcher([&] {
        for (int waited = 0; waited < 5000 && !seen; waited += 10) {
            Sleep(10);
            std::vector<HWND> boxes = hostsim::ThreadWindows(thread, "#32770");
            if (boxes.empty())
                continue;
            owner = GetWindow(boxes.back(), GW_OWNER);
            seen = true;
            Sleep(30);
            hostsim::PressBoxButton(boxes.back(), IDOK);
        }
    });
    wchar_t buffer[PathUnits] = L"";
    EXPECT_EQ(GetValidBaseDir(buffer), 0);
    watcher.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(owner, editor.Window());
}

} // namespace
