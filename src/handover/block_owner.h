// Who is behind the hand-over block: the processes its record names (an id with the process's
// start time, since an id alone may be given to another process), and the block itself, made
// for the user's logon session and integrity level only.
#pragma once
#include <windows.h>

// This process's start time, as the record notes it beside an id.
LONGLONG OwnStart();
// True while the process `id` that began at `start` runs.
bool ProcessIs(LONG id, LONGLONG start);
// True when that process runs this host's own program.
bool RunsOwnHost(LONG id, LONGLONG start);
// Makes or opens the block `name` of `bytes` (reserved, nothing committed); null when it cannot
// be had, or when an object of its name exists that another owner made.
HANDLE MakeBlock(const wchar_t *name, size_t bytes);
