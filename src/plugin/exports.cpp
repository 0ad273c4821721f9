// The host-facing exports: the command menu, status, bitmaps and the property queries.
#include "plugin/exports.h"

#include "base/guards.h"
#include "base/text.h"
#include "memo/settings_store.h"
#include "plugin/command_table.h"
#include "base/plugin_state.h"
#include "plugin/uninstall.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

namespace {

enum {
    StringLoadBytes = 80,
    WantLargeBitmap = 0x1,  // query 2312/2313: 24 x 24 wanted
    WantManyColours = 0x10, // 256 colours wanted
};

enum PlugInQuery {
    QueryHasProperties = 2304,
    QueryShowProperties = 2305,
    QueryName = 2306,
    QueryReserved2307 = 2307,
    QueryVersion = 2308,
    QueryReserved2309 = 2309,
    QueryReserved2310 = 2310,
    QueryUninstall = 2311,
    QueryBitmapId = 2312,
    QueryMaskColour = 2313,
};

// The host's string queries: the resource is loaded into 80 bytes, copied to `lParam` when
// given (at most wParam bytes, NUL included), and the answer is its full length plus one,
// so a host can ask for the size first. A cut copy ends before a double-byte character
// rather than inside it, where lstrcpynA would leave half of it.
LRESULT AnswerString(UINT id, WPARAM wParam, LPARAM lParam)
{
    char text[StringLoadBytes] = "";
    LoadStringA(PluginState.ModuleHandle, id, text, sizeof text);
    if (lParam != 0)
        TextCopy((char *)lParam, (size_t)wParam, text);
    return lstrlenA(text) + 1;
}

// Where the command menu opens: at the text caret when IsCaret is on, else at the mouse.
POINT MenuPosition(HWND window)
{
    POINT at = {0, 0};
    if (GetFlag(ValueIsCaret)) {
        GetCaretPos(&at);
        ClientToScreen(window, &at);
    } else {
        GetCursorPos(&at);
    }
    return at;
}

} // namespace

extern "C" BOOL WINAPI OnCommand(HWND window)
{
    // The menu is part of the command: the focus the view gets back when it closes is reported
    // before the chosen command runs, and must not start an arrival in between.
    BusyScope busy;
    POINT at = MenuPosition(window);
    int chosen = 0;
    {
        LoadedMenu menu(PluginState.ModuleHandle, IDR_COMMAND_MENU);
        HMENU popup = menu ? GetSubMenu(menu, 0) : NULL;
        if (popup)
            chosen = (int)TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                         window, NULL);
    }
    DispatchCommand(window, chosen);
    return TRUE;
}

extern "C" BOOL WINAPI QueryStatus(HWND, LPBOOL) { return TRUE; }
extern "C" UINT WINAPI GetMenuTextID() { return IDS_PLUGIN_NAME; }
extern "C" UINT WINAPI GetStatusMessageID() { return IDS_STATUS_TEXT; }
extern "C" UINT WINAPI GetBitmapID() { return IDB_SMALL_16; }

extern "C" LRESULT WINAPI PlugInProc(HWND window, UINT query, WPARAM wParam, LPARAM lParam)
{
    switch (query) {
    case QueryHasProperties:
        return 1;
    case QueryShowProperties:
        // The host's properties button opens the same settings dialog as the menu's
        // command, owned by the host's window; it answers 1 however the dialog closed.
        DispatchCommand(window, IDM_SETTINGS);
        return 1;
    case QueryName:
        return AnswerString(IDS_PLUGIN_NAME, wParam, lParam);
    case QueryVersion:
        return AnswerString(IDS_VERSION_TEXT, wParam, lParam);
    case QueryReserved2310:
        return 1;
    case QueryUninstall:
        return ConfirmUninstall(window);
    case QueryBitmapId:
        return IDB_SMALL_16 + ((wParam & WantLargeBitmap) ? 2 : 0) + ((wParam & WantManyColours) ? 1 : 0);
    case QueryMaskColour:
        return (wParam & WantManyColours) ? 0xFF00FF : 0xC0C0C0;
    case QueryReserved2307:
    case QueryReserved2309:
    default:
        return 0;
    }
}
