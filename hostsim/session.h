// Profile sdk: hosts of one run share the process of the first. A host started later (by the
// plug-in's hand-over or the `launch` verb) hands its file and its child script to the
// running host of its session and exits; the running host opens the file as a tab and runs
// the script there. Hosts find each other by the session id in the inherited environment
// variable HOSTSIM_SESSION, so a host left over from another run is never reached.
#pragma once
#include <string>

namespace hostsim {

class Script;

// What a started host hands over: its document and its script.
struct HandOver {
    std::wstring target;    // full path, "" for a never-saved document
    bool clipboard = false; // `/i`: a never-saved document holding the clipboard's text
    std::wstring script;    // the script to run on that tab, "" for none
    bool readOnly = false;  // `--read-only`: the document opens read-only
};

// The session of this process: its id taken from HOSTSIM_SESSION, or made and put there.
// Then either hands `request` to the session's running host (true: this process has nothing
// more to do) or becomes that running host itself (false).
bool HandToRunningHost(const HandOver &request);

// The running host: takes the hand-overs that have arrived (never waiting for one) and, when
// `open` (the program's own loop is idle), opens their documents and starts their scripts.
void TakeHandOvers(bool open);

// Child scripts run in this host (started after `asking`, or all when it is null) that have
// not finished, and hand-overs taken but not yet opened.
int UnfinishedHostedScripts(const Script *asking);

// At the end of the program: the scripts handed over go before the windows they used.
void EndHostedScripts();

} // namespace hostsim
