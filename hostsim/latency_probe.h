// The stand-in's latency probe: how long the editor's thread is kept away from its messages.
// While it is on, a thread of its own posts a window of the host on the editor's thread a
// message every 10 ms carrying the moment it was posted (QueryPerformanceCounter); the window
// notes how long each one waited to be handled. Posted messages are dispatched by whichever
// loop runs on that thread, also a plug-in's modal dialog or menu, so a long delay means the
// thread itself was busy (a plug-in working on it), not that a window was open.
#pragma once
#include <windows.h>

namespace hostsim {

struct LatencyReport {
    bool used = false;    // the probe was switched on at some time in this process
    bool running = false; // on now
    double maxMs = 0;     // the longest posted-to-handled delay, in milliseconds
    long probes = 0;      // probes handled since it was last switched on
    long posted = 0;      // probes posted since then (after `off`, all of them were handled)
    double spanMs = 0;    // how long it has been on (until `off`), in milliseconds
};

// On the editor's thread: makes the probe's window on the calling thread, clears the counts
// and starts posting. Already on: starts afresh. False when the window or thread could not be
// had.
bool StartLatencyProbe();
// Stops posting; the probes still waiting in the queue are handled (counted with their delay
// up to now) and the window goes. The counts stay until the next start.
void StopLatencyProbe();
LatencyReport CurrentLatency();

} // namespace hostsim
