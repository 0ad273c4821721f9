// The settings key: open, type-checked reads with a forced NUL, writes, close; the base
// folder and the path variable that stands for it.
#include "memo/settings_store.h"

#include <string.h>

#include "base/file_paths.h"
#include "base/text.h"
#include "base/plugin_state.h"

namespace {

const size_t TextReadLimit = 1024;

const char BaseDirErrorText[] = "ベースフォルダの指定に誤りがあります。";
const char ErrorCaption[] = "QiroOrvel";

// True when the first `count` bytes of `path` equal `prefix` (also `count` bytes) without
// regard to case in the user's locale, and the count ends on a character of the path, so a
// prefix never matches half of a double-byte character.
int HasPrefix(const char *path, const char *prefix, size_t count)
{
    if (count == 0 || strlen(path) < count)
        return 0;
    if (!TextIsCharStart(path, count))
        return 0;
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path, (int)count, prefix,
                          (int)count) == CSTR_EQUAL;
}

// Puts `head` in place of the first `cut` bytes of the 260-byte `path`; refuses (0, path
// untouched) when the result would not fit.
int ReplacePrefix(char *path, size_t cut, const char *head)
{
    const char *rest = path + cut;
    if (strlen(head) + strlen(rest) > PathBytes - 1)
        return 0;
    char result[PathBytes];
    TextCopy(result, head);
    TextAppend(result, rest);
    TextCopy(path, PathBytes, result);
    return 1;
}

} // namespace

HKEY OpenSettingsKey()
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, NULL, &key, NULL) != ERROR_SUCCESS)
        return NULL;
    return key;
}

int ReadSettingInt(HKEY key, const char *name, int fallback)
{
    if (!key)
        return fallback;
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE *)&number, &size) != ERROR_SUCCESS)
        return fallback;
    if (type != REG_DWORD || size != sizeof number)
        return fallback;
    return (int)number;
}

void WriteSettingInt(HKEY key, const char *name, int value)
{
    if (!key)
        return;
    DWORD number = (DWORD)value;
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number);
}

char *ReadSettingText(HKEY key, const char *name, const char *fallback, char *buffer,
                      size_t capacity)
{
    if (!key || capacity == 0)
        return buffer;
    DWORD offered = (DWORD)(capacity < TextReadLimit ? capacity : TextReadLimit);
    DWORD size = offered;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, name, NULL, &type, (BYTE *)buffer, &size);
    if (result != ERROR_SUCCESS || type != REG_SZ || size > offered) {
        TextCopy(buffer, capacity, fallback);
        return buffer;
    }
    // Stored data need not hold a NUL; the text ends at the first one or after the data,
    // and data that fill the whole offer leave no room for it.
    if (memchr(buffer, '\0', size) == NULL) {
        if (size >= offered) {
            TextCopy(buffer, capacity, fallback);
            return buffer;
        }
        buffer[size] = '\0';
    }
    return buffer;
}

void WriteSettingText(HKEY key, const char *name, const char *text)
{
    if (!key)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)lstrlenA(text));
}

int GetFlag(const char *name)
{
    SettingsKeyGuard key;
    return ReadSettingInt(key, name, 0);
}

void SetFlag(const char *name, int value)
{
    SettingsKeyGuard key;
    WriteSettingInt(key, name, value);
}

int ReadBaseDir(char *buffer)
{
    SettingsKeyGuard key;
    if (!key)
        return 0;
    ReadSettingText(key, ValueBaseDir, "", buffer, PathBytes);
    return 1;
}

void WriteBaseDir(const char *text)
{
    SettingsKeyGuard key;
    WriteSettingText(key, ValueBaseDir, text);
}

int GetValidBaseDir(char *buffer)
{
    if (!ReadBaseDir(buffer))
        return 0; // no key: no message
    DWORD attributes = buffer[0] ? GetFileAttributesA(buffer) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        MessageBoxA(PluginState.EditorWindow, BaseDirErrorText, ErrorCaption, MB_ICONERROR);
        return 0;
    }
    return 1;
}

int BaseFolderFile(char *buffer, const char *name, int validated)
{
    buffer[0] = '\0';
    if (validated ? !GetValidBaseDir(buffer) : !ReadBaseDir(buffer) || !buffer[0]) {
        buffer[0] = '\0';
        return 0;
    }
    // A cut path would name another file: refuse it whole.
    if ((!EndsInBackslash(buffer) && !TextAppend(buffer, PathBytes, "\\")) ||
        !TextAppend(buffer, PathBytes, name)) {
        buffer[0] = '\0';
        if (validated)
            MessageBoxA(PluginState.EditorWindow, BaseDirErrorText, ErrorCaption, MB_ICONERROR);
        return 0;
    }
    return 1;
}

int ExpandPathVariable(char *path)
{
    char base[PathBytes] = "";
    if (!GetValidBaseDir(base))
        return 0;
    size_t n = strlen(PathVariable);
    if (!HasPrefix(path, PathVariable, n))
        return 0;
    return ReplacePrefix(path, n, base);
}

int ContractPathVariable(char *path)
{
    char base[PathBytes] = "";
    if (!GetValidBaseDir(base))
        return 0;
    size_t m = strlen(base);
    if (!HasPrefix(path, base, m))
        return 0;
    return ReplacePrefix(path, m, PathVariable);
}
