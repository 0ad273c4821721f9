// The shared record of a loaded plug-in DLL, found through its section table: every process
// that loads the same DLL file sees this one copy.
#pragma once
#include <windows.h>
#include <string.h>

#include "handover/shared_handover.h"

inline SharedHandoverRecord *SharedRecordOf(HMODULE module)
{
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
        if (memcmp(section->Name, ".shared", 8) == 0)
            return (SharedHandoverRecord *)(base + section->VirtualAddress);
    return NULL;
}

// ActionTestInsert of the test build (the test program links the shipped code).
const LONG TestInsertCode = 99;
// ActionTestLaunch of the test build: starts a host on the path the block holds.
const LONG TestLaunchCode = 98;
// ActionTestPass of the test build: hands the caret's card over to the path the block holds,
// with the insert code, to a host it starts.
const LONG TestPassCode = 97;
