#include "links/shelf_reader.h"

#include <stdlib.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/text_core.h"
#include "host/host_editor.h"
#include "settings/path_variable.h"

namespace {

// --- decoding --------------------------------------------------------------------------

enum : size_t { LargestFile = 256u << 20 };

inline bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// ASCII runs from in[*i] on into out[*o], eight bytes a step (most of a notebook's stamps,
// marks and paths), up to the first eight that hold a byte above 0x7F.
inline void CopyAsciiRun(const unsigned char *in, size_t size, TextUnit *out, size_t *i, size_t *o)
{
    while (*i + 8 <= size) {
        uint64_t word;
        memcpy(&word, in + *i, 8);
        if (word & 0x8080808080808080ull)
            return;
        for (int k = 0; k < 8; ++k)
            out[*o + k] = in[*i + k];
        *i += 8;
        *o += 8;
    }
}

// Strict UTF-8 into `out` (room for `size` units: UTF-8 never takes more units than bytes).
// 0 on the first ill-formed sequence (overlong forms, encoded surrogates and anything past
// U+10FFFF among them); *multi tells whether any multi-byte sequence was seen.
int DecodeStrictUtf8(const unsigned char *in, size_t size, TextUnit *out, size_t *units, int *multi)
{
    size_t i = 0, o = 0;
    int sawMulti = 0;
    while (i < size) {
        CopyAsciiRun(in, size, out, &i, &o);
        if (i >= size)
            break;
        unsigned char b = in[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        sawMulti = 1;
        unsigned lo = 0x80, hi = 0xBF;
        size_t need;
        uint32_t code;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            code = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            code = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return 0;
        }
        if (size - i - 1 < need)
            return 0;
        unsigned char c = in[i + 1];
        if (c < lo || c > hi)
            return 0;
        code = (code << 6) | (c & 0x3F);
        for (size_t k = 2; k <= need; ++k) {
            c = in[i + k];
            if (c < 0x80 || c > 0xBF)
                return 0;
            code = (code << 6) | (c & 0x3F);
        }
        i += need + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out[o++] = (TextUnit)(0xD800 + (code >> 10));
            out[o++] = (TextUnit)(0xDC00 + (code & 0x3FF));
        } else {
            out[o++] = (TextUnit)code;
        }
    }
    *units = o;
    *multi = sawMulti;
    return 1;
}

// Code page 932 as the system reads it, made once: each single byte and each pair of a lead
// byte and a trail byte the code page maps; NoUnit where it maps none, which leaves a file to
// the system's own conversion (its default character).
const TextUnit NoUnit = 0xFFFF;
struct Cp932Table {
    TextUnit single[256];
    unsigned char rowOf[256]; // the row of a lead byte
    TextUnit rows[60][256];
    int asciiSame; // 0x00-0x7F read as themselves
};
// Made by the first thread that needs it, on the heap (a table in the module would take room
// in the file); freed with the shelf.
Cp932Table *volatile Cp932;

const Cp932Table *Cp932Once()
{
    Cp932Table *ready = Cp932;
    if (ready)
        return ready;
    Cp932Table *table = (Cp932Table *)malloc(sizeof(Cp932Table));
    if (!table)
        return NULL;
    unsigned char row = 0;
    for (int b = 0; b < 256; ++b) {
        char byte = (char)b;
        TextUnit unit = NoUnit;
        table->rowOf[b] = 0;
        if (IsCp932Lead((unsigned char)b)) {
            table->rowOf[b] = row;
            for (int t = 0; t < 256; ++t) {
                char pair[2] = {byte, (char)t};
                TextUnit two[2];
                table->rows[row][t] = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, two, 2) == 1 ? two[0] : NoUnit;
            }
            ++row;
        } else if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, &byte, 1, &unit, 1) != 1) {
            unit = NoUnit;
        }
        table->single[b] = unit;
    }
    table->asciiSame = 1;
    for (int b = 0; b < 0x80; ++b)
        table->asciiSame &= table->single[b] == b;
    ready = (Cp932Table *)InterlockedCompareExchangePointer((PVOID volatile *)&Cp932, table, NULL);
    if (ready) {
        free(table); // another thread made it first
        return ready;
    }
    return table;
}

// Code page 932 into `out` (room for `size` units); a lead byte with nothing behind it at the
// very end is left out, as the host does when it reads such a file.
size_t DecodeCp932(const unsigned char *in, size_t size, TextUnit *out)
{
    const Cp932Table *table = Cp932Once();
    size_t i = 0, o = 0;
    int mapped = table != NULL;
    while (mapped && i < size) {
        if (table->asciiSame) {
            CopyAsciiRun(in, size, out, &i, &o);
            if (i >= size)
                break;
        }
        unsigned char b = in[i];
        TextUnit unit;
        if (IsCp932Lead(b)) {
            if (i + 1 == size)
                return o; // the lone lead byte at the end
            unit = table->rows[table->rowOf[b]][in[i + 1]];
            i += 2;
        } else {
            unit = table->single[b];
            ++i;
        }
        if (unit == NoUnit) {
            mapped = 0;
            break;
        }
        out[o++] = unit;
    }
    if (mapped)
        return o;
    // A byte the code page maps to no character: the whole file as the system reads it.
    i = 0;
    while (i < size)
        i += IsCp932Lead(in[i]) ? 2 : 1;
    if (i > size)
        --size;
    if (size == 0)
        return 0;
    int n = MultiByteToWideChar(932, 0, (const char *)in, (int)size, out, (int)size);
    return n > 0 ? (size_t)n : 0;
}

// --- paths -----------------------------------------------------------------------------

int SameName(const TextUnit *a, const TextUnit *b) { return SameFilePath(a, b); }

