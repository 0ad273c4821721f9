// The card list window (dialog 112): one row per card of the current document, stamp and
// title; every change of the selected row jumps the editor to that card, Enter or a double
// click jumps and closes; its context menu (114) copies the list.
#pragma once
#include <windows.h>

// Commands 40021 and 40033; `owner` owns the dialog.
int CmdShowList(HWND owner);
int CmdStkListJump(HWND owner);

// The dialog procedure; the initial parameter nonzero asks for the row whose stamp equals
// PreselectStamp to be selected first.
INT_PTR CALLBACK CardListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads the document's cards (one read of the whole text) into the rows kept for `list`, an
// owner-data list view, gives it their count and makes the first selection. 1 when the text
// was read, also when it holds no card; 0 when it could not be.
int ScanCards(HWND list, int preselect);
// Answers the owner-data list's requests to its parent from the kept rows: a row's texts
// (LVN_GETDISPINFOW) and the row that typed letters reach (LVN_ODFINDITEMW). 1 with the
// answer in `result` when the request was one of these from the list ScanCards filled.
int AnswerCardListRequest(const NMHDR *header, LRESULT *result);
// The mark line (0-based) of row `row` of the list ScanCards filled; -1 for no such row.
int ShownRowMarkLine(HWND list, int row);
// Moves the editor to the selected row's card. `handKeyboard` nonzero (the jump that closes
// the list) also activates and focuses the editor; live jumps leave the keyboard with the
// list. 1 on success; 0 after an error box.
int JumpToSelectedCard(HWND list, int handKeyboard);
// Gives the window its stored rectangle (or the default one) and shows it, its size kept
// (shrunk to the nearest monitor's work area when larger) and moved so that its caption lies
// whole on that work area. Returns 1.
int PlaceCardList(HWND dialog);
// Stores the rectangle and the column widths; 0 when the window is minimised (nothing
// stored), else 1.
int SaveCardListPlacement(HWND dialog);
// Every row on the clipboard in list form (0) or index form (nonzero). 1 when copied; 0 when
// the list is empty, memory cannot be had or the clipboard refused the text.
int CopyCardList(HWND list, int indexForm);
// Replaces the clipboard's contents by the text (CF_UNICODETEXT, with the system's CF_LOCALE).
// 1 when the clipboard holds it; 0 when any step failed (nothing is left allocated).
int PutTextOnClipboard(const wchar_t *text);
