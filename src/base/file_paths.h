// File paths as Windows compares them.
#pragma once

// 1 when the two paths name the same file: both made full (GetFullPathNameA, so "." and ".."
// and a relative form resolve alike) and compared without regard to letter case, as Windows
// file names are. Two empty paths (never-saved documents) are never the same file.
int SameFilePath(const char *a, const char *b);

// 1 when `path` ends in a backslash that is not the trail byte of a double-byte character
// (the second byte of 表 or ソ is 0x5C and is no separator).
int EndsInBackslash(const char *path);
