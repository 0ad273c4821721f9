// The book of the plug-in's objects: what the counting functions (hostsim/counted_imports.cpp)
// noted as made and released, the windows, subclasses and timers the system released with
// their window, and what still points into a freed module.
#include "hostsim/plugin_objects.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "hostsim/object_book.h"

namespace hostsim {

namespace {

// Guards the tables below. The wrappers make the real call without holding it, so window or dialog
// procedures that run inside that call do not run under this lock.
std::recursive_mutex lock;
// An entry appears when its kind is first counted and stays afterwards, so a kind whose objects
// were all released is still reported.
std::map<std::string, ObjectCount> counts;
// Maps family and handle value to the kind counted when the handle was made. Released reads the
// kind from here, which is how one DeleteObject serves both "font" and "gdi". The kind is kept as
// a bare pointer, so callers must pass text that outlives the entry, such as a literal.
std::map<std::pair<int, const void *>, const char *> live;

// Window, procedure and id together identify a subclass, so the same procedure set twice with
// different ids is two entries.
struct Subclass {
    HWND window;
    SUBCLASSPROC proc;
    UINT_PTR id;
};
std::vector<Subclass> subclasses;
// Windows, subclasses and timers are kept apart from live because they can end without a call by
// the plug-in; Prune checks these three lists against the system.
std::vector<std::pair<HWND, UINT_PTR>> timers;
std::vector<HWND> windows;

// The caller must hold the lock. The reference stays good while other kinds are added, since a
// std::map does not move its entries.
ObjectCount &Count(const char *kind)
{
    ObjectCount &c = counts[kind];
    c.kind = kind;
    return c;
}

// The system's own query of a subclass (not in every import library: found at run time, by
// name or by its ordinal).
BOOL HasSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id)
{
    typedef BOOL(WINAPI * Query)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR *);
    // Looked up once, on the first call. Prune gets here only for a recorded subclass, which means
    // SetWindowSubclass has already succeeded and comctl32.dll is loaded.
    static Query query = [] {
        HMODULE comctl = GetModuleHandleA("comctl32.dll");
        FARPROC found = comctl ? GetProcAddress(comctl, "GetWindowSubclass") : nullptr;
        if (comctl && !found) found = GetProcAddress(comctl, MAKEINTRESOURCEA(411));
        return (Query)(void *)found;
    }();
    DWORD_PTR data = 0;
    return query && query(window, proc, id, &data);
}

bool Inside(const void *p, const BYTE *base, size_t size)
{
    // The end is outside: with base 0x1000 and size 0x200, 0x11FF is inside and 0x1200 is not.
    return (const BYTE *)p >= base && (const BYTE *)p < base + size;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM list)
{
    ((std::vector<HWND> *)list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectTop(HWND window, LPARAM list)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // TRUE here skips a window of another process and goes on; FALSE would end the whole
    // enumeration.
    if (pid != GetCurrentProcessId()) return TRUE;
    ((std::vector<HWND> *)list)->push_back(window);
    // EnumChildWindows also reaches the children of children, so CollectChild does not need to
    // recurse.
    EnumChildWindows(window, CollectChild, list);
    return TRUE;
}

} // namespace

namespace book {

// A handle given again while still open (a resource table some systems hand out once) counts
// once.
void Made(Family family, const void *handle, const char *kind)
{
    // Failed creations arrive here as null, so most wrappers can pass on their result without
    // testing it.
    if (!handle) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // emplace leaves an existing entry alone and tells in second whether it added one: the same
    // table loaded twice raises made by 1, not by 2, and keeps its first kind.
    if (live.emplace(std::make_pair((int)family, handle), kind).second) ++Count(kind).made;
}

// A handle the plug-in did not make (the clipboard's, a predefined key) is left alone.
void Released(Family family, const void *handle)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto found = live.find(std::make_pair((int)family, handle));
    if (found == live.end()) return;
    ++Count(found->second).released;
    // The entry must go, because the system can hand out the same value again, and that next
    // object has to count as a new one.
    live.erase(found);
}

// For things that have no handle to follow, such as a modal dialog, the open clipboard or a COM
// initialisation: only the number made and released is kept, paired with Closed.
void Opened(const char *kind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    ++Count(kind).made;
}

void Closed(const char *kind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    ObjectCount &c = Count(kind);
    // A close without a counted open is passed over, so a stray CoUninitialize cannot push
    // released past made.
    if (c.Open() > 0) ++c.released;
}

void MadeWindow(HWND window)
{
    if (!window) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Listed by handle instead of entered in live, so that Prune can find out by IsWindow when it
    // has gone, whoever destroyed it.
    windows.push_back(window);
    ++Count("window").made;
}

