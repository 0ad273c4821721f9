// The base folder's checks and their boxes, and the path variable against the stored folder.
#include "settings/base_folder.h"

#include "base/caption.h"
#include "base/file_paths.h"
#include "base/text.h"
#include "settings/path_variable.h"
#include "settings/settings_store.h"

namespace {

const wchar_t BaseDirErrorText[] = L"ベースフォルダの指定に誤りがあります。";
const wchar_t BaseDirTooLongText[] = L"ベースフォルダのパスが長すぎます。";

void BaseDirError(HWND owner)
{
    MessageBoxW(owner, BaseDirErrorText, PluginCaption, MB_ICONERROR);
}

// The folder is right but leaves no room for its files: a box of its own, so the user
// shortens the path instead of looking for a mistake in it.
void BaseDirTooLong(HWND owner)
{
    MessageBoxW(owner, BaseDirTooLongText, PluginCaption, MB_ICONERROR);
}

} // namespace

int GetValidBaseDir(wchar_t *buffer, HWND owner)
{
    if (!ReadBaseDir(buffer))
        return 0; // no key: no message
    DWORD attributes = IsFullPath(buffer) ? GetFileAttributesW(buffer) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        BaseDirError(owner);
        return 0;
    }
    return 1;
}

int BaseFolderFile(wchar_t *buffer, const wchar_t *name, int validated, HWND owner)
{
    buffer[0] = 0;
    if (validated ? !GetValidBaseDir(buffer, owner) : !ReadBaseDir(buffer) || !IsFullPath(buffer)) {
        buffer[0] = 0;
        return 0;
    }
    // A cut path would name another file: refuse it whole.
    if ((!EndsInBackslash(buffer) && !TextAppend(buffer, PathUnits, L"\\")) ||
        !TextAppend(buffer, PathUnits, name)) {
        buffer[0] = 0;
        if (validated)
            BaseDirTooLong(owner);
        return 0;
    }
    return 1;
}

int ExpandStoredBaseFolder(wchar_t *path, HWND owner)
{
    wchar_t base[PathUnits] = L"";
    if (!GetValidBaseDir(base, owner))
        return 0;
    return ExpandPathVariable(path, base, PathHasPrefix);
}

int ContractToStoredBaseFolder(wchar_t *path, HWND owner)
{
    wchar_t base[PathUnits] = L"";
    if (!GetValidBaseDir(base, owner))
        return 0;
    return ContractPathVariable(path, base, PathHasPrefix);
}
