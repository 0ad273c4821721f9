#include "settings/path_variable.h"

#include "base/path_shapes.h"
#include "base/text_core.h"

namespace {

// Puts `head` in place of the first `cut` units of the PathUnits `path`; refuses (0, path
// untouched) when the result would not fit.
int ReplacePrefix(TextUnit *path, size_t cut, const TextUnit *head)
{
    const TextUnit *rest = path + cut;
    if (TextLength(head) + TextLength(rest) > PathUnits - 1)
        return 0;
    TextUnit result[PathUnits];
    TextCopy(result, head);
    TextAppend(result, rest);
    TextCopy(path, PathUnits, result);
    return 1;
}

} // namespace

int ExpandPathVariable(TextUnit *path, const TextUnit *baseDir, SamePathPrefix samePrefix)
{
    size_t n = TextLength(PathVariable);
    if (!samePrefix(path, PathVariable, n))
        return 0;
    return ReplacePrefix(path, n, baseDir);
}

int ContractPathVariable(TextUnit *path, const TextUnit *baseDir, SamePathPrefix samePrefix)
{
    size_t m = TextLength(baseDir);
    if (!samePrefix(path, baseDir, m))
        return 0;
    // The folder's own name must end where the prefix does, or C:\memo would stand for the
    // start of C:\memo2: such a line would follow the base folder when it moves.
    if (!EndsInBackslash(baseDir) && path[m] != '\\' && path[m] != 0)
        return 0;
    return ReplacePrefix(path, m, PathVariable);
}
