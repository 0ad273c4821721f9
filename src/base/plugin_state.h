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

enum { PathBytes = 260, LineBytes = 512, MessageBytes = 1024 };

struct PluginStateRecord {
    HINSTANCE ModuleHandle;
    char PreselectStamp[LineBytes];
    HWND EditorWindow;
    SettingsSnapshotFlags SettingsSnapshot;
    HHOOK HookHandle;
    HACCEL AccelTable;
    WNDPROC PrevWindowProc;
    // Seconds since the epoch of the last stamp issued; 64-bit so stamps go on past 2038.
    long long LastStampTime;
    char TitleText[LineBytes];
    HWND CardListControl;
    HWND FavoritesControl;
    char PathBuffer[PathBytes];       // the host's executable, base-folder file paths
    char MessageBuffer[MessageBytes]; // card list messages
};

extern PluginStateRecord PluginState;
