#include "base/file_paths.h"

#include <windows.h>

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

} // namespace

int SameFilePath(const wchar_t *a, const wchar_t *b)
{
    wchar_t fullA[PathUnits], fullB[PathUnits];
    if (!FullPath(a, fullA) || !FullPath(b, fullB))
        return 0;
    return CompareStringOrdinal(fullA, -1, fullB, -1, TRUE) == CSTR_EQUAL;
}

int PathHasPrefix(const wchar_t *path, const wchar_t *prefix, size_t count)
{
    if (count == 0 || TextLength(path, count) < count || count > 0x7FFFFFFF)
        return 0;
    return CompareStringOrdinal(path, (int)count, prefix, (int)count, TRUE) == CSTR_EQUAL;
}
