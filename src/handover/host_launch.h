// Starts a new host process on a file (or "/i").
#pragma once

// Starts the running host's own executable on `argument`. 1 = a process was started; 0 =
// none was (nothing is shown: the caller decides what the failure means).
int LaunchHostOn(const wchar_t *argument);

// The last step of every sender of a pending action: the block, TransferSize and JumpKind
// are already written; sets PendingAction to `action` and starts a host on `path`. When no
// host starts, the code is taken back (only if it is still this sender's own) and the status
// bar says so, so that no other window runs it later. 1 = started.
int HandOverTo(const wchar_t *path, int action);

// Starts a host on `path` with no pending action; the same status message when none starts.
int OpenInNewHost(const wchar_t *path);

// Starts `exe` with the command line `"exe" "argument"` (the switch "/i" stays bare), waits
// a bounded time for it to become ready for input and closes its handles.
// 1 = started; 0 = the line did not fit, a part held a quote, or the process did not start.
int LaunchHostExecutable(const wchar_t *exe, const wchar_t *argument);
