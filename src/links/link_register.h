// Setting pins and anchors, the index entry of a card, and filing index lines in index.stk.
#pragma once
#include <windows.h>

int CmdSetPin();
int CmdSetAnchor();
int CmdRegisterIndex();

// The arrival of actions 4 and 5 in the window that has just become active.
int FileIndexEntry(HWND window, int action);
