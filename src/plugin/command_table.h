// The one table from command numbers 40021 to 40054 to their handlers.
#pragma once
#include <windows.h>

// Runs the handler of `commandId`; any other number does nothing. Always 1; the handler's
// own result is not looked at. `window` owns the dialogs that a handler opens.
int DispatchCommand(HWND window, int commandId);
