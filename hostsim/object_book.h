// The book of what the loaded plug-in made and released (hostsim/plugin_objects.cpp), written by
// the counting functions its imports are pointed at (hostsim/counted_imports.cpp). Internal to
// those two; the rest of hostsim reads the counts through hostsim/plugin_objects.h.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace hostsim {
namespace book {

// Handles of different families may have equal values; each family releases its own.
enum Family { Kernel, View, Menu, Accelerator, Window, Hook, Icon, Gdi, MadeDc, GotDc, Global, Local, Heap,
              Registry, ItemList };

// A handle made (one given again while still open counts once) and released (one the plug-in
// did not make, as the clipboard's or a predefined key, is left alone).
void Made(Family family, const void *handle, const char *kind);
void Released(Family family, const void *handle);
// An object without a handle of its own that is open while a call runs (a modal dialog, a box).
void Opened(const char *kind);
void Closed(const char *kind);
// A kernel handle, INVALID_HANDLE_VALUE and null not counted; returns `handle`.
HANDLE Kept(HANDLE handle, const char *kind);
// Windows, timers and subclasses, which the system also releases with their window.
void MadeWindow(HWND window);
void TimerSet(HWND window, UINT_PTR id);
void TimerKilled(HWND window, UINT_PTR id);
void SubclassSet(HWND window, SUBCLASSPROC proc, UINT_PTR id);
void SubclassRemoved(HWND window, SUBCLASSPROC proc, UINT_PTR id);
// Counts as released what went with its window.
void Prune();

} // namespace book
} // namespace hostsim
