// The one table from command numbers 40021 to 40051 to their handlers.
#pragma once
#include <windows.h>

int DispatchCommand(HWND window, int commandId);
