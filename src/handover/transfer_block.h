// The named block "QIROORVELMMF" that carries one text between editor windows and processes.
#pragma once
#include <stddef.h>

#define TransferBlockName "QIROORVELMMF"

int PutSelectionToTransfer(int cut);
int PutTextToTransfer(const char *text);
int PutClipboardToTransfer();
int InsertTransfer(int size);
int ReadTransfer(int size, char *buffer, size_t capacity);
