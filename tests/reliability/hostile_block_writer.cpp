// Another process at this build's named block, for the hostile-input tests: a writer that
// keeps rewriting the block without the writers' rules while the test's reader reads it, a
// holder that has made an object of that name which is no block of the plug-in's, or a writer
// held up while it holds the block. (The rewriting by the plug-in's own writer is done by the
// test program itself: a reader takes such a text only from a writer of its own program.)
//
//   hostile_block_writer garble SECONDS UNITS PATH    the bytes of the text area rewritten
//       without the writers' rules: a text for PATH of UNITS 'v' units with no ticket, the
//       same without its NUL, ended early, with the other build's mark, as random bytes, as
//       ANSI without a NUL
//   hostile_block_writer hold KIND SECONDS            an object of the block's name made first
//       and held: "small" (a 4 KiB mapping without a NUL), "event" (no mapping at all)
//   hostile_block_writer writing SECONDS              a writer that claims the block as the
//       plug-in's writers do and is held up there (a slow disk, a suspended process), then
//       gives it back only if it still holds it
//
// The event "QiroHostileWriterReady" is set once the first text is in place (or the object
// made); the program ends when the event "QiroHostileWriterStop" is set or after SECONDS,
// exit code 0, or 2 for arguments it does not know.
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "handover/shared_handover.h"
#include "handover/transfer_block.h"

namespace {

const wchar_t ReadyEventName[] = L"QiroHostileWriterReady";
const wchar_t StopEventName[] = L"QiroHostileWriterStop";

// Set by the reader once it has seen enough: the writer's SECONDS are only its limit.
bool StopAsked()
{
    static HANDLE stop = CreateEventW(NULL, TRUE, FALSE, StopEventName);
    return stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
}

#ifdef _WIN64
const char OwnMark[] = "QiroOrvel:x64U";
const char OtherMark[] = "QiroOrvel:x86U";
#else
const char OwnMark[] = "QiroOrvel:x86U";
const char OtherMark[] = "QiroOrvel:x64U";
#endif
const size_t PathUnitsOfTarget = MAX_PATH;

// The block as its writers lay it out: the text, its NUL, the writer's mark, the target.
void PutMarkedText(char *block, const std::wstring &text, const char *mark, const std::wstring &path)
{
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    memcpy(block, text.c_str(), bytes);
    memcpy(block + bytes, mark, sizeof OwnMark);
    ULONGLONG ticket = 0;
    memcpy(block + bytes + sizeof OwnMark, &ticket, sizeof ticket);
    wchar_t target[PathUnitsOfTarget] = {0};
    wcsncpy(target, path.c_str(), PathUnitsOfTarget - 1);
    memcpy(block + bytes + sizeof OwnMark + sizeof ticket, target, sizeof target);
}

void SignalReady()
{
    HANDLE ready = CreateEventW(NULL, TRUE, FALSE, ReadyEventName);
    if (ready) {
        SetEvent(ready);
        // Kept open to the end, so a reader that looks late still finds it set.
    }
}

int Garble(DWORD seconds, size_t units, const std::wstring &path)
{
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                                        (DWORD)TransferBlockBytes, TransferBlockName);
    size_t area = (units + 1) * sizeof(wchar_t) + 4096;
    char *block = mapping ? (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, area) : NULL;
    if (!block || !VirtualAlloc(block, area, MEM_COMMIT, PAGE_READWRITE))
        return 3;
    std::wstring valid(units, L'v');
    std::wstring unended(units + 1, L'v');
    std::wstring early = valid;
    early[units / 2] = 0;
    bool signalled = false;
    unsigned seed = GetCurrentProcessId();
    ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    for (unsigned round = 0; GetTickCount64() < end && !StopAsked(); ++round) {
        switch (round % 6) {
        case 0:
            PutMarkedText(block, valid, OwnMark, path);
            break;
        case 1: // the NUL's place holds a unit: the text runs on into the mark
            PutMarkedText(block, valid, OwnMark, path);
            memcpy(block, unended.c_str(), unended.size() * sizeof(wchar_t));
            break;
        case 2:
            PutMarkedText(block, early, OwnMark, path);
            break;
        case 3:
            PutMarkedText(block, valid, OtherMark, path);
            break;
        case 4:
            for (size_t i = 0; i < area; ++i) {
                seed = seed * 1103515245u + 12345u;
                block[i] = (char)(seed >> 16);
            }
            break;
        case 5:
            memset(block, 'a', area);
            break;
        }
        if (!signalled) {
            SignalReady();
            signalled = true;
        }
    }
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    return 0;
}

int Hold(const std::wstring &kind, DWORD seconds)
{
    HANDLE held = NULL;
    if (kind == L"small") {
        held = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 4096, TransferBlockName);
        char *view = held ? (char *)MapViewOfFile(held, FILE_MAP_ALL_ACCESS, 0, 0, 0) : NULL;
        if (view) {
            memset(view, 'x', 4096);
            UnmapViewOfFile(view);
        }
    } else if (kind == L"event") {
        held = CreateEventW(NULL, TRUE, FALSE, TransferBlockName);
    } else {
        return 2;
    }
    if (!held)
        return 3;
    SignalReady();
    Sleep(seconds * 1000);
    CloseHandle(held);
    return 0;
}

int HeldUpWriter(DWORD seconds)
{
    SharedHandoverRecord &record = SharedHandover;
    const LONGLONG token = ((LONGLONG)GetCurrentProcessId() << 8) | StateWriting;
    if (InterlockedCompareExchange64(&record.State, token, FreeBlock) != FreeBlock)
        return 3;
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    record.WriterProcess = (LONG)GetCurrentProcessId();
    record.WriterStart = (LONGLONG)(((ULONGLONG)created.dwHighDateTime << 32) | created.dwLowDateTime);
    SignalReady();
    for (ULONGLONG end = GetTickCount64() + seconds * 1000ULL; GetTickCount64() < end && !StopAsked();)
        Sleep(10);
    InterlockedCompareExchange64(&record.State, FreeBlock, token);
    return 0;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 2;
    std::wstring mode = argv[1];
    if (mode == L"writing")
        return HeldUpWriter((DWORD)_wtoi(argv[2]));
    if (argc < 4)
        return 2;
    if (mode == L"hold")
        return Hold(argv[2], (DWORD)_wtoi(argv[3]));
    if (argc < 5)
        return 2;
    DWORD seconds = (DWORD)_wtoi(argv[2]);
    size_t units = (size_t)_wtoi(argv[3]);
    if (units == 0)
        return 2;
    if (mode == L"garble")
        return Garble(seconds, units, argv[4]);
    return 2;
}
