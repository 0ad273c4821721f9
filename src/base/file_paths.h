// File paths as Windows compares them.
#pragma once
#include <stddef.h>

// 1 when the two paths name the same file: both made full (GetFullPathNameW, so "." and ".."
// and a relative form resolve alike) and compared as the file system compares names, ordinal
// and without regard to letter case (CompareStringOrdinal). Two empty paths (never-saved
// documents) are never the same file.
int SameFilePath(const wchar_t *a, const wchar_t *b);

// 1 when `path` ends in a backslash.
int EndsInBackslash(const wchar_t *path);

// 1 for a path that names its drive and a folder or file on it (C:\...) or a network share
// (\\server\...): the only kind that means the same in every host process, whatever its
// current folder.
int IsFullPath(const wchar_t *path);

// 1 when the first `count` units of `path` equal `prefix` as file names compare (ordinal,
// without regard to case).
int PathHasPrefix(const wchar_t *path, const wchar_t *prefix, size_t count);