int EndsInStk(const wchar_t *name, size_t length)
{
    return length >= 4 && CompareStringOrdinal(name + length - 4, 4, L".stk", 4, TRUE) == CSTR_EQUAL;
}

// The path in capitals into `upper` (PathUnits), as names compare without regard to case;
// returns its hash.
uint32_t UpperForm(const wchar_t *path, wchar_t *upper)
{
    size_t n = TextLength(path, PathUnits - 1);
    memcpy(upper, path, n * sizeof(wchar_t));
    upper[n] = 0;
    if (n)
        CharUpperBuffW(upper, (DWORD)n);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        hash = (hash ^ upper[i]) * 16777619u;
    return hash;
}

int SameUnits(const wchar_t *a, const wchar_t *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// A set of paths in capitals with their hashes (both kept by the caller): where many paths
// are looked up, each is put in capitals once, on the thread that had it first.
struct UpperTable {
    const wchar_t **upper;
    uint32_t *hashes;
    size_t *values;
    size_t mask;
};

int MakeUpperTable(UpperTable *table, size_t expected)
{
    size_t slots = 16;
    while (slots < expected * 2)
        slots *= 2;
    table->upper = (const wchar_t **)calloc(slots, sizeof *table->upper);
    table->hashes = (uint32_t *)calloc(slots, sizeof *table->hashes);
    table->values = (size_t *)calloc(slots, sizeof *table->values);
    table->mask = slots - 1;
    if (!table->upper || !table->hashes || !table->values) {
        free(table->upper);
        free(table->hashes);
        free(table->values);
        table->upper = NULL;
        table->hashes = NULL;
        table->values = NULL;
        return 0;
    }
    return 1;
}

void FreeUpperTable(UpperTable *table)
{
    free(table->upper);
    free(table->hashes);
    free(table->values);
    table->upper = NULL;
    table->hashes = NULL;
    table->values = NULL;
}

// 1 when the path was not there and is now, with `value`.
int InsertUpper(UpperTable *table, const wchar_t *upper, uint32_t hash, size_t value = 0)
{
    for (size_t at = hash & table->mask;; at = (at + 1) & table->mask) {
        if (!table->upper[at]) {
            table->upper[at] = upper;
            table->hashes[at] = hash;
            table->values[at] = value;
            return 1;
        }
        if (table->hashes[at] == hash && SameUnits(table->upper[at], upper))
            return 0;
    }
}

// The value of the path, or (size_t)-1.
size_t LookUpUpper(const UpperTable &table, const wchar_t *upper, uint32_t hash)
{
    if (!table.upper)
        return (size_t)-1;
    for (size_t at = hash & table.mask;; at = (at + 1) & table.mask) {
        if (!table.upper[at])
            return (size_t)-1;
        if (table.hashes[at] == hash && SameUnits(table.upper[at], upper))
            return table.values[at];
    }
}

uint64_t FileTimeValue(const FILETIME &time) { return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime; }

// --- books -----------------------------------------------------------------------------

// A book as the reader keeps it: the index, and beside it what the reading threads made of it
// once so that a later reading that keeps the book does not make it again: its own stamp
// places (book 0) and the full paths its index lines name (%ORVELPATH% expanded), each once.
struct ReaderBook {
    ShelfBook book; // first: a ShelfBook pointer of ours is a ReaderBook pointer
    wchar_t upperPath[PathUnits]; // the path in capitals (UpperForm) and its hash
    uint32_t upperHash;
    StampPlace *places;
    size_t placeCount;
    wchar_t *targets; // each path NUL-ended, then the same in capitals, one after another
    uint32_t *targetHashes; // the hash of each one's capitals
    size_t targetCount;
};

ReaderBook *Extras(ShelfBook *book) { return (ReaderBook *)book; }

ShelfBook *NewBook(const wchar_t *path, uint64_t size, uint64_t writeTime, int state, int outside)
{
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

void DeleteBook(ShelfBook *book)
{
    if (!book)
        return;
    FreeExtras(book);
    FreeBookIndex(book);
    free(book);
}

// A book left holding nothing: listed as unreadable.
void MarkUnreadable(ShelfBook *book)
{
    FreeBookIndex(book);
    book->state = BookUnreadable;
}

int IsIndexLine(int kind) { return kind == LineAnchorIndex || kind == LinePinIndex || kind == LinePlainIndex; }

// The book's own stamp places and the paths it names, made on the thread that read it.
void MakeExtras(ShelfBook *book, const wchar_t *base)
{
    FreeExtras(book);
    ReaderBook *record = Extras(book);
    Shelf alone = {&book, 1, 1, NULL, 0};
    if (BuildStampPlaces(&alone)) {
        record->places = alone.places;
        record->placeCount = alone.placeCount;
    }
    if (book->outside)
        return; // only the shelf's own index lines bring in outside targets
    size_t indexLines = 0;
    for (size_t l = 0; l < book->linkCount; ++l)
        indexLines += IsIndexLine(book->links[l].kind) && book->links[l].pathUnits > 0;
    if (indexLines == 0)
        return;
    // Each path and its capitals in slots of their own first (path i in slot 2i, its capitals
    // in 2i + 1), then the distinct ones packed.
    wchar_t (*paths)[PathUnits] = (wchar_t (*)[PathUnits])malloc(2 * indexLines * sizeof *paths);
    uint32_t *hashes = (uint32_t *)malloc(indexLines * sizeof(uint32_t));
    UpperTable seen = {NULL, NULL, NULL, 0};
    if (!paths || !hashes || !MakeUpperTable(&seen, indexLines)) {
        free(paths);
        free(hashes);
        return;
    }
    size_t count = 0, packed = 0;
    for (size_t l = 0; l < book->linkCount; ++l) {
        const ShelfLink &link = book->links[l];
        if (!IsIndexLine(link.kind) || link.pathUnits == 0 || link.pathUnits >= PathUnits)
            continue;
        wchar_t written[PathUnits];
        if (CopyOriginal(*book, link.path, link.pathUnits, written, PathUnits) != link.pathUnits)
            continue;
        ExpandPathVariable(written, base, PathHasPrefix);
        DWORD length = GetFullPathNameW(written, PathUnits, paths[2 * count], NULL);
        if (length == 0 || length >= PathUnits)
            continue;
        hashes[count] = UpperForm(paths[2 * count], paths[2 * count + 1]);
        if (!InsertUpper(&seen, paths[2 * count + 1], hashes[count]))
            continue;
        packed += length + 1;
        ++count;
    }
    FreeUpperTable(&seen);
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
            places[n++].book = (uint32_t)b;
            uint64_t key = record->places[i].key;
            smallest = key < smallest ? key : smallest;
            largest = key > largest ? key : largest;
        }
    }
    uint64_t range = largest - smallest;
    uint32_t counts[Digits];
    for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += DigitBits) {
        memset(counts, 0, sizeof counts);
        for (size_t i = 0; i < n; ++i)
            ++counts[((places[i].key - smallest) >> shift) & (Digits - 1)];
        uint32_t sum = 0;
        for (size_t d = 0; d < Digits; ++d) {
            uint32_t c = counts[d];
            counts[d] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i)
            other[counts[((places[i].key - smallest) >> shift) & (Digits - 1)]++] = places[i];
        StampPlace *swap = places;
        places = other;
        other = swap;
    }
    free(other);
    shelf->places = places;
    shelf->placeCount = n;
    return 1;
}

