// The settings key under HKEY_CURRENT_USER: its values, read and written, and nothing shown;
// what a value means to the user (a base folder that cannot be used, say) is its caller's.
// Every operation opens and closes the key, so all host processes see one set of values.
// Texts are read and written as UTF-16 (the registry keeps REG_SZ so whoever wrote it).
#pragma once
#include <windows.h>
#include <stddef.h>

#include "base/text_types.h"

// The plug-in's own key under its parent, which other plug-ins of the family may share.
#define SettingsParentPath L"Software\\EmSoft\\EmEditorPlugIns\\Qiro"
#define SettingsKeyName L"QiroOrvel"
#define SettingsKeyPath SettingsParentPath L"\\" SettingsKeyName

// Every value of the key. The settings dialog's flags and the base folder:
#define ValueIsCaret L"IsCaret"
#define ValueIsDefaultOn L"IsDefaultOn"
#define ValueIsAutoSave L"IsAutoSave"
#define ValueIsJumpTitle L"IsJumpTitle"
#define ValueIsJumpTop L"IsJumpTop"
#define ValueIsEnvUse L"IsEnvUse"
#define ValueBaseDir L"BaseDir"
// The card list's column widths and its window's rectangle on the screen:
#define ValueStampColumnWidth L"clm0"
#define ValueTitleColumnWidth L"clm1"
#define ValueCardListTop L"rc_top"
#define ValueCardListBottom L"rc_bottom"
#define ValueCardListLeft L"rc_left"
#define ValueCardListRight L"rc_right"
// How long, in seconds, a passed card waits for its window before its sender takes it back:
#define ValuePassTimeout L"PassTimeout"
// The favourites, one value a position: this and the position as two decimal digits.
#define ValueFavoritePrefix L"frtfile"
enum { FavoriteValueNameUnits = 16 };
// The favourite value of `position` (0 to 99), "frtfile00" for 0.
void FavoriteValueName(wchar_t (&name)[FavoriteValueNameUnits], int position);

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

// 1 when the open key holds no value of that name; 0 when it holds one, readable or not, and
// without a key (nothing can be said then).
int SettingValueMissing(HKEY key, const wchar_t *name);
// Deletes one value; a value that is not there, or no key, is no error.
void DeleteSettingValue(HKEY key, const wchar_t *name);
// Deletes the plug-in's own key with its values; the parent key and every other key under it
// stay. 1 when the key was deleted.
int DeleteSettingsKey();

int GetFlag(const wchar_t *name);
void SetFlag(const wchar_t *name, int value);
// A passed card's time limit in seconds: the stored PassTimeout when it is 1 second to a day,
// else 60. The sender's take-back and the journal's telling both keep this one limit.
int PassTimeoutSeconds();
// The base folder as stored, into a PathUnits buffer, unchecked (settings/base_folder.h checks
// it); 0 without a key.
int ReadBaseDir(wchar_t *buffer);
void WriteBaseDir(const wchar_t *text);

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
