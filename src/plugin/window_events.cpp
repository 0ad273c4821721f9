// The host's window events: the current editor window, the settings snapshot, auto-save,
// the hand-over arrival, and the private shortcuts (a WH_GETMESSAGE hook that translates
// accelerator table 117, and a subclass of the editor window that answers the commands).
#include "plugin/window_events.h"

#include "handover/shared_handover.h"
#include "host/host_editor.h"
#include "memo/settings_store.h"
#include "plugin/command_table.h"
#include "plugin/exports.h"
#include "base/plugin_state.h"
#include "resources/resource.h"

namespace {

const char HookFailedText[] = "メッセージのフッキングに失敗しました。";
const char ErrorCaption[] = "QiroOrvel";

// The window that holds the hook and the subclass. Events may name another window; the
// procedure is only ever put back on this one.
HWND ShortcutWindow;

// The window on which the hook could not be set. Closing the failure box activates that
// window again; were the activation to retry, the box would come back at once, again and
// again. Activations of that window leave the keys alone until another window is activated
// (or an open or a change of configuration asks for them).
HWND HookFailedWindow;

bool ShortcutsInstalled()
{
    return PluginState.HookHandle != NULL;
}

} // namespace

int IsStkWindow(HWND window)
{
    char name[HostPathBytes] = "";
    GetConfigName(name, window);
    name[HostPathBytes - 1] = '\0';
    return lstrcmpiA(name, "STK") == 0;
}

void RefreshSettingsSnapshot(HWND window)
{
    SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    flags.OwnShortcuts = GetFlag(ValueIsDefaultOn);
    flags.AutoSave = GetFlag(ValueIsAutoSave);
    flags.JumpSelectsTitle = GetFlag(ValueIsJumpTitle);
    flags.JumpScrollsToTop = GetFlag(ValueIsJumpTop);
    flags.UsePathVariable = GetFlag(ValueIsEnvUse);
    flags.IsStkDocument = IsStkWindow(window);
}

void UpdateShortcuts(HWND window)
{
    const SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    if (flags.OwnShortcuts && flags.IsStkDocument) {
        if (!ShortcutsInstalled())
            InstallShortcuts(window);
        else if (ShortcutWindow != window && window == PluginState.EditorWindow) {
            // A new frame opened before its activation: the keys belong to it now. A change
            // reported for a window in the background leaves them where the user works.
            RemoveShortcuts(ShortcutWindow);
            InstallShortcuts(window);
        }
    } else if (ShortcutsInstalled()) {
        RemoveShortcuts(window);
    }
}

int InstallShortcuts(HWND window)
{
    if (ShortcutsInstalled() || PluginState.PrevWindowProc)
        RemoveShortcuts(ShortcutWindow); // never subclass twice: the chain would call itself

    // Loaded once for the process and kept: each load gives a new handle on some systems,
    // and a table that is never destroyed must not be loaded at every move of the keys.
    if (!PluginState.AccelTable)
        PluginState.AccelTable =
            LoadAcceleratorsA(PluginState.ModuleHandle, MAKEINTRESOURCEA(IDR_SHORTCUTS));

    PluginState.PrevWindowProc = (WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC);
    if (PluginState.PrevWindowProc)
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)ShortcutWindowProc);
    ShortcutWindow = window;

    DWORD thread = GetWindowThreadProcessId(window, NULL);
    PluginState.HookHandle = SetWindowsHookExA(WH_GETMESSAGE, ShortcutHookProc, NULL, thread);
    if (PluginState.HookHandle) {
        HookFailedWindow = NULL;
        return 1;
    }
    HookFailedWindow = window;

    // A window that is already gone cannot own the box; the user must still see it.
    MessageBoxA(IsWindow(window) ? window : NULL, HookFailedText, ErrorCaption, MB_ICONERROR);
    RemoveShortcuts(window);
    return 0;
}

int RemoveShortcuts(HWND)
{
    // Whatever window an event names, the procedure goes back on the one that was subclassed.
    if (PluginState.HookHandle) {
        UnhookWindowsHookEx(PluginState.HookHandle);
        PluginState.HookHandle = NULL;
    }
    if (PluginState.PrevWindowProc) {
        if (ShortcutWindow && IsWindow(ShortcutWindow))
            SetWindowLongPtrA(ShortcutWindow, GWLP_WNDPROC, (LONG_PTR)PluginState.PrevWindowProc);
        PluginState.PrevWindowProc = NULL;
    }
    ShortcutWindow = NULL;
    return 1;
}

LRESULT CALLBACK ShortcutHookProc(int code, WPARAM removal, LPARAM message)
{
    if (code >= 0) {
        MSG *msg = (MSG *)message;
        HWND editor = PluginState.EditorWindow;
        // Only keys addressed to the editor window itself (not a dialog or a child), and only
        // while that window holds the subclass that answers the translated command.
        if (msg->hwnd == editor && editor == ShortcutWindow && PluginState.AccelTable &&
            TranslateAcceleratorA(editor, PluginState.AccelTable, msg))
            msg->message = WM_NULL;
    }
    return CallNextHookEx(PluginState.HookHandle, code, removal, message);
}

LRESULT CALLBACK ShortcutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Taken before the command runs: a command may move or remove the shortcuts, and the
    // message still belongs to this window's own procedure.
    WNDPROC previous = PluginState.PrevWindowProc;
    if (message == WM_COMMAND && LOWORD(wParam) >= CmdFirst && LOWORD(wParam) <= CmdLast) {
        DispatchCommand(window, LOWORD(wParam));
        message = WM_NULL;
    }
    if (!previous)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

extern "C" void WINAPI OnEvents(HWND window, UINT events, LPARAM)
{
    SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    if (events & EventCreated) {
        PluginState.EditorWindow = window;
        RefreshSettingsSnapshot(window);
    }
    if (events & EventOpenedNewFrame) {
        PluginState.EditorWindow = window;
        RefreshSettingsSnapshot(window);
        if (window != HookFailedWindow) {
            HookFailedWindow = NULL;
            UpdateShortcuts(window);
        }
    }
    if (events & EventConfigChanged) {
        flags.IsStkDocument = IsStkWindow(window);
        UpdateShortcuts(window);
    }
    if (events & EventActivated) {
        // The window the user comes to decides: its own document and configuration give the
        // shortcuts, so leaving a text window for an STK one brings them back.
        PluginState.EditorWindow = window;
        RefreshSettingsSnapshot(window);
        if (window != HookFailedWindow) {
            HookFailedWindow = NULL;
            UpdateShortcuts(window);
        }
        LONG action = TakePendingAction();
        if (action != ActionNone)
            RunPendingAction(window, (int)action);
    }
    if (events & EventTextChanged) {
        if (flags.AutoSave && flags.IsStkDocument && IsModified(window))
            ExecCommand(HostSave, window);
    }
    if (events & EventClosed) {
        if (ShortcutsInstalled())
            RemoveShortcuts(window);
    }
}
