// The plug-in's import table patched after LoadLibrary: the clock it reads, the processes it
// starts and the objects it makes and releases (hostsim/counted_imports.cpp) go through hostsim.
// Only the plug-in module's own entries change; hostsim and the system keep the real functions.
#include "hostsim/plugin_imports.h"

#include "hostsim/plugin_objects.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>

namespace hostsim {

namespace {

// HookPluginImports reads this while it patches, so a clock set after a module was hooked does not
// reach that module unless it is hooked again.
bool frozen = false;
__time64_t frozenTime = 0;
// The same moment as frozenTime, kept as local fields so that FrozenLocalTime needs no conversion;
// SetFrozenClock writes both together.
SYSTEMTIME frozenLocal = {};

// What the plug-in's tick count runs ahead of the system's (the `ticks-ahead` verb).
std::atomic<ULONGLONG> ticksAhead{0};

DWORD WINAPI AheadTickCount() { return GetTickCount() + (DWORD)ticksAhead.load(); }
ULONGLONG WINAPI AheadTickCount64() { return GetTickCount64() + ticksAhead.load(); }

std::mutex startedMutex;
std::vector<std::wstring> started;
// Read at each call of the CreateProcess wrappers, so a change also takes effect for a module that
// is already hooked.
bool logStartsOnly = false;

__time64_t __cdecl FrozenTime64(__time64_t *out)
{
    if (out) *out = frozenTime;
    return frozenTime;
}

__time32_t __cdecl FrozenTime32(__time32_t *out)
{
    __time32_t now = (__time32_t)frozenTime;
    if (out) *out = now;
    return now;
}

void WINAPI FrozenLocalTime(LPSYSTEMTIME out)
{
    if (out) *out = frozenLocal;
}

// UTC is worked out from frozenTime, so it agrees with the local clock: in a zone one hour ahead
// of UTC, a frozen 12:00 gives 11:00 here.
void WINAPI FrozenSystemTime(LPSYSTEMTIME out)
{
    if (!out) return;
    __time64_t t = frozenTime;
    struct tm *utc = _gmtime64(&t);
    SYSTEMTIME s = {};
    if (utc) {
        // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 1 become 2024
        // and 2.
        s.wYear = (WORD)(utc->tm_year + 1900);
        s.wMonth = (WORD)(utc->tm_mon + 1);
        s.wDayOfWeek = (WORD)utc->tm_wday;
        s.wDay = (WORD)utc->tm_mday;
        s.wHour = (WORD)utc->tm_hour;
        s.wMinute = (WORD)utc->tm_min;
        s.wSecond = (WORD)utc->tm_sec;
    }
    *out = s;
}

std::wstring AnsiLine(LPCSTR text)
{
    if (!text) return std::wstring();
    // The length -1 makes the count include the closing null: "abc" gives 4, the string is filled
    // at that size and then cut to 3.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize((size_t)n - 1);
    return out;
}

// A start logged instead of made: the plug-in gets two handles of its own to wait on and close
// (events, on which WaitForInputIdle returns at once), counted as the process and thread it
// asked for.
BOOL LoggedOnly(LPPROCESS_INFORMATION info, const std::wstring &commandLine)
{
    NoteStartedProcess(commandLine);
    if (!info) return TRUE;
    // Manual-reset and signalled from the start, so a wait on it returns at once however often it
    // is repeated, as with a process that has ended.
    info->hProcess = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    info->hThread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    info->dwProcessId = info->dwThreadId = 0;
    // hostsim's own CreateEventW is not patched, so the two handles are counted by hand; the
    // plug-in's CloseHandle then releases them under these kinds.
    NoteMadeForPlugin("process", info->hProcess);
    NoteMadeForPlugin("thread", info->hThread);
    return TRUE;
}

void NoteHandles(const PROCESS_INFORMATION *info)
{
    if (!info) return;
    NoteMadeForPlugin("process", info->hProcess);
    NoteMadeForPlugin("thread", info->hThread);
}

BOOL WINAPI LoggedCreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags, LPVOID environment,
                                 LPCSTR folder, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info)
{
    if (logStartsOnly) return LoggedOnly(info, AnsiLine(commandLine ? commandLine : application));
    BOOL ok = CreateProcessA(application, commandLine, processAttributes, threadAttributes, inherit, flags, environment,
                             folder, startup, info);
    if (ok) NoteStartedProcess(AnsiLine(commandLine ? commandLine : application));
    if (ok) NoteHandles(info);
    return ok;
}

BOOL WINAPI LoggedCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inherit, DWORD flags, LPVOID environment,
                                 LPCWSTR folder, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info)
{
    // A std::wstring cannot be built from a null pointer, hence the empty text as last choice; in
    // the ANSI wrapper AnsiLine takes care of null.
    const wchar_t *line = commandLine ? commandLine : application ? application : L"";
    if (logStartsOnly) return LoggedOnly(info, line);
    BOOL ok = CreateProcessW(application, commandLine, processAttributes, threadAttributes, inherit, flags, environment,
                             folder, startup, info);
    if (ok) NoteStartedProcess(line);
    if (ok) NoteHandles(info);
    return ok;
}

struct Replacement {
    const char *function;
    void *with;
    bool clock; // only while a frozen clock is set
};

