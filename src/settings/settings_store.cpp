// The settings key: open, type-checked reads with a forced NUL, writes, deletes, close: the
// plug-in's only calls of the registry.
#include "settings/settings_store.h"

#include <stdlib.h>
#include <string.h>

#include "base/decimal_text.h"
#include "base/text.h"

namespace {

const size_t TextReadLimit = 1024;
const int DefaultPassTimeoutSeconds = 60;
const int LongestPassTimeoutSeconds = 24 * 60 * 60;

} // namespace

HKEY OpenSettingsKey()
{
    HKEY key = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyPath, 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, NULL, &key, NULL) != ERROR_SUCCESS)
        return NULL;
    return key;
}

int ReadSettingInt(HKEY key, const wchar_t *name, int fallback)
{
    if (!key)
        return fallback;
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegQueryValueExW(key, name, NULL, &type, (BYTE *)&number, &size) != ERROR_SUCCESS)
        return fallback;
    if (type != REG_DWORD || size != sizeof number)
        return fallback;
    return (int)number;
}

void WriteSettingInt(HKEY key, const wchar_t *name, int value)
{
    if (!key)
        return;
    DWORD number = (DWORD)value;
    RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number);
}

int ReadSettingData(HKEY key, const wchar_t *name, DWORD *type, void **data, DWORD *size)
{
    *data = NULL;
    *size = 0;
    if (!key)
        return 0;
    DWORD capacity = 0;
    if (RegQueryValueExW(key, name, NULL, type, NULL, &capacity) != ERROR_SUCCESS)
        return 0;
    // A few rounds: a value that grew meanwhile answers with its new size, and the buffer
    // grows to the largest size seen, so a value another host keeps rewriting is still read.
    for (int round = 0; round < 8; ++round) {
        // Two spare units of zeros: the data need not end in a NUL.
        void *block = calloc((size_t)capacity + 2 * sizeof(wchar_t), 1);
        if (!block)
            return 0;
        DWORD got = capacity;
        LONG result = RegQueryValueExW(key, name, NULL, type, (BYTE *)block, &got);
        if (result == ERROR_SUCCESS && got <= capacity) {
            *data = block;
            *size = got;
            return 1;
        }
        free(block);
        if (result != ERROR_MORE_DATA || capacity > 0x10000000)
            return 0;
        capacity = got > capacity ? got : 2 * capacity + 64;
    }
    return 0;
}

wchar_t *ReadSettingText(HKEY key, const wchar_t *name, const wchar_t *fallback, wchar_t *buffer,
                         size_t capacity)
{
    if (!key || capacity == 0)
        return buffer;
    DWORD type = 0, size = 0;
    void *data = NULL;
    size_t offered = capacity < TextReadLimit ? capacity : TextReadLimit;
    if (!ReadSettingData(key, name, &type, &data, &size) || type != REG_SZ) {
        free(data);
        TextCopy(buffer, capacity, fallback);
        return buffer;
    }
    // Stored data need not hold a NUL; the text ends at the first one or after the data, and
    // a text that does not fit is no text of this setting.
    size_t units = TextLength((const wchar_t *)data, size / sizeof(wchar_t));
    if (units >= offered)
        TextCopy(buffer, capacity, fallback);
    else
        TextCopyN(buffer, capacity, (const wchar_t *)data, units);
    free(data);
    return buffer;
}

void WriteSettingText(HKEY key, const wchar_t *name, const wchar_t *text)
{
    if (!key)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE *)text,
                   (DWORD)((TextLength(text) + 1) * sizeof(wchar_t)));
}

void FavoriteValueName(wchar_t (&name)[FavoriteValueNameUnits], int position)
{
    TextCopy(name, ValueFavoritePrefix);
    AppendDecimal(name, FavoriteValueNameUnits, position % 100, 2);
}

int SettingValueMissing(HKEY key, const wchar_t *name)
{
    return key && RegQueryValueExW(key, name, NULL, NULL, NULL, NULL) == ERROR_FILE_NOT_FOUND;
}

void DeleteSettingValue(HKEY key, const wchar_t *name)
{
    if (key)
        RegDeleteValueW(key, name);
}

int DeleteSettingsKey()
{
    HKEY parent = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsParentPath, 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
        return 0;
    int deleted = RegDeleteKeyW(parent, SettingsKeyName) == ERROR_SUCCESS;
    RegCloseKey(parent);
    return deleted;
}

int GetFlag(const wchar_t *name)
{
    SettingsKeyGuard key;
    return ReadSettingInt(key, name, 0);
}

void SetFlag(const wchar_t *name, int value)
{
    SettingsKeyGuard key;
    WriteSettingInt(key, name, value);
}

int PassTimeoutSeconds()
{
    SettingsKeyGuard key;
    int seconds = ReadSettingInt(key, ValuePassTimeout, DefaultPassTimeoutSeconds);
    if (seconds <= 0 || seconds > LongestPassTimeoutSeconds)
        seconds = DefaultPassTimeoutSeconds;
    return seconds;
}

int ReadBaseDir(wchar_t *buffer)
{
    SettingsKeyGuard key;
    if (!key)
        return 0;
    ReadSettingText(key, ValueBaseDir, L"", buffer, PathUnits);
    return 1;
}

void WriteBaseDir(const wchar_t *text)
{
    SettingsKeyGuard key;
    WriteSettingText(key, ValueBaseDir, text);
}
