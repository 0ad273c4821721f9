// The latency probe: a posting thread and a message-only window on the editor's thread.
#include "hostsim/latency_probe.h"

#include <atomic>

namespace hostsim {

namespace {

const wchar_t ProbeClass[] = L"HostsimLatencyProbe";
const UINT MsgProbe = WM_APP + 0x50; // wParam, lParam: the low and high half of the counter
const double PeriodMs = 10;

struct ProbeState {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE stop = nullptr;
    LONGLONG frequency = 0;
    LONGLONG started = 0, stopped = 0;
    std::atomic<long> posted{0};
    LatencyReport report;
};

ProbeState &State()
{
    static ProbeState state;
    return state;
}

LONGLONG Counter()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// The counter is 64 bits and WPARAM only 32 on x86: carried in two halves.
void Note(WPARAM low, LPARAM high)
{
    ProbeState &s = State();
    LONGLONG posted = (LONGLONG)(((ULONGLONG)(DWORD)high << 32) | (DWORD)low);
    double ms = (double)(Counter() - posted) * 1000.0 / (double)s.frequency;
    if (ms > s.report.maxMs) s.report.maxMs = ms;
    ++s.report.probes;
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MsgProbe) {
        Note(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Posts on a fixed 10-ms grid from its start, so that a late wake-up does not shift the
// probes after it; the slots it overslept are skipped, not posted in a burst.
DWORD WINAPI Poster(void *)
{
    ProbeState &s = State();
    HWND window = s.window;
    HANDLE stop = s.stop;
    const double ticksPerMs = (double)s.frequency / 1000.0;
    LONGLONG start = Counter();
    for (LONGLONG slot = 1;; ++slot) {
        LONGLONG due = start + (LONGLONG)(slot * PeriodMs * ticksPerMs);
        LONGLONG now = Counter();
        DWORD wait = due > now ? (DWORD)((double)(due - now) / ticksPerMs + 0.5) : 0;
        if (WaitForSingleObject(stop, wait) == WAIT_OBJECT_0) return 0;
        now = Counter();
        while (start + (LONGLONG)((slot + 1) * PeriodMs * ticksPerMs) <= now) ++slot;
        if (PostMessageW(window, MsgProbe, (WPARAM)(DWORD)now, (LPARAM)(DWORD)((ULONGLONG)now >> 32))) ++s.posted;
    }
}

} // namespace

bool StartLatencyProbe()
{
    StopLatencyProbe();
    ProbeState &s = State();
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    s.frequency = f.QuadPart;
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = ProbeClass;
        registered = RegisterClassW(&wc) != 0;
    }
    s.window = CreateWindowExW(0, ProbeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    s.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s.window || !s.stop) {
        StopLatencyProbe();
        return false;
    }
    s.report = LatencyReport();
    s.report.used = true;
    s.posted = 0;
    s.started = Counter();
    s.thread = CreateThread(nullptr, 0, Poster, nullptr, 0, nullptr);
    if (!s.thread) {
        StopLatencyProbe();
        return false;
    }
    s.report.running = true;
    return true;
}

void StopLatencyProbe()
{
    ProbeState &s = State();
    if (s.thread) {
        SetEvent(s.stop);
        WaitForSingleObject(s.thread, INFINITE);
        CloseHandle(s.thread);
        s.thread = nullptr;
    }
    if (s.window) {
        MSG msg;
        while (PeekMessageW(&msg, s.window, MsgProbe, MsgProbe, PM_REMOVE)) Note(msg.wParam, msg.lParam);
        DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.report.running) s.stopped = Counter(); // after the last probe was handled
    if (s.stop) {
        CloseHandle(s.stop);
        s.stop = nullptr;
    }
    s.report.running = false;
}

LatencyReport CurrentLatency()
{
    ProbeState &s = State();
    LatencyReport report = s.report;
    report.posted = s.posted;
    if (report.used && s.frequency)
        report.spanMs = (double)((report.running ? Counter() : s.stopped) - s.started) * 1000.0 / (double)s.frequency;
    return report;
}

} // namespace hostsim
