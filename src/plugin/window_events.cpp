// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "plugin/window_events.h"
#include "plugin/exports.h"

extern "C" void WINAPI OnEvents(HWND, UINT, LPARAM) {}
void RefreshSettingsSnapshot(HWND) {}
int IsStkWindow(HWND) { return 0; }
void UpdateShortcuts(HWND) {}
int InstallShortcuts(HWND) { return 0; }
int RemoveShortcuts(HWND) { return 1; }
LRESULT CALLBACK ShortcutHookProc(int, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK ShortcutWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
int RunPendingAction(HWND, int) { return 1; }
