// Capture commands: the caret's card passed to another STK file, the selection or the
// clipboard as a new memo card at the top of the memo file, the clipboard as a new card at the
// caret; and the arrivals of the first two in the receiving window.
#pragma once
#include <windows.h>

void CmdPassCard();
void CmdMemoFromSelection();
void CmdMemoFromClipboard();
void CmdClipboardCard();

// Arrival of ActionPasteCard: the passed card at the top of the document, caret at its start.
void ReceivePassedCard(HWND window);
// Arrival of ActionMemoArrival in the memo file: a memo card holding the handed text on top.
void AddMemoCard(HWND window);
