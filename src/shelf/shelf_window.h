// The shelf window (dialog 119): every notebook under the base folder in one list, in three
// modes. Search: the cards holding every word typed into the search box, found as the shelf
// is read. Backlinks: the link lines and anchor cards naming the caret's card. Link health:
// the link lines whose target does not hold, with the repair of those whose stamp now lives
// in exactly one other file. Enter or a double click goes to the row, in this document or
// through a hand-over in the row's own host; Esc closes.
#pragma once
#include <windows.h>

// Commands 40052, 40053 and 40054; `owner` owns the dialog and the base folder's boxes.
int CmdSearchShelf(HWND owner);
int CmdShowBacklinks(HWND owner);
int CmdCheckLinks(HWND owner);

// The dialog procedure; the initial parameter is the mode (search 0, backlinks 1, health 2).
INT_PTR CALLBACK ShelfWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
