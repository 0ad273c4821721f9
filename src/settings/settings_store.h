// The settings key under HKEY_CURRENT_USER: its values, and the base folder.
// Every operation opens and closes the key, so all host processes see one set of values.
// Texts are read and written as UTF-16 (the registry keeps REG_SZ so whoever wrote it).
#pragma once
#include <windows.h>
#include <stddef.h>
#include "base/plugin_state.h"

#include "settings/path_variable.h"

#define SettingsKeyPath L"Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel"
#define SettingsParentPath L"Software\\EmSoft\\EmEditorPlugIns\\Qiro"

// Value names.
#define ValueIsCaret L"IsCaret"
#define ValueIsDefaultOn L"IsDefaultOn"
#define ValueIsAutoSave L"IsAutoSave"
#define ValueIsJumpTitle L"IsJumpTitle"
#define ValueIsJumpTop L"IsJumpTop"
#define ValueIsEnvUse L"IsEnvUse"
#define ValueBaseDir L"BaseDir"

HKEY OpenSettingsKey(); // NULL when the key can be neither opened nor created
int ReadSettingInt(HKEY key, const wchar_t *name, int fallback);
void WriteSettingInt(HKEY key, const wchar_t *name, int value);
// Reads into buffer (capacity units, at most 1024 offered); the default on any failure;
// without a key the buffer is left as it was. Returns buffer.
wchar_t *ReadSettingText(HKEY key, const wchar_t *name, const wchar_t *fallback, wchar_t *buffer,
                         size_t capacity);
void WriteSettingText(HKEY key, const wchar_t *name, const wchar_t *text);

// A value's data whole, however long, into a heap block of the caller's (freed with free());
// a value that grew between the size query and the read (another host just wrote it) is read
// again. 1 with the data, its type and size; 0 when the value is missing or cannot be read.
int ReadSettingData(HKEY key, const wchar_t *name, DWORD *type, void **data, DWORD *size);

int GetFlag(const wchar_t *name);
void SetFlag(const wchar_t *name, int value);
int ReadBaseDir(wchar_t *buffer);      // PathUnits buffer
void WriteBaseDir(const wchar_t *text);
// The base folder's boxes belong to the window the user works in: `owner`, the editor window
// unless a command runs in a window of its own (the card list gives its list), so that the
// box's end gives the keyboard back to that window and leaves the windows under it disabled.

// PathUnits buffer; shows the error box when invalid (missing, no folder, or not a full path:
// a relative folder would be resolved against each host's own current folder).
int GetValidBaseDir(wchar_t *buffer, HWND owner = PluginState.EditorWindow);
int ExpandPathVariable(wchar_t *path, HWND owner = PluginState.EditorWindow); // PathUnits buffer, in place
// The base folder at the start of `path` replaced by the variable, only where the folder's
// name ends there (at a backslash of the path): C:\memo2 is no file of C:\memo.
int ContractPathVariable(wchar_t *path, HWND owner = PluginState.EditorWindow);

// `name` in the base folder, into `buffer` (PathUnits): the folder, one backslash unless the
// folder already ends in one (a drive root such as C:\), and the name. `validated` nonzero:
// the folder from GetValidBaseDir, whose box is shown when it is invalid, and a box of
// its own (the path too long) when folder and name would not fit in the system's limit; zero: the folder as stored
// (ReadBaseDir), nothing shown. 0 when there is no usable path; the buffer is then empty.
int BaseFolderFile(wchar_t *buffer, const wchar_t *name, int validated,
                   HWND owner = PluginState.EditorWindow);

// A settings key open for the life of the guard (NULL when it could not be opened).
class SettingsKeyGuard {
public:
    SettingsKeyGuard() : key_(OpenSettingsKey()) {}
    ~SettingsKeyGuard() { if (key_) RegCloseKey(key_); }
    SettingsKeyGuard(const SettingsKeyGuard &) = delete;
    SettingsKeyGuard &operator=(const SettingsKeyGuard &) = delete;
    operator HKEY() const { return key_; }
private:
    HKEY key_;
};
