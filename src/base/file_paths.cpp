#include "base/file_paths.h"

#include <windows.h>
#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"

namespace {

// The full form of `path` in `full` (PathUnits); 0 when there is none or it would not fit.
int FullPath(const wchar_t *path, wchar_t *full)
{
    if (!path[0])
        return 0;
    DWORD length = GetFullPathNameW(path, PathUnits, full, NULL);
    return length > 0 && length < PathUnits;
}

// Units of `owner` that make its root: "X:" or "\\server\share"; 0 for any other shape.
size_t RootUnits(const wchar_t *owner)
{
    if (owner[0] && owner[1] == ':' && owner[2] == '\\')
        return 2;
    if (owner[0] != '\\' || owner[1] != '\\')
        return 0;
    size_t at = 2, slashes = 0;
    for (; owner[at]; ++at)
        if (owner[at] == '\\' && ++slashes == 2)
            break;
    return at;
}

// Appends `count` units of `text` to `joined` (`*length` used of PathUnits); 0 when full.
int Append(wchar_t *joined, size_t *length, const wchar_t *text, size_t count)
{
    if (*length + count >= PathUnits)
        return 0;
    memcpy(joined + *length, text, count * sizeof(wchar_t));
    *length += count;
    joined[*length] = 0;
    return 1;
}

} // namespace

int FullPathBeside(const wchar_t *path, const wchar_t *owner, wchar_t *full)
{
    full[0] = 0;
    if (!path[0])
        return 0;
    if (IsFullPath(path))
        return FullPath(path, full);
    size_t root = owner ? RootUnits(owner) : 0;
    if (root == 0)
        return 0;
    size_t folder = TextLength(owner, PathUnits);
    while (folder > root && owner[folder] != '\\')
        --folder;
    wchar_t joined[PathUnits];
    size_t length = 0;
    int fits;
    if (path[0] == '\\') {
        fits = Append(joined, &length, owner, root);
    } else if (path[1] == ':') {
        int ownDrive = root == 2 && (owner[0] | 0x20) == (path[0] | 0x20); // drive letters are ASCII
        fits = ownDrive ? Append(joined, &length, owner, folder) && Append(joined, &length, L"\\", 1)
                        : Append(joined, &length, path, 2) && Append(joined, &length, L"\\", 1);
        path += 2;
    } else {
        fits = Append(joined, &length, owner, folder) && Append(joined, &length, L"\\", 1);
    }
    if (!fits || !Append(joined, &length, path, TextLength(path, PathUnits)))
        return 0;
    return FullPath(joined, full);
}

int SameFilePath(const wchar_t *a, const wchar_t *b)
{
    wchar_t fullA[PathUnits], fullB[PathUnits];
    if (!FullPath(a, fullA) || !FullPath(b, fullB))
        return 0;
    return CompareStringOrdinal(fullA, -1, fullB, -1, TRUE) == CSTR_EQUAL;
}

namespace {

// The identity of an existing file or folder; false when it cannot be opened.
bool FileIdentity(const wchar_t *path, BY_HANDLE_FILE_INFORMATION *info)
{
    if (!path[0] || TextLength(path, PathUnits) >= PathUnits)
        return false;
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BOOL known = GetFileInformationByHandle(file, info);
    CloseHandle(file);
    return known != FALSE;
}

} // namespace

int SameFile(const wchar_t *a, const wchar_t *b)
{
    if (!a[0] || !b[0])
        return 0;
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    if (FileIdentity(a, &infoA) && FileIdentity(b, &infoB))
        return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
               infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
    return SameFilePath(a, b);
}

int PathHasPrefix(const wchar_t *path, const wchar_t *prefix, size_t count)
{
    if (count == 0 || TextLength(path, count) < count || count > 0x7FFFFFFF)
        return 0;
    return CompareStringOrdinal(path, (int)count, prefix, (int)count, TRUE) == CSTR_EQUAL;
}

PathReach PathReachOnSystem(const wchar_t *path)
{
    PathReach reach = ReachOf(path);
    if (reach != PathLocal)
        return reach;
    const wchar_t *drive = path;
    if (path[0] == '\\' && path[1] == '\\' && path[2] == '?' && path[3] == '\\')
        drive = path + 4; // \\?\X:\ names the same drive
    if (drive[0] && drive[1] == ':' && (drive[2] == '\\' || drive[2] == '/')) {
        wchar_t root[4] = {drive[0], ':', '\\', 0};
        if (GetDriveTypeW(root) == DRIVE_REMOTE)
            return PathNetwork;
    }
    return reach;
}
