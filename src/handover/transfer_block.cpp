// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "handover/transfer_block.h"

int PutSelectionToTransfer(int) { return 0; }
int PutTextToTransfer(const char *) { return 0; }
int PutClipboardToTransfer() { return 0; }
int InsertTransfer(int) { return 0; }
int ReadTransfer(int, char *buffer, size_t) { buffer[0] = 0; return 0; }
