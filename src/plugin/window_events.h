// The reaction to the host's window events, the settings snapshot and the private shortcuts.
#pragma once
#include <windows.h>

// The host's events (OnEvents, plugin/exports.cpp): the bits of one report.
void HandleHostEvents(HWND window, UINT events);
// The module unloaded while the process goes on (an uninstall): the hook, the subclass, the
// pass watch's timer and the transfer record go, since anything left pointing into the
// unloaded code would crash the editor at its next message.
void ReleaseAtUnload();

void RefreshSettingsSnapshot(HWND window);
int IsStkWindow(HWND window);
void UpdateShortcuts(HWND window);
int InstallShortcuts(HWND window);
int RemoveShortcuts(HWND window);
void ReleaseShortcutTable(); // the shortcuts' accelerator table, once they are off
LRESULT CALLBACK ShortcutHookProc(int code, WPARAM removal, LPARAM message);
LRESULT CALLBACK ShortcutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data);
int RunPendingAction(HWND window, int action);

// A command as the user gives it (the menu, a shortcut, the host's properties button): the
// events its own edits and dialogs report wait for its end, and a card it passed is watched
// until it has arrived or gone back. Answers DispatchCommand's 1.
int RunCommand(HWND window, int commandId);

// The watch over a card this process passed (memo/card_pass.h), on a timer of the host's
// thread while one is on its way or waits to go back; stopped before the module unloads.
void StartPassWatch();
void StopPassWatch();

// Marks a command or an arrival handler running, for the life of the guard: events reported
// meanwhile are only noted, and done when the outermost guard ends.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};
