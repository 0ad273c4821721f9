// The path variable that stands for the base folder at the start of a path; no Windows
// header: the base folder and the way file names compare come in.
#pragma once
#include <stddef.h>

#include "base/text_types.h"

#define PathVariable UNIT_TEXT("%ORVELPATH%")

// 1 when the first `count` units of `path` equal `prefix` as file names compare (0 for a
// count of 0 or a path shorter than it).
typedef int (*SamePathPrefix)(const TextUnit *path, const TextUnit *prefix, size_t count);

// The variable at the start of the PathUnits `path` replaced by `baseDir`, in place. 0, path
// untouched, when it does not start with the variable or the result would not fit.
int ExpandPathVariable(TextUnit *path, const TextUnit *baseDir, SamePathPrefix samePrefix);
// `baseDir` at the start of the PathUnits `path` replaced by the variable, only where the
// folder's name ends there (at a backslash of the path): C:\memo2 is no file of C:\memo.
// 0, path untouched, when it does not apply.
int ContractPathVariable(TextUnit *path, const TextUnit *baseDir, SamePathPrefix samePrefix);
