// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "cards/card_commands.h"

int CmdInsertCardAtTop() { return 0; }
int CmdInsertCardAbove() { return 0; }
int CmdInsertCardBelow() { return 0; }
int CmdDeleteCard() { return 0; }
int CmdMoveCardToTop() { return 0; }
int CmdMoveCardUp() { return 0; }
int CmdMoveCardDown() { return 0; }
int CmdPrevCard() { return 0; }
int CmdNextCard() { return 0; }
int CmdRestamp() { return 0; }
void CmdMoveToDone() {}
int InsertNewCard() { return 0; }
int InsertTemplate(HWND, const char *) { return 0; }
