/*
 * Turns a notebook path into a record holding its index plus data derived from it, and joins the
 * stamp places of many records into one sorted list for a shelf. A record begins in NewBook, is
 * filled by ReadBookFromDisk, which ends a successful read in MakeExtras, and is released by
 * DeleteBook. MergePlaces works only from what MakeExtras stored, so it must run after the books
 * are read. Extras casts a ShelfBook pointer to the larger ReaderBook, so each book passed to
 * these functions must have been allocated by NewBook. Paths are matched by their capitals and a
 * hash of those, both computed once per path.
 */
#include "shelf/shelf_books.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/text_core.h"
#include "settings/path_variable.h"
#include "shelf/shelf_decode.h"

namespace {

// Clears the pointers and counts as well as freeing, so a record can be emptied twice or filled
// again by MakeExtras.
void FreeExtras(ShelfBook *book)
{
    ReaderBook *record = Extras(book);
    free(record->places);
    free(record->targets);
    free(record->targetHashes);
    record->targetHashes = NULL;
    record->places = NULL;
    record->placeCount = 0;
    record->targets = NULL;
    record->targetCount = 0;
}

} // namespace

// --- which files the shelf holds ---------------------------------------------------------

int EndsInStk(const TextUnit *name, size_t length)
{
    // The length test comes first because length - 4 would wrap around for a shorter name.
    return length >= 4 && CompareStringOrdinal(name + length - 4, 4, L".stk", 4, TRUE) == CSTR_EQUAL;
}

int WalksInto(uint32_t attributes, uint32_t reparseTag)
{
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           (reparseTag != IO_REPARSE_TAG_MOUNT_POINT && reparseTag != IO_REPARSE_TAG_SYMLINK);
}


int IsShelfFile(const TextUnit *path, const TextUnit *shelfRoot)
{
    wchar_t full[PathUnits];
    DWORD length = GetFullPathNameW(path, PathUnits, full, NULL);
    size_t b = TextLength(shelfRoot);
    // GetFullPathNameW gives 0 on failure and the size it needs when the buffer is too small, so
    // both ends are tested. The backslash test keeps C:\Shelf2\a.stk out of the root C:\Shelf,
    // which it matches as a bare prefix. An empty root holds nothing.
    return length > 0 && length < PathUnits && b > 0 && length > b + 1 && PathHasPrefix(full, shelfRoot, b) &&
           full[b] == '\\' && EndsInStk(full + b + 1, length - b - 1);
}

int LinkTargetFile(const ShelfBook &book, const ShelfLink &link, const TextUnit *shelfRoot, TextUnit *path)
{
    path[0] = 0;
    if (!IsIndexLineKind(link.kind) || link.pathUnits == 0)
        return TextCopy(path, PathUnits, book.path);
    wchar_t written[PathUnits];
    // A path that would leave no room for its closing NUL is refused, since a shortened one could
    // name a different file.
    if (link.pathUnits >= PathUnits || CopyOriginal(book, link.path, link.pathUnits, written, PathUnits) != link.pathUnits)
        return 0;
    if (PathHasPrefix(written, PathVariable, TextLength(PathVariable)) &&
        !ExpandPathVariable(written, shelfRoot, PathHasPrefix))
        return 0;
    // A relative path is the book's own folder's (a reading thread has no current folder of
    // its own to trust).
    return FullPathBeside(written, book.path, path);
}

// --- paths in capitals ---------------------------------------------------------------------

uint32_t UpperForm(const TextUnit *path, TextUnit *upper)
{
    size_t n = TextLength(path, PathUnits - 1);
    memcpy(upper, path, n * sizeof(wchar_t));
    upper[n] = 0;
    // Capitals are made in place and keep the length, which MakeExtras relies on when it packs a
    // path and its capitals into equal room.
    if (n)
        CharUpperBuffW(upper, (DWORD)n);
    return HashUnits(upper, n);
}

int SameUnits(const TextUnit *a, const TextUnit *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    // Equal only if both ended together: "AB" against "ABC" stops at NUL against C and gives 0.
    return *a == *b;
}

int InsertUpper(HashTable *table, const TextUnit *upper, uint32_t hash, size_t value)
{
    // The table keeps the pointer, not a copy, so the text must stay put and unchanged while the
    // table is in use.
    return AddNewToHashTable(table, upper, hash, value,
                             [upper](const void *key) { return SameUnits((const TextUnit *)key, upper) != 0; });
}

