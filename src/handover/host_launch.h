// Starts a new host process on a file (or "/i").
#pragma once

// Starts the running host's own executable on `argument`; not reported when it fails.
void LaunchHostOn(const char *argument);

// Starts `exe` with the command line `"exe" "argument"` (the switch "/i" stays bare), waits
// a bounded time for it to become ready for input and closes its handles.
// 1 = started; 0 = the line did not fit, a part held a quote, or the process did not start.
int LaunchHostExecutable(const char *exe, const char *argument);
