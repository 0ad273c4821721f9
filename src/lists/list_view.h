// The small pieces the report-view lists of the card list and the shelf window share: a
// column and a row's selection state.
#pragma once
#include <windows.h>
#include <stddef.h>

// Inserts column `index` with its header and width.
void AddListColumn(HWND list, int index, const wchar_t *header, int width);
// Sets row `index`'s selected and focused bits to `state` (-1: every row).
void SetListItemState(HWND list, int index, UINT state);
