/*
 * Judges paths by their characters alone, never asking the file system.
 */
#include "base/path_shapes.h"

#include "base/text_core.h"

int EndsInBackslash(const TextUnit *path)
{
    size_t length = TextLength(path);
    return length > 0 && path[length - 1] == '\\';
}

int IsFullPath(const TextUnit *path)
{
    if (path[0] == '\\' && path[1] == '\\')
        return path[2] != 0;
    // Short-circuiting stops at the NUL of a short path.
    return path[0] && path[1] == ':' && path[2] == '\\';
}