size_t LookUpUpper(const HashTable &table, const TextUnit *upper, uint32_t hash)
{
    const HashSlot *slot =
        FindInHashTable(table, hash, [upper](const void *key) { return SameUnits((const TextUnit *)key, upper) != 0; });
    return slot ? slot->value : (size_t)-1;
}

// --- the books -----------------------------------------------------------------------------

ShelfBook *NewBook(const TextUnit *path, uint64_t size, uint64_t writeTime, int state, int outside)
{
    // Zeroed memory gives empty extras, which FreeExtras can release even if the book is never
    // read.
    ReaderBook *record = (ReaderBook *)calloc(1, sizeof(ReaderBook));
    if (!record)
        return NULL;
    ShelfBook *book = &record->book;
    TextCopy(book->path, PathUnits, path);
    record->upperHash = UpperForm(book->path, record->upperPath);
    book->size = size;
    book->writeTime = writeTime;
    book->state = state;
    book->outside = outside;
    return book;
}

void DeleteBook(ShelfBook *book)
{
    if (!book)
        return;
    FreeExtras(book);
    FreeBookIndex(book);
    // The book is the first member of its ReaderBook, so this frees the whole record; what hangs
    // from it has to go before.
    free(book);
}

// A book left holding nothing: listed as unreadable.
void MarkUnreadable(ShelfBook *book)
{
    FreeBookIndex(book);
    book->state = BookUnreadable;
}

void MakeExtras(ShelfBook *book, const TextUnit *shelfRoot)
{
    FreeExtras(book);
    ReaderBook *record = Extras(book);
    // A shelf of this one book, so the places come out numbered as book 0. The array then passes
    // to the record; if it cannot be built, the record simply has no places.
    Shelf alone = {&book, 1, 1, NULL, 0};
    if (BuildStampPlaces(&alone)) {
        record->places = alone.places;
        record->placeCount = alone.placeCount;
    }
    if (book->outside)
        return; // only the shelf's own index lines bring in outside targets
    size_t indexLines = 0;
    // An upper bound for the buffers below, as repeated paths are counted too.
    for (size_t l = 0; l < book->linkCount; ++l)
        indexLines += IsIndexLineKind(book->links[l].kind) && book->links[l].pathUnits > 0;
    if (indexLines == 0)
        return;
    // Each path and its capitals in slots of their own first (path i in slot 2i, its capitals
    // in 2i + 1), then the distinct ones packed.
    TextUnit (*paths)[PathUnits] = (wchar_t (*)[PathUnits])malloc(2 * indexLines * sizeof *paths);
    uint32_t *hashes = (uint32_t *)malloc(indexLines * sizeof(uint32_t));
    HashTable seen = {NULL, 0};
    if (!paths || !hashes || !MakeHashTable(&seen, indexLines)) {
        free(paths);
        free(hashes);
        return;
    }
    size_t count = 0, packed = 0;
    for (size_t l = 0; l < book->linkCount; ++l) {
        const ShelfLink &link = book->links[l];
        if (!IsIndexLineKind(link.kind) || link.pathUnits == 0 ||
            !LinkTargetFile(*book, link, shelfRoot, paths[2 * count]))
            continue;
        size_t length = TextLength(paths[2 * count], PathUnits);
        hashes[count] = UpperForm(paths[2 * count], paths[2 * count + 1]);
        // A repeated path leaves count where it is, so the next link overwrites its slots. That is
        // harmless because the table points only at the capitals of paths that were kept.
        if (!InsertUpper(&seen, paths[2 * count + 1], hashes[count]))
            continue;
        packed += length + 1;
        ++count;
    }
    FreeHashTable(&seen);
    // Each length includes its NUL, and the capitals double it: paths of 10 and 12 units give
    // packed = 11 + 13 = 24, so 48 units, with the second path starting at 22 and its capitals at
    // 35.
    wchar_t *targets = count ? (wchar_t *)malloc(2 * packed * sizeof(wchar_t)) : NULL;
    if (targets) {
        wchar_t *at = targets;
        for (size_t i = 0; i < count; ++i) {
            size_t n = TextLength(paths[2 * i], PathUnits) + 1;
            memcpy(at, paths[2 * i], n * sizeof(wchar_t));
            memcpy(at + n, paths[2 * i + 1], n * sizeof(wchar_t));
            at += 2 * n;
        }
        record->targets = targets;
        // The record now owns the hashes, in the same order as the packed paths.
        record->targetHashes = hashes;
        record->targetCount = count;
    } else {
        free(targets);
        free(hashes);
    }
    free(paths);
}

