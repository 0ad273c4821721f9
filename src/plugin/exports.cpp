// The host-facing exports: menu popup, status, bitmaps and the property queries.
#include "plugin/exports.h"

#include "plugin/plugin_state.h"
#include "resources/resource.h"

namespace {

enum { StringLoadBytes = 80 };

// The host's string queries: the resource is loaded into 80 bytes, copied to `lParam` when
// given (at most wParam bytes, NUL included), and the answer is its full length plus one.
LRESULT AnswerString(UINT id, WPARAM wParam, LPARAM lParam)
{
    char text[StringLoadBytes] = "";
    LoadStringA(PluginState.ModuleHandle, id, text, sizeof text);
    if (lParam != 0)
        lstrcpynA((char *)lParam, text, (int)wParam);
    return lstrlenA(text) + 1;
}

} // namespace

extern "C" LRESULT WINAPI PlugInProc(HWND window, UINT query, WPARAM wParam, LPARAM lParam)
{
    (void)window;
    switch (query) {
    case 2306:
        return AnswerString(IDS_PLUGIN_NAME, wParam, lParam);
    case 2308:
        return AnswerString(IDS_VERSION_TEXT, wParam, lParam);
    default:
        return 0;
    }
}

// Placeholders until the entry points land.
extern "C" BOOL WINAPI OnCommand(HWND) { return TRUE; }
extern "C" BOOL WINAPI QueryStatus(HWND, LPBOOL) { return TRUE; }
extern "C" UINT WINAPI GetMenuTextID() { return 1; }
extern "C" UINT WINAPI GetStatusMessageID() { return 2; }
extern "C" UINT WINAPI GetBitmapID() { return 101; }
