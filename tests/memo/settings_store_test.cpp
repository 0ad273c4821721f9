// The settings key on the real registry: types, lengths, defaults, the path variable.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "hostsim/box_watch.h"
#include "base/plugin_state.h"
#include "settings/base_folder.h"
#include "settings/settings_store.h"

namespace {

// Stores the bytes as given and creates the key if it is absent; `size` counts bytes, not
// characters. A failed ASSERT_EQ leaves only this helper: the test is marked as failed but runs
// on.
void StoreRaw(const wchar_t *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, NULL, 0, KEY_ALL_ACCESS,
                              NULL, &key, NULL), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, (const BYTE *)data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The stored type and bytes of a value, read around our own operations.
bool LoadRaw(const wchar_t *name, DWORD *type, std::string *data)
{
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char bytes[2048];
    DWORD size = sizeof bytes;
    // A value over 2048 bytes fails with ERROR_MORE_DATA, so the caller gets false rather than a
    // part of it. The key is closed before the result is looked at, so both outcomes release it.
    LONG result = RegQueryValueExW(key, name, NULL, type, (BYTE *)bytes, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    data->assign(bytes, size);
    return true;
}

// The bytes of UTF-16 units as the registry holds them.
std::string Bytes(const std::wstring &units)
{
    // The length comes from size(), so a NUL the caller put inside or behind the text is among the
    // bytes.
    return std::string((const char *)units.data(), units.size() * sizeof(wchar_t));
}

// Uppercases the copy in place, unit for unit, so the length stays the same. Unlike an ASCII fold
// it also turns é into É.
std::wstring Upper(std::wstring text)
{
    CharUpperBuffW(&text[0], (DWORD)text.size());
    return text;
}

// A folder made for one test, removed at the end; it must be empty by then.
class Folder {
public:
    // A failure to create is not reported here; tests with unusual names check them by
    // GetFileAttributesW. Declare a Folder after the TempDir it lies in: locals are destroyed in
    // reverse order, so the inner folder goes first.
    explicit Folder(const std::wstring &path) : path_(path) { CreateDirectoryW(path_.c_str(), NULL); }
    ~Folder() { RemoveDirectoryW(path_.c_str()); }
    const std::wstring &Path() const { return path_; }
private:
    std::wstring path_;
};

// The process's current folder for the life of the guard.
class CurrentFolder {
public:
    // Windows does not remove a folder that is a process's current one. Declare this guard after
    // the folders it points at, so that it is destroyed first and moves the process out before
    // they are removed.
    explicit CurrentFolder(const std::wstring &path)
    {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        SetCurrentDirectoryW(path.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(previous_); }
private:
    wchar_t previous_[MAX_PATH];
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

// The first probe confirms that SetUp left no key. Nothing here writes a setting, so the key found
// at the end was created by the reads.
TEST_F(SettingsStore, FreshKeyIsCreatedAndReadsDefaults)
{
    HKEY probe = NULL;
    ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);

    for (const wchar_t *flag : {ValueIsCaret, ValueIsDefaultOn, ValueIsAutoSave, ValueIsJumpTitle,
                                ValueIsJumpTop, ValueIsEnvUse})
        EXPECT_EQ(GetFlag(flag), 0) << flag;
    // The buffer starts with other text so that an empty result proves ReadBaseDir wrote to it; a
    // missing value still counts as a successful read.
    wchar_t base[PathUnits] = L"junk";
    EXPECT_EQ(ReadBaseDir(base), 1);
    EXPECT_STREQ(base, L"");
    {
        SettingsKeyGuard key;
        ASSERT_TRUE((HKEY)key != NULL);
        EXPECT_EQ(ReadSettingInt(key, L"clm0", 120), 120);
        EXPECT_EQ(ReadSettingInt(key, L"clm1", 280), 280);
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
    RegCloseKey(probe);
}

TEST_F(SettingsStore, IntegersReadOnlyFromFourByteDwords)
{
    const DWORD one = 1;
    const unsigned char eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // The type has to be checked as well as the size. L"1" with its NUL is two units, 4 bytes,
    // just the size of a DWORD, and the first four bytes of `eight` would read as 1 if only the
    // length counted.
    struct Case { const wchar_t *name; DWORD type; const void *data; DWORD size; int expected; } cases[] = {
        {L"IsJumpTop", REG_SZ, L"1", 4, 0},         // a flag stored as text is off
        {L"IsCaret", REG_DWORD, &one, 4, 1},
        {L"IsEnvUse", REG_BINARY, eight, 8, 0},    // too long for a number
        {L"IsDefaultOn", REG_BINARY, eight, 4, 0}, // four bytes, but not a DWORD
    };
    for (const Case &c : cases) {
        StoreRaw(c.name, c.type, c.data, c.size);
        EXPECT_EQ(GetFlag(c.name), c.expected) << c.name;
    }
}

TEST_F(SettingsStore, NegativeGeometryReadsBackSigned)
{
    SettingsKeyGuard key;
    // -1200 is held as the DWORD 0xFFFFFB50 and has to come back negative. The default of 0
    // differs from both numbers, so a failed read cannot pass for a good one.
    WriteSettingInt(key, L"rc_left", -1200);
    WriteSettingInt(key, L"rc_top", -5);
    EXPECT_EQ(ReadSettingInt(key, L"rc_left", 0), -1200);
    EXPECT_EQ(ReadSettingInt(key, L"rc_top", 0), -5);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(LoadRaw(L"rc_left", &type, &data));
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(data.size(), 4u);
}

// A text is stored as REG_SZ in UTF-16, its NUL included, every unit as it was: also what the
// code page cannot hold and a lone surrogate.
TEST_F(SettingsStore, TextIsStoredAsUtf16WithItsNul)
{
    // The third text is split after \xD800 because the hex escape would otherwise take the b as
    // one more digit. The empty text is expected as two bytes, its NUL alone, not as a value of
    // length 0.
    const std::wstring texts[] = {
        L"D:\\表ソ能\\メモ",
        L"D:\\😀𠮷\\é丂",
        L"D:\\a\xD800" L"b",
        L"",
    };
    SetFlag(ValueIsCaret, 1); // the key exists
    for (const std::wstring &text : texts) {
        SCOPED_TRACE(harness::Utf8(text));
        WriteBaseDir(text.c_str());
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(LoadRaw(ValueBaseDir, &type, &data));
        EXPECT_EQ(type, (DWORD)REG_SZ);
        EXPECT_EQ(data, Bytes(text + L'\0'));
        wchar_t back[PathUnits] = L"junk";
        EXPECT_EQ(ReadBaseDir(back), 1);
        EXPECT_EQ(std::wstring(back), text);
    }
}

TEST_F(SettingsStore, TextReadsItsStoredFormOrTheDefault)
{
    const DWORD number = 7;
    const std::wstring full1023(1023, L'a'), full1024(1024, L'b');
    const std::wstring beyond = L"😀𠮷é丂\xD800";
    const std::string odd = Bytes(L"abcd").substr(0, 7); // half of the last unit
    // Data are UTF-16 bytes; `ansi` rows are written by the ANSI registry functions, as an
    // earlier version of the plug-in stored its texts.
    struct Case { const char *label; DWORD type; std::string data; bool ansi; size_t capacity; std::wstring expected; } cases[] = {
        {"no NUL", REG_SZ, Bytes(L"表ソ能"), false, 1024, L"表ソ能"},
        {"with NUL", REG_SZ, Bytes(std::wstring(L"abc\0", 4)), false, 1024, L"abc"},
        {"NUL inside", REG_SZ, Bytes(std::wstring(L"ab\0cd", 5)), false, 1024, L"ab"},
        {"empty", REG_SZ, "", false, 1024, L""},
        {"odd number of bytes", REG_SZ, odd, false, 1024, L"abc"},
        {"beyond the code page, lone surrogate", REG_SZ, Bytes(beyond), false, 1024, beyond},
        {"written as ANSI text", REG_SZ, "D:\\表ソ能", true, 1024, L"D:\\表ソ能"},
        {"stored as DWORD", REG_DWORD, std::string((const char *)&number, 4), false, 1024, L"default"},
        {"expandable text", REG_EXPAND_SZ, Bytes(std::wstring(L"x\0", 2)), false, 1024, L"default"},
        {"1023 units fit", REG_SZ, Bytes(full1023), false, 2048, full1023},
        {"1024 units leave no room", REG_SZ, Bytes(full1024), false, 2048, L"default"},
        {"longer than the buffer", REG_SZ, Bytes(L"0123456789abcdefXYZ"), false, 16, L"default"},
        {"exactly the buffer, no NUL", REG_SZ, Bytes(L"0123456789abcdef"), false, 16, L"default"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.ansi) {
            harness::SetSettingText("frtfile00", c.data);
        } else {
            StoreRaw(L"frtfile00", c.type, c.data.data(), (DWORD)c.data.size());
        }
        // Filled with # so that a missing NUL shows: the comparison through c_str() would run on
        // into the filler.
        std::wstring buffer(c.capacity, L'#');
        SettingsKeyGuard key;
        wchar_t *result = ReadSettingText(key, L"frtfile00", L"default", &buffer[0], c.capacity);
        EXPECT_EQ(result, &buffer[0]);
        EXPECT_EQ(std::wstring(buffer.c_str()), c.expected);
    }
}

// Without a key the two readers differ: the integer one returns its default, the text one ignores
// its default and returns the buffer as it was. A caller that may have no key must fill the buffer
// beforehand.
TEST_F(SettingsStore, NoKeyLeavesBufferAndDropsWrites)
{
    wchar_t buffer[16] = L"untouched";
    EXPECT_EQ(ReadSettingText(NULL, ValueBaseDir, L"default", buffer, 16), buffer);
    EXPECT_STREQ(buffer, L"untouched");
    EXPECT_EQ(ReadSettingInt(NULL, L"clm0", 120), 120);
    WriteSettingInt(NULL, L"clm0", 5);
    WriteSettingText(NULL, ValueBaseDir, L"x");
    HKEY probe = NULL;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
}

// A value counts as missing only when the key has none of that name: one of another type or
// empty is there (the favourites keep such a value's position). Deleting is no error when
// the value or the key is not there.
TEST_F(SettingsStore, ValueIsMissingOnlyWhenAbsentAndDeletesQuietly)
{
    const DWORD one = 1;
    struct Case { const wchar_t *name; DWORD type; const void *data; DWORD size; } stored[] = {
        {L"frtfile00", REG_SZ, L"C:\\表.stk", 16},
        {L"frtfile01", REG_SZ, L"", 0},
        {L"frtfile02", REG_DWORD, &one, 4},
        {L"frtfile03", REG_BINARY, "", 0},
    };
    for (const Case &c : stored)
        StoreRaw(c.name, c.type, c.data, c.size);
    SettingsKeyGuard key;
    ASSERT_TRUE((HKEY)key != NULL);
    EXPECT_EQ(SettingValueMissing(key, L"frtfile04"), 1);
    for (const Case &c : stored) {
        SCOPED_TRACE(harness::Utf8(c.name));
        EXPECT_EQ(SettingValueMissing(key, c.name), 0);
        DeleteSettingValue(key, c.name);
        EXPECT_EQ(SettingValueMissing(key, c.name), 1);
        DWORD type = 0;
        std::string data;
        EXPECT_FALSE(LoadRaw(c.name, &type, &data));
        DeleteSettingValue(key, c.name); // gone already
    }
    EXPECT_EQ(SettingValueMissing(NULL, L"frtfile00"), 0); // without a key nothing is known
    DeleteSettingValue(NULL, L"frtfile00");
}

TEST_F(SettingsStore, DeletingTheKeySaysWhetherThereWasOne)
{
    EXPECT_EQ(DeleteSettingsKey(), 0);
    SetFlag(ValueIsCaret, 1);
    EXPECT_EQ(DeleteSettingsKey(), 1);
    HKEY probe = NULL;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
    EXPECT_EQ(DeleteSettingsKey(), 0);
}

TEST_F(SettingsStore, InvalidBaseFolderShowsItsBoxOnce)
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

TEST_F(SettingsStore, PathVariableSwapsFolderPrefixes)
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

TEST_F(SettingsStore, ExpandRecognisesTheVariableInAnyCaseOnlyAtTheStart)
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

TEST_F(SettingsStore, SwapThatWouldPassTheBufferIsRefused)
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
TEST_F(SettingsStore, BaseFolderBoxBelongsToTheEditorWindow)
{
    harness::TestEditor editor("@\r\n");
    WriteBaseDir(L"");
    DWORD thread = GetCurrentThreadId();
    HWND owner = NULL;
    bool seen = false;
    // GetValidBaseDir returns only after its box is answered, so a second thread has to find and
    // press it. It looks about every 10 ms for some 5 seconds, then gives up, so the join below
    // ends even if no box appears. The thread id is taken outside, as in here it would be the
    // watcher's own.
    std::thread watcher([&] {
        for (int waited = 0; waited < 5000 && !seen; waited += 10) {
            Sleep(10);
            std::vector<HWND> boxes = hostsim::ThreadWindows(thread, "#32770");
            if (boxes.empty())
                continue;
            // The owner can be read only while the box exists, so this comes before the button
            // press.
            owner = GetWindow(boxes.back(), GW_OWNER);
            seen = true;
            Sleep(30);
            hostsim::PressBoxButton(boxes.back(), IDOK);
        }
    });
    wchar_t buffer[PathUnits] = L"";
    EXPECT_EQ(GetValidBaseDir(buffer), 0);
    // `owner` and `seen` are plain variables written by the watcher; they may be read only after
    // this join.
    watcher.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(owner, editor.Window());
}

} // namespace
