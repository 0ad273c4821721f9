// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "cards/card_locator.h"

int FindCardStart(int) { return 0; }
int FindNextCardStart(int) { return 0; }
int FindPrevCardStart(int) { return 0; }
int SelectCard(int) { return 0; }
int ReadStampLine(char *buffer) { buffer[0] = 0; return 0; }
int MakeTimestamp(char *buffer) { buffer[0] = 0; return 0; }
int PositionViewAfterJump() { return 0; }
int CmdSelectCard() { return 0; }
