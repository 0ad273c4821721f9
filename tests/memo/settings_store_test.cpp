// The settings key on the real registry: types, lengths, defaults, the path variable.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "hostsim/box_watch.h"
#include "memo/settings_store.h"
#include "base/plugin_state.h"

namespace {

void StoreRaw(const char *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, NULL, 0, KEY_ALL_ACCESS,
                              NULL, &key, NULL), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, (const BYTE *)data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The stored type and bytes of a value, read around our own operations.
bool LoadRaw(const char *name, DWORD *type, std::string *data)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char bytes[2048];
    DWORD size = sizeof bytes;
    LONG result = RegQueryValueExA(key, name, NULL, type, (BYTE *)bytes, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    data->assign(bytes, size);
    return true;
}

// A folder made for one test (ANSI name), removed at the end; it must be empty by then.
class Folder {
public:
    explicit Folder(const std::string &path) : path_(path) { CreateDirectoryA(path_.c_str(), NULL); }
    ~Folder() { RemoveDirectoryA(path_.c_str()); }
    const std::string &Path() const { return path_; }
private:
    std::string path_;
};

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.EditorWindow = NULL;
    }
    void TearDown() override { harness::ResetSettings(); }
};

TEST_F(SettingsStore, FreshKeyIsCreatedAndReadsDefaults)
{
    HKEY probe = NULL;
    ASSERT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);

    for (const char *flag : {ValueIsCaret, ValueIsDefaultOn, ValueIsAutoSave, ValueIsJumpTitle,
                             ValueIsJumpTop, ValueIsEnvUse})
        EXPECT_EQ(GetFlag(flag), 0) << flag;
    char base[PathBytes] = "junk";
    EXPECT_EQ(ReadBaseDir(base), 1);
    EXPECT_STREQ(base, "");
    {
        SettingsKeyGuard key;
        ASSERT_TRUE((HKEY)key != NULL);
        EXPECT_EQ(ReadSettingInt(key, "clm0", 120), 120);
        EXPECT_EQ(ReadSettingInt(key, "clm1", 280), 280);
    }
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);
}

TEST_F(SettingsStore, IntegersReadOnlyFromFourByteDwords)
{
    const DWORD one = 1;
    const unsigned char eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    struct Case { const char *name; DWORD type; const void *data; DWORD size; int expected; } cases[] = {
        {"IsJumpTop", REG_SZ, "1", 2, 0},         // a flag stored as text is off
        {"IsCaret", REG_DWORD, &one, 4, 1},
        {"IsEnvUse", REG_BINARY, eight, 8, 0},    // too long for a number
        {"IsDefaultOn", REG_BINARY, eight, 4, 0}, // four bytes, but not a DWORD
    };
    for (const Case &c : cases) {
        StoreRaw(c.name, c.type, c.data, c.size);
        EXPECT_EQ(GetFlag(c.name), c.expected) << c.name;
    }
}

TEST_F(SettingsStore, NegativeGeometryReadsBackSigned)
{
    SettingsKeyGuard key;
    WriteSettingInt(key, "rc_left", -1200);
    WriteSettingInt(key, "rc_top", -5);
    EXPECT_EQ(ReadSettingInt(key, "rc_left", 0), -1200);
    EXPECT_EQ(ReadSettingInt(key, "rc_top", 0), -5);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(LoadRaw("rc_left", &type, &data));
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(data.size(), 4u);
}

TEST_F(SettingsStore, TextIsStoredWithoutItsNul)
{
    const char text[] = "D:\\表ソ能\\メモ";
    SetFlag("IsCaret", 1); // the key exists
    WriteBaseDir(text);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(LoadRaw(ValueBaseDir, &type, &data));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // Wine's RegSetValueExA adds the NUL that follows the counted bytes, so the stored length
    // may read one more than the text here; the bytes before it are exactly the text.
    ASSERT_GE(data.size(), (size_t)lstrlenA(text));
    EXPECT_LE(data.size(), (size_t)lstrlenA(text) + 1);
    EXPECT_EQ(data.substr(0, lstrlenA(text)), std::string(text));
    EXPECT_EQ(std::string(data.c_str()), std::string(text));
    char back[PathBytes] = "";
    EXPECT_EQ(ReadBaseDir(back), 1);
    EXPECT_STREQ(back, text);
}

