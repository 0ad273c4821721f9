// The one way in: the module's load entry and the seven functions the host calls, each
// handing on to the room that does the work.
#include "plugin/exports.h"

#include "base/guards.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "plugin/uninstall.h"
#include "plugin/window_events.h"
#include "host/host_numbers.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

enum { StringLoadBytes = 80, StringLoadUnits = 80 };

// The host's string queries: the resource is loaded into 80 bytes, copied to `lParam` when
// given (at most wParam bytes, NUL included), and the answer is its full length plus one,
// so a host can ask for the size first. A cut copy ends before a double-byte character
// rather than inside it, where lstrcpynA would leave half of it.
LRESULT AnswerString(UINT id, WPARAM wParam, LPARAM lParam)
{
    char text[StringLoadBytes] = "";
    LoadStringA(PluginState.ModuleHandle, id, text, sizeof text);
    if (lParam != 0 && wParam != 0)
        TextCopy((char *)lParam, (size_t)wParam, text);
    return lstrlenA(text) + 1;
}

// The same in UTF-16 for a Unicode host: wParam counts WCHARs, and a cut copy never ends on
// the first half of a surrogate pair.
LRESULT AnswerStringW(UINT id, WPARAM wParam, LPARAM lParam)
{
    wchar_t text[StringLoadUnits] = L"";
    LoadStringW(PluginState.ModuleHandle, id, text, StringLoadUnits);
    if (lParam != 0 && wParam != 0)
        TextCopy((wchar_t *)lParam, (size_t)wParam, text);
    return (LRESULT)TextLength(text, StringLoadUnits) + 1;
}

// What the plug-in says of itself when the host asks (QueryInfo): a file may be opened in the
// same window group while it runs, it runs in the Professional edition, and several windows
// and processes already share it. It has no custom bar and asks nothing of the host's version.
LRESULT AnswerInfo(WPARAM flag)
{
    switch (flag) {
    case InfoOpenInSameGroup:
    case InfoProfessional:
    case InfoMultipleInstances:
        return 1;
    case InfoNewestHost:
    case InfoOldestHost:
    case InfoStandardEdition:
    case InfoUsesCustomBar:
    default:
        return 0;
    }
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

// The load entry records the instance handle; an unload while the process goes on takes back
// what points into the module.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        PluginState.ModuleHandle = instance;
    else if (reason == DLL_PROCESS_DETACH && reserved == NULL)
        ReleaseAtUnload();
    return TRUE;
}

extern "C" void WINAPI OnEvents(HWND window, UINT events, LPARAM)
{
    HandleHostEvents(window, events);
}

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
    RunCommand(window, chosen);
    return TRUE;
}

// Every command is always available and none is ever checked; the host reads *checked.
extern "C" BOOL WINAPI QueryStatus(HWND, LPBOOL checked)
{
    if (checked)
        *checked = FALSE;
    return TRUE;
}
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
        RunCommand(window, IDM_SETTINGS);
        return 1;
    case QueryName:
        return AnswerString(IDS_PLUGIN_NAME, wParam, lParam);
    case QueryNameW:
        return AnswerStringW(IDS_PLUGIN_NAME, wParam, lParam);
    case QueryVersion:
        return AnswerString(IDS_VERSION_TEXT, wParam, lParam);
    case QueryVersionW:
        return AnswerStringW(IDS_VERSION_TEXT, wParam, lParam);
    case QueryMenuTextW:
        return AnswerStringW(IDS_PLUGIN_NAME, wParam, lParam);
    case QueryStatusMessageW:
        return AnswerStringW(IDS_STATUS_TEXT, wParam, lParam);
    case QueryInfo:
        return AnswerInfo(wParam);
    case QueryUninstallable:
        return 1;
    case QueryUninstall:
        return ConfirmUninstall(window);
    case QueryBitmapId:
        return IDB_SMALL_16 + ((wParam & WantLargeBitmap) ? 2 : 0) + ((wParam & WantManyColours) ? 1 : 0);
    case QueryMaskColour:
        return (wParam & WantManyColours) ? 0xFF00FF : 0xC0C0C0;
    case QueryPreTranslate:
    case QueryUsesDroppedFiles:
    case QueryDisableAutoComplete:
    default:
        return 0;
    }
}
