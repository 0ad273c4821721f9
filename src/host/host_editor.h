// The plug-in's side of the host editor: one small wrapper per host operation, sent with
// SendMessageA to the editor window (EditorWindow unless a window is given). No other file
// sends host messages.
#pragma once
#include <windows.h>
#include "host/host_numbers.h"

HWND CurrentEditor(); // EditorWindow of the plug-in's state

// Selected text. With buffer 0 and size 0 the result is the size the text needs, NUL
// included (0 or 1 when nothing is selected: ask NothingSelected); otherwise at most `size`
// bytes are written.
int GetSelectedText(char *buffer, int size, HWND window = CurrentEditor());
int GetSelectedTextW(wchar_t *buffer, int units, HWND window = CurrentEditor());
int GetLineCount(HWND window = CurrentEditor());
POINT GetCaret(int kind, HWND window = CurrentEditor());
POINT GetPageSize(HWND window = CurrentEditor());
POINT GetScroll(HWND window = CurrentEditor());
POINT LogicalToView(POINT logical, HWND window = CurrentEditor());
void SetCaret(int kind, POINT position, HWND window = CurrentEditor());
void SetScroll(POINT scroll, HWND window = CurrentEditor());
void ExecCommand(int command, HWND window = CurrentEditor());
int IsModified(HWND window = CurrentEditor());
POINT GetSelStart(int kind, HWND window = CurrentEditor());
POINT GetSelEnd(int kind, HWND window = CurrentEditor());
// Fills a buffer of HostPathBytes bytes; it stays empty when the host answers nothing.
void GetConfigName(char *buffer, HWND window = CurrentEditor());
void InsertText(const char *text, HWND window = CurrentEditor()); // always inserts
void SetSelection(POINT start, POINT end, HWND window = CurrentEditor()); // both view positions
int Find(int flags, const char *pattern, HWND window = CurrentEditor()); // case matters
void ShowStatus(const char *text, HWND window = CurrentEditor());
void SetRedraw(int on, HWND window = CurrentEditor());
int GetSelectionType(HWND window = CurrentEditor());
// 1 when nothing is selected: a size of 1 or less, or a selection type of kind 0. The one test
// for it, so that no command deletes or takes a selection that is not there.
int NothingSelected(HWND window = CurrentEditor());
int HasSelection(HWND window = CurrentEditor()); // !NothingSelected
// Fills a buffer of HostPathBytes bytes; "" for a never-saved document.
void GetFilePath(char *buffer, HWND window = CurrentEditor());

// The logical caret and the scroll position, kept by a command that puts them back.
struct ViewPlace {
    POINT caret;
    POINT scroll;
};
ViewPlace KeepPlace(HWND window = CurrentEditor());
void RestorePlace(const ViewPlace &place, HWND window = CurrentEditor());

// Redraw off for the life of the guard, on again at its end (only when `manage` is nonzero,
// the locator's manageRedraw rule).
class RedrawOff {
public:
    explicit RedrawOff(int manage = 1) : manage_(manage) { if (manage_) SetRedraw(0); }
    ~RedrawOff() { if (manage_) SetRedraw(1); }
    RedrawOff(const RedrawOff &) = delete;
    RedrawOff &operator=(const RedrawOff &) = delete;
private:
    int manage_;
};
