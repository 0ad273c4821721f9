// The shapes of a path as text; no Windows header.
#pragma once
#include "base/text_types.h"

// 1 when `path` ends in a backslash.
int EndsInBackslash(const TextUnit *path);

// 1 for a path that names its drive and a folder or file on it (C:\...) or a network share
// (\\server\...): the only kind that means the same in every host process, whatever its
// current folder.
int IsFullPath(const TextUnit *path);

// Where opening a path would reach: the local file system, another machine (a share, which
// the system connects to with the user's credentials) or a device (a port, a pipe, a console:
// opening one can act on it).
enum PathReach { PathLocal, PathNetwork, PathDevice };

// The reach of `path` by its shape alone. Network: \\server\... (slashes or backslashes) and
// \\?\UNC\...; device: \\.\..., \??\..., every other \\?\ form but \\?\X:\, and a last
// component that is a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$, in any case and with any extension, trailing dots or blanks, or a stream behind
// a colon). A mapped network drive is the system's to tell (PathReachOnSystem).
PathReach ReachOf(const TextUnit *path);
