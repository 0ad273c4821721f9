// The host's window events: the current editor window, the settings snapshot, auto-save,
// the hand-over arrival, and the private shortcuts (a WH_GETMESSAGE hook that translates
// accelerator table 117, and a subclass of the editor window that answers the commands).
#include "plugin/window_events.h"

#include <commctrl.h>

#include "base/caption.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "shelf/shelf_reader.h"
#include "memo/card_journal.h"
#include "memo/card_pass.h"
#include "plugin/command_table.h"
#include "base/plugin_state.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

const wchar_t HookFailedText[] = L"メッセージのフッキングに失敗しました。";

// The shortcuts' subclass is known to the system by its procedure and this number.
const UINT_PTR ShortcutSubclassId = 117;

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
    char name[HostConfigNameBytes] = "";
    GetConfigName(name, window);
    name[HostConfigNameBytes - 1] = '\0';
    return lstrcmpiA(name, "STK") == 0;
}

// The snapshot's stored flags, as the settings key holds them now.
static void ReadSnapshotFlags()
{
    SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    flags.OwnShortcuts = GetFlag(ValueIsDefaultOn);
    flags.AutoSave = GetFlag(ValueIsAutoSave);
    flags.JumpSelectsTitle = GetFlag(ValueIsJumpTitle);
    flags.JumpScrollsToTop = GetFlag(ValueIsJumpTop);
    flags.UsePathVariable = GetFlag(ValueIsEnvUse);
}

void RefreshSettingsSnapshot(HWND window)
{
    ReadSnapshotFlags();
    PluginState.SettingsSnapshot.IsStkDocument = IsStkWindow(window);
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
    if (ShortcutsInstalled() || PluginState.WindowSubclassed)
        RemoveShortcuts(ShortcutWindow); // never subclass twice: the chain would call itself

    // Loaded once for the process and kept: each load gives a new handle on some systems,
    // and a table that is never destroyed must not be loaded at every move of the keys.
    if (!PluginState.AccelTable)
        PluginState.AccelTable =
            LoadAcceleratorsW(PluginState.ModuleHandle, MAKEINTRESOURCEW(IDR_SHORTCUTS));

    // The system's subclass chain keeps the editor's view a Unicode window (a procedure set
    // with the ANSI function would make every typed character pass the ANSI code page), and
    // lets the subclass come off safely when another one was put on after it.
    PluginState.WindowSubclassed =
        SetWindowSubclass(window, ShortcutWindowProc, ShortcutSubclassId, 0) ? 1 : 0;
    ShortcutWindow = window;

    DWORD thread = GetWindowThreadProcessId(window, NULL);
    PluginState.HookHandle = SetWindowsHookExW(WH_GETMESSAGE, ShortcutHookProc, NULL, thread);
    if (PluginState.HookHandle) {
        HookFailedWindow = NULL;
        return 1;
    }
    HookFailedWindow = window;

    // A window that is already gone cannot own the box; the user must still see it.
    MessageBoxW(IsWindow(window) ? window : NULL, HookFailedText, PluginCaption, MB_ICONERROR);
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
    if (PluginState.WindowSubclassed) {
        if (ShortcutWindow && IsWindow(ShortcutWindow))
            RemoveWindowSubclass(ShortcutWindow, ShortcutWindowProc, ShortcutSubclassId);
        PluginState.WindowSubclassed = 0;
    }
    ShortcutWindow = NULL;
    return 1;
}

void ReleaseShortcutTable()
{
    if (PluginState.AccelTable)
        DestroyAcceleratorTable(PluginState.AccelTable);
    PluginState.AccelTable = NULL;
}

LRESULT CALLBACK ShortcutHookProc(int code, WPARAM removal, LPARAM message)
{
    if (code >= 0) {
        MSG *msg = (MSG *)message;
        HWND editor = PluginState.EditorWindow;
        // Only keys addressed to the editor window itself (not a dialog or a child), only
        // while that window holds the subclass that answers the translated command, and only
        // when the message is taken from the queue: a loop that first peeks at a message and
        // then removes it would otherwise run the command twice.
        if (removal == PM_REMOVE && msg->hwnd == editor && editor == ShortcutWindow &&
            PluginState.AccelTable && TranslateAcceleratorW(editor, PluginState.AccelTable, msg))
            msg->message = WM_NULL;
    }
    return CallNextHookEx(PluginState.HookHandle, code, removal, message);
}

