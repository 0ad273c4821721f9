// Passing the caret's card to another STK file, and its arrival there. A passed card is
// written to the journal before it is cut from its document: it arrives once, in the chosen
// file's window, or its sender takes it back (after a time limit, or at once when that window
// is read-only) and puts it back into its own document, or it stays in the journal and the
// user is told of it.
#pragma once
#include <windows.h>

int CmdPassCard();

// Arrival of ActionPasteCard: the passed card at the top of the document, caret at its start;
// only in the window of the file it was passed to (any other gives the code back).
void ReceivePassedCard(HWND window);

// 1 while a card this process passed is on its way or waits to be put back.
int PassedCardWaiting();
// Its ticket (0: none), which the journal does not tell the user of.
ULONGLONG WatchedCardTicket();
// One look after that card, outside any command: taken by its window, it is forgotten; past
// the time limit ("PassTimeout", seconds, default 60) it is taken back and, once its own
// document is the one the user works in, put back where it was cut, with a status text,
// the caret and the selection left as the user has them. A document that is gone leaves it
// in the journal.
void WatchPassedCard();
// As the module unloads: a card still on its way is taken back out of the block and left in
// the journal, where the next start finds it; nothing of it stays in the block.
void ReleasePassedCard();
