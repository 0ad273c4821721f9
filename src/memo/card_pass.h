// Passing the caret's card to another STK file, and its arrival there. A passed card has been
// cut from its document: it arrives once, in the chosen file's window, or its sender takes it
// back after a time limit and puts it back into its own document.
#pragma once
#include <windows.h>

int CmdPassCard();

// Arrival of ActionPasteCard: the passed card at the top of the document, caret at its start;
// only in the window of the file it was passed to (any other gives the code back).
void ReceivePassedCard(HWND window);

// 1 while a card this process passed is on its way or waits to be put back.
int PassedCardWaiting();
// One look after that card, outside any command: taken by its window, it is forgotten; past
// the time limit ("PassTimeout", seconds, default 60) it is taken back and, once its own
// document is the one the user works in, put back selected, with a status text.
void WatchPassedCard();
