#include "shelf/shelf_reader.h"

#include <stdlib.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/growing_block.h"
#include "base/hash_table.h"
#include "base/text_core.h"
#include "host/host_editor.h"
#include "shelf/shelf_books.h"
#include "shelf/shelf_decode.h"
#include "shelf/shelf_documents.h"

namespace {

int SameName(const TextUnit *a, const TextUnit *b) { return SameFilePath(a, b); }

uint64_t FileTimeValue(const FILETIME &time) { return ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime; }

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
    HashTable oldTable; // the old books by their paths in capitals (InsertUpper)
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

// Finds every *.stk file under `folder` (its path in `path`, `length` units), mount points and
// symbolic links not followed (WalksInto).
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
            if (WalksInto(data.dwFileAttributes, data.dwReserved0))
                Walk(reading, path, length + 1 + nameLength, found, count, room);
        } else if (EndsInStk(name, nameLength)) {
            if (*count == *room && !ReserveElements((void **)found, room, *count + 1, sizeof(FoundFile), 256))
                continue;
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
    HashTable hosts = {NULL, 0};
    if (!MakeHashTable(&hosts, reading->documentCount))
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
        FreeHashTable(&hosts);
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
            FreeHashTable(&hosts);
            return 0;
        }
        reading->slots[slot++] = book;
    }
    FreeHashTable(&hosts);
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
    size_t capacity = 0, total = count;
    ShelfBook **books = NULL;
    if (!ReserveElements((void **)&books, &capacity, count + 1, sizeof(ShelfBook *), count + 16))
        return 0;
    memcpy(books, reading->slots, count * sizeof(ShelfBook *));
    reading->final = books;
    reading->finalCount = total;
    size_t targets = 0;
    for (size_t b = 0; b < count; ++b)
        targets += Extras(books[b])->targetCount;
    HashTable known = {NULL, 0};
    if (!MakeHashTable(&known, count + targets + 1))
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
            // A share would be connected to with the user's credentials, a device acted on:
            // only a file on a local drive is asked about.
            if (PathReachOnSystem(path) != PathLocal)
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
            if (!AppendElement(&books, &total, &capacity, outside, count + 16)) {
                DeleteBook(outside);
                ok = 0;
                break;
            }
            reading->final = books;
            reading->finalCount = total;
        }
    }
    FreeHashTable(&known);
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
        if (!SamePlaces(now, before))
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
    if (!AppendElement(&pile->books, &pile->count, &pile->room, book, 64)) {
        DeleteBook(book);
        pile->lost = 1;
    }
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
        FreeHashTable(&reading->oldTable);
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

} // namespace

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
    int ok = MakeHashTable(&reading->oldTable, pile.count);
    for (size_t i = 0; ok && i < pile.count; ++i)
        InsertUpper(&reading->oldTable, Extras(pile.books[i])->upperPath, Extras(pile.books[i])->upperHash, i);
    ok = ok && ReadShelfDocuments(editor, reading->base, &reading->documents, &reading->documentCount);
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
    ReleaseShelfDecoding();
}