// The stamp places of books [0, count), from each book's own: the same order and the same
// entries as BuildStampPlaces over them gives (key, then book, then pin; each once), without
// scanning the texts again. Laid out in book order, each book's sorted by key and pin, so a
// stable sort by key alone gives that order: passes of 12 bits over the key's distance from
// the smallest (a shelf's stamps span a few years: three passes). 0 when memory ran out (no
// places then).
int MergePlaces(Shelf *shelf)
{
    enum { DigitBits = 12, Digits = 1 << DigitBits };
    free(shelf->places);
    shelf->places = NULL;
    shelf->placeCount = 0;
    size_t total = 0;
    for (size_t b = 0; b < shelf->count; ++b)
        total += Extras(shelf->books[b])->placeCount;
    // Having no places is a success; malloc(0) may return NULL and would look like memory running
    // out.
    if (total == 0)
        return 1;
    StampPlace *places = (StampPlace *)malloc(total * sizeof(StampPlace));
    StampPlace *other = (StampPlace *)malloc(total * sizeof(StampPlace));
    if (!places || !other) {
        free(places);
        free(other);
        return 0;
    }
    size_t n = 0;
    uint64_t smallest = (uint64_t)-1, largest = 0;
    for (size_t b = 0; b < shelf->count; ++b) {
        const ReaderBook *record = Extras(shelf->books[b]);
        for (size_t i = 0; i < record->placeCount; ++i) {
            places[n] = record->places[i];
            // Each book's own places say book 0, so the position in this shelf replaces it. If the
            // books change order, the merge has to be done again.
            places[n++].book = (uint32_t)b;
            uint64_t key = record->places[i].key;
            smallest = key < smallest ? key : smallest;
            largest = key > largest ? key : largest;
        }
    }
    uint64_t range = largest - smallest;
    uint32_t counts[Digits];
    // Stops once no higher digit is left in the range. A range of 5000 takes two passes: that
    // key's digits are 904 and then 1. If all keys are equal there is no pass, and book order
    // already stands.
    for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += DigitBits) {
        memset(counts, 0, sizeof counts);
        for (size_t i = 0; i < n; ++i)
            ++counts[((places[i].key - smallest) >> shift) & (Digits - 1)];
        // Turns the counts into the first position for each digit: 3, 2, 4 become 0, 3, 5.
        uint32_t sum = 0;
        for (size_t d = 0; d < Digits; ++d) {
            uint32_t c = counts[d];
            counts[d] = sum;
            sum += c;
        }
        // Going forward keeps entries with equal digits in their earlier order; without that, a
        // later pass would undo the earlier ones and the order by book and pin.
        for (size_t i = 0; i < n; ++i)
            other[counts[((places[i].key - smallest) >> shift) & (Digits - 1)]++] = places[i];
        StampPlace *swap = places;
        places = other;
        other = swap;
    }
    // After the swaps this is whichever buffer holds the outdated pass.
    free(other);
    shelf->places = places;
    shelf->placeCount = n;
    return 1;
}


int SamePlaces(ShelfBook *now, ShelfBook *before)
{
    const ReaderBook *a = Extras(now), *b = Extras(before);
    if (!SameUnits(a->upperPath, b->upperPath) || a->placeCount != b->placeCount)
        return 0;
    // Comparing position by position is enough because both lists were sorted by the same rule.
    // The book number is left out, being 0 in each record's own places.
    for (size_t k = 0; k < a->placeCount; ++k)
        if (a->places[k].key != b->places[k].key || a->places[k].pin != b->places[k].pin)
            return 0;
    return 1;
}

void ReadBookFromDisk(ShelfBook *book, const TextUnit *shelfRoot, unsigned char **buffer, size_t *room)
{
    size_t size = 0;
    TextUnit *text = NULL;
    size_t units = 0;
    if (!ReadShelfFile(book->path, buffer, room, &size) || !DecodeShelfFile(*buffer, size, &text, &units)) {
        MarkUnreadable(book);
        return;
    }
    if (!IndexBookText(book, text, units))
        MarkUnreadable(book);
    // Has to follow indexing, since it reads the links the index found.
    MakeExtras(book, shelfRoot);
}
