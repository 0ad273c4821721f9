/*
 * Shows a popup from a menu loaded for each call, so graying does not carry over to the next, and
 * hands the choice back to the caller.
 */
#include "lists/list_menu.h"

#include "base/guards.h"
#include "base/plugin_state.h"
#include "settings/settings_store.h"

int TrackListMenu(HWND list, UINT menuId)
{
    return TrackListMenu(list, menuId, NULL, 0);
}

int TrackListMenu(HWND list, UINT menuId, const UINT *grayed, size_t count)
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
    for (size_t i = 0; i < count; ++i)
        EnableMenuItem(popup, grayed[i], MF_BYCOMMAND | MF_GRAYED);
    // TPM_RETURNCMD returns the command instead of sending WM_COMMAND to the list, so the caller
    // must carry it out.
    return (int)TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, list, NULL);
}