// Reads the book's file from disk and indexes it. `buffer` is the reading thread's own,
// grown as needed and kept for its next file.
void ReadBookFromDisk(ShelfBook *book, const wchar_t *base, unsigned char **buffer, size_t *room)
{
    HANDLE file = CreateFileW(book->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        MarkUnreadable(book);
        return;
    }
    LARGE_INTEGER length;
    int ok = GetFileSizeEx(file, &length) && length.QuadPart >= 0 && (uint64_t)length.QuadPart <= LargestFile;
    size_t size = ok ? (size_t)length.QuadPart : 0;
    if (ok && size + 1 > *room) {
        unsigned char *grown = (unsigned char *)realloc(*buffer, size + 1);
        if (grown) {
            *buffer = grown;
            *room = size + 1;
        } else {
            ok = 0;
        }
    }
    size_t got = 0;
    while (ok && got < size) {
        DWORD read = 0;
        if (!ReadFile(file, *buffer + got, (DWORD)(size - got), &read, NULL))
            ok = 0;
        else if (read == 0)
            break; // the file grew shorter since its size was asked: what is there is taken
        got += read;
    }
    CloseHandle(file);
    TextUnit *text = NULL;
    size_t units = 0;
    if (!ok || !DecodeShelfFile(*buffer, got, &text, &units)) {
        MarkUnreadable(book);
        return;
    }
    if (!IndexBookText(book, text, units))
        MarkUnreadable(book);
    MakeExtras(book, base);
}

// The whole text of a host document, lines joined with CR LF, read line by line so that its
// caret and selection stay where the user left them. 0 when memory ran out.
int ReadHostText(HWND window, TextUnit **text, size_t *units)
{
    int lines = GetLineCount(window);
    size_t room = 4096, used = 0;
    TextUnit *buffer = (TextUnit *)malloc(room * sizeof(TextUnit));
    if (!buffer)
        return 0;
    for (int line = 0; line < lines; ++line) {
        size_t need = GetLogicalLineW(line, NULL, 0, window);
        if (need == 0)
            break;
        if (used + need + 2 > room) {
            size_t bigger = room;
            while (used + need + 2 > bigger)
                bigger *= 2;
            TextUnit *grown = (TextUnit *)realloc(buffer, bigger * sizeof(TextUnit));
            if (!grown) {
                free(buffer);
                return 0;
            }
            buffer = grown;
            room = bigger;
        }
        if (line > 0) {
            buffer[used++] = '\r';
            buffer[used++] = '\n';
        }
        size_t whole = GetLogicalLineW(line, buffer + used, need, window);
        // A line that changed between the two questions is taken as far as it was written.
        size_t written = whole == need ? need - 1 : TextLength(buffer + used, need - 1);
        used += written;
    }
    buffer[used] = 0;
    *text = buffer;
    *units = used;
    return 1;
}

// A document read from the host, waiting for a worker to index it.
struct HostDocument {
    wchar_t path[PathUnits];
    wchar_t upper[PathUnits];
    uint32_t hash;
    TextUnit *text;
    size_t units;
    int taken; // its book has a slot
};

// --- the reading -----------------------------------------------------------------------

// One file found by the walk.
struct FoundFile {
    wchar_t path[PathUnits];
    wchar_t upper[PathUnits]; // UpperForm, for the order and the look-ups
    uint32_t hash;
    uint64_t size;
    uint64_t writeTime;
};

// A reading: set up on the editor's thread, run by one leading thread (walk, outside targets,
// stamp places) and its workers (the files), then installed on the editor's thread.
struct Reading {
    HANDLE leader;
    HMODULE module; // held for the leading thread's life
    volatile LONG stop;
    volatile LONG finished; // the leader's work is over: `final` and `places` are there

    wchar_t base[PathUnits];
    HWND notify;
    UINT message;

    HostDocument *documents;
    size_t documentCount;

