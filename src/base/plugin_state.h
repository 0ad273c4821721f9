// The per-process record of the plug-in: every field empty or 0 at load.
#pragma once
#include <windows.h>

#include "base/text_types.h"

struct SettingsSnapshotFlags {
    int OwnShortcuts;      // IsDefaultOn
    int AutoSave;          // IsAutoSave
    int JumpSelectsTitle;  // IsJumpTitle
    int JumpScrollsToTop;  // IsJumpTop
    int UsePathVariable;   // IsEnvUse
    int IsStkDocument;     // the event window's configuration is "STK"
};

// PathUnits, LineBytes, LineUnits and MessageUnits: base/text_types.h.
static_assert(PathUnits == MAX_PATH, "a path buffer holds the system's longest path");

// What the host reported while a command or an arrival handler of the plug-in ran: noted then,
// done once the outermost of them has returned (plugin/window_events.cpp). Hosts report a
// change from inside the command's own edits and the focus coming back from its dialogs; a
// save or an arrival then would catch a card half moved.
struct HeldBackEvents {
    int Depth;           // commands and arrival handlers running, nested
    HWND RefreshWindow;  // an open, a switch or an activation: the window to refresh for
    int RefreshShortcuts; // ... and to give the shortcuts (an open, a switch, an activation)
    HWND ConfigWindow;   // a change of configuration
    int TakeAction;      // a switch or an activation that takes a pending action
    HWND SaveWindow;     // a change: the auto-save is looked at for this window
    LONG ActionHere;     // an action whose target is the current document: run here
    int SettingsChanged; // the settings dialog stored new values: the snapshot and keys follow
};

struct PluginStateRecord {
    HINSTANCE ModuleHandle;
    wchar_t PreselectStamp[LineUnits];
    HWND EditorWindow;
    SettingsSnapshotFlags SettingsSnapshot;
    HHOOK HookHandle;
    HACCEL AccelTable;
    int WindowSubclassed; // the editor window holds the shortcuts' subclass
    // Seconds since the epoch of the last stamp issued; 64-bit so stamps go on past 2038.
    long long LastStampTime;
    wchar_t TitleText[LineUnits];
    HWND CardListControl;
    HWND FavoritesControl;
    wchar_t PathBuffer[PathUnits];    // base-folder file paths
    wchar_t MessageBuffer[MessageUnits]; // card list messages
    HeldBackEvents HeldBack;
};

extern PluginStateRecord PluginState;
