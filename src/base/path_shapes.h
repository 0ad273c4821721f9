// The shapes of a path as text; no Windows header.
#pragma once
#include "base/text_types.h"

// 1 when `path` ends in a backslash.
int EndsInBackslash(const TextUnit *path);

// 1 for a path that names its drive and a folder or file on it (C:\...) or a network share
// (\\server\...): the only kind that means the same in every host process, whatever its
// current folder.
int IsFullPath(const TextUnit *path);