    // The books of the reading before, for the walk to keep where the file did not change;
    // each taken one is cleared here. Those left are freed when the reading ends.
    ShelfBook **old;
    size_t oldCount;
    UpperTable oldTable;
    // The shelf before in its order, and its stamp places: when every book stands where it
    // stood and holds the places it held, the places are taken over instead of merged anew.
    // Only compared with, never followed to a book, except to one still held in `old`.
    ShelfBook **oldLayout;
    size_t oldLayoutCount;
    StampPlace *oldPlaces;
    size_t oldPlaceCount;
    volatile LONG reshaped; // a kept book became or stopped being an outside one

    // The slots: one book per file found, in path order, filled by the workers. A slot's
    // `done` flag is set (release) once its book is whole; slots never move.
    ShelfBook **slots;
    volatile LONG *done;
    size_t slotCount; // published with `slots` (release) once the walk is over
    unsigned char *toRead; // 1: read from disk, 2: index a host document's text, 0: kept
    TextUnit **hostText;   // for toRead 2
    size_t *hostUnits;
    volatile LONG nextJob;
    volatile LONG filesDone;
    volatile LONG filesRead;
    volatile LONG lastPost;

    // What the leader made last: the slots and the outside books, and their stamp places.
    ShelfBook **final;
    size_t finalCount;
    StampPlace *places;
    size_t placeCount;
};

Reading *Current;     // the reading running or last run
Shelf Installed;      // the books and places of the last reading that ended, once installed
Shelf View;           // what CurrentShelf gives: Installed, or the slots read so far
size_t Ready;         // the whole slots at the start, as last seen
size_t FilesReadLastTime;

LONG Published(const volatile LONG *flag) { return __atomic_load_n(flag, __ATOMIC_ACQUIRE); }

void PostProgress(Reading *reading)
{
    if (!reading->notify)
        return;
    LONG now = (LONG)GetTickCount();
    LONG last = reading->lastPost;
    if ((DWORD)(now - last) < 50)
        return;
    if (InterlockedCompareExchange(&reading->lastPost, now, last) != last)
        return; // another worker posts this round
    PostMessageW(reading->notify, reading->message, (WPARAM)Published(&reading->filesDone),
                 (LPARAM)reading->slotCount);
}

// Finds every *.stk file under `folder` (its path in `path`, `length` units), folders that are
// reparse points not followed.
void Walk(Reading *reading, wchar_t *path, size_t length, FoundFile **found, size_t *count, size_t *room)
{
    if (length + 2 > PathUnits - 1 || reading->stop)
        return;
    path[length] = '\\';
    path[length + 1] = '*';
    path[length + 2] = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(path, FindExInfoBasic, &data, FindExSearchNameMatch, NULL,
                                   FIND_FIRST_EX_LARGE_FETCH);
    path[length] = 0;
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const wchar_t *name = data.cFileName;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        size_t nameLength = TextLength(name, MAX_PATH);
        if (length + 1 + nameLength > PathUnits - 1)
            continue; // no path of the system's length holds it
        path[length] = '\\';
        memcpy(path + length + 1, name, (nameLength + 1) * sizeof(wchar_t));
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                Walk(reading, path, length + 1 + nameLength, found, count, room);
        } else if (EndsInStk(name, nameLength)) {
            if (*count == *room) {
                size_t bigger = *room ? *room * 2 : 256;
                FoundFile *grown = (FoundFile *)realloc(*found, bigger * sizeof(FoundFile));
                if (!grown)
                    continue;
                *found = grown;
                *room = bigger;
            }
            FoundFile &file = (*found)[(*count)++];
            memcpy(file.path, path, (length + 2 + nameLength) * sizeof(wchar_t));
            file.hash = UpperForm(file.path, file.upper);
            file.size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            file.writeTime = FileTimeValue(data.ftLastWriteTime);
        }
        path[length] = 0;
    } while (!reading->stop && FindNextFileW(find, &data));
    FindClose(find);
}

// Path order, letter case ignored (the capitals compared unit for unit).
int CompareFound(const void *a, const void *b)
{
    const wchar_t *x = ((const FoundFile *)a)->upper, *y = ((const FoundFile *)b)->upper;
    while (*x && *x == *y)
        ++x, ++y;
    return (int)*x - (int)*y;
}

// The book kept from the reading before for this file, when it was read from disk with the
// same size and time; taken out of the old books.
ShelfBook *KeptBook(Reading *reading, const wchar_t *upper, uint32_t hash, uint64_t size, uint64_t writeTime,
                    int outside)
{
    size_t at = LookUpUpper(reading->oldTable, upper, hash);
    if (at == (size_t)-1 || !reading->old[at])
        return NULL;
    ShelfBook *book = reading->old[at];
    if (book->state != BookRead || book->size != size || book->writeTime != writeTime)
        return NULL;
    reading->old[at] = NULL;
    if (book->outside != outside) {
        InterlockedExchange(&reading->reshaped, 1);
        book->outside = outside;
        MakeExtras(book, reading->base); // an outside book brings no targets of its own
    }
    return book;
}

DWORD WINAPI Work(void *parameter)
{
    Reading *reading = (Reading *)parameter;
    unsigned char *buffer = NULL;
    size_t room = 0;
    for (;;) {
        if (reading->stop)
            break;
        size_t slot = (size_t)InterlockedIncrement(&reading->nextJob) - 1;
        if (slot >= reading->slotCount)
            break;
        if (reading->toRead[slot] == 0)
            continue;
        ShelfBook *book = reading->slots[slot];
        if (reading->toRead[slot] == 1) {
            InterlockedIncrement(&reading->filesRead);
            ReadBookFromDisk(book, reading->base, &buffer, &room);
        } else {
            TextUnit *text = reading->hostText[slot];
            reading->hostText[slot] = NULL;
            if (!IndexBookText(book, text, reading->hostUnits[slot]))
                MarkUnreadable(book);
            MakeExtras(book, reading->base);
        }
        InterlockedExchange(&reading->done[slot], 1);
        InterlockedIncrement(&reading->filesDone);
        PostProgress(reading);
    }
    free(buffer);
    return 0;
}

