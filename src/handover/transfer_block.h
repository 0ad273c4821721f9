// The named block "QIROORVELMMF" that carries one text from a sender to the window of another
// host (a hand-over). Only a sender that is about to set a pending code and start a host
// writes it; a command that acts within its own document holds its text in its own memory
// (host/held_text.h).
//
// The text is UTF-16, ended by a NUL unit and followed by the writer's mark and the hand-over's
// target: the full path of the file whose window is to take it, and for a passed card its
// ticket. TransferSize is the text's size in bytes, NUL included. A text marked by an earlier
// version of the plug-in, or not marked at all, is read as ANSI text of the system's code
// page, as such versions wrote it; it names no target.
//
// A passed card has been cut from its document: it must arrive once or go back, never be
// replaced. While one is on its way the block's own record (at a fixed place, so writers of
// both builds see it) holds its ticket, and every writer refuses with PendingCardText until
// the card's window takes it or its sender takes it back.
#pragma once
#include <windows.h>
#include <stddef.h>

class HeldText;

#define TransferBlockName L"QIROORVELMMF"

// The most a text with its NUL and its mark may take: reserved by whoever makes the block,
// committed and mapped only as far as a text needs.
const size_t TransferBlockBytes = (size_t)256 * 1024 * 1024;

// The writers return the stored text's size (the value for TransferSize), or 0 when nothing
// was stored: then nothing was cut either, and the sender sets no code and starts nothing. A
// text too large for the block is refused with a status message.
// `target` is the file the hand-over is for (none: no arrival takes it).
int PutSelectionToTransfer(int cut, const wchar_t *target = NULL);
int PutTextToTransfer(const wchar_t *text, const wchar_t *target = NULL);
int PutClipboardToTransfer(const wchar_t *target = NULL);

// A card on its way to `target`: stored with a new ticket and marked pending. The result as
// for the writers; *ticket is the card's ticket.
int PassHeldToTransfer(const HeldText &card, const wchar_t *target, LONG *ticket);
// The selection as such a card: read whole into `kept` (the sender's own copy, for putting it
// back), passed, and only then cut.
int PassSelectionToTransfer(const wchar_t *target, HeldText &kept, LONG *ticket);

// Where a passed card stands.
enum PassedCardState { CardGone = 0, CardPending = 1, CardBeingTaken = 2 };
PassedCardState PassedCard(LONG ticket);
// 1 when a cut card is on its way (so no other hand-over may start); shows nothing.
int CardOnItsWay();
// The one who takes a pending card (its window, or its sender taking it back) is the one
// whose exchange succeeds; EndPassedCard frees the block for other writers afterwards.
int TakePassedCard(LONG ticket);
void EndPassedCard(LONG ticket);

// 1 when the block's text of `size` is a hand-over for the file `path` (compared as
// SameFilePath compares).
int TransferIsFor(int size, const wchar_t *path);
// The arrival of a passed card: the block's text of `size`, when it is the card still pending
// under its ticket, is taken and inserted at the caret. 1 = inserted.
int InsertPassedCard(int size);

// Unmaps this process's view of the record, as the module unloads (the writer's handle stays,
// so that a text handed over outlives it).
void ReleaseTransferRecord();

extern const wchar_t PendingCardText[];

// The readers use the block's text only when its size is `size` (TransferSize): a text of
// another size was replaced by another writer, and nothing is inserted or read.
int InsertTransfer(int size);
int ReadTransfer(int size, wchar_t *buffer, size_t capacity);
