// hostsim.exe as a program: its command line, the plug-in it loads, its message loop and the
// keyboard and menu input that scripts and tests give it.
#pragma once
#include <windows.h>
#include <string>

namespace hostsim {

// `hostsim.exe [options] [PATH | /i]`, read from the process's own (UTF-16) command line;
// returns the process's exit code.
int RunHostProgram();

// True when the process was started with a host's command line: one argument that is not an
// option.
bool IsHostCommandLine();

// Sets the modifiers of "Ctrl+Shift+Up" in the thread's keyboard state and posts the key's
// down and up messages to `window`; false for an unknown key name.
bool PostKey(HWND window, const std::string &keys);

// Types `text` into `window` as the keyboard does: one WM_CHAR per UTF-16 unit (a surrogate
// pair as two), each line break (CR LF, CR or LF) as the Enter key's CR, posted, so that the
// plug-in's message hook sees them.
void PostTyping(HWND window, const std::wstring &text);

// From another thread: types `keys` as access keys into the popup menu that thread `thread`
// has open, one level after another.
void TypeMenuKeys(DWORD thread, const std::string &keys);

// The access keys that choose `command` in `menu` (through its submenus), "" when absent.
std::string AccessKeysFor(HMENU menu, UINT command);

// Hosts started from this one (directly or by its plug-in) that have not yet finished their
// child script; wait-children waits for 0.
int UnfinishedChildren();

} // namespace hostsim