// Lays out the slots: the files found in path order, each kept from the reading before,
// taken from a host document or left to read; then the host documents of the shelf the walk
// did not find (never saved there yet). 0 when memory ran out.
int LayOutSlots(Reading *reading, FoundFile *found, size_t count)
{
    UpperTable hosts = {NULL, NULL, NULL, 0};
    if (!MakeUpperTable(&hosts, reading->documentCount))
        return 0;
    for (size_t d = 0; d < reading->documentCount; ++d) {
        HostDocument &document = reading->documents[d];
        document.hash = UpperForm(document.path, document.upper);
        InsertUpper(&hosts, document.upper, document.hash, d);
    }
    size_t total = count + reading->documentCount;
    reading->slots = (ShelfBook **)calloc(total ? total : 1, sizeof(ShelfBook *));
    reading->done = (volatile LONG *)calloc(total ? total : 1, sizeof(LONG));
    reading->toRead = (unsigned char *)calloc(total ? total : 1, 1);
    reading->hostText = (TextUnit **)calloc(total ? total : 1, sizeof(TextUnit *));
    reading->hostUnits = (size_t *)calloc(total ? total : 1, sizeof(size_t));
    if (!reading->slots || !reading->done || !reading->toRead || !reading->hostText || !reading->hostUnits) {
        FreeUpperTable(&hosts);
        return 0;
    }
    size_t slot = 0;
    LONG kept = 0;
    for (size_t i = 0; i <= count + reading->documentCount; ++i) {
        HostDocument *document = NULL;
        const FoundFile *file = NULL;
        if (i < count) {
            file = &found[i];
            size_t d = LookUpUpper(hosts, file->upper, file->hash);
            if (d != (size_t)-1)
                document = &reading->documents[d];
        } else if (i - count < reading->documentCount) {
            document = &reading->documents[i - count];
            if (document->taken)
                continue;
        } else {
            break;
        }
        ShelfBook *book;
        if (document) {
            document->taken = 1;
            book = NewBook(document->path, file ? file->size : 0, file ? file->writeTime : 0, BookFromHost, 0);
            if (book) {
                reading->toRead[slot] = 2;
                reading->hostText[slot] = document->text;
                reading->hostUnits[slot] = document->units;
                document->text = NULL;
            }
        } else if ((book = KeptBook(reading, file->upper, file->hash, file->size, file->writeTime, 0)) != NULL) {
            reading->done[slot] = 1;
            ++kept;
        } else {
            book = NewBook(file->path, file->size, file->writeTime, BookRead, 0);
            reading->toRead[slot] = 1;
        }
        if (!book) {
            // Nothing of a half-laid reading is published: what it made goes.
            for (size_t i = 0; i < slot; ++i) {
                DeleteBook(reading->slots[i]);
                reading->slots[i] = NULL;
                free(reading->hostText[i]);
                reading->hostText[i] = NULL;
            }
            FreeUpperTable(&hosts);
            return 0;
        }
        reading->slots[slot++] = book;
    }
    FreeUpperTable(&hosts);
    reading->filesDone = kept;
    __atomic_store_n(&reading->slotCount, slot, __ATOMIC_RELEASE);
    return 1;
}

// The files the shelf's index lines name outside it, read as outside books (kept from the
// reading before when unchanged), appended behind the slots into `final`. The paths were
// made by the threads that read each book; here they are only looked up.
int AddOutsideTargets(Reading *reading, unsigned char **buffer, size_t *room)
{
    size_t count = reading->slotCount;
    size_t capacity = count + 16, total = count;
    ShelfBook **books = (ShelfBook **)malloc(capacity * sizeof(ShelfBook *));
    if (!books)
        return 0;
    memcpy(books, reading->slots, count * sizeof(ShelfBook *));
    reading->final = books;
    reading->finalCount = total;
    size_t targets = 0;
    for (size_t b = 0; b < count; ++b)
        targets += Extras(books[b])->targetCount;
    UpperTable known = {NULL, NULL, NULL, 0};
    if (!MakeUpperTable(&known, count + targets + 1))
        return 0;
    for (size_t b = 0; b < count; ++b)
        InsertUpper(&known, Extras(books[b])->upperPath, Extras(books[b])->upperHash);
    int ok = 1;
    for (size_t b = 0; ok && b < count && !reading->stop; ++b) {
        const ReaderBook *record = Extras(books[b]);
        const wchar_t *name = record->targets;
        for (size_t t = 0; t < record->targetCount; ++t) {
            size_t n = TextLength(name) + 1;
            const wchar_t *upper = name + n;
            const wchar_t *path = name;
            name += 2 * n;
            // The table keeps the name where its book keeps it: the shelf's books stay.
            if (!InsertUpper(&known, upper, record->targetHashes[t]))
                continue;
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue; // a missing target is the link check's to report
            uint64_t size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            uint64_t time = FileTimeValue(data.ftLastWriteTime);
            ShelfBook *outside = KeptBook(reading, upper, record->targetHashes[t], size, time, 1);
            if (!outside) {
                outside = NewBook(path, size, time, BookRead, 1);
                if (!outside) {
                    ok = 0;
                    break;
                }
                InterlockedIncrement(&reading->filesRead);
                ReadBookFromDisk(outside, reading->base, buffer, room);
            }
            if (total == capacity) {
                ShelfBook **grown = (ShelfBook **)realloc(books, capacity * 2 * sizeof(ShelfBook *));
                if (!grown) {
                    DeleteBook(outside);
                    ok = 0;
                    break;
                }
                books = grown;
                capacity *= 2;
                reading->final = books;
            }
            books[total++] = outside;
            reading->finalCount = total;
        }
    }
    FreeUpperTable(&known);
    return ok;
}

