// File paths as Windows compares them.
#pragma once
#include <stddef.h>

#include "base/path_shapes.h"

// The full form of `path` as written in the file `owner` (a full path) into `full` (PathUnits):
// a relative path is taken from the owner's folder (a path from the root, "\\x", from the
// owner's drive or share; "X:x" from the owner's folder on its own drive, else from X:'s root),
// never from the process's current folder, which the editor's dialogs move and which is shared
// by every thread. 0 when there is none or it would not fit, or a relative path has no owner.
int FullPathBeside(const wchar_t *path, const wchar_t *owner, wchar_t *full);

// 1 when the two paths name the same file: both made full (GetFullPathNameW, so "." and ".."
// and a relative form resolve alike) and compared as the file system compares names, ordinal
// and without regard to letter case (CompareStringOrdinal). Two empty paths (never-saved
// documents) are never the same file.
int SameFilePath(const wchar_t *a, const wchar_t *b);

// 1 when the two paths name one file: where both exist, by the file system's identity of the
// file (volume serial and file index), so that a short 8.3 name or a hard link is the same
// file as its long name; where either is missing, as SameFilePath compares them. Opening asks
// for no access and no share is refused, so an open or locked file is still compared.
int SameFile(const wchar_t *a, const wchar_t *b);

// 1 when the first `count` units of `path` equal `prefix` as file names compare (ordinal,
// without regard to case).
int PathHasPrefix(const wchar_t *path, const wchar_t *prefix, size_t count);

// ReachOf, and a drive path on a drive the system maps to a network share (GetDriveTypeW of
// its root) as a network path. Asks only about the drive's root, never opens the path.
PathReach PathReachOnSystem(const wchar_t *path);
