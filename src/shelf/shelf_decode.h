// A notebook's file as UTF-16 text: read whole from disk, then decoded by its byte order
// mark, as strict UTF-8, or as code page 932 the way the system reads it (a table of the code
// page made once, shared by the reading threads).
#pragma once
#include <stddef.h>

#include "base/text_types.h"

// A file's bytes as UTF-16: UTF-8 or UTF-16LE when it begins with that byte order mark;
// UTF-8 when the bytes are valid UTF-8 holding at least one multi-byte sequence; else code
// page 932 (a lead byte left at the very end is left out). Into a malloc'ed text of *units
// units (NUL-ended); 0 when memory ran out or the file is larger than a notebook can be.
int DecodeShelfFile(const unsigned char *bytes, size_t size, TextUnit **text, size_t *units);

// The whole file at `path` into `*buffer` (malloc'ed, `*room` bytes, grown as needed and kept
// by the caller for its next file): *size bytes. 0 when it cannot be opened or read, or is
// larger than a notebook can be.
int ReadShelfFile(const TextUnit *path, unsigned char **buffer, size_t *room, size_t *size);

// Frees the code page table (at unload, once no reading thread is left to use it).
void ReleaseShelfDecoding();
