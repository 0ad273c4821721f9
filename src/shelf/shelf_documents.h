// The shelf's documents open in this host: the editor window and the other editor windows of
// its thread whose file is on the shelf, their texts read through the host on the editor's
// thread, unsaved changes included, for the reading threads to index in place of the file.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "base/text_types.h"

// A document read from the host, waiting for a worker to index it.
struct HostDocument {
    wchar_t path[PathUnits];
    wchar_t upper[PathUnits];
    uint32_t hash;
    TextUnit *text;
    size_t units;
    int taken; // its book has a slot
};

// The whole text of a host document, lines joined with CR LF, read line by line so that its
// caret and selection stay where the user left them. 0 when memory ran out.
int ReadHostText(HWND window, TextUnit **text, size_t *units);

// The documents of `editor` and the other editor windows of its thread that are on the shelf
// under `shelfRoot` (IsShelfFile), each file once, into *documents (calloc'ed, *count of them,
// their paths full and their texts read); none without an editor. 0 when memory ran out.
int ReadShelfDocuments(HWND editor, const TextUnit *shelfRoot, HostDocument **documents, size_t *count);
