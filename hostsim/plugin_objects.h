// What the loaded plug-in has made and not yet released, counted by the stand-in: every kernel,
// USER, GDI, registry, memory, shell and hook object it asks the system for goes through
// hostsim's own functions (its import table is pointed at them, hostsim/plugin_imports.cpp),
// since Wine answers 0 for GetGuiResources and GetProcessHandleCount.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace hostsim {

// One entry of the plug-in's import table to point at hostsim's function.
struct ImportReplacement {
    const char *function;
    void *with;
};
const ImportReplacement *ObjectCountingReplacements(size_t *count);

// One kind of object ("file", "mapping", "view", "menu", "hook", ...): how many the plug-in
// made and released so far. Windows, subclasses and timers that went with their window are
// counted released.
struct ObjectCount {
    std::string kind;
    long made = 0;
    long released = 0;
    long Open() const { return made - released; }
};

// Every kind made at least once, sorted by name.
std::vector<ObjectCount> PluginObjects();
// How many of a kind are open now (0 for a kind never made).
long OpenPluginObjects(const std::string &kind);

// Objects of the system that the stand-in itself made on the plug-in's behalf (the handles of a
// logged start): counted as the plug-in's from the start.
void NoteMadeForPlugin(const char *kind, HANDLE handle);

// After FreeLibrary: what in this process still points into the freed module's range, as
// `KIND|N` pairs (windows whose procedure or dialog procedure lies there, windows of its
// instance, subclasses, hooks and timers it set and left).
std::vector<std::pair<std::string, long>> ReferencesInto(const BYTE *base, size_t size, HMODULE module);

} // namespace hostsim
