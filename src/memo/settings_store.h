// The settings key under HKEY_CURRENT_USER: its values, and the base folder.
// Every operation opens and closes the key, so all host processes see one set of values.
#pragma once
#include <windows.h>
#include <stddef.h>

#define SettingsKeyPath "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel"
#define SettingsParentPath "Software\\EmSoft\\EmEditorPlugIns\\Qiro"
#define PathVariable "%ORVELPATH%"

// Value names.
#define ValueIsCaret "IsCaret"
#define ValueIsDefaultOn "IsDefaultOn"
#define ValueIsAutoSave "IsAutoSave"
#define ValueIsJumpTitle "IsJumpTitle"
#define ValueIsJumpTop "IsJumpTop"
#define ValueIsEnvUse "IsEnvUse"
#define ValueBaseDir "BaseDir"

HKEY OpenSettingsKey(); // NULL when the key can be neither opened nor created
int ReadSettingInt(HKEY key, const char *name, int fallback);
void WriteSettingInt(HKEY key, const char *name, int value);
// Reads into buffer (capacity bytes, at most 1024 offered); the default on any failure;
// without a key the buffer is left as it was. Returns buffer.
char *ReadSettingText(HKEY key, const char *name, const char *fallback, char *buffer, size_t capacity);
void WriteSettingText(HKEY key, const char *name, const char *text);

int GetFlag(const char *name);
void SetFlag(const char *name, int value);
int ReadBaseDir(char *buffer);      // 260-byte buffer
void WriteBaseDir(const char *text);
int GetValidBaseDir(char *buffer);  // 260-byte buffer; shows the error box when invalid
int ExpandPathVariable(char *path); // 260-byte buffer, in place
int ContractPathVariable(char *path);

// `name` in the base folder, into `buffer` (260 bytes): the folder, one backslash unless the
// folder already ends in one (a drive root such as C:\), and the name. `validated` nonzero:
// the folder from GetValidBaseDir, whose box is shown when it is invalid, and shown as well
// when folder and name would not fit in 259 bytes; zero: the folder as stored (ReadBaseDir),
// nothing shown. 0 when there is no usable path; the buffer is then empty.
int BaseFolderFile(char *buffer, const char *name, int validated);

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
