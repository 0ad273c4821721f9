// The hand-over block as any process that knows its name sees it: one paging-file mapping per
// build, its text at the start and its record in the last allocation unit. Written from the
// layout alone, for the tests and for programs that stand beside the plug-in without loading
// it (tests/handover/card_forger.cpp).
#pragma once
#include <windows.h>
#include <stddef.h>

#ifdef _WIN64
#define BlockNameOfThisBuild L"QIROORVELMMF.x64"
#define BlockMarkOfThisBuild "QiroOrvel:x64U"
#else
#define BlockNameOfThisBuild L"QIROORVELMMF.x86"
#define BlockMarkOfThisBuild "QiroOrvel:x86U"
#endif

// Reserved whole by whoever makes the block; each holder commits the pages it maps.
const size_t BlockReservedBytes = (size_t)256 * 1024 * 1024;
const size_t BlockRecordUnitBytes = 64 * 1024;
const size_t BlockRecordOffset = BlockReservedBytes - BlockRecordUnitBytes;

// The record at BlockRecordOffset, the same 72 bytes in both builds.
struct BlockRecordLayout {
    volatile LONG PendingAction;
    volatile LONG JumpKind;
    volatile LONG TransferSize; // the text's bytes, NUL included
    volatile LONG Writes;
    volatile LONGLONG TextTicket; // the ticket behind the last text stored
    volatile LONGLONG State;      // 0 free; token|3 writing; ticket|1 pending card; ticket|2 being taken
    volatile LONG SenderProcess;
    volatile LONG TakerProcess;
    volatile LONGLONG SenderStart; // creation times (FILETIME as 64 bits) of those processes
    volatile LONGLONG TakerStart;
    volatile LONG WriterProcess;
    LONG Reserved;
    volatile LONGLONG WriterStart;
};
static_assert(sizeof(BlockRecordLayout) == 72, "the record's size in both builds");
static_assert(offsetof(BlockRecordLayout, TransferSize) == 8 && offsetof(BlockRecordLayout, Writes) == 12 &&
                  offsetof(BlockRecordLayout, TextTicket) == 16 && offsetof(BlockRecordLayout, State) == 24 &&
                  offsetof(BlockRecordLayout, SenderProcess) == 32 && offsetof(BlockRecordLayout, TakerProcess) == 36 &&
                  offsetof(BlockRecordLayout, SenderStart) == 40 && offsetof(BlockRecordLayout, TakerStart) == 48 &&
                  offsetof(BlockRecordLayout, WriterProcess) == 56 && offsetof(BlockRecordLayout, WriterStart) == 64,
              "the record's fields where both builds put them");

const LONGLONG BlockStateFree = 0;
const LONGLONG BlockStatePendingBit = 1;
const LONGLONG BlockStateTakingBit = 2;
const LONGLONG BlockStateWriting = 3; // in the low bits, a writer's token above them
const LONGLONG BlockStateLowBits = 3;

// The text at offset 0: UTF-16 units, a NUL unit, the writer's mark (with its NUL), then this
// target, copied as bytes (behind a text of odd length it is unaligned).
struct BlockTargetLayout {
    LONGLONG Ticket;
    wchar_t Path[MAX_PATH];
};
const size_t BlockMarkBytes = sizeof BlockMarkOfThisBuild;
static_assert(BlockMarkBytes == 15 && sizeof(BlockTargetLayout) == 8 + 2 * MAX_PATH,
              "the mark and the target as both builds write them");
