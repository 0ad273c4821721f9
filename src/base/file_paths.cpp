#include "base/file_paths.h"

#include <windows.h>
#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"

namespace {

// The full form of `path` in `full` (PathBytes); 0 when there is none or it would not fit.
int FullPath(const char *path, char *full)
{
    if (!path[0])
        return 0;
    DWORD length = GetFullPathNameA(path, PathBytes, full, NULL);
    return length > 0 && length < PathBytes;
}

} // namespace

int SameFilePath(const char *a, const char *b)
{
    char fullA[PathBytes], fullB[PathBytes];
    if (!FullPath(a, fullA) || !FullPath(b, fullB))
        return 0;
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, fullA, -1, fullB, -1) == CSTR_EQUAL;
}

int EndsInBackslash(const char *path)
{
    size_t length = strlen(path);
    return length > 0 && path[length - 1] == '\\' && TextIsCharStart(path, length - 1);
}
