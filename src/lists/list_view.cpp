/*
 * Wraps the list-view messages for columns and row state, and corrects a window rectangle in
 * place. The functions keep no state between calls.
 */
#include "lists/list_view.h"

#include <commctrl.h>


void AddListColumn(HWND list, int index, const wchar_t *header, int width)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = (LPWSTR)header;
    column.cx = width;
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)index, (LPARAM)&column);
}

void SetListItemState(HWND list, int index, UINT state)
{
    LVITEMW item = {};
    // The mask limits the change to these two bits: a `state` of 0 clears both and leaves the
    // row's other state bits alone.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

static long long Clamp(long long value, long long low, long long high)
{
    return value < low ? low : value > high ? high : value;
}

void FitOnWorkArea(HWND dialog, RECT *rect)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return;
    const RECT &work = info.rcWork;
    // Taken in 64 bits, since the difference of two extreme LONG coordinates would overflow.
    long long width = (long long)rect->right - rect->left;
    long long height = (long long)rect->bottom - rect->top;
    if (width > (long long)work.right - work.left)
        width = (long long)work.right - work.left;
    if (height > (long long)work.bottom - work.top)
        height = (long long)work.bottom - work.top;
    // The caption's height as the dialog has it: its frame and caption above the client area.
    RECT outer = {};
    POINT client = {0, 0};
    GetWindowRect(dialog, &outer);
    ClientToScreen(dialog, &client);
    long long caption = Clamp((long long)client.y - outer.top, 0, height);
    long long left = Clamp(rect->left, work.left, (long long)work.right - width);
    // Only the caption has to fit vertically: with a work area from 0 to 1040, height 600 and
    // caption 30, a top of 1100 becomes 1010 and the bottom 1610, below the area.
    long long top = Clamp(rect->top, work.top, (long long)work.bottom - caption);
    rect->left = (LONG)left;
    rect->top = (LONG)top;
    rect->right = (LONG)(left + width);
    rect->bottom = (LONG)(top + height);
}
