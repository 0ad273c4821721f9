// The settings dialog (111): where popup menus appear, the base folder, the own shortcuts,
// the two jump options and the path variable. It only stores; bringing the running process
// up to date after IDOK is the caller's (the command row, which knows the window events).
#pragma once
#include <windows.h>

// Opens dialog 111 modally, owned by `owner`. IDOK when the settings were stored, else IDCANCEL.
INT_PTR ShowSettingsDialog(HWND owner);

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The system folder browser; 1 when a folder was chosen, whose full path the 260-byte buffer
// then holds; 0 when cancelled or the choice has no file-system path.
int BrowseForBaseFolder(HWND owner, wchar_t *buffer);

// 1 when `path` names an existing folder; otherwise 0 after the message in the editor's status
// bar (in a box owned by `dialog` while there is no editor window to show it).
int ValidateBaseFolder(const wchar_t *path, HWND dialog);
