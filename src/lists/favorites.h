// The favourites window: up to 32 files kept in the settings key as frtfile00..frtfile31,
// opened in a new host process, added at the top, removed after a question.
#pragma once
#include <windows.h>

enum { FavoritesLimit = 32 };

// Opens dialog 115 modally, owned by `owner`. Returns the dialog's result.
int CmdFavorites(HWND owner);

INT_PTR CALLBACK FavoritesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the two columns of `list` (a report-view list view) and its full-row select.
void SetUpFavoritesColumns(HWND list);
// Fills `list` from the settings and selects the first entry.
void LoadFavorites(HWND list);
// Writes the whole list back around the values that could not be read, which keep their
// positions: 1 when written, 0 when the key could not be opened (nothing is then deleted
// either, so the stored list stays as it was).
int SaveFavorites(HWND list);
// Deletes the 32 favourite values; 0 when the key cannot be opened.
int DeleteFavoriteValues();
int OpenSelectedFavorite(HWND list);       // 1 when a host process was started on it
int AddCurrentFileToFavorites(HWND list);  // 1 when added; else 0 after an error box
int RemoveSelectedFavorite(HWND list);     // 1 when removed
