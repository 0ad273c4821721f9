// Following links: index lines to other files, anchors to their anchor cards and back, pins
// to the next pin with the same stamp, and the jump's arrival in the target file.
#pragma once
#include <windows.h>

// A jump kind handed over as JumpKind beside the LinkLineKind values: the block holds a
// logical line's number (decimal digits only, at most JumpLineDigits) and the arrival puts
// the caret at that line's start. The shelf window sends it for link lines found in other
// files, which have no stamp of their own to be found by.
enum { JumpToLine = 7, JumpLineDigits = 10 };

int CmdIndexJump();
int CmdAnchorCard();
int CmdCyclePins();

// Hand-overs of a jump into `path` (a full path), started in a new host on it: to the card
// whose stamp line is `stamp` (20 units), entered at its title line as an index line's jump
// enters it; or to the start of logical line `line` (0-based). 1 when a host was started.
int HandOverStampJump(const wchar_t *path, const wchar_t *stamp);
int HandOverLineJump(const wchar_t *path, unsigned long line);

// The arrival of action 6 in the window that has just become active.
int CompleteJump(HWND window);