// 1 when the shelf read stands book for book where the one before stood with the same
// stamps: each book the same one kept, or a document read from the host again whose places
// are the same (its text unchanged where stamps are). Then the places before still hold, book
// numbers included. The old host book is still held in `old` here (freed after this).
int KeepsItsPlaces(Reading *reading)
{
    if (!reading->oldPlaces || reading->reshaped || reading->finalCount != reading->oldLayoutCount)
        return 0;
    for (size_t i = 0; i < reading->finalCount; ++i) {
        ShelfBook *now = reading->final[i];
        ShelfBook *before = reading->oldLayout[i];
        if (now == before)
            continue;
        if (now->state != BookFromHost)
            return 0;
        size_t held = 0;
        while (held < reading->oldCount && reading->old[held] != before)
            ++held;
        if (held == reading->oldCount || before->state != BookFromHost)
            return 0;
        const ReaderBook *a = Extras(now), *b = Extras(before);
        if (!SameUnits(a->upperPath, b->upperPath) || a->placeCount != b->placeCount)
            return 0;
        for (size_t k = 0; k < a->placeCount; ++k)
            if (a->places[k].key != b->places[k].key || a->places[k].pin != b->places[k].pin)
                return 0;
    }
    return 1;
}

DWORD WINAPI Lead(void *parameter)
{
    Reading *reading = (Reading *)parameter;
    FoundFile *found = NULL;
    size_t count = 0, room = 0;
    wchar_t path[PathUnits];
    TextCopy(path, PathUnits, reading->base);
    Walk(reading, path, TextLength(path), &found, &count, &room);
    if (count > 1)
        qsort(found, count, sizeof *found, CompareFound);
    int ok = !reading->stop && LayOutSlots(reading, found, count);
    free(found);
    if (ok) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        DWORD threads = system.dwNumberOfProcessors < 4 ? system.dwNumberOfProcessors : 4;
        if (threads < 1)
            threads = 1;
        HANDLE workers[4];
        DWORD started = 0;
        // This thread reads too, beside the others it starts.
        for (DWORD t = 1; t < threads; ++t) {
            workers[started] = CreateThread(NULL, 0, Work, reading, 0, NULL);
            if (workers[started])
                ++started;
        }
        Work(reading);
        if (started)
            WaitForMultipleObjects(started, workers, TRUE, INFINITE);
        for (DWORD t = 0; t < started; ++t)
            CloseHandle(workers[t]);
    }
    if (ok && !reading->stop) {
        unsigned char *buffer = NULL;
        size_t bufferRoom = 0;
        AddOutsideTargets(reading, &buffer, &bufferRoom);
        free(buffer);
        if (reading->final && !reading->stop && KeepsItsPlaces(reading)) {
            reading->places = reading->oldPlaces;
            reading->placeCount = reading->oldPlaceCount;
            reading->oldPlaces = NULL;
        } else if (reading->final && !reading->stop) {
            Shelf shelf = {reading->final, reading->finalCount, reading->finalCount, NULL, 0};
            if (MergePlaces(&shelf)) {
                reading->places = shelf.places;
                reading->placeCount = shelf.placeCount;
            }
        }
    }
    if (!reading->stop) {
        // The books the files no longer need: only this thread sees them now.
        for (size_t i = 0; i < reading->oldCount; ++i) {
            DeleteBook(reading->old[i]);
            reading->old[i] = NULL;
        }
    }
    // Once `finished` is set the editor's thread may free the reading without waiting for
    // this thread's end: nothing of it is touched after that.
    HMODULE module = reading->module;
    HWND notify = reading->notify;
    UINT message = reading->message;
    WPARAM done = (WPARAM)Published(&reading->filesDone);
    LPARAM filesFound = (LPARAM)reading->slotCount;
    InterlockedExchange(&reading->finished, 1);
    if (notify)
        PostMessageW(notify, message, done, filesFound);
    // The module stays loaded until this thread is out of its code, even when the host
    // unloads the plug-in while the reading runs.
    FreeLibraryAndExitThread(module, 0);
    return 0;
}

// --- ownership on the editor's thread ---------------------------------------------------

// Books gathered for the next reading to keep.
struct BookPile {
    ShelfBook **books;
    size_t count, room;
    int lost; // a book could not be piled (it was freed)
    ShelfBook **layout; // the shelf's order and places, for the next reading to compare
    size_t layoutCount;
    StampPlace *places;
    size_t placeCount;
};

void Pile(BookPile *pile, ShelfBook *book)
{
    if (!book)
        return;
    if (pile->count == pile->room) {
        size_t bigger = pile->room ? pile->room * 2 : 64;
        ShelfBook **grown = (ShelfBook **)realloc(pile->books, bigger * sizeof(ShelfBook *));
        if (!grown) {
            DeleteBook(book);
            pile->lost = 1;
            return;
        }
        pile->books = grown;
        pile->room = bigger;
    }
    pile->books[pile->count++] = book;
}