// Windows that went with their parent, and the subclasses and timers that went with their
// window, are released by the system.
void Prune()
{
    // Runs before the counts are read and after a window is destroyed. Each loop moves on either
    // by ++ or by the iterator erase returns, never both, so no entry is skipped.
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto w = windows.begin(); w != windows.end();) {
        if (IsWindow(*w)) { ++w; continue; }
        ++Count("window").released;
        w = windows.erase(w);
    }
    for (auto s = subclasses.begin(); s != subclasses.end();) {
        // The window is tested first, so the subclass query is made on a living window. A subclass
        // that was taken off without passing through the counted removal is also noticed here.
        if (IsWindow(s->window) && HasSubclass(s->window, s->proc, s->id)) { ++s; continue; }
        ++Count("subclass").released;
        s = subclasses.erase(s);
    }
    for (auto t = timers.begin(); t != timers.end();) {
        // A timer without a window belongs to the thread, so no window's end can release it; it
        // stays listed until KillTimer.
        if (!t->first || IsWindow(t->first)) { ++t; continue; }
        ++Count("timer").released;
        t = timers.erase(t);
    }
}

HANDLE Kept(HANDLE h, const char *kind)
{
    // CreateFile reports failure as INVALID_HANDLE_VALUE and most other kernel calls as null, so
    // both are kept out. The handle is returned unchanged, which lets the wrappers be a single
    // expression.
    if (h && h != INVALID_HANDLE_VALUE) Made(Kernel, h, kind);
    return h;
}

void TimerSet(HWND window, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::pair<HWND, UINT_PTR> key(window, id);
    if (std::find(timers.begin(), timers.end(), key) == timers.end()) {
        timers.push_back(key);
        ++Count("timer").made;
    }
}

void TimerKilled(HWND window, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto found = std::find(timers.begin(), timers.end(), std::make_pair(window, id));
    if (found != timers.end()) {
        timers.erase(found);
        ++Count("timer").released;
    }
}

void SubclassSet(HWND window, SUBCLASSPROC proc, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const Subclass &s : subclasses)
        if (s.window == window && s.proc == proc && s.id == id) return; // its data changed
    subclasses.push_back({window, proc, id});
    ++Count("subclass").made;
}

void SubclassRemoved(HWND window, SUBCLASSPROC proc, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto s = subclasses.begin(); s != subclasses.end(); ++s) {
        if (s->window != window || s->proc != proc || s->id != id) continue;
        subclasses.erase(s);
        ++Count("subclass").released;
        break;
    }
}

} // namespace book

using namespace book;

std::vector<ObjectCount> PluginObjects()
{
    // Windows, subclasses and timers that ended by themselves are settled first, or they would
    // still be reported as open.
    Prune();
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::vector<ObjectCount> all;
    for (const auto &c : counts) all.push_back(c.second);
    return all; // a map keeps them sorted by name
}

long OpenPluginObjects(const std::string &kind)
{
    Prune();
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Looked up with find and not with Count, which would add an empty entry that PluginObjects
    // would then list.
    auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second.Open();
}

// For handles made outside the wrappers of this table, as by the CreateProcess ones. The pointer
// kind is kept in live, so it must outlive the handle.
void NoteMadeForPlugin(const char *kind, HANDLE handle) { Kept(handle, kind); }

// Counts what still leads into the module's memory from base up to base + size. Windows are asked
// directly, whoever made them; subclasses, hooks and timers come from the lists kept by the
// wrappers, so those set before the imports were hooked are not seen.
std::vector<std::pair<std::string, long>> ReferencesInto(const BYTE *base, size_t size, HMODULE module)
{
    std::vector<HWND> all;
    EnumWindows(CollectTop, (LPARAM)&all);
    // Message-only windows are not listed by EnumWindows.
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        // The search covers message-only windows of the whole desktop, so those of other processes
        // are sorted out here.
        if (pid == GetCurrentProcessId()) all.push_back(w);
    }
    long procs = 0, instances = 0;
    for (HWND w : all) {
        // Either form: an ANSI window answers a thunk to the Unicode caller, and the reverse.
        char cls[16] = "";
        GetClassNameA(w, cls, sizeof cls);
        bool dialog = lstrcmpA(cls, "#32770") == 0; // only a dialog has the dialog procedure's bytes
        // The tests are joined by ||, so a window counts once in procs even when both its window
        // and its dialog procedure lie inside.
        if (Inside((void *)GetWindowLongPtrW(w, GWLP_WNDPROC), base, size) ||
            Inside((void *)GetWindowLongPtrA(w, GWLP_WNDPROC), base, size) ||
            (dialog && Inside((void *)GetWindowLongPtrW(w, DWLP_DLGPROC), base, size)))
            ++procs;
        // Independent of the test above: a system control created with the module's handle counts
        // here, although its procedure lies elsewhere.
        if ((HMODULE)GetWindowLongPtrW(w, GWLP_HINSTANCE) == module) ++instances;
    }
    Prune();
    std::lock_guard<std::recursive_mutex> guard(lock);
    long subclassed = 0, hooked = 0, timed = 0;
    for (const Subclass &s : subclasses)
        if (Inside((void *)s.proc, base, size)) ++subclassed;
    // The key's first half is the family. Hooks are counted without an address test, because live
    // keeps no hook procedure.
    for (const auto &h : live)
        if (h.first.first == Hook) ++hooked;
    // Timers likewise are counted whole, as their callback is not stored.
    timed = (long)timers.size();
    // The five names come in this order even when their number is 0.
    return {{"wndproc", procs}, {"window", instances}, {"subclass", subclassed}, {"hook", hooked}, {"timer", timed}};
}

} // namespace hostsim
