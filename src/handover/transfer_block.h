// The named block of this build that carries one text from a sender to the window of another
// host (a hand-over), with the hand-over record (shared_handover.h). Only a sender that is
// about to set a pending code and start a host writes it; a command that acts within its own
// document holds its text in its own memory (host/held_text.h).
//
// The block is made for the user's logon session and integrity level only; one of its name
// that another owner made is not used, and then no hand-over starts. The text is UTF-16,
// ended by a NUL unit and followed by the writer's mark and the hand-over's target: a random
// 64-bit ticket, which the record holds as well, and the full path of the file whose window
// is to take it. A reader takes a text only under the ticket the record holds, and only from
// a writer that runs the reader's own host program (a passed card: its sender may have ended;
// its journal file vouches for it, card_pass.cpp).
//
// A passed card has been cut from its document: it must arrive once or go back, never be
// replaced. While one is on its way the record's State holds its ticket, and every writer
// refuses with PendingCardText until the card's window takes it or its sender takes it back.
#pragma once
#include <windows.h>
#include <stddef.h>

class HeldText;

#ifdef _WIN64
#define TransferBlockName L"QIROORVELMMF.x64"
#else
#define TransferBlockName L"QIROORVELMMF.x86"
#endif

// The most a text with its NUL and its mark may take: reserved by whoever makes the block,
// committed and mapped only as far as a text needs. The record lies in the last 64 KiB.
const size_t TransferBlockBytes = (size_t)256 * 1024 * 1024;
const size_t RecordUnitBytes = 64 * 1024;

// Maps the block and its record, at the first use of the record (the first event of a window,
// any hand-over); afterwards HandoverRecord() is the shared one. Unmaps and closes at unload.
// Every process with the plug-in holds the block from its first event on.
void OpenTransferRecord();
void ReleaseTransferRecord();
// The block's handle, for a started host to hold too (null when there is none).
HANDLE TransferBlockHandle();

// The writers return the stored text's size (the value for TransferSize), or 0 when nothing
// was stored: then nothing was cut either, and the sender sets no code and starts nothing. A
// text too large for the block is refused with a status message.
// `target` is the file the hand-over is for (none: no arrival takes it).
int PutSelectionToTransfer(int cut, const wchar_t *target = NULL);
int PutTextToTransfer(const wchar_t *text, const wchar_t *target = NULL);
int PutClipboardToTransfer(const wchar_t *target = NULL);

// A new random ticket for a card about to be passed (its two low bits 0, never 0).
ULONGLONG NewCardTicket();
// The card on its way to `target` under `ticket`: stored and marked pending. The result as
// for the writers.
int PassHeldToTransfer(const HeldText &card, const wchar_t *target, ULONGLONG ticket);

// Where a passed card stands, as its sender sees it.
enum PassedCardState {
    CardGone = 0,       // its window took it (or another took the block over: it is in the journal)
    CardPending = 1,
    CardBeingTaken = 2, // a window inserts it now
    CardTakerEnded = 3, // the window that was taking it ended before it was done
    CardRefused = 4,    // the window it was for is read-only and gave it back
};
PassedCardState PassedCard(ULONGLONG ticket);
// 1 when a cut card is on its way (so no other hand-over may start); shows nothing.
int CardOnItsWay();
// Its sender takes it back (pending, refused, or its taker ended): 1 when this call did, and
// the block is free for other writers again.
int TakeBackPassedCard(ULONGLONG ticket);

// The arrival of a passed card in `path`'s window: the block's text of `size` when it is a
// card for that file still pending under the record's ticket, and `vouched` knows that
// ticket (a sender wrote it down before it cut the card), copied into `card` once (what is
// checked is what is inserted) and taken (no other window and not its sender can have it).
// 1 = taken; the caller inserts it and then calls EndPassedCard, or RefusePassedCard.
// CardForAnother: the block holds no card for this file (the code is another window's);
// 0: it does, but it is not this window's to take.
enum { CardForAnother = -1 };
int TakeArrivingCard(int size, const wchar_t *path, int (*vouched)(ULONGLONG ticket), HeldText &card,
                     ULONGLONG *ticket);
void EndPassedCard(ULONGLONG ticket);
// The taking window cannot insert it (read-only): it goes back to its sender at once.
void RefusePassedCard(ULONGLONG ticket);

extern const wchar_t PendingCardText[];

// The readers use the block's text only when its size is `size` (TransferSize) and its ticket
// the record's: a text of another size or ticket was replaced by another writer, and nothing
// is inserted or read.
int InsertTransfer(int size);
int ReadTransfer(int size, wchar_t *buffer, size_t capacity);
// The text of `size` when it is a hand-over for the file `path` (SameFile), into the caller's
// memory, checked as the readers check it: one copy checked and used. 1 = held.
int HoldTransfer(int size, const wchar_t *path, HeldText &held);
