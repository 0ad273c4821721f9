// The named block "QIROORVELMMF" that carries one text from a sender to the window of another
// host (a hand-over). Only a sender that is about to set a pending code and start a host
// writes it; a command that acts within its own document holds its text in its own memory
// (handover/held_text.h).
//
// The text is UTF-16, ended by a NUL unit and followed by the writer's mark; TransferSize is
// its size in bytes, NUL included. A text marked by an earlier version of the plug-in, or not
// marked at all, is read as ANSI text of the system's code page, as such versions wrote it.
#pragma once
#include <stddef.h>

#define TransferBlockName L"QIROORVELMMF"

// The most a text with its NUL and its mark may take: reserved by whoever makes the block,
// committed and mapped only as far as a text needs.
const size_t TransferBlockBytes = (size_t)256 * 1024 * 1024;

// The writers return the stored text's size (the value for TransferSize), or 0 when nothing
// was stored: then nothing was cut either, and the sender sets no code and starts nothing. A
// text too large for the block is refused with a status message.
int PutSelectionToTransfer(int cut);
int PutTextToTransfer(const wchar_t *text);
int PutClipboardToTransfer();

// The readers use the block's text only when its size is `size` (TransferSize): a text of
// another size was replaced by another writer, and nothing is inserted or read.
int InsertTransfer(int size);
int ReadTransfer(int size, wchar_t *buffer, size_t capacity);
