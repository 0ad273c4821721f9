// The per-process record of the plug-in: every field empty or 0 at load.
#pragma once
#include <windows.h>

struct SettingsSnapshotFlags {
    int OwnShortcuts;      // IsDefaultOn
    int AutoSave;          // IsAutoSave
    int JumpSelectsTitle;  // IsJumpTitle
    int JumpScrollsToTop;  // IsJumpTop
    int UsePathVariable;   // IsEnvUse
    int IsStkDocument;     // the event window's configuration is "STK"
};

// Paths in UTF-16 units (the system's limit, NUL included); lines and list texts in units of
// buffers that hold a line of LineBytes - 1 ANSI bytes (every character is at least one byte
// wide, so such a line never takes more units).
enum { PathUnits = MAX_PATH, LineBytes = 512, LineUnits = LineBytes, MessageUnits = 1024 };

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
