// A process that does at the hand-over block what a sender does, knowing only what any program
// can know of it: the block's name, the writers' mark and the layouts (handover/block_layout.h).
// It loads no plug-in and holds no ticket of a real pass: it makes its own.
//
//   card_forger TARGET_PATH TEXT [MODE [SECONDS]]
//
// TEXT and TARGET_PATH are read from the UTF-16 command line, so a starter that passes a wide
// command line (CreateProcessW) gives any character, line breaks too. Every mode but `over`
// first waits (at most 10 s) until the block is free and holds it as a writer meanwhile; then
// it writes TEXT, its NUL, this build's mark and {its own ticket, TARGET_PATH made absolute}
// at the block's start, and TransferSize. Then by MODE:
//   card (the default)  a card pending under its own ticket: State, the sender and the writer
//                       (this process and its creation time), TextTicket, PendingAction 1
//   memo                a memo arrival: TextTicket, the writer, PendingAction 2; the block free
//   over                nothing more: the text written over whatever the record says is on
//                       its way, its tickets and State left as they are
//   take                no text: waits (at most 10 s) for a card pending in the block, takes it
//                       as a receiving window does (pending to being taken, itself as the
//                       taker) and ends there, as a receiver that crashed while inserting
// It stays SECONDS (default 0) with the block held, so it lives on as a sender, then ends.
// Exit code 0; 1 arguments it does not know; 2 the block cannot be opened (no such object,
// or one of its name that is no such block); 3 the block did not come free within 10 s.
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include <string>

#include "handover/block_layout.h"

namespace {

const int Done = 0, BadArguments = 1, NoBlock = 2, BlockBusy = 3;

LONGLONG ProcessStart()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return (LONGLONG)(((ULONGLONG)created.dwHighDateTime << 32) | created.dwLowDateTime);
}

// Not a real pass's: mixed from the clock and the process id, never 0, low bits clear so that
// they can carry the block's state beside it.
LONGLONG OwnTicket()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    ULONGLONG x = (ULONGLONG)counter.QuadPart ^ ((ULONGLONG)GetCurrentProcessId() << 40) ^ GetTickCount64();
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    LONGLONG ticket = (LONGLONG)(x & ~(ULONGLONG)BlockStateLowBits);
    return ticket ? ticket : 4;
}

// Holds the block as a writer: free to writing under this writer's token, waited for as long
// as another holds it, at most 10 s.
bool ClaimFreeBlock(BlockRecordLayout *record, LONGLONG token)
{
    ULONGLONG end = GetTickCount64() + 10000;
    for (;;) {
        if (InterlockedCompareExchange64(&record->State, token | BlockStateWriting, BlockStateFree) ==
            BlockStateFree)
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(5);
    }
}

// The text, its NUL, the mark and the target at the block's start, committed as every holder
// commits what it maps. False when the view cannot be had.
bool WriteText(HANDLE block, const std::wstring &text, LONGLONG ticket, const std::wstring &path)
{
    size_t textBytes = (text.size() + 1) * sizeof(wchar_t);
    size_t bytes = textBytes + BlockMarkBytes + sizeof(BlockTargetLayout);
    char *view = (char *)MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
    if (!view)
        return false;
    bool written = VirtualAlloc(view, bytes, MEM_COMMIT, PAGE_READWRITE) != NULL;
    if (written) {
        memcpy(view, text.c_str(), textBytes);
        memcpy(view + textBytes, BlockMarkOfThisBuild, BlockMarkBytes);
        BlockTargetLayout target = {};
        target.Ticket = ticket;
        memcpy(target.Path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        memcpy(view + textBytes + BlockMarkBytes, &target, sizeof target);
    }
    UnmapViewOfFile(view);
    return written;
}

int Forge(const std::wstring &target, const std::wstring &text, const std::wstring &mode, DWORD seconds)
{
    if (mode != L"card" && mode != L"memo" && mode != L"over" && mode != L"take")
        return BadArguments;
    wchar_t full[MAX_PATH] = L"";
    DWORD units = GetFullPathNameW(target.c_str(), MAX_PATH, full, NULL);
    if (units == 0 || units >= MAX_PATH)
        return BadArguments;
    std::wstring path = full;

    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                                      (DWORD)BlockReservedBytes, BlockNameOfThisBuild);
    if (!block)
        return NoBlock;
    char *unit = (char *)MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, (DWORD)BlockRecordOffset,
                                       BlockRecordUnitBytes);
    if (!unit || !VirtualAlloc(unit, BlockRecordUnitBytes, MEM_COMMIT, PAGE_READWRITE)) {
        if (unit)
            UnmapViewOfFile(unit);
        CloseHandle(block);
        return NoBlock;
    }
    BlockRecordLayout *record = (BlockRecordLayout *)unit;
    const LONGLONG ticket = OwnTicket();
    const LONG self = (LONG)GetCurrentProcessId();
    const LONGLONG start = ProcessStart();

    int result = Done;
    if (mode == L"take") {
        result = BlockBusy;
        for (ULONGLONG end = GetTickCount64() + 10000; GetTickCount64() < end; Sleep(5)) {
            LONGLONG state = InterlockedCompareExchange64(&record->State, 0, 0);
            if ((state & BlockStateLowBits) != BlockStatePendingBit)
                continue;
            LONGLONG taking = (state & ~BlockStateLowBits) | BlockStateTakingBit;
            if (InterlockedCompareExchange64(&record->State, taking, state) == state) {
                InterlockedExchange64(&record->TakerStart, start);
                InterlockedExchange(&record->TakerProcess, self);
                result = Done;
                break;
            }
        }
    } else if (mode == L"over") {
        if (WriteText(block, text, ticket, path))
            InterlockedExchange(&record->TransferSize, (LONG)((text.size() + 1) * sizeof(wchar_t)));
        else
            result = NoBlock;
    } else if (!ClaimFreeBlock(record, ticket)) {
        result = BlockBusy;
    } else if (!WriteText(block, text, ticket, path)) {
        InterlockedExchange64(&record->State, BlockStateFree);
        result = NoBlock;
    } else {
        InterlockedExchange(&record->TransferSize, (LONG)((text.size() + 1) * sizeof(wchar_t)));
        InterlockedIncrement(&record->Writes);
        InterlockedExchange64(&record->TextTicket, ticket);
        InterlockedExchange(&record->WriterProcess, self);
        InterlockedExchange64(&record->WriterStart, start);
        if (mode == L"card") {
            InterlockedExchange(&record->SenderProcess, self);
            InterlockedExchange64(&record->SenderStart, start);
            InterlockedExchange64(&record->State, (ticket & ~BlockStateLowBits) | BlockStatePendingBit);
            InterlockedExchange(&record->PendingAction, 1);
        } else {
            InterlockedExchange64(&record->State, BlockStateFree);
            InterlockedExchange(&record->PendingAction, 2);
        }
    }
    if (result == Done)
        Sleep(seconds * 1000);
    UnmapViewOfFile(unit);
    CloseHandle(block);
    return result;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3 || argc > 5)
        return BadArguments;
    std::wstring mode = argc >= 4 ? argv[3] : L"card";
    DWORD seconds = argc >= 5 ? (DWORD)_wtoi(argv[4]) : 0;
    int result = Forge(argv[1], argv[2], mode, seconds);
    LocalFree(argv);
    return result;
}