const Replacement Replacements[] = {
    {"_time64", (void *)FrozenTime64, true},
    {"_time32", (void *)FrozenTime32, true},
    // msvcrt.dll's own `time` is 32-bit in a 32-bit process and 64-bit in a 64-bit one.
    {"time", sizeof(void *) == 8 ? (void *)FrozenTime64 : (void *)FrozenTime32, true},
    {"GetLocalTime", (void *)FrozenLocalTime, true},
    {"GetSystemTime", (void *)FrozenSystemTime, true},
    {"GetTickCount", (void *)AheadTickCount, false},
    {"GetTickCount64", (void *)AheadTickCount64, false},
    {"CreateProcessA", (void *)LoggedCreateProcessA, false},
    {"CreateProcessW", (void *)LoggedCreateProcessW, false},
};

void Patch(void **slot, void *with)
{
    DWORD old = 0;
    // Import entries may lie in a read-only page. If it cannot be opened for writing, the entry
    // keeps the real function.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
    *slot = with;
    // The call fails without a place for the previous protection, so old serves for both.
    VirtualProtect(slot, sizeof *slot, old, &old);
}

} // namespace

bool SetFrozenClock(const std::string &text)
{
    int y, mo, d, h, mi, s;
    char rest = 0;
    // The last %c catches anything after the seconds: "2024/02/03 10:20:30x" converts 7 items and
    // a text without seconds 5, and both are refused.
    if (sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &rest) != 6) return false;
    struct tm local = {};
    local.tm_year = y - 1900;
    local.tm_mon = mo - 1;
    local.tm_mday = d;
    local.tm_hour = h;
    local.tm_min = mi;
    local.tm_sec = s;
    local.tm_isdst = -1;
    // _mktime64 rewrites its argument, so the fields asked for are kept for comparison: 31
    // February 2024 comes back as 2 March.
    struct tm asked = local;
    __time64_t t = _mktime64(&local);
    // A time that mktime had to normalise (31 February, 25:00) is no time at all.
    if (t == (__time64_t)-1 || local.tm_year != asked.tm_year || local.tm_mon != asked.tm_mon ||
        local.tm_mday != asked.tm_mday || local.tm_hour != asked.tm_hour || local.tm_min != asked.tm_min ||
        local.tm_sec != asked.tm_sec)
        return false;
    // Written after the checks, so a refused text leaves an earlier clock as it was. The weekday
    // below is the one _mktime64 filled in.
    frozenTime = t;
    frozenLocal = SYSTEMTIME{(WORD)y, (WORD)mo, (WORD)local.tm_wday, (WORD)d, (WORD)h, (WORD)mi, (WORD)s, 0};
    frozen = true;
    return true;
}

void HookPluginImports(HMODULE module)
{
    BYTE *base = (BYTE *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    // The descriptor array has no count; an entry whose Name is 0 ends it.
    for (const IMAGE_IMPORT_DESCRIPTOR *d = (const IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); d->Name;
         ++d) {
        HMODULE from = GetModuleHandleA((const char *)(base + d->Name));
        if (!from) continue;
        // The loader wrote each entry with the address GetProcAddress gives (forwarders
        // followed), so the entries are found by that address.
        auto replace = [&](const char *function, void *with) {
            void *real = (void *)GetProcAddress(from, function);
            if (!real) return;
            // The walk goes on after a match, so a function that fills several entries is replaced
            // in each of them; a null entry ends the table.
            for (void **slot = (void **)(base + d->FirstThunk); *slot; ++slot)
                if (*slot == real) Patch(slot, with);
        };
        for (const Replacement &r : Replacements)
            if (!r.clock || frozen) replace(r.function, r.with);
        size_t counted = 0;
        const ImportReplacement *counting = ObjectCountingReplacements(&counted);
        // An entry patched above no longer holds the real address, so a name found in both tables
        // would keep its first replacement.
        for (size_t i = 0; i < counted; ++i) replace(counting[i].function, counting[i].with);
    }
}

void SetLogStartsOnly(bool on) { logStartsOnly = on; }

void MoveTicksAhead(DWORD ms) { ticksAhead += ms; }

void NoteStartedProcess(const std::wstring &commandLine)
{
    std::lock_guard<std::mutex> lock(startedMutex);
    started.push_back(commandLine);
}

std::vector<std::wstring> StartedProcesses()
{
    // The list is copied while the lock is held, so the caller can walk its copy while further
    // starts are noted.
    std::lock_guard<std::mutex> lock(startedMutex);
    return started;
}

bool ReadSharedRecord(LONG values[3])
{
    // Each build of the plug-in has a block of its own; the record sits in its last 64 KiB unit.
#ifdef _WIN64
    const wchar_t name[] = L"QIROORVELMMF.x64";
#else
    const wchar_t name[] = L"QIROORVELMMF.x86";
#endif
    const size_t unitBytes = 64 * 1024;
    const DWORD recordOffset = (DWORD)((size_t)256 * 1024 * 1024 - unitBytes);
    HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!block) return false;
    void *unit = MapViewOfFile(block, FILE_MAP_READ, 0, recordOffset, unitBytes);
    bool read = false;
    if (unit) {
        // The block is reserved, and its holders commit what they map. Pages nobody committed
        // hold zeros once committed here, and this view may not have learnt of pages another
        // view committed: committing them again keeps what they hold.
        MEMORY_BASIC_INFORMATION info = {};
        bool committed = VirtualQuery(unit, &info, sizeof info) && info.State == MEM_COMMIT;
        if (!committed) committed = VirtualAlloc(unit, 3 * sizeof(LONG), MEM_COMMIT, PAGE_READONLY) != nullptr;
        if (committed) {
            const volatile LONG *record = (const volatile LONG *)unit;
            values[0] = record[0]; // PendingAction
            values[1] = record[1]; // JumpKind
            values[2] = record[2]; // TransferSize
            read = true;
        }
        UnmapViewOfFile(unit);
    }
    CloseHandle(block);
    return read;
}

} // namespace hostsim