void InstallFinished()
{
    Reading *reading = Current;
    if (!reading || !reading->finished || !reading->leader)
        return;
    CloseHandle(reading->leader); // it has ended its work and touches the reading no more
    reading->leader = NULL;
    if (reading->stop)
        return;
    Installed.books = reading->final ? reading->final : reading->slots;
    Installed.count = reading->final ? reading->finalCount : reading->slotCount;
    Installed.capacity = Installed.count;
    Installed.places = reading->places;
    Installed.placeCount = reading->placeCount;
    if (reading->final)
        free(reading->slots);
    reading->slots = NULL;
    reading->final = NULL;
    reading->places = NULL;
    FilesReadLastTime = (size_t)reading->filesRead;
    View = Installed;
    Ready = Installed.count;
}

// Stops the reading running (joining its threads) and gathers every whole book into `pile`
// (when given; else frees them); the shelf is empty afterwards.
void EndReading(BookPile *pile)
{
    Reading *reading = Current;
    if (reading) {
        if (reading->leader && !reading->finished) {
            InterlockedExchange(&reading->stop, 1);
        }
        if (reading->leader && !reading->stop) {
            InstallFinished();
        } else if (reading->leader) {
            WaitForSingleObject(reading->leader, INFINITE);
            CloseHandle(reading->leader);
            reading->leader = NULL;
        }
    }
    for (size_t i = 0; i < Installed.count; ++i) {
        if (pile)
            Pile(pile, Installed.books[i]);
        else
            DeleteBook(Installed.books[i]);
    }
    if (pile && !pile->lost && Installed.count && Installed.places) {
        pile->layout = Installed.books;
        pile->layoutCount = Installed.count;
        pile->places = Installed.places;
        pile->placeCount = Installed.placeCount;
    } else {
        free(Installed.books);
        free(Installed.places);
    }
    memset(&Installed, 0, sizeof Installed);
    if (reading) {
        // What a stopped reading left: its whole books and the old ones it did not take.
        ShelfBook **books = reading->final ? reading->final : reading->slots;
        size_t count = reading->final ? reading->finalCount : reading->slotCount;
        for (size_t i = 0; books && i < count; ++i) {
            int whole = i >= reading->slotCount || reading->done[i];
            if (pile && whole && books[i]->state == BookRead)
                Pile(pile, books[i]);
            else
                DeleteBook(books[i]);
        }
        if (reading->final)
            free(reading->slots);
        free(books);
        free(reading->places);
        for (size_t i = 0; i < reading->oldCount; ++i) {
            if (pile)
                Pile(pile, reading->old[i]);
            else
                DeleteBook(reading->old[i]);
        }
        free(reading->old);
        free(reading->oldLayout);
        free(reading->oldPlaces);
        FreeUpperTable(&reading->oldTable);
        for (size_t d = 0; d < reading->documentCount; ++d)
            free(reading->documents[d].text);
        free(reading->documents);
        free((void *)reading->done);
        free(reading->toRead);
        if (reading->hostText)
            for (size_t i = 0; i < reading->slotCount; ++i)
                free(reading->hostText[i]);
        free(reading->hostText);
        free(reading->hostUnits);
        free(reading);
        Current = NULL;
    }
    memset(&View, 0, sizeof View);
    Ready = 0;
}

struct WindowSearch {
    wchar_t className[64];
    HWND editor;
    HWND *windows;
    size_t count, room;
};

BOOL CALLBACK CollectEditor(HWND window, LPARAM parameter)
{
    WindowSearch *search = (WindowSearch *)parameter;
    wchar_t name[64];
    if (window == search->editor || !GetClassNameW(window, name, 64) ||
        CompareStringOrdinal(name, -1, search->className, -1, TRUE) != CSTR_EQUAL)
        return TRUE;
    if (search->count == search->room) {
        size_t bigger = search->room * 2;
        HWND *grown = (HWND *)realloc(search->windows, bigger * sizeof(HWND));
        if (!grown)
            return FALSE;
        search->windows = grown;
        search->room = bigger;
    }
    search->windows[search->count++] = window;
    return TRUE;
}

// 1 when `path` is a *.stk file inside the base folder.
int OnShelf(const wchar_t *path, const wchar_t *base)
{
    size_t b = TextLength(base), n = TextLength(path);
    return b > 0 && n > b + 1 && PathHasPrefix(path, base, b) && path[b] == '\\' && EndsInStk(path, n);
}

// The host's documents of the shelf (the editor and the other editor windows of its thread),
// their texts read now on the editor's thread.
int ReadHostDocuments(Reading *reading, HWND editor)
{
    if (!editor || !IsWindow(editor))
        return 1;
    WindowSearch search;
    search.editor = editor;
    search.room = 8;
    search.count = 0;
    search.windows = (HWND *)malloc(search.room * sizeof(HWND));
    if (!search.windows)
        return 0;
    search.windows[search.count++] = editor;
    if (GetClassNameW(editor, search.className, 64))
        EnumThreadWindows(GetWindowThreadProcessId(editor, NULL), CollectEditor, (LPARAM)&search);
    reading->documents = (HostDocument *)calloc(search.count, sizeof(HostDocument));
    if (!reading->documents) {
        free(search.windows);
        return 0;
    }
    for (size_t w = 0; w < search.count; ++w) {
        wchar_t path[MAX_PATH], full[PathUnits];
        if (GetFilePath(path, search.windows[w]) != PathRead)
            continue;
        DWORD length = GetFullPathNameW(path, PathUnits, full, NULL);
        if (length == 0 || length >= PathUnits || !OnShelf(full, reading->base))
            continue;
        int twice = 0;
        for (size_t d = 0; d < reading->documentCount; ++d)
            twice |= CompareStringOrdinal(reading->documents[d].path, -1, full, -1, TRUE) == CSTR_EQUAL;
        if (twice)
            continue;
        HostDocument &document = reading->documents[reading->documentCount];
        if (!ReadHostText(search.windows[w], &document.text, &document.units))
            continue;
        TextCopy(document.path, PathUnits, full);
        ++reading->documentCount;
    }
    free(search.windows);
    return 1;
}

} // namespace

