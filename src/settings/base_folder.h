// The base folder in use: the stored folder checked before anything is built on it, the
// plug-in's files in it, and the path variable swapped against it. A folder that cannot be
// used is said in a box; the store below only reads and writes it.
#pragma once
#include <windows.h>

#include "base/plugin_state.h"

// The boxes belong to the window the user works in: `owner`, the editor window unless a
// command runs in a window of its own (the card list gives its list), so that the box's end
// gives the keyboard back to that window and leaves the windows under it disabled.

// The stored folder into the PathUnits `buffer`; 1 when it is usable. Shows the error box when
// it is not (missing, no folder, or not a full path: a relative folder would be resolved
// against each host's own current folder); without a settings key 0 and no box.
int GetValidBaseDir(wchar_t *buffer, HWND owner = PluginState.EditorWindow);

// `name` in the base folder, into `buffer` (PathUnits): the folder, one backslash unless the
// folder already ends in one (a drive root such as C:\), and the name. `validated` nonzero:
// the folder from GetValidBaseDir, whose box is shown when it is invalid, and a box of its own
// (the path too long) when folder and name would not fit in the system's limit; zero: the
// folder as stored (ReadBaseDir), nothing shown. 0 when there is no usable path; the buffer is
// then empty.
int BaseFolderFile(wchar_t *buffer, const wchar_t *name, int validated,
                   HWND owner = PluginState.EditorWindow);

// The path variable at the start of the PathUnits `path` replaced by the stored base folder,
// in place (ExpandPathVariable of settings/path_variable.h with the folder checked first).
int ExpandStoredBaseFolder(wchar_t *path, HWND owner = PluginState.EditorWindow);
// The stored base folder at the start of `path` replaced by the variable, only where the
// folder's name ends there (at a backslash of the path): C:\memo2 is no file of C:\memo.
int ContractToStoredBaseFolder(wchar_t *path, HWND owner = PluginState.EditorWindow);