TEST_F(SettingsStore, TextReadsItsStoredFormOrTheDefault)
{
    const DWORD number = 7;
    std::string full1023(1023, 'a'), full1024(1024, 'b');
    struct Case { const char *label; DWORD type; std::string data; size_t capacity; std::string expected; } cases[] = {
        {"no NUL", REG_SZ, "表ソ能", 1024, "表ソ能"},
        {"with NUL", REG_SZ, std::string("abc\0", 4), 1024, "abc"},
        {"NUL inside", REG_SZ, std::string("ab\0cd", 5), 1024, "ab"},
        {"empty", REG_SZ, "", 1024, ""},
        {"stored as DWORD", REG_DWORD, std::string((const char *)&number, 4), 1024, "default"},
        {"expandable text", REG_EXPAND_SZ, std::string("x\0", 2), 1024, "default"},
        {"1023 bytes fit", REG_SZ, full1023, 2048, full1023},
        {"1024 bytes leave no room", REG_SZ, full1024, 2048, "default"},
        {"longer than the buffer", REG_SZ, "0123456789abcdefXYZ", 16, "default"},
        {"exactly the buffer, no NUL", REG_SZ, "0123456789abcdef", 16, "default"},
    };
    for (const Case &c : cases) {
        StoreRaw("frtfile00", c.type, c.data.data(), (DWORD)c.data.size());
        std::string buffer(c.capacity, '#');
        SettingsKeyGuard key;
        char *result = ReadSettingText(key, "frtfile00", "default", &buffer[0], c.capacity);
        EXPECT_EQ(result, &buffer[0]) << c.label;
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.label;
    }
}