int DecodeShelfFile(const unsigned char *bytes, size_t size, TextUnit **text, size_t *units)
{
    *text = NULL;
    *units = 0;
    if (size > LargestFile)
        return 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        size_t n = (size - 2) / 2;
        TextUnit *out = (TextUnit *)malloc((n + 1) * sizeof(TextUnit));
        if (!out)
            return 0;
        memcpy(out, bytes + 2, n * sizeof(TextUnit));
        out[n] = 0;
        *text = out;
        *units = n;
        return 1;
    }
    TextUnit *out = (TextUnit *)malloc((size + 1) * sizeof(TextUnit));
    if (!out)
        return 0;
    size_t n = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // Marked as UTF-8: taken as such whatever it holds (an ill-formed byte becomes U+FFFD,
        // as the system converts it).
        int multi = 0;
        if (!DecodeStrictUtf8(bytes + 3, size - 3, out, &n, &multi)) {
            int got = MultiByteToWideChar(CP_UTF8, 0, (const char *)bytes + 3, (int)(size - 3), out, (int)size);
            n = got > 0 ? (size_t)got : 0;
        }
    } else {
        int multi = 0;
        // Well-formed UTF-8 holding no multi-byte sequence is ASCII, which code page 932 reads
        // alike unit for unit: what the strict decoding wrote stands.
        if (!DecodeStrictUtf8(bytes, size, out, &n, &multi))
            n = DecodeCp932(bytes, size, out);
    }
    out[n] = 0;
    *text = out; // the index gives back the room left over
    *units = n;
    return 1;
}

int StartShelfReading(const wchar_t *baseFolder, HWND editor, HWND notify, UINT message)
{
    BookPile pile = {NULL, 0, 0, 0, NULL, 0, NULL, 0};
    // The books name their targets through the base folder: under another one none is kept.
    int sameBase = Current && CompareStringOrdinal(Current->base, -1, baseFolder, -1, TRUE) == CSTR_EQUAL;
    EndReading(sameBase ? &pile : NULL);
    Reading *reading = (Reading *)calloc(1, sizeof(Reading));
    if (!reading) {
        for (size_t i = 0; i < pile.count; ++i)
            DeleteBook(pile.books[i]);
        free(pile.books);
        free(pile.layout);
        free(pile.places);
        return 0;
    }
    Current = reading;
    reading->old = pile.books;
    reading->oldCount = pile.count;
    reading->oldLayout = pile.layout;
    reading->oldLayoutCount = pile.layoutCount;
    reading->oldPlaces = pile.places;
    reading->oldPlaceCount = pile.placeCount;
    TextCopy(reading->base, PathUnits, baseFolder);
    reading->notify = notify;
    reading->message = message;
    reading->lastPost = (LONG)GetTickCount();
    int ok = MakeUpperTable(&reading->oldTable, pile.count);
    for (size_t i = 0; ok && i < pile.count; ++i)
        InsertUpper(&reading->oldTable, Extras(pile.books[i])->upperPath, Extras(pile.books[i])->upperHash, i);
    ok = ok && ReadHostDocuments(reading, editor);
    if (ok)
        ok = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)(void *)Lead, &reading->module);
    if (ok) {
        reading->leader = CreateThread(NULL, 0, Lead, reading, 0, NULL);
        ok = reading->leader != NULL;
        if (!ok)
            FreeLibrary(reading->module);
    }
    if (!ok) {
        EndReading(NULL);
        return 0;
    }
    return 1;
}

const Shelf &CurrentShelf()
{
    ShelfBooksReady();
    return View;
}

size_t ShelfBooksReady()
{
    Reading *reading = Current;
    if (!reading || !reading->leader)
        return Ready;
    size_t count = __atomic_load_n(&reading->slotCount, __ATOMIC_ACQUIRE);
    if (count == 0)
        return 0;
    while (Ready < count && Published(&reading->done[Ready]))
        ++Ready;
    View.books = reading->slots;
    View.count = Ready;
    View.capacity = count;
    View.places = NULL;
    View.placeCount = 0;
    return Ready;
}

size_t ShelfFilesFound()
{
    Reading *reading = Current;
    return reading ? __atomic_load_n(&reading->slotCount, __ATOMIC_ACQUIRE) : 0;
}

int ShelfReadingDone()
{
    Reading *reading = Current;
    if (!reading)
        return 0;
    if (reading->leader) {
        if (!Published(&reading->finished))
            return 0;
        InstallFinished();
    }
    return !reading->stop;
}

size_t ShelfFilesReadLastTime() { return FilesReadLastTime; }

int RereadHostDocument(HWND editor)
{
    Reading *reading = Current;
    if (!reading || reading->leader || reading->stop)
        return 0;
    wchar_t path[MAX_PATH];
    if (GetFilePath(path, editor) != PathRead)
        return 0;
    long at = FindBook(Installed, path, SameName);
    if (at < 0 || Installed.books[at]->outside)
        return 0;
    TextUnit *text = NULL;
    size_t units = 0;
    if (!ReadHostText(editor, &text, &units))
        return 0;
    ShelfBook *book = Installed.books[at];
    FreeBookIndex(book);
    book->state = BookFromHost;
    int ok = IndexBookText(book, text, units);
    if (!ok)
        book->state = BookUnreadable;
    // The stamps of the book moved: its places made again, the shelf's merged anew.
    MakeExtras(book, Current->base);
    MergePlaces(&Installed);
    View = Installed;
    return ok;
}

void ReleaseShelf()
{
    EndReading(NULL);
    free(Cp932); // no reading thread is left to use it
    Cp932 = NULL;
}
