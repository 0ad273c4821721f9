// The context menu of a list window (the card list, the favourites).
#pragma once
#include <windows.h>
#include <stddef.h>

// Shows the first popup of menu resource `menuId`, owned by `list`: at the list's top-left
// corner when popups go to the caret, else at the mouse. The chosen command, 0 for none.
int TrackListMenu(HWND list, UINT menuId);
// The same with the `count` commands of `grayed` shown grayed (they cannot be chosen).
int TrackListMenu(HWND list, UINT menuId, const UINT *grayed, size_t count);
