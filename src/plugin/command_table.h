// The one table from command numbers 40021 to 40054 to their handlers.
#pragma once
#include <windows.h>

// Runs the handler of `commandId`; any other number does nothing. Always 1; the handler's
// own result is not looked at. `window` owns the dialogs that a handler opens. The ways in
// (the menu, the shortcuts, the host's properties button) go through RunCommand
// (plugin/window_events.h), which holds the events back meanwhile.
int DispatchCommand(HWND window, int commandId);
