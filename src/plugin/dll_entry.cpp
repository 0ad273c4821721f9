// The module's load entry: it records the instance handle, and on an unload while the
// process goes on (an uninstall) it takes back the shortcuts, since a hook or a window
// procedure left pointing into the unloaded code would crash the editor at its next message.
#include <windows.h>

#include "base/plugin_state.h"
#include "handover/transfer_block.h"
#include "plugin/window_events.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        PluginState.ModuleHandle = instance;
    else if (reason == DLL_PROCESS_DETACH && reserved == NULL) {
        RemoveShortcuts(NULL);
        StopPassWatch();
        ReleaseTransferRecord();
    }
    return TRUE;
}
