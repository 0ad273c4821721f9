// The plug-in's side of the host editor: one small wrapper per host operation, sent to the
// editor window (EditorWindow unless a window is given). The host holds its documents in
// UTF-16: every text goes through the host's Unicode messages, so no character is lost to the
// ANSI code page. No other file sends host messages.
#pragma once
#include <windows.h>
#include "host/host_numbers.h"

HWND CurrentEditor(); // EditorWindow of the plug-in's state

// Selected text in UTF-16 units. With buffer 0 and units 0 the result is the size the text
// needs, NUL included, in its full width (0 or 1 when nothing is selected: ask
// NothingSelected); otherwise at most `units` units are written.
size_t GetSelectedText(wchar_t *buffer, size_t units, HWND window = CurrentEditor());
// The selection into `buffer` of `units` units (NUL included), cut on a whole character when
// it is longer. Returns the selection's own length in units, NUL not counted (0 when nothing
// is selected), so a caller can tell a cut text from a whole one.
size_t ReadSelectionInto(wchar_t *buffer, size_t units, HWND window = CurrentEditor());
int GetLineCount(HWND window = CurrentEditor());
// The logical line `line` (its line break not included) into `buffer` of `units` units,
// NUL-ended, cut where it does not fit. Returns the units the whole line needs, NUL included
// (0: no such line); with buffer 0 and units 0 only that size. The caret and the selection
// stay as they are.
size_t GetLogicalLineW(int line, wchar_t *buffer, size_t units, HWND window = CurrentEditor());
HostPoint GetCaret(int kind, HWND window = CurrentEditor());
HostSize GetPageSize(HWND window = CurrentEditor()); // cy: the rows the window shows
HostPoint GetScroll(HWND window = CurrentEditor());
HostPoint LogicalToView(HostPoint logical, HWND window = CurrentEditor());
void SetCaret(int kind, HostPoint position, HWND window = CurrentEditor());
void SetScroll(HostPoint scroll, HWND window = CurrentEditor());
void ExecCommand(int command, HWND window = CurrentEditor());
int IsModified(HWND window = CurrentEditor());
HostPoint GetSelStart(int kind, HWND window = CurrentEditor());
HostPoint GetSelEnd(int kind, HWND window = CurrentEditor());
// Fills a buffer of HostConfigNameBytes bytes (the configuration's name, ANSI: the host has no
// other form of it); it stays empty when the host answers nothing.
void GetConfigName(char *buffer, HWND window = CurrentEditor());
// Always inserts (never overwrites), and the host gives the text's line breaks the document's
// own form, so an LF or CR notebook keeps one kind of line break.
void InsertText(const wchar_t *text, HWND window = CurrentEditor());
void SetSelection(HostPoint start, HostPoint end, HWND window = CurrentEditor()); // both view positions
int Find(int flags, const wchar_t *pattern, HWND window = CurrentEditor()); // case matters
void ShowStatus(const wchar_t *text, HWND window = CurrentEditor());
void SetRedraw(int on, HWND window = CurrentEditor());
int GetSelectionType(HWND window = CurrentEditor());
// 1 when nothing is selected: a size of 1 or less, or a selection type of kind 0. The one test
// for it, so that no command deletes or takes a selection that is not there.
int NothingSelected(HWND window = CurrentEditor());
int HasSelection(HWND window = CurrentEditor()); // !NothingSelected
int IsReadOnly(HWND window = CurrentEditor());
// The host's handle of the document the window shows, which tells apart the documents of
// tabs that share one view; 0 from a host that has none (each window is one document).
LONG_PTR CurrentDocumentHandle(HWND window = CurrentEditor());
// 1 while the document of that handle is open in the window's frame.
int DocumentIsOpen(LONG_PTR document, HWND window = CurrentEditor());
// IsReadOnly, with the status text saying so when it is: a command that would change the
// document asks this before it changes anything.
int RefuseReadOnly(HWND window = CurrentEditor());
// The document's file name into a buffer of MAX_PATH units. The host writes the name with no
// size given; it is read into a larger buffer of the wrapper's own, so a name the host cut or
// wrote past the system's limit is seen as too long, never taken for another file's name.
enum DocumentPathResult {
    PathNeverSaved = 0, // "" in the buffer
    PathRead = 1,
    PathTooLong = 2,    // "" in the buffer
};
int GetFilePath(wchar_t *buffer, HWND window = CurrentEditor());
// GetFilePath, with the status text "the file name is too long" when it is: the commands that
// need the document's path refuse then, and nothing is built on a cut name.
int GetFilePathOrRefuse(wchar_t *buffer, HWND window = CurrentEditor());

// The logical caret and the scroll position, kept by a command that puts them back.
struct ViewPlace {
    HostPoint caret;
    HostPoint scroll;
};
ViewPlace KeepPlace(HWND window = CurrentEditor());
void RestorePlace(const ViewPlace &place, HWND window = CurrentEditor());

// The caret, the selection's ends (the caret at one of them) and the scroll position, in view
// positions: kept by a command that moves them to read the document, and put back as the
// user left them, the caret at the same end of the same selection.
struct ViewSelection {
    HostPoint caret;
    HostPoint start, end;
    HostPoint scroll;
};
ViewSelection KeepSelection(HWND window = CurrentEditor());
void RestoreSelection(const ViewSelection &kept, HWND window = CurrentEditor());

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
