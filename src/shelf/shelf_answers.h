// The shelf: every book read, the places its stamps stand, and the three questions the shelf
// window asks of them: search, backlinks and link health. No Windows header: paths compare
// through the function handed in.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/path_shapes.h"
#include "shelf/shelf_index.h"

// --- the shelf -------------------------------------------------------------------------

// 1 when two full paths name the same file (letter case ignored as file names compare).
typedef int (*SameFileName)(const TextUnit *a, const TextUnit *b);

// Where a stamp can be found: the books holding a line that begins with it (a card's stamp
// line, the earlier stamp a restamp kept, any line a jump by that stamp would stop at) and
// the books holding a pin line that names it.
struct StampPlace {
    uint64_t key;  // the stamp's 14 digits as one number
    uint32_t book; // index into Shelf::books
    uint8_t pin;   // 1: a pin line; 0: a line beginning with the stamp
};

struct Shelf {
    ShelfBook **books; // in reading order: the shelf's files, then the outside targets
    size_t count;
    size_t capacity;
    StampPlace *places; // sorted by key, then book; built by BuildStampPlaces
    size_t placeCount;
};

// Sorts the places of books [0, count) anew. 0 when memory ran out (no places then).
int BuildStampPlaces(Shelf *shelf);
// The number of distinct books holding the stamp in the given form (pin line or stamp line),
// and the first such book other than `except` in *other (-1 for none).
size_t BooksWithStamp(const Shelf &shelf, uint64_t key, int pin, long except, long *other);
// The book whose path is `path`, or -1.
long FindBook(const Shelf &shelf, const TextUnit *path, SameFileName same);

// --- answers ---------------------------------------------------------------------------

// One row of the shelf window.
enum : uint32_t { ShelfNone = 0xFFFFFFFFu };
struct ShelfHit {
    uint32_t book;
    uint32_t card;  // search: the card; backlinks to anchor cards: the anchor card; link
                    //  rows: the card holding the link line (ShelfNone above the first card)
    uint32_t link;  // backlinks and health: the link line (card rows: ShelfNone)
    uint32_t at;    // search: the first unit of the first line that matches; anchor card
                    //  rows: the card's title line; link rows: the link line's first unit
    uint8_t isCard; // 1: a card row (search, anchor card), 0: a link line row
    uint8_t failure; // health: LinkFailure
    uint8_t finding; // health: StampFinding
    uint32_t found;  // health, StampInOneOther: the book where the stamp is now
};

struct ShelfHits {
    ShelfHit *rows;
    size_t count, capacity;
};
void FreeShelfHits(ShelfHits *hits);

// Every card of books [0, bookLimit) that are not outside whose text from its title line to
// its end holds every word of `query` (`units` units, words split by IsQueryBlank, folded),
// in book order, then card order; a word matches whole characters only (never half of a
// surrogate pair) and no line break (one in the query splits words too). An empty query
// (blanks only) gives no rows. 0 when memory ran out (the rows found until then stay).
int SearchShelf(const Shelf &shelf, size_t bookLimit, const TextUnit *query, size_t units, ShelfHits *hits);

// Every link line of books [0, bookLimit) that are not outside whose stamp is one of `keys`
// (count keys: the card's stamp and the earlier one a restamp kept), and every anchor card
// with one of them other than the card (`selfBook`, `selfCard`) itself; in book order, then
// line order. 0 when memory ran out.
int CollectBacklinks(const Shelf &shelf, size_t bookLimit, const uint64_t *keys, size_t count, long selfBook,
                     long selfCard, ShelfHits *hits);

enum LinkFailure {
    TargetHolds = 0,
    TargetFileMissing = 1,  // the path names no file
    TargetStampMissing = 2, // the file is there, the stamp is not in it
    TargetOnNetwork = 3,    // a share on another machine: never asked, so never known
    TargetOnDevice = 4,     // a device, not a file: never opened, so never known
};
enum StampFinding {
    StampNowhere = 0,
    StampInOneOther = 1, // in exactly one other file: `found`
    StampInSeveral = 2,
};

// A link line's target file: the path written, %ORVELPATH% expanded, into a PathUnits
// buffer; anchor lines and pin lines name their own book. 0 when it cannot be had (the path
// is then reported as a missing file).
typedef int (*LinkTargetPath)(const ShelfBook &book, const ShelfLink &link, TextUnit *path, void *context);

// Where a target path reaches (ReachOf, or the system's word on mapped drives).
typedef PathReach (*TargetReach)(const TextUnit *path);

// Every link line of the shelf's books whose target does not hold: index lines (a card or
// anchor index line: a line beginning with its stamp in the target file; a pin index line:
// a pin line naming it), and anchor lines (the anchor card in their own book). Pin lines and
// anchor cards are targets, never reported. Targets outside the shelf are looked up among
// the outside books; one not there counts as missing. A target file that is a book but could
// not be read is not looked into: its links are not reported. An index line whose target
// `reach` finds on the network or a device is reported as such, unchecked and never with a
// place to repair it to (its file is neither looked up nor looked into). Needs
// BuildStampPlaces. 0 when memory ran out.
int CheckShelfLinks(const Shelf &shelf, LinkTargetPath target, TargetReach reach, SameFileName same, void *context,
                    ShelfHits *hits);
