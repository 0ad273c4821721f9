// The hand-over record as a test holds it: the record unit of this build's named block, which
// every process of this build that opens the block by name sees.
#pragma once
#include <windows.h>
#include <stddef.h>

#include "handover/block_layout.h"
#include "handover/shared_handover.h"

// The plug-in's own view of the record and the layout agree on the fields a test sets.
static_assert(offsetof(SharedHandoverRecord, PendingAction) == offsetof(BlockRecordLayout, PendingAction) &&
                  offsetof(SharedHandoverRecord, JumpKind) == offsetof(BlockRecordLayout, JumpKind) &&
                  offsetof(SharedHandoverRecord, TransferSize) == offsetof(BlockRecordLayout, TransferSize) &&
                  sizeof(SharedHandoverRecord) <= sizeof(BlockRecordLayout),
              "the record as the plug-in and the block's layout see it");

// Opens this build's block, or makes it as its first holder makes it (reserved whole, so the
// record is there before any plug-in ran), and maps and commits the record's unit. Held for
// the test's life: the block lasts while any process holds it.
class BlockRecord {
public:
    BlockRecord()
    {
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                                      (DWORD)BlockReservedBytes, BlockNameOfThisBuild);
        if (!mapping_)
            return;
        unit_ = (char *)MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, (DWORD)BlockRecordOffset,
                                      BlockRecordUnitBytes);
        if (unit_ && !VirtualAlloc(unit_, BlockRecordUnitBytes, MEM_COMMIT, PAGE_READWRITE)) {
            UnmapViewOfFile(unit_);
            unit_ = NULL;
        }
    }
    ~BlockRecord()
    {
        if (unit_)
            UnmapViewOfFile(unit_);
        if (mapping_)
            CloseHandle(mapping_);
    }
    BlockRecord(const BlockRecord &) = delete;
    BlockRecord &operator=(const BlockRecord &) = delete;

    // Null when the block cannot be had (an object of its name that is no such block).
    SharedHandoverRecord *Get() const { return (SharedHandoverRecord *)unit_; }
    BlockRecordLayout *Layout() const { return (BlockRecordLayout *)unit_; }

private:
    HANDLE mapping_ = NULL;
    char *unit_ = NULL;
};

// ActionTestInsert of the test build (the test program links the shipped code).
const LONG TestInsertCode = 99;
// ActionTestLaunch of the test build: starts a host on the path the block holds.
const LONG TestLaunchCode = 98;
// ActionTestPass of the test build: hands the caret's card over to the path the block holds,
// with the insert code, to a host it starts.
const LONG TestPassCode = 97;
