// The journal of passed cards: before a card is cut for passing it is written, durably, to a
// file of its own in %LOCALAPPDATA%\QiroOrvel\転送中, so no cut card depends on a process
// staying alive. The file goes when the card arrives or is back in its document; a file left
// behind is told to the user once, and kept under its told name until the user deletes it.
//
// One file a card, named by its ticket T and its sender (P its process id in decimal, C its
// creation time as a FILETIME of 64 bits; T and C as 16 upper-case hex digits):
//   T-P-C.stk     a card on its way, or undelivered and not yet told
//   T-P-C.tmp     being written (one left by a writer that died goes after an hour)
//   済-T-P-C.stk  told: never asked about again
// Its content is a notebook of one card in UTF-8 with a BOM: the card as it was, then the line
// "送り先: " and the target's full path.
#pragma once
#include <windows.h>
#include <stddef.h>

// 1 when the card is durably on disk: written to a new temporary file in the folder, flushed,
// then moved into place with write-through, never over another file. 0 when it is not (a path
// too long, a full disk, the ticket's file there already): then nothing is left behind.
int JournalCard(ULONGLONG ticket, const wchar_t *card, size_t units, const wchar_t *target);

// The card arrived (in the receiver) or is back in its document (in its sender): its untold
// file is deleted. A ticket with no file: nothing happens.
void DropJournalCard(ULONGLONG ticket);

// Tells the user of every undelivered card, once per card, outside any command. `watched` is
// the ticket of the card this process still watches (0 none): that one is never told. A file
// is undelivered when it is untold and older than the PassTimeout setting, or its sender (its
// process id and creation time) no longer runs, or its sender is this process and the ticket
// is not `watched`. Each is renamed told first, then asked about in a box owned by `owner`;
// Yes opens the told file in a new host. At most 64 a call; a call while one of its boxes is
// open does nothing.
void TellUndeliveredCards(HWND owner, ULONGLONG watched);
// 1 when TellUndeliveredCards would tell of a card now (nothing is renamed or shown).
int UndeliveredCardsWaiting(ULONGLONG watched);

// 1 when the journal holds the card of that ticket untold: a sender of this user wrote it
// down before it cut the card, and the user has not been told of it as undelivered.
int JournalHolds(ULONGLONG ticket);

// The journal's folder (PathUnits), created as needed. 0 when it cannot be had or its path
// does not fit.
int JournalFolder(wchar_t *folder);
