// Following links: index lines to other files, anchors to their anchor cards and back, pins
// to the next pin with the same stamp, and the jump's arrival in the target file.
#pragma once
#include <windows.h>

int CmdIndexJump();
int CmdAnchorCard();
int CmdCyclePins();

// The arrival of action 6 in the window that has just become active.
int CompleteJump(HWND window);
