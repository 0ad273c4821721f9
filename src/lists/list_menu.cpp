#include "lists/list_menu.h"

#include "base/guards.h"
#include "base/plugin_state.h"
#include "memo/settings_store.h"

int TrackListMenu(HWND list, UINT menuId)
{
    POINT at = {0, 0};
    if (GetFlag(ValueIsCaret)) {
        RECT frame;
        GetWindowRect(list, &frame);
        at.x = frame.left;
        at.y = frame.top;
    } else {
        GetCursorPos(&at);
    }
    LoadedMenu menu(PluginState.ModuleHandle, menuId);
    HMENU popup = menu ? GetSubMenu(menu, 0) : NULL;
    if (!popup)
        return 0;
    return (int)TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, list, NULL);
}
