// Placeholder exports until the entry points land.
#include "plugin/exports.h"
// Each body ignores its arguments and returns a constant or nothing, so a call reads and changes
// no plug-in state.
extern "C" BOOL WINAPI OnCommand(HWND) { return TRUE; }
extern "C" BOOL WINAPI QueryStatus(HWND, LPBOOL) { return TRUE; }
extern "C" void WINAPI OnEvents(HWND, UINT, LPARAM) {}
extern "C" UINT WINAPI GetMenuTextID() { return 1; }
extern "C" UINT WINAPI GetStatusMessageID() { return 2; }
extern "C" UINT WINAPI GetBitmapID() { return 101; }