TEST_F(SettingsStore, NoKeyLeavesBufferAndDropsWrites)
{
    char buffer[16] = "untouched";
    EXPECT_EQ(ReadSettingText(NULL, "BaseDir", "default", buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ReadSettingInt(NULL, "clm0", 120), 120);
    WriteSettingInt(NULL, "clm0", 5);
    WriteSettingText(NULL, "BaseDir", "x");
    HKEY probe = NULL;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
}

TEST_F(SettingsStore, InvalidBaseFolderShowsItsBoxOnce)
{
    harness::TempDir temp;
    Folder valid(temp.File("base"));
    temp.Write("file.txt", "x");
    const std::string tooLong = temp.Path() + "\\" + std::string(300, 'a');

    struct Case { const char *label; std::string base; int expected; int boxes; std::string read; } cases[] = {
        {"empty", "", 0, 1, ""},
        {"a file", temp.File("file.txt"), 0, 1, temp.File("file.txt")},
        {"missing", temp.File("no such folder"), 0, 1, temp.File("no such folder")},
        {"longer than a path", tooLong, 0, 1, ""},
        {"a folder", valid.Path(), 1, 0, valid.Path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteBaseDir(c.base.c_str());
        std::vector<harness::ShownBox> shown;
        {
            char buffer[PathBytes] = "";
            harness::BoxAnswerer answerer({IDOK, IDOK, IDOK, IDOK});
            EXPECT_EQ(GetValidBaseDir(buffer), c.expected);
            EXPECT_EQ(std::string(buffer), c.read);
            shown = answerer.Shown();
        }
        ASSERT_EQ(shown.size(), (size_t)c.boxes);
        if (c.boxes) {
            EXPECT_EQ(shown[0].text, "ベースフォルダの指定に誤りがあります。");
            EXPECT_EQ(shown[0].caption, "QiroOrvel");
            EXPECT_EQ(shown[0].style, (UINT)MB_ICONERROR);
        }

        // The path operations check the folder first, whatever the path.
        char path[PathBytes] = "C:\\a.stk";
        {
            harness::BoxAnswerer answerer({IDOK, IDOK, IDOK, IDOK});
            EXPECT_EQ(ExpandPathVariable(path), 0);
            EXPECT_EQ(ContractPathVariable(path), 0);
            shown = answerer.Shown();
        }
        EXPECT_STREQ(path, "C:\\a.stk");
        EXPECT_EQ(shown.size(), (size_t)(2 * c.boxes));
    }
}

TEST_F(SettingsStore, PathVariableSwapsBytePrefixes)
{
    harness::TempDir temp;
    const std::string root = temp.Path();
    Folder notes(root + "\\notes");
    Folder japanese(root + "\\表ソ能");
    Folder katakanaA(root + "\\ア"); // 0x83 0x41: its trail byte is the letter A
    ASSERT_NE(GetFileAttributesA(japanese.Path().c_str()), INVALID_FILE_ATTRIBUTES)
        << "Wine needs the ja_JP.UTF-8 locale for Japanese file names";
    std::string upperRoot = root;
    CharUpperA(&upperRoot[0]);

    struct Case { std::string base, path; int contracted; std::string contractedPath; } cases[] = {
        {notes.Path(), notes.Path() + "\\memo\\a.stk", 1, "%ORVELPATH%\\memo\\a.stk"},
        {notes.Path(), upperRoot + "\\NOTES\\x.stk", 1, "%ORVELPATH%\\x.stk"},
        {notes.Path(), root + "\\notes2\\a.stk", 1, "%ORVELPATH%2\\a.stk"},
        {notes.Path(), root + "\\note", 0, ""},
        {notes.Path(), "C:\\other\\a.stk", 0, ""},
        {japanese.Path(), japanese.Path() + "\\表.stk", 1, "%ORVELPATH%\\表.stk"},
        // ヂ (0x83 0x61) must not pass for ア (0x83 0x41) in any case folding.
        {katakanaA.Path(), root + "\\ヂ\\x.stk", 0, ""},
    };
    for (const Case &c : cases) {
        WriteBaseDir(c.base.c_str());
        char path[PathBytes];
        lstrcpynA(path, c.path.c_str(), sizeof path);
        harness::BoxAnswerer answerer({IDOK});
        EXPECT_EQ(ContractPathVariable(path), c.contracted) << c.path;
        if (!c.contracted) {
            EXPECT_EQ(std::string(path), c.path);
            continue;
        }
        EXPECT_EQ(std::string(path), c.contractedPath);
        EXPECT_EQ(ExpandPathVariable(path), 1) << c.path;
        EXPECT_EQ(std::string(path), c.base + c.contractedPath.substr(11)) << c.path;
        EXPECT_TRUE(answerer.Shown().empty());
    }
}

TEST_F(SettingsStore, ExpandRecognisesTheVariableInAnyCaseOnlyAtTheStart)
{
    harness::TempDir temp;
    const std::string root = temp.Path();
    Folder notes(root + "\\notes");
    WriteBaseDir(notes.Path().c_str());
    struct Case { const char *path; int expanded; std::string result; } cases[] = {
        {"%ORVELPATH%\\x.stk", 1, notes.Path() + "\\x.stk"},
        {"%orvelpath%\\x.stk", 1, notes.Path() + "\\x.stk"},
        {"%OrvelPath%", 1, notes.Path()},
        {"%ORVELPATH", 0, "%ORVELPATH"},
        {"C:\\%ORVELPATH%\\x.stk", 0, "C:\\%ORVELPATH%\\x.stk"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        char path[PathBytes];
        lstrcpynA(path, c.path, sizeof path);
        EXPECT_EQ(ExpandPathVariable(path), c.expanded) << c.path;
        EXPECT_EQ(std::string(path), c.result) << c.path;
    }
}

TEST_F(SettingsStore, SwapThatWouldPassTheBufferIsRefused)
{
    harness::TempDir temp;
    const std::string root = temp.Path();
    Folder notes(root + "\\notes");
    Folder shortBase("C:\\qz"); // shorter than the variable: contracting grows the path
    const size_t limit = PathBytes - 1;

    struct Case { std::string base; std::string path; bool expand; int expected; } cases[] = {
        // grows by exactly the room left: still fits in 259 bytes
        {notes.Path(), "%ORVELPATH%" + std::string(limit - notes.Path().size(), 'a'), true, 1},
        {notes.Path(), "%ORVELPATH%" + std::string(limit - notes.Path().size() + 1, 'a'), true, 0},
        {"C:\\qz", "C:\\qz" + std::string(limit - 11, 'b'), false, 1},
        {"C:\\qz", "C:\\qz" + std::string(limit - 10, 'b'), false, 0},
        // a cut would have to land inside 表 (0x95 0x5C): refused whole
        {"C:\\qz", "C:\\qz" + std::string(limit - 12, 'b') + "表", false, 0},
    };
    for (const Case &c : cases) {
        WriteBaseDir(c.base.c_str());
        ASSERT_LE(c.path.size(), limit);
        char path[PathBytes];
        lstrcpynA(path, c.path.c_str(), sizeof path);
        int result = c.expand ? ExpandPathVariable(path) : ContractPathVariable(path);
        EXPECT_EQ(result, c.expected) << c.path.size();
        EXPECT_EQ(strlen(path), c.expected ? limit : c.path.size());
        if (!c.expected) {
            EXPECT_EQ(std::string(path), c.path);
        }
    }
}

// The box of an invalid base folder belongs to the window the user works in, not to the
// desktop, so it cannot hide behind the editor.
TEST_F(SettingsStore, BaseFolderBoxBelongsToTheEditorWindow)
{
    harness::TestEditor editor("@\r\n");
    WriteBaseDir("");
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
    char buffer[PathBytes] = "";
    EXPECT_EQ(GetValidBaseDir(buffer), 0);
    watcher.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(owner, editor.Window());
}

} // namespace
