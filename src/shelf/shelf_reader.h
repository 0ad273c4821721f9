// Reading the shelf: every *.stk file under the base folder (subfolders included) read once
// from disk on worker threads and taken apart (shelf/shelf_index.h), kept for the life of
// the process, so a second opening reads again only files whose size or time changed; the
// documents open in this host are read from the host instead, on the editor's thread.
#pragma once
#include <windows.h>

#include "shelf/shelf_index.h"

// A file's bytes as UTF-16: UTF-8 or UTF-16LE when it begins with that byte order mark;
// UTF-8 when the bytes are valid UTF-8 holding at least one multi-byte sequence; else code
// page 932 (a lead byte left at the very end is left out). Into a malloc'ed text of *units
// units (NUL-ended); 0 when memory ran out.
int DecodeShelfFile(const unsigned char *bytes, size_t size, TextUnit **text, size_t *units);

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
