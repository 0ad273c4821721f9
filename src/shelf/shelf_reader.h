// Reading the shelf: every notebook under the base folder (shelf/shelf_books.h says which)
// read once from disk on worker threads (shelf/shelf_decode.h) and taken apart
// (shelf/shelf_index.h), kept for the life of the process, so a second opening reads again
// only files whose size or time changed; the documents open in this host are read from the
// host instead, on the editor's thread (shelf/shelf_documents.h).
#pragma once
#include <windows.h>

#include "shelf/shelf_answers.h"

// Starts a reading of the shelf under `baseFolder` (no backslash at its end). Runs on the
// editor's thread: first reads the text of every document open in this host (the editor
// window `editor` and the other editor windows of this thread) through the host, then
// finds the files and leaves reading them to worker threads. While they run, `notify`
// receives `message` (posted, wParam files done, lParam files found) now and then and once
// at the end; ShelfReadingDone then answers 1. A reading still running is stopped first.
// 0 when nothing could be started (no memory); the shelf is then empty.
int StartShelfReading(const wchar_t *baseFolder, HWND editor, HWND notify, UINT message);

// The shelf as read so far, on the editor's thread only: books [0, ShelfBooksReady()) are
// whole and stay unchanged until the next StartShelfReading (the workers never move the
// array while they run). ShelfReadingDone answers 1 once the workers have ended; its first
// such answer installs, on the editor's thread, what the workers made last: the outside
// targets (the existing files that index lines name outside the shelf, read as outside
// books) and the stamp places (BuildStampPlaces). Search needs only the books; backlinks and
// link health wait for ShelfReadingDone.
const Shelf &CurrentShelf();
size_t ShelfBooksReady();
size_t ShelfFilesFound();
int ShelfReadingDone();

// The document in `editor` read again through the host into its book (after a repair):
// replaces that book's index. 0 when it is not on the shelf or could not be read.
int RereadHostDocument(HWND editor);

// The files the last reading that ended read from disk (the shelf's and the outside targets'),
// the ones kept unchanged from the reading before not counted.
size_t ShelfFilesReadLastTime();

// Stops the workers and frees the shelf (at unload).
void ReleaseShelf();
