// The module's load entry: it only records the instance handle.
#include <windows.h>

#include "plugin/plugin_state.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        PluginState.ModuleHandle = instance;
    return TRUE;
}
