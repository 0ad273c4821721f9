// The reader's books: each book's record beside its index (its path in capitals, its own stamp
// places, the files its index lines name), the table of paths in capitals the reader looks
// books up by, the one rule for which files are on the shelf and the one way from a link
// line to the file it names. Everything here runs on any reading thread: a book belongs to
// the thread that reads it until it is whole.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/hash_table.h"
#include "shelf/shelf_answers.h"

// --- which files the shelf holds ---------------------------------------------------------

// 1 when a file named `name` (`length` units) is a notebook: its name ends in ".stk", letter
// case ignored (".stk" alone among them).
int EndsInStk(const TextUnit *name, size_t length);
// 1 when the walk goes into a directory entry of `attributes` whose reparse tag (the find
// data's dwReserved0, meaningful only for a reparse point) is `reparseTag`: a folder, unless it
// is a mount point or a symbolic link, which lead elsewhere (out of the shelf, or round in a
// circle). A folder that is a reparse point of any other tag (a synced folder's placeholder)
// is an ordinary folder of the shelf.
int WalksInto(uint32_t attributes, uint32_t reparseTag);
// 1 when `path` is on the shelf under `shelfRoot` (a full path, no backslash at its end): a
// notebook (EndsInStk) in the folder or any folder below it, the path compared once made full.
// Every shelf command asks this one rule.
int IsShelfFile(const TextUnit *path, const TextUnit *shelfRoot);

// The file a link line leads to, as a full path into `path` (PathUnits): an index line's path
// as written, %ORVELPATH% standing for `shelfRoot`, a relative one taken from the book's own
// folder (FullPathBeside); an anchor or pin line (or an index line
// without a path) names its own book. 0 when it cannot be had: a path too long, a variable
// that does not expand, a path the system makes no full path of.
int LinkTargetFile(const ShelfBook &book, const ShelfLink &link, const TextUnit *shelfRoot, TextUnit *path);

// --- paths in capitals ---------------------------------------------------------------------

// The path in capitals into `upper` (PathUnits), as names compare without regard to case;
// returns its hash.
uint32_t UpperForm(const TextUnit *path, TextUnit *upper);
// 1 when the two texts are the same unit for unit.
int SameUnits(const TextUnit *a, const TextUnit *b);
// Paths in capitals with their hashes (both kept by the caller) in a table made by
// MakeHashTable: where many paths are looked up, each is put in capitals once, on the thread
// that had it first. InsertUpper: 1 when the path was not there and is now, with `value`.
// LookUpUpper: the value of the path, or (size_t)-1.
int InsertUpper(HashTable *table, const TextUnit *upper, uint32_t hash, size_t value = 0);
size_t LookUpUpper(const HashTable &table, const TextUnit *upper, uint32_t hash);

// --- the books -----------------------------------------------------------------------------

// A book as the reader keeps it: the index, and beside it what the reading threads made of it
// once so that a later reading that keeps the book does not make it again: its own stamp
// places (book 0) and the full paths its index lines name (%ORVELPATH% expanded), each once.
struct ReaderBook {
    ShelfBook book; // first: a ShelfBook pointer of ours is a ReaderBook pointer
    TextUnit upperPath[PathUnits]; // the path in capitals (UpperForm) and its hash
    uint32_t upperHash;
    StampPlace *places;
    size_t placeCount;
    TextUnit *targets; // each path NUL-ended, then the same in capitals, one after another
    uint32_t *targetHashes; // the hash of each one's capitals
    size_t targetCount;
};

inline ReaderBook *Extras(ShelfBook *book) { return (ReaderBook *)book; }

// A book of the path, size, time, state and outside flag, holding nothing yet; NULL when
// memory ran out.
ShelfBook *NewBook(const TextUnit *path, uint64_t size, uint64_t writeTime, int state, int outside);
void DeleteBook(ShelfBook *book); // NULL: nothing
// A book left holding nothing: listed as unreadable.
void MarkUnreadable(ShelfBook *book);
// The book's own stamp places and the paths its index lines name (made again), on the thread
// that read it; `shelfRoot` stands for %ORVELPATH%. An outside book names none.
void MakeExtras(ShelfBook *book, const TextUnit *shelfRoot);
// Reads the book's file from disk and indexes it (MarkUnreadable when it cannot be had), with
// the reading thread's own buffer (shelf/shelf_decode.h).
void ReadBookFromDisk(ShelfBook *book, const TextUnit *shelfRoot, unsigned char **buffer, size_t *room);

// The stamp places of books [0, count) of the shelf from each book's own: the same order and
// the same entries as BuildStampPlaces over them gives, without scanning the texts again. 0
// when memory ran out (no places then).
int MergePlaces(Shelf *shelf);
// 1 when two records name one file (their capitals) and hold the same stamp places: a
// document read from the host again whose text is unchanged where stamps are.
int SamePlaces(ShelfBook *now, ShelfBook *before);
