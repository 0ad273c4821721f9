// hostsim.exe as a program: its command line, the plug-in it loads, its message loop and the
// keyboard and menu input that scripts and tests give it.
#pragma once
#include <windows.h>
#include <string>

namespace hostsim {

// `hostsim.exe [options] [PATH | /i]`; returns the process's exit code.
int RunHostProgram(int argc, char **argv);

// True for a command line a host is started with: one argument that is not an option.
bool IsHostCommandLine(int argc, char **argv);

// Sets the modifiers of "Ctrl+Shift+Up" in the thread's keyboard state and posts the key's
// down and up messages to `window`; false for an unknown key name.
bool PostKey(HWND window, const std::string &keys);

// From another thread: types `keys` as access keys into the popup menu that thread `thread`
// has open, one level after another.
void TypeMenuKeys(DWORD thread, const std::string &keys);

// The access keys that choose `command` in `menu` (through its submenus), "" when absent.
std::string AccessKeysFor(HMENU menu, UINT command);

// Hosts started from this one (directly or by its plug-in) that have not yet finished their
// child script; wait-children waits for 0.
int UnfinishedChildren();

} // namespace hostsim
