// The small pieces the list windows (the card list, the shelf window) share: a column, a
// row's selection state, and where a window may stand on the screen.
#pragma once
#include <windows.h>
#include <stddef.h>

// Inserts column `index` with its header and width.
void AddListColumn(HWND list, int index, const wchar_t *header, int width);
// Sets row `index`'s selected and focused bits to `state` (-1: every row).
void SetListItemState(HWND list, int index, UINT state);

// A rectangle (screen) that only touches a monitor (a corner of 2 x 2 pixels, the caption above
// the screen) or lies on none would leave the window out of the user's reach: its size is
// kept, shrunk to the nearest monitor's work area where it is larger, and it is moved as
// little as it takes for its caption (the window's width, from its top down to its client
// area) to lie whole on that work area.
void FitOnWorkArea(HWND dialog, RECT *rect);
