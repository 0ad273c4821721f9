#include "host/host_editor.h"

#include "base/plugin_state.h"
#include "base/text.h"

HWND CurrentEditor()
{
    return PluginState.EditorWindow;
}

static LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}

static HostPoint AskPoint(HWND window, UINT message, WPARAM wParam)
{
    HostPoint point = {0, 0};
    Send(window, message, wParam, (LPARAM)&point);
    return point;
}

size_t GetSelectedText(wchar_t *buffer, size_t units, HWND window)
{
    // The answer in its full width: a size above INT_MAX on a 64-bit host must stay too big,
    // never turn into a small one.
    LRESULT size = Send(window, MsgGetSelectedTextW, (WPARAM)units, (LPARAM)buffer);
    return size < 0 ? 0 : (size_t)size;
}

size_t ReadSelectionInto(wchar_t *buffer, size_t units, HWND window)
{
    if (units == 0)
        return 0;
    buffer[0] = 0;
    if (NothingSelected(window))
        return 0;
    size_t size = GetSelectedText(NULL, 0, window);
    if (size == 0)
        return 0;
    GetSelectedText(buffer, units, window);
    buffer[units - 1] = 0;
    size_t length = TextLength(buffer, units);
    // A text the host cut at the buffer may end on the first half of a surrogate pair.
    if (size - 1 > length && length > 0 && IsHighSurrogate(buffer[length - 1]))
        buffer[--length] = 0;
    return size - 1;
}

int GetLineCount(HWND window)
{
    return (int)Send(window, MsgGetLineCount, PosLogical, 0);
}

size_t GetLogicalLineW(int line, wchar_t *buffer, size_t units, HWND window)
{
    if (line < 0)
        return 0;
    HostLineInfo info = {buffer ? units : 0, LineInfoLogical, (UINT_PTR)line, 0, NULL};
    if (buffer && units)
        buffer[0] = 0;
    return (size_t)Send(window, MsgGetLineW, (WPARAM)&info, (LPARAM)buffer);
}

HostPoint GetCaret(int kind, HWND window) { return AskPoint(window, MsgGetCaret, (WPARAM)kind); }
HostPoint GetScroll(HWND window) { return AskPoint(window, MsgGetScroll, 0); }
HostPoint GetSelStart(int kind, HWND window) { return AskPoint(window, MsgGetSelStart, (WPARAM)kind); }
HostPoint GetSelEnd(int kind, HWND window) { return AskPoint(window, MsgGetSelEnd, (WPARAM)kind); }

HostSize GetPageSize(HWND window)
{
    HostSize size = {0, 0};
    Send(window, MsgGetPageSize, 0, (LPARAM)&size);
    return size;
}

HostPoint LogicalToView(HostPoint logical, HWND window)
{
    HostPoint view = logical;
    Send(window, MsgLogicalToView, (WPARAM)&logical, (LPARAM)&view);
    return view;
}

void SetCaret(int kind, HostPoint position, HWND window)
{
    Send(window, MsgSetCaret, (WPARAM)kind, (LPARAM)&position);
}

void SetScroll(HostPoint scroll, HWND window)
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
    // The host names configurations only in ANSI (their names are plain ASCII, as "STK").
    SendMessageA(window, MsgGetConfigName, 0, (LPARAM)buffer);
    buffer[HostConfigNameBytes - 1] = '\0';
}

void InsertText(const wchar_t *text, HWND window)
{
    // Always inserted: in the user's overwrite mode wParam 0 would eat the text after the caret.
    // The plug-in composes its lines with CR LF; the host stores them as the document's own.
    Send(window, MsgInsertTextW, InsertAlways | KeepDestReturnType, (LPARAM)text);
}

void SetSelection(HostPoint start, HostPoint end, HWND window)
{
    Send(window, MsgSetSelection, (WPARAM)&start, (LPARAM)&end);
}

int Find(int flags, const wchar_t *pattern, HWND window)
{
    // Case always matters: without 0x2 today's host also finds the pattern in another case.
    return Send(window, MsgFindW, (WPARAM)(flags | FindFlagMatchCase), (LPARAM)pattern) != 0;
}

void ShowStatus(const wchar_t *text, HWND window)
{
    Send(window, MsgShowStatusW, 0, (LPARAM)text);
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

int IsReadOnly(HWND window)
{
    return Send(window, MsgInfo, InfoReadOnly, 0) != 0;
}

LONG_PTR CurrentDocumentHandle(HWND window)
{
    LRESULT index = Send(window, MsgInfo, InfoActiveIndex, 0);
    return (LONG_PTR)Send(window, MsgInfo, InfoIndexToDoc, (LPARAM)index);
}

int DocumentIsOpen(LONG_PTR document, HWND window)
{
    return (LONG_PTR)Send(window, MsgInfo, InfoDocToIndex, (LPARAM)document) >= 0;
}

int RefuseReadOnly(HWND window)
{
    if (!IsReadOnly(window))
        return 0;
    ShowStatus(L"【QiroOrvel】読み取り専用のため変更できません。", window);
    return 1;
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

static bool SamePoint(HostPoint a, HostPoint b)
{
    return a.x == b.x && a.y == b.y;
}

ViewSelection KeepSelection(HWND window)
{
    ViewSelection kept = {GetCaret(PosView, window), GetSelStart(PosView, window), GetSelEnd(PosView, window),
                          GetScroll(window)};
    return kept;
}

void RestoreSelection(const ViewSelection &kept, HWND window)
{
    if (SamePoint(kept.start, kept.end))
        SetCaret(PosView, kept.caret, window);
    else
        SetSelection(SamePoint(kept.caret, kept.start) ? kept.end : kept.start, kept.caret, window);
    SetScroll(kept.scroll, window);
}

int GetFilePath(wchar_t *buffer, HWND window)
{
    // Room well past the system's limit, zeroed: a host that writes a longer name than it
    // should stays inside the wrapper's own buffer, and the length tells what it wrote. A
    // name of MAX_PATH - 1 units may be one the host cut at its buffer: too long as well.
    enum { ReadUnits = 4 * MAX_PATH };
    wchar_t read[ReadUnits + 1];
    ZeroMemory(read, sizeof read);
    buffer[0] = 0;
    Send(window, MsgInfo, InfoFileNameW, (LPARAM)read);
    read[ReadUnits] = 0;
    size_t length = TextLength(read);
    if (length == 0)
        return PathNeverSaved;
    if (length >= MAX_PATH - 1)
        return PathTooLong;
    TextCopy(buffer, MAX_PATH, read);
    return PathRead;
}

int GetFilePathOrRefuse(wchar_t *buffer, HWND window)
{
    int result = GetFilePath(buffer, window);
    if (result == PathTooLong)
        ShowStatus(L"【QiroOrvel】ファイル名が長すぎます。", window);
    return result;
}
