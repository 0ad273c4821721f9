// The host's uninstall query: two Yes/No boxes, then the settings key is erased on request.
#pragma once
#include <windows.h>

// 1 to let the host go on (after the second box, whatever its answer), 0 to refuse.
int ConfirmUninstall(HWND window);
