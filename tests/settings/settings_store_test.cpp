// The settings key on the real registry: types, lengths, defaults, deletes.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "harness/harness.h"
#include "settings/settings_store.h"

namespace {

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
    return std::string((const char *)units.data(), units.size() * sizeof(wchar_t));
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { harness::ResetSettings(); }
    void TearDown() override { harness::ResetSettings(); }
};

TEST_F(SettingsStore, FreshKeyIsCreatedAndReadsDefaults)
{
    HKEY probe = NULL;
    ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);

    for (const wchar_t *flag : {ValueIsCaret, ValueIsDefaultOn, ValueIsAutoSave, ValueIsJumpTitle,
                                ValueIsJumpTop, ValueIsEnvUse})
        EXPECT_EQ(GetFlag(flag), 0) << flag;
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

// The passed card's limit: a stored time of 1 second to a day, anything else the 60 seconds.
TEST_F(SettingsStore, PassTimeoutIsOneSecondToADayElseSixty)
{
    EXPECT_EQ(PassTimeoutSeconds(), 60); // not stored
    const char text[] = "5";
    StoreRaw(ValuePassTimeout, REG_SZ, text, sizeof text);
    EXPECT_EQ(PassTimeoutSeconds(), 60);
    struct Case { DWORD stored; int expected; } cases[] = {
        {1, 1}, {86400, 86400}, {0, 60}, {86401, 60}, {0xFFFFFFFF, 60}, // -1 as a signed number
    };
    for (const Case &c : cases) {
        StoreRaw(ValuePassTimeout, REG_DWORD, &c.stored, sizeof c.stored);
        EXPECT_EQ(PassTimeoutSeconds(), c.expected) << c.stored;
    }
}

TEST_F(SettingsStore, NegativeGeometryReadsBackSigned)
{
    SettingsKeyGuard key;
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
        std::wstring buffer(c.capacity, L'#');
        SettingsKeyGuard key;
        wchar_t *result = ReadSettingText(key, L"frtfile00", L"default", &buffer[0], c.capacity);
        EXPECT_EQ(result, &buffer[0]);
        EXPECT_EQ(std::wstring(buffer.c_str()), c.expected);
    }
}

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

} // namespace