LRESULT CALLBACK ShortcutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR)
{
    // The command's number is the plug-in's own: the editor's procedure never sees it. A
    // command may move or remove the shortcuts meanwhile; the system's chain stays sound.
    if (message == WM_COMMAND && LOWORD(wParam) >= CmdFirst && LOWORD(wParam) <= CmdLast) {
        RunCommand(window, LOWORD(wParam));
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

namespace {

// The window the user comes to decides: its own document and configuration give the
// shortcuts, so leaving a text document for an STK one brings them back.
void RefreshFor(HWND window, int shortcuts)
{
    PluginState.EditorWindow = window;
    RefreshSettingsSnapshot(window);
    if (shortcuts && window != HookFailedWindow) {
        HookFailedWindow = NULL;
        UpdateShortcuts(window);
    }
}

void ConfigChangedFor(HWND window)
{
    PluginState.SettingsSnapshot.IsStkDocument = IsStkWindow(window);
    UpdateShortcuts(window);
}

void TakeArrival(HWND window)
{
    LONG action = TakePendingAction();
    if (action != ActionNone)
        RunPendingAction(window, (int)action);
}

// The cards of the journal that never arrived: a box for each, once, owned by the window
// that came up or to the front. Told from the loop a moment later, never inside the host's
// own event, and never while a command or an arrival is at work.
HWND TellOwner;
UINT_PTR TellTimer;

void CALLBACK TellTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (PluginState.HeldBack.Depth > 0)
        return; // the next tick
    KillTimer(NULL, TellTimer);
    TellTimer = 0;
    if (!IsWindow(TellOwner))
        return;
    BusyScope busy; // the boxes' loop reports activations: noted, not run inside them
    TellUndeliveredCards(TellOwner, WatchedCardTicket());
}

void TellJournalSoon(HWND window)
{
    TellOwner = window;
    if (!TellTimer && UndeliveredCardsWaiting(WatchedCardTicket()))
        TellTimer = SetTimer(NULL, 0, 100, TellTick);
}

// No tick may reach the module once it is gone.
void StopTelling()
{
    if (TellTimer)
        KillTimer(NULL, TellTimer);
    TellTimer = 0;
}

// Saves only a document that has a file: a never-saved one would open the Save As dialog on
// every change.
void AutoSave(HWND window)
{
    const SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    if (!flags.AutoSave || !flags.IsStkDocument || !IsModified(window))
        return;
    wchar_t path[PathUnits];
    if (GetFilePath(path, window) == PathNeverSaved)
        return;
    // Guarded like a command: a box the host shows while it saves runs a modal loop, and an
    // arrival or a second save inside the save would catch the document half written.
    BusyScope busy;
    ExecCommand(HostSave, window);
}

// New settings stored by the dialog: the snapshot's flags, and the shortcut rule on the editor
// window, whose document has not changed.
void SettingsChanged()
{
    ReadSnapshotFlags();
    if (IsWindow(PluginState.EditorWindow))
        UpdateShortcuts(PluginState.EditorWindow);
}

// A window noted during a command may be gone by its end (its tab or frame closed).
HWND StillThere(HWND window)
{
    return window && IsWindow(window) ? window : NULL;
}

// Does what the events noted while the plug-in was busy asked for, in the order OnEvents
// keeps: new settings, the window, the configuration, an arrival, the auto-save. An arrival
// handler notes anew; those notes are done in the next round.
void RunHeldBackEvents()
{
    static bool running;
    HeldBackEvents &held = PluginState.HeldBack;
    if (running || held.Depth > 0)
        return;
    running = true;
    for (int round = 0; round < 4; ++round) {
        HeldBackEvents noted = held;
        held.RefreshWindow = held.ConfigWindow = held.SaveWindow = NULL;
        held.RefreshShortcuts = held.TakeAction = held.SettingsChanged = 0;
        held.ActionHere = ActionNone;
        if (!noted.RefreshWindow && !noted.ConfigWindow && !noted.SaveWindow &&
            !noted.TakeAction && noted.ActionHere == ActionNone && !noted.SettingsChanged)
            break;
        if (noted.SettingsChanged)
            SettingsChanged();
        if (HWND window = StillThere(noted.RefreshWindow))
            RefreshFor(window, noted.RefreshShortcuts);
        if (HWND window = StillThere(noted.ConfigWindow))
            ConfigChangedFor(window);
        if (noted.ActionHere != ActionNone)
            RunPendingAction(PluginState.EditorWindow, (int)noted.ActionHere);
        else if (noted.TakeAction && StillThere(PluginState.EditorWindow))
            TakeArrival(PluginState.EditorWindow);
        if (HWND window = StillThere(noted.SaveWindow))
            AutoSave(window);
    }
    running = false;
}

} // namespace

namespace {

const UINT PassWatchMs = 250;
UINT_PTR PassWatchTimer;

void CALLBACK PassWatchTick(HWND, UINT, UINT_PTR, DWORD)
{
    // A command or an arrival is at work (its dialog's loop delivers the tick): the next one.
    if (PluginState.HeldBack.Depth > 0)
        return;
    {
        BusyScope busy; // as for a command: putting the card back reports edits
        WatchPassedCard();
    }
    if (!PassedCardWaiting())
        StopPassWatch();
}

} // namespace

void StartPassWatch()
{
    if (!PassWatchTimer && PassedCardWaiting())
        PassWatchTimer = SetTimer(NULL, 0, PassWatchMs, PassWatchTick);
}

void StopPassWatch()
{
    if (PassWatchTimer)
        KillTimer(NULL, PassWatchTimer);
    PassWatchTimer = 0;
}

int RunCommand(HWND window, int commandId)
{
    BusyScope busy;
    int result = DispatchCommand(window, commandId);
    StartPassWatch();
    return result;
}

void ReleaseAtUnload()
{
    RemoveShortcuts(NULL);
    StopPassWatch();
    StopTelling();
    ReleaseTransferRecord();
}

BusyScope::BusyScope()
{
    ++PluginState.HeldBack.Depth;
}

BusyScope::~BusyScope()
{
    if (--PluginState.HeldBack.Depth == 0)
        RunHeldBackEvents();
}

// Every bit is tested on its own; one call may carry several, handled in this order: created,
// opened, switched, configuration, activated (one refresh, at most one arrival, then the
// journal's cards that never arrived), changed, closed. While a command or an arrival handler
// runs, only notes are taken (HeldBackEvents).
void HandleHostEvents(HWND window, UINT events)
{
    HeldBackEvents &held = PluginState.HeldBack;
    const bool busy = held.Depth > 0;

    const UINT refreshing = EventCreated | EventOpenedNewFrame | EventActiveDocumentChanged | EventActivated;
    const UINT shortcuts = EventOpenedNewFrame | EventActiveDocumentChanged | EventActivated;
    const UINT arriving = EventActiveDocumentChanged | EventActivated;
    if (window && (events & refreshing)) {
        int keys = (events & shortcuts) != 0;
        if (busy) {
            if (held.RefreshWindow != window)
                held.RefreshShortcuts = 0;
            held.RefreshWindow = window;
            held.RefreshShortcuts |= keys;
        } else {
            RefreshFor(window, keys);
        }
    }
    if (window && (events & EventConfigChanged)) {
        if (busy)
            held.ConfigWindow = window;
        else
            ConfigChangedFor(window);
    }
    if (window && (events & arriving)) {
        if (busy)
            held.TakeAction = 1;
        else
            TakeArrival(window);
    }
    if (window && (events & refreshing))
        TellJournalSoon(window);
    if (window && (events & EventTextChanged)) {
        if (busy)
            held.SaveWindow = window;
        else
            AutoSave(window);
    }
    if (events & EventClosed) {
        // Also with no window (today's host, as it ends): the keys come off the window that
        // holds them, whichever window is named.
        if (ShortcutsInstalled())
            RemoveShortcuts(window);
        // With no window the host may unload the plug-in next: the shortcuts' table goes too,
        // or every unload and load would leave one behind. Loaded again when keys come back.
        if (!window) {
            // A card on its way leaves the block and stays in the journal: no record names
            // this module once it is gone, and no tick reaches it.
            StopPassWatch();
            StopTelling();
            {
                BusyScope busy;
                ReleasePassedCard();
            }
            ReleaseShortcutTable();
            // The shelf's reading threads end here, never in the module's unload entry.
            ReleaseShelf();
        }
    }
}
