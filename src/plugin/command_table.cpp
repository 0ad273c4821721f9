// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "plugin/command_table.h"

int DispatchCommand(HWND, int) { return 1; }
