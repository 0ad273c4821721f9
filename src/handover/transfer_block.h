// The named block "QIROORVELMMF" that carries one text from a sender to the window of another
// host (a hand-over). Only a sender that is about to set a pending code and start a host
// writes it; a command that acts within its own document holds its text in its own memory
// (handover/held_text.h).
#pragma once
#include <stddef.h>

#define TransferBlockName "QIROORVELMMF"

// The most a text with its NUL may take: reserved by whoever makes the block, committed and
// mapped only as far as a text needs.
const size_t TransferBlockBytes = (size_t)256 * 1024 * 1024;

// The writers return the stored text's length plus one (the value for TransferSize), or 0
// when nothing was stored: then nothing was cut either, and the sender sets no code and
// starts nothing. A text too large for the block is refused with a status message.
int PutSelectionToTransfer(int cut);
int PutTextToTransfer(const char *text);
int PutClipboardToTransfer();

// The readers use the block's text only when its length plus one is `size` (TransferSize):
// a text of another length was replaced by another writer, and nothing is inserted or read.
int InsertTransfer(int size);
int ReadTransfer(int size, char *buffer, size_t capacity);
