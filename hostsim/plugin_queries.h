// What a host asks a plug-in once it has loaded it: its name and version, and, as today's
// (Unicode) host asks them, its menu text, status message, information flags and command
// state. The answers go into the dump (`plugin.` lines) and `--about`.
#pragma once
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace hostsim {

struct PluginFacts {
    bool asked = false;
    bool unicode = false;       // the W queries (profile sdk), else the ANSI ones
    std::wstring name, version; // 2307/2309, or 2306/2308 read through the code page
    std::wstring menuText, statusMessage; // 2317/2318 (sdk)
    std::vector<std::pair<int, LRESULT>> info; // 2314 with each flag 1 to 7 (sdk)
    BOOL queryStatus = FALSE;   // QueryStatus's answer (sdk)
    int checked = -1;           // what it left in *pbChecked: -1 untouched
};

// Asks as the active profile's host does: each text query first with no buffer for its size,
// then with a buffer of that size. The answers are kept for the dump (LastPluginFacts).
PluginFacts AskPluginFacts(const PluginApi &api, HWND window);
const PluginFacts &LastPluginFacts();

} // namespace hostsim
