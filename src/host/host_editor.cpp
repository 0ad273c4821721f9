#include "host/host_editor.h"

#include "base/plugin_state.h"

HWND CurrentEditor()
{
    return PluginState.EditorWindow;
}

static LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(window, message, wParam, lParam);
}

static POINT AskPoint(HWND window, UINT message, WPARAM wParam)
{
    POINT point = {0, 0};
    Send(window, message, wParam, (LPARAM)&point);
    return point;
}

int GetSelectedText(char *buffer, int size, HWND window)
{
    return (int)Send(window, MsgGetSelectedText, (WPARAM)size, (LPARAM)buffer);
}

int GetSelectedTextW(wchar_t *buffer, int units, HWND window)
{
    return (int)Send(window, MsgGetSelectedTextW, (WPARAM)units, (LPARAM)buffer);
}

int GetLineCount(HWND window)
{
    return (int)Send(window, MsgGetLineCount, 1, 0);
}

POINT GetCaret(int kind, HWND window) { return AskPoint(window, MsgGetCaret, (WPARAM)kind); }
POINT GetPageSize(HWND window) { return AskPoint(window, MsgGetPageSize, 0); }
POINT GetScroll(HWND window) { return AskPoint(window, MsgGetScroll, 0); }
POINT GetSelStart(int kind, HWND window) { return AskPoint(window, MsgGetSelStart, (WPARAM)kind); }
POINT GetSelEnd(int kind, HWND window) { return AskPoint(window, MsgGetSelEnd, (WPARAM)kind); }

POINT LogicalToView(POINT logical, HWND window)
{
    POINT view = logical;
    Send(window, MsgLogicalToView, (WPARAM)&logical, (LPARAM)&view);
    return view;
}

void SetCaret(int kind, POINT position, HWND window)
{
    Send(window, MsgSetCaret, (WPARAM)kind, (LPARAM)&position);
}

void SetScroll(POINT scroll, HWND window)
{
    Send(window, MsgSetScroll, 0, (LPARAM)&scroll);
}

void ExecCommand(int command, HWND window)
{
    Send(window, MsgExecCommand, (WPARAM)command, 0);
}

int IsModified(HWND window)
{
    return Send(window, MsgIsModified, 0, 0) != 0;
}

void GetConfigName(char *buffer, HWND window)
{
    buffer[0] = '\0';
    Send(window, MsgGetConfigName, 0, (LPARAM)buffer);
    buffer[HostPathBytes - 1] = '\0';
}

void InsertText(const char *text, HWND window)
{
    // Always inserted: in the user's overwrite mode wParam 0 would eat the text after the caret.
    Send(window, MsgInsertText, InsertAlways, (LPARAM)text);
}

void SetSelection(POINT start, POINT end, HWND window)
{
    Send(window, MsgSetSelection, (WPARAM)&start, (LPARAM)&end);
}

int Find(int flags, const char *pattern, HWND window)
{
    // Case always matters: without 0x2 today's host also finds the pattern in another case.
    return Send(window, MsgFind, (WPARAM)(flags | FindFlagMatchCase), (LPARAM)pattern) != 0;
}

void ShowStatus(const char *text, HWND window)
{
    Send(window, MsgShowStatus, 0, (LPARAM)text);
}

void SetRedraw(int on, HWND window)
{
    Send(window, MsgSetRedraw, on ? 1 : 0, 0);
}

int GetSelectionType(HWND window)
{
    return (int)Send(window, MsgGetSelectionType, 0, 0);
}

int NothingSelected(HWND window)
{
    // Hosts answer 0 or 1 (the NUL alone) for an empty selection; the type's low bits are 0.
    return GetSelectedText(NULL, 0, window) <= 1 ||
           (GetSelectionType(window) & SelectionKindMask) == 0;
}

int HasSelection(HWND window)
{
    return !NothingSelected(window);
}

ViewPlace KeepPlace(HWND window)
{
    ViewPlace place = {GetCaret(PosLogical, window), GetScroll(window)};
    return place;
}

void RestorePlace(const ViewPlace &place, HWND window)
{
    SetCaret(PosLogical, place.caret, window);
    SetScroll(place.scroll, window);
}

void GetFilePath(char *buffer, HWND window)
{
    buffer[0] = '\0';
    Send(window, MsgGetFilePath, HostFilePathQuery, (LPARAM)buffer);
    buffer[HostPathBytes - 1] = '\0';
}
