// The loaded plug-in seen from outside, as only a stand-in host may: its imports of the
// clock, of process creation and of every object it makes (hostsim/plugin_objects.h) pointed
// at hostsim's own; and the hand-over record its build keeps in the named block, read.
// The shipped DLL carries no test-only code for any of this.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace hostsim {

// "YYYY/MM/DD HH:MM:SS", local time; false when the text is not such a time.
bool SetFrozenClock(const std::string &text);

// Points the module's imports of the C runtime's time functions (time, _time32, _time64) and
// of GetLocalTime/GetSystemTime at the frozen clock (when one is set), of GetTickCount and
// GetTickCount64 at the tick count that may run ahead, of CreateProcessA/W at wrappers that
// log every process started, and of the functions that make and release objects at the
// counting ones.
void HookPluginImports(HMODULE module);

// From now on the plug-in's tick count answers `ms` more than the system's (added to what it
// ran ahead before): a time limit the plug-in keeps (a passed card's) is up at once, so that
// a test need not wait it out, and nothing the plug-in does before depends on how fast the
// machine is (the `ticks-ahead` verb).
void MoveTicksAhead(DWORD ms);

// On: a process the plug-in starts is logged (StartedProcesses) and not started; the plug-in
// gets handles to wait on and close as if it had been (--log-starts).
void SetLogStartsOnly(bool on);

// Processes this host or its plug-in started, with their full command lines.
void NoteStartedProcess(const std::wstring &commandLine);
std::vector<std::wstring> StartedProcesses();

// The hand-over record of this build's named block ("QIROORVELMMF.x86" or ".x64", opened by
// name and its record unit mapped read-only): PendingAction, JumpKind and TransferSize, in
// memory order. False when no process holds that block.
bool ReadSharedRecord(LONG values[3]);

} // namespace hostsim
