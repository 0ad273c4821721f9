// The loaded plug-in seen from outside, as only a stand-in host may: its imports of the
// clock and of process creation pointed at hostsim's own, and its shared section read.
// The shipped DLL carries no test-only code for any of this.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace hostsim {

// "YYYY/MM/DD HH:MM:SS", local time; false when the text is not such a time.
bool SetFrozenClock(const std::string &text);

// Points the module's imports of the C runtime's time functions (time, _time32, _time64) and
// of GetLocalTime/GetSystemTime at the frozen clock (when one is set), and of CreateProcessA/W
// at wrappers that log every process started.
void HookPluginImports(HMODULE module);

// Processes this host or its plug-in started, with their full command lines.
void NoteStartedProcess(const std::wstring &commandLine);
std::vector<std::wstring> StartedProcesses();

// The plug-in's shared record (the ".shared" section found through its PE headers): its first
// three 32-bit values in memory order. False when the module has no such section.
bool ReadSharedRecord(HMODULE module, LONG values[3]);

} // namespace hostsim
