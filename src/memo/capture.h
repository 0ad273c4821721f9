// Capture commands: the selection or the clipboard as a new memo card at the top of the memo
// file, the clipboard as a new card at the caret; and the memo card's arrival in the memo
// file's window. (Passing a card: memo/card_pass.h.)
#pragma once
#include <windows.h>

int CmdMemoFromSelection();
int CmdMemoFromClipboard();
int CmdClipboardCard();

// Arrival of ActionMemoArrival in the memo file: a memo card holding the handed text on top.
void AddMemoCard(HWND window);
