// The seven functions the host calls, exported under their plain names at ordinals 1 to 7 by
// the .def that CMakeLists.txt writes for each build.
#pragma once
#include <windows.h>

extern "C" {
BOOL WINAPI OnCommand(HWND window);                                         // 1
BOOL WINAPI QueryStatus(HWND window, LPBOOL checked);                       // 2
void WINAPI OnEvents(HWND window, UINT events, LPARAM value);               // 3
UINT WINAPI GetMenuTextID();                                                // 4
UINT WINAPI GetStatusMessageID();                                           // 5
UINT WINAPI GetBitmapID();                                                  // 6
LRESULT WINAPI PlugInProc(HWND window, UINT query, WPARAM wParam, LPARAM lParam); // 7
}
