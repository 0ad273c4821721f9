// The plug-in's objects counted as it makes and releases them: each replacement calls the real
// function (through hostsim's own, unpatched imports) and notes the handle it gave or took in
// the book (hostsim/object_book.h).
#include "hostsim/plugin_objects.h"

#include <commctrl.h>
#include <shlobj.h>

#include "hostsim/object_book.h"

namespace hostsim {

namespace {

using namespace book;

// The wrappers that create or open kernel handles share one shape: the real call's result goes
// straight through Kept, whose return value is what the plug-in gets. The text beside it names the
// sort of handle, while release goes by kind and handle value, so one CountedCloseHandle serves
// files, mappings, events, mutexes, threads and processes alike.
HANDLE WINAPI CountedCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD how,
                                 DWORD flags, HANDLE model)
{
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, while the mapping, event, mutex, thread
    // and process calls below report it as null. Kept is handed both sorts of failed result.
    return Kept(CreateFileW(name, access, share, sa, how, flags, model), "file");
}
HANDLE WINAPI CountedCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD how,
                                 DWORD flags, HANDLE model)
{
    return Kept(CreateFileA(name, access, share, sa, how, flags, model), "file");
}
HANDLE WINAPI CountedCreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD high, DWORD low,
                                        LPCWSTR name)
{
    return Kept(CreateFileMappingW(file, sa, protect, high, low, name), "mapping");
}
HANDLE WINAPI CountedCreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD high, DWORD low,
                                        LPCSTR name)
{
    return Kept(CreateFileMappingA(file, sa, protect, high, low, name), "mapping");
}
// Opening an existing mapping gives the caller a handle of its own, which needs its own
// CloseHandle, so it counts just as a created one does.
HANDLE WINAPI CountedOpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name)
{
    return Kept(OpenFileMappingW(access, inherit, name), "mapping");
}
HANDLE WINAPI CountedOpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name)
{
    return Kept(OpenFileMappingA(access, inherit, name), "mapping");
}
HANDLE WINAPI CountedCreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manual, BOOL initial, LPCWSTR name)
{
    return Kept(CreateEventW(sa, manual, initial, name), "event");
}
HANDLE WINAPI CountedCreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manual, BOOL initial, LPCSTR name)
{
    return Kept(CreateEventA(sa, manual, initial, name), "event");
}
HANDLE WINAPI CountedOpenEventW(DWORD access, BOOL inherit, LPCWSTR name)
{
    return Kept(OpenEventW(access, inherit, name), "event");
}
HANDLE WINAPI CountedOpenEventA(DWORD access, BOOL inherit, LPCSTR name)
{
    return Kept(OpenEventA(access, inherit, name), "event");
}
// A named mutex that already exists still yields a valid handle, with ERROR_ALREADY_EXISTS as the
// last error. That handle has to be closed too, so it is counted like a new one.
HANDLE WINAPI CountedCreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL owned, LPCWSTR name)
{
    return Kept(CreateMutexW(sa, owned, name), "mutex");
}
HANDLE WINAPI CountedCreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL owned, LPCSTR name)
{
    return Kept(CreateMutexA(sa, owned, name), "mutex");
}
// What is counted is the handle, not the running thread: closing the handle does not end the
// thread, and a thread that has ended still leaves its handle to be closed. The new thread may
// already be running before its handle is noted.
HANDLE WINAPI CountedCreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param,
                                  DWORD flags, LPDWORD id)
{
    return Kept(CreateThread(sa, stack, start, param, flags, id), "thread");
}
HANDLE WINAPI CountedOpenProcess(DWORD access, BOOL inherit, DWORD id)
{
    return Kept(OpenProcess(access, inherit, id), "process");
}
HANDLE WINAPI CountedFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    HANDLE h = FindFirstFileW(pattern, data);
    // A failed search gives INVALID_HANDLE_VALUE rather than null, so it is tested here before
    // Made is called. The kind is Kernel, the same one CountedFindClose releases under; the two
    // must agree or the entry would stay after the search is closed.
    if (h != INVALID_HANDLE_VALUE) Made(Kernel, h, "find");
    return h;
}
// Search handles are closed by FindClose and not by CloseHandle, hence a wrapper of its own
// although both release under the kind Kernel.
BOOL WINAPI CountedFindClose(HANDLE h)
{
    BOOL ok = FindClose(h);
    if (ok) Released(Kernel, h);
    return ok;
}
BOOL WINAPI CountedCloseHandle(HANDLE h)
{
    BOOL ok = CloseHandle(h);
    // The entry goes after the real call has succeeded. A handle that CloseHandle refuses is not
    // reported as released.
    if (ok) Released(Kernel, h);
    return ok;
}

// A view lives apart from its mapping handle: closing the handle does not unmap the view. It
// therefore has its own kind, View, keyed by the address and released through
// CountedUnmapViewOfFile.
LPVOID WINAPI CountedMapViewOfFile(HANDLE mapping, DWORD access, DWORD high, DWORD low, SIZE_T bytes)
{
    LPVOID view = MapViewOfFile(mapping, access, high, low, bytes);
    // A failed mapping gives null, which is passed to Made as it stands; most wrappers below do
    // the same with their null results.
    Made(View, view, "view");
    return view;
}
LPVOID WINAPI CountedMapViewOfFileEx(HANDLE mapping, DWORD access, DWORD high, DWORD low, SIZE_T bytes, LPVOID at)
{
    LPVOID view = MapViewOfFileEx(mapping, access, high, low, bytes, at);
    Made(View, view, "view");
    return view;
}
BOOL WINAPI CountedUnmapViewOfFile(LPCVOID view)
{
    BOOL ok = UnmapViewOfFile(view);
    // UnmapViewOfFile takes the base address of the view, the same value that was noted when it
    // was mapped, so the address finds the entry.
    if (ok) Released(View, view);
    return ok;
}

// ---- memory ----

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes)
{
    HGLOBAL block = GlobalAlloc(flags, bytes);
    Made(Global, block, "global");
    return block;
}
HGLOBAL WINAPI CountedGlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    HGLOBAL moved = GlobalReAlloc(block, bytes, flags);
    // Three outcomes are told apart. Null means the call failed and the old block is still the
    // plug-in's, so its entry stays. The same handle means the block was resized under its old
    // name and nothing changes. A different handle, say 0x2000 for a block that was 0x1000,
    // releases 0x1000 and notes 0x2000, which keeps the count at one.
    if (moved && moved != block) {
        Released(Global, block);
        Made(Global, moved, "global");
    }
    return moved;
}
HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block)
{
    HGLOBAL left = GlobalFree(block);
    // GlobalFree answers the other way round from most calls here: null is success, and the handle
    // itself comes back when the block could not be freed.
    if (!left) Released(Global, block);
    return left;
}
// Local blocks have their own kind although they resemble global ones, so an entry made here is
// released by CountedLocalFree and not by CountedGlobalFree.
HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T bytes)
{
    HLOCAL block = LocalAlloc(flags, bytes);
    Made(Local, block, "local");
    return block;
}
HLOCAL WINAPI CountedLocalFree(HLOCAL block)
{
    HLOCAL left = LocalFree(block);
    // As with GlobalFree, null means success. LocalFree also answers null when it is given null,
    // so Released may be called with a null block here.
    if (!left) Released(Local, block);
    return left;
}
// The entry holds the block's address and not the heap it came from; addresses are unique within
// the process, so blocks from different heaps do not collide.
LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    LPVOID block = HeapAlloc(heap, flags, bytes);
    Made(Heap, block, "heap");
    return block;
}
LPVOID WINAPI CountedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes)
{
    LPVOID moved = HeapReAlloc(heap, flags, block, bytes);
    // The same three outcomes as in CountedGlobalReAlloc. On failure HeapReAlloc leaves the old
    // block allocated, and treating null as a move would drop a block that still has to be freed.
    if (moved && moved != block) {
        Released(Heap, block);
        Made(Heap, moved, "heap");
    }
    return moved;
}
BOOL WINAPI CountedHeapFree(HANDLE heap, DWORD flags, LPVOID block)
{
    BOOL ok = HeapFree(heap, flags, block);
    if (ok) Released(Heap, block);
    return ok;
}

// ---- registry ----

LONG Keyed(LONG result, PHKEY key)
{
    // The pointer is followed after the real call has finished, because the call is an argument of
    // Keyed and is evaluated before its body runs. On an error the key it points to may never have
    // been written, so it is not read.
    if (result == ERROR_SUCCESS && key) Made(Registry, *key, "registry");
    return result;
}
LONG WINAPI CountedRegCreateKeyExW(HKEY parent, LPCWSTR name, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                                   const LPSECURITY_ATTRIBUTES sa, PHKEY key, LPDWORD disposition)
{
    return Keyed(RegCreateKeyExW(parent, name, reserved, cls, options, sam, sa, key, disposition), key);
}
LONG WINAPI CountedRegCreateKeyExA(HKEY parent, LPCSTR name, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                                   const LPSECURITY_ATTRIBUTES sa, PHKEY key, LPDWORD disposition)
{
    return Keyed(RegCreateKeyExA(parent, name, reserved, cls, options, sam, sa, key, disposition), key);
}
LONG WINAPI CountedRegOpenKeyExW(HKEY parent, LPCWSTR name, DWORD options, REGSAM sam, PHKEY key)
{
    return Keyed(RegOpenKeyExW(parent, name, options, sam, key), key);
}
LONG WINAPI CountedRegOpenKeyExA(HKEY parent, LPCSTR name, DWORD options, REGSAM sam, PHKEY key)
{
    return Keyed(RegOpenKeyExA(parent, name, options, sam, key), key);
}
// The older short forms give keys that are closed by the same RegCloseKey, so they pass through
// Keyed like the Ex forms.
LONG WINAPI CountedRegCreateKeyW(HKEY parent, LPCWSTR name, PHKEY key) { return Keyed(RegCreateKeyW(parent, name, key), key); }
LONG WINAPI CountedRegCreateKeyA(HKEY parent, LPCSTR name, PHKEY key) { return Keyed(RegCreateKeyA(parent, name, key), key); }
LONG WINAPI CountedRegOpenKeyW(HKEY parent, LPCWSTR name, PHKEY key) { return Keyed(RegOpenKeyW(parent, name, key), key); }
LONG WINAPI CountedRegOpenKeyA(HKEY parent, LPCSTR name, PHKEY key) { return Keyed(RegOpenKeyA(parent, name, key), key); }
LONG WINAPI CountedRegCloseKey(HKEY key)
{
    LONG result = RegCloseKey(key);
    // Registry functions return ERROR_SUCCESS, which is 0, when they succeed, so a plain truth
    // test as used for the BOOL calls would be inverted here.
    if (result == ERROR_SUCCESS) Released(Registry, key);
    return result;
}

// ---- USER ----

HACCEL WINAPI CountedLoadAcceleratorsW(HINSTANCE module, LPCWSTR name)
{
    HACCEL table = LoadAcceleratorsW(module, name);
    Made(Accelerator, table, "accelerator");
    return table;
}
HACCEL WINAPI CountedLoadAcceleratorsA(HINSTANCE module, LPCSTR name)
{
    HACCEL table = LoadAcceleratorsA(module, name);
    Made(Accelerator, table, "accelerator");
    return table;
}
// Tables built in memory and tables loaded from resources share one kind, since
// DestroyAcceleratorTable accepts both.
HACCEL WINAPI CountedCreateAcceleratorTableW(LPACCEL entries, int count)
{
    HACCEL table = CreateAcceleratorTableW(entries, count);
    Made(Accelerator, table, "accelerator");
    return table;
}
BOOL WINAPI CountedDestroyAcceleratorTable(HACCEL table)
{
    BOOL ok = DestroyAcceleratorTable(table);
    if (ok) Released(Accelerator, table);
    return ok;
}

HMENU WINAPI CountedLoadMenuW(HINSTANCE module, LPCWSTR name)
{
    HMENU menu = LoadMenuW(module, name);
    Made(Menu, menu, "menu");
    return menu;
}
HMENU WINAPI CountedLoadMenuA(HINSTANCE module, LPCSTR name)
{
    HMENU menu = LoadMenuA(module, name);
    Made(Menu, menu, "menu");
    return menu;
}
HMENU WINAPI CountedCreateMenu()
{
    HMENU menu = CreateMenu();
    Made(Menu, menu, "menu");
    return menu;
}
// Menu bars and popups share the kind Menu, as DestroyMenu ends either.
HMENU WINAPI CountedCreatePopupMenu()
{
    HMENU menu = CreatePopupMenu();
    Made(Menu, menu, "menu");
    return menu;
}
BOOL WINAPI CountedDestroyMenu(HMENU menu)
{
    BOOL ok = DestroyMenu(menu);
    if (ok) Released(Menu, menu);
    return ok;
}

HWND WINAPI CountedCreateWindowExW(DWORD exStyle, LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y, int w, int h,
                                   HWND parent, HMENU menu, HINSTANCE module, LPVOID param)
{
    HWND window = CreateWindowExW(exStyle, cls, title, style, x, y, w, h, parent, menu, module, param);
    // Windows go through MadeWindow instead of Made. The window procedure has already handled
    // WM_CREATE by this time, so child windows it made through these wrappers were noted before
    // their parent.
    MadeWindow(window);
    return window;
}
HWND WINAPI CountedCreateWindowExA(DWORD exStyle, LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int w, int h,
                                   HWND parent, HMENU menu, HINSTANCE module, LPVOID param)
{
    HWND window = CreateWindowExA(exStyle, cls, title, style, x, y, w, h, parent, menu, module, param);
    MadeWindow(window);
    return window;
}
// A modeless dialog is counted as a window, because the call returns while the dialog stays open
// and DestroyWindow ends it later. The modal calls below are counted by opening and closing
// instead.
HWND WINAPI CountedCreateDialogParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND window = CreateDialogParamW(module, name, owner, proc, param);
    MadeWindow(window);
    return window;
}
HWND WINAPI CountedCreateDialogParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND window = CreateDialogParamA(module, name, owner, proc, param);
    MadeWindow(window);
    return window;
}
BOOL WINAPI CountedDestroyWindow(HWND window)
{
    BOOL ok = DestroyWindow(window);
    // DestroyWindow takes the child and owned windows with it, so more windows than the one named
    // may be gone. Prune is given no handle for that reason, in contrast to the Released calls
    // elsewhere.
    if (ok) Prune();
    return ok;
}

// A modal dialog is open from its call until it returns.
INT_PTR WINAPI CountedDialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    // Noted before the call, since DialogBoxParamW runs its own message loop and does not return
    // until the dialog has ended. Anything that looks at the book meanwhile finds the dialog open.
    Opened("dialog");
    INT_PTR result = DialogBoxParamW(module, name, owner, proc, param);
    // Reached whatever the result, also when the dialog could not be created and the call returned
    // at once, so each Opened here is matched by one Closed.
    Closed("dialog");
    return result;
}
INT_PTR WINAPI CountedDialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    Opened("dialog");
    INT_PTR result = DialogBoxParamA(module, name, owner, proc, param);
    Closed("dialog");
    return result;
}

// A message box likewise, from its call until it returns.
int WINAPI CountedMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
{
    // Boxes carry a tag of their own, so an open message box is told apart from an open dialog.
    // The tag has to be spelled the same in Opened and Closed for the pair to cancel out.
    Opened("box");
    int answer = MessageBoxW(owner, text, caption, style);
    Closed("box");
    return answer;
}
int WINAPI CountedMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    Opened("box");
    int answer = MessageBoxA(owner, text, caption, style);
    Closed("box");
    return answer;
}

HHOOK WINAPI CountedSetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE module, DWORD thread)
{
    HHOOK hook = SetWindowsHookExW(type, proc, module, thread);
    Made(Hook, hook, "hook");
    return hook;
}
// The A and W forms differ in how the hook sees text, not in how it is removed:
// UnhookWindowsHookEx takes the handle from either.
HHOOK WINAPI CountedSetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE module, DWORD thread)
{
    HHOOK hook = SetWindowsHookExA(type, proc, module, thread);
    Made(Hook, hook, "hook");
    return hook;
}
BOOL WINAPI CountedUnhookWindowsHookEx(HHOOK hook)
{
    BOOL ok = UnhookWindowsHookEx(hook);
    if (ok) Released(Hook, hook);
    return ok;
}

UINT_PTR WINAPI CountedSetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc)
{
    UINT_PTR set = SetTimer(window, id, ms, proc);
    // The number noted must be the one KillTimer will be given. With a window, that is the
    // caller's own id: SetTimer(w, 7) is noted as (w, 7), whatever nonzero value came back.
    // Without a window the system picks the id, so if SetTimer(null, 7) returns 300, the timer is
    // noted as (null, 300).
    if (set) TimerSet(window, window ? id : set);
    return set;
}
BOOL WINAPI CountedKillTimer(HWND window, UINT_PTR id)
{
    BOOL ok = KillTimer(window, id);
    // The pair of window and id is what identifies a timer, as the same id may be in use on
    // several windows at once.
    if (ok) TimerKilled(window, id);
    return ok;
}

BOOL WINAPI CountedSetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data)
{
    BOOL ok = SetWindowSubclass(window, proc, id, data);
    // A subclass has no handle; window, procedure and id together identify it. Setting the same
    // three again replaces the data without adding another subclass, so the data is left out of
    // what is noted.
    if (ok) SubclassSet(window, proc, id);
    return ok;
}
BOOL WINAPI CountedRemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id)
{
    BOOL ok = RemoveWindowSubclass(window, proc, id);
    if (ok) SubclassRemoved(window, proc, id);
    return ok;
}

HDC WINAPI CountedGetDC(HWND window)
{
    HDC dc = GetDC(window);
    // The kind GotDc marks a borrowed DC, which goes back through ReleaseDC. DCs from
    // CreateCompatibleDC are noted as MadeDc and end with DeleteDC. Both carry the text "dc", so
    // it is the kind that keeps the two ways of ending apart.
    Made(GotDc, dc, "dc");
    return dc;
}
HDC WINAPI CountedGetWindowDC(HWND window)
{
    HDC dc = GetWindowDC(window);
    Made(GotDc, dc, "dc");
    return dc;
}
int WINAPI CountedReleaseDC(HWND window, HDC dc)
{
    int released = ReleaseDC(window, dc);
    // ReleaseDC returns 0 when the DC was not released, and then the entry stays.
    if (released) Released(GotDc, dc);
    return released;
}

BOOL WINAPI CountedOpenClipboard(HWND owner)
{
    BOOL ok = OpenClipboard(owner);
    // Unlike a modal dialog, this is noted after the call and on success alone: OpenClipboard
    // fails at once while another window has the clipboard open, and a failed open must not be
    // followed by a close.
    if (ok) Opened("clipboard");
    return ok;
}
BOOL WINAPI CountedCloseClipboard()
{
    BOOL ok = CloseClipboard();
    if (ok) Closed("clipboard");
    return ok;
}
// A block the clipboard took is the system's from then on.
HANDLE WINAPI CountedSetClipboardData(UINT format, HANDLE data)
{
    HANDLE placed = SetClipboardData(format, data);
    // If the call fails, the block still belongs to the plug-in, which has to free it, so its
    // entry stays. Null data announces a format to be rendered later, and there is no block to
    // hand over.
    if (placed && data) Released(Global, data);
    return placed;
}

HANDLE WINAPI CountedLoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int w, int h, UINT flags)
{
    HANDLE image = LoadImageW(module, name, type, w, h, flags);
    // An image loaded with LR_SHARED belongs to the system and is not to be destroyed by the
    // caller, so it is not counted. Otherwise the kind follows the function that will end it: a
    // bitmap goes to Gdi for DeleteObject, an icon or a cursor to Icon for DestroyIcon or
    // DestroyCursor.
    if (!(flags & LR_SHARED)) Made(type == IMAGE_BITMAP ? Gdi : Icon, image, type == IMAGE_BITMAP ? "gdi" : "icon");
    return image;
}
HANDLE WINAPI CountedLoadImageA(HINSTANCE module, LPCSTR name, UINT type, int w, int h, UINT flags)
{
    HANDLE image = LoadImageA(module, name, type, w, h, flags);
    if (!(flags & LR_SHARED)) Made(type == IMAGE_BITMAP ? Gdi : Icon, image, type == IMAGE_BITMAP ? "gdi" : "icon");
    return image;
}
// The new icon has its own copies of the bitmaps in info. Those stay the caller's to delete, so
// their entries are left alone.
HICON WINAPI CountedCreateIconIndirect(PICONINFO info)
{
    HICON icon = CreateIconIndirect(info);
    Made(Icon, icon, "icon");
    return icon;
}
BOOL WINAPI CountedDestroyIcon(HICON icon)
{
    BOOL ok = DestroyIcon(icon);
    if (ok) Released(Icon, icon);
    return ok;
}
BOOL WINAPI CountedDestroyCursor(HCURSOR cursor)
{
    BOOL ok = DestroyCursor(cursor);
    // Cursors are released under Icon because that is the kind CountedLoadImageW,
    // CountedLoadImageA and CountedCreateIconIndirect note them under. A kind of their own here
    // would find no entry.
    if (ok) Released(Icon, cursor);
    return ok;
}

// ---- GDI ----

HFONT WINAPI CountedCreateFontIndirectW(const LOGFONTW *font)
{
    HFONT made = CreateFontIndirectW(font);
    // Fonts get their own text but the common kind Gdi: DeleteObject is not told what sort of
    // object it deletes, so CountedDeleteObject can release under one kind alone.
    Made(Gdi, made, "font");
    return made;
}
HFONT WINAPI CountedCreateFontIndirectA(const LOGFONTA *font)
{
    HFONT made = CreateFontIndirectA(font);
    Made(Gdi, made, "font");
    return made;
}
HFONT WINAPI CountedCreateFontW(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                                DWORD strike, DWORD charset, DWORD precision, DWORD clip, DWORD quality, DWORD pitch,
                                LPCWSTR face)
{
    HFONT made = CreateFontW(h, w, esc, orient, weight, italic, underline, strike, charset, precision, clip, quality,
                             pitch, face);
    Made(Gdi, made, "font");
    return made;
}
HFONT WINAPI CountedCreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                                DWORD strike, DWORD charset, DWORD precision, DWORD clip, DWORD quality, DWORD pitch,
                                LPCSTR face)
{
    HFONT made = CreateFontA(h, w, esc, orient, weight, italic, underline, strike, charset, precision, clip, quality,
                             pitch, face);
    Made(Gdi, made, "font");
    return made;
}
HBRUSH WINAPI CountedCreateSolidBrush(COLORREF colour)
{
    HBRUSH made = CreateSolidBrush(colour);
    Made(Gdi, made, "gdi");
    return made;
}
HPEN WINAPI CountedCreatePen(int style, int width, COLORREF colour)
{
    HPEN made = CreatePen(style, width, colour);
    Made(Gdi, made, "gdi");
    return made;
}
HBITMAP WINAPI CountedCreateBitmap(int w, int h, UINT planes, UINT bits, const void *data)
{
    HBITMAP made = CreateBitmap(w, h, planes, bits, data);
    Made(Gdi, made, "gdi");
    return made;
}
HBITMAP WINAPI CountedCreateCompatibleBitmap(HDC dc, int w, int h)
{
    HBITMAP made = CreateCompatibleBitmap(dc, w, h);
    Made(Gdi, made, "gdi");
    return made;
}
HBITMAP WINAPI CountedCreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                       DWORD offset)
{
    // The pixel memory returned through bits belongs to the bitmap and goes with it, so it gets no
    // entry. A section passed in stays the caller's handle, with the entry it already has.
    HBITMAP made = CreateDIBSection(dc, info, usage, bits, section, offset);
    Made(Gdi, made, "gdi");
    return made;
}
// A bitmap from LoadBitmapW has to be deleted by the caller, so it is counted without the sharing
// test that the LoadImage wrappers make.
HBITMAP WINAPI CountedLoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    HBITMAP made = LoadBitmapW(module, name);
    Made(Gdi, made, "gdi");
    return made;
}
HRGN WINAPI CountedCreateRectRgn(int l, int t, int r, int b)
{
    HRGN made = CreateRectRgn(l, t, r, b);
    Made(Gdi, made, "gdi");
    return made;
}
BOOL WINAPI CountedDeleteObject(HGDIOBJ object)
{
    BOOL ok = DeleteObject(object);
    // DeleteObject fails for a pen or brush that is still selected into a DC; the object then
    // still exists and its entry stays.
    if (ok) Released(Gdi, object);
    return ok;
}
HDC WINAPI CountedCreateCompatibleDC(HDC dc)
{
    HDC made = CreateCompatibleDC(dc);
    Made(MadeDc, made, "dc");
    return made;
}
BOOL WINAPI CountedDeleteDC(HDC dc)
{
    BOOL ok = DeleteDC(dc);
    if (ok) Released(MadeDc, dc);
    return ok;
}

// ---- shell and COM ----

PIDLIST_ABSOLUTE WINAPI CountedSHBrowseForFolderW(LPBROWSEINFOW info)
{
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(info);
    // The chosen folder comes back as an item list that the caller must free. Cancelling the
    // browser gives null, which Made receives as it is.
    Made(ItemList, chosen, "itemlist");
    return chosen;
}
PIDLIST_ABSOLUTE WINAPI CountedSHBrowseForFolderA(LPBROWSEINFOA info)
{
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(info);
    Made(ItemList, chosen, "itemlist");
    return chosen;
}
HRESULT WINAPI CountedSHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE *list)
{
    HRESULT result = SHGetSpecialFolderLocation(owner, folder, list);
    // The list comes back through a pointer, as a registry key does in Keyed, and is read after
    // success alone.
    if (SUCCEEDED(result) && list) Made(ItemList, *list, "itemlist");
    return result;
}
HRESULT WINAPI CountedSHParseDisplayName(PCWSTR name, IBindCtx *context, PIDLIST_ABSOLUTE *list, SFGAOF want,
                                         SFGAOF *got)
{
    HRESULT result = SHParseDisplayName(name, context, list, want, got);
    if (SUCCEEDED(result) && list) Made(ItemList, *list, "itemlist");
    return result;
}
void WINAPI CountedCoTaskMemFree(LPVOID block)
{
    CoTaskMemFree(block);
    // CoTaskMemFree returns nothing, so a non-null pointer is the whole test. It frees COM memory
    // of every sort, not just item lists, so Released may get an address that was never noted
    // here. The freed pointer serves as a key and is not followed.
    if (block) Released(ItemList, block);
}
void WINAPI CountedILFree(PIDLIST_RELATIVE list)
{
    ILFree(list);
    if (list) Released(ItemList, list);
}
HRESULT WINAPI CountedCoInitialize(LPVOID reserved)
{
    HRESULT result = CoInitialize(reserved);
    // SUCCEEDED also takes in S_FALSE, which means COM was already initialised on this thread;
    // that call needs its own CoUninitialize as well. A refusal such as RPC_E_CHANGED_MODE needs
    // none and is not counted.
    if (SUCCEEDED(result)) Opened("com");
    return result;
}
HRESULT WINAPI CountedCoInitializeEx(LPVOID reserved, DWORD model)
{
    HRESULT result = CoInitializeEx(reserved, model);
    if (SUCCEEDED(result)) Opened("com");
    return result;
}
void WINAPI CountedCoUninitialize()
{
    CoUninitialize();
    // CoUninitialize reports no result, so every call counts as one close.
    Closed("com");
}

// Builds one table row from a function's name: COUNTED(CloseHandle) becomes {"CloseHandle", (void
// *)CountedCloseHandle}. The text and the wrapper thus can't drift apart, and a name without a
// wrapper does not compile.
#define COUNTED(name) {#name, (void *)Counted##name}

// A wrapper has to be listed here to be handed out at all. Calls that make an object and calls
// that end it belong in together: without the row for CloseHandle, files and events would be noted
// when made and never released. The A and W forms are separate imports and need a row each.
const ImportReplacement Table[] = {
    COUNTED(CreateFileW), COUNTED(CreateFileA), COUNTED(CreateFileMappingW), COUNTED(CreateFileMappingA),
    COUNTED(OpenFileMappingW), COUNTED(OpenFileMappingA), COUNTED(CreateEventW), COUNTED(CreateEventA),
    COUNTED(OpenEventW), COUNTED(OpenEventA), COUNTED(CreateMutexW), COUNTED(CreateMutexA),
    COUNTED(CreateThread), COUNTED(OpenProcess), COUNTED(FindFirstFileW), COUNTED(FindClose),
    COUNTED(CloseHandle), COUNTED(MapViewOfFile), COUNTED(MapViewOfFileEx), COUNTED(UnmapViewOfFile),
    COUNTED(GlobalAlloc), COUNTED(GlobalReAlloc), COUNTED(GlobalFree), COUNTED(LocalAlloc), COUNTED(LocalFree),
    COUNTED(HeapAlloc), COUNTED(HeapReAlloc), COUNTED(HeapFree),
    COUNTED(RegCreateKeyExW), COUNTED(RegCreateKeyExA), COUNTED(RegOpenKeyExW), COUNTED(RegOpenKeyExA),
    COUNTED(RegCreateKeyW), COUNTED(RegCreateKeyA), COUNTED(RegOpenKeyW), COUNTED(RegOpenKeyA), COUNTED(RegCloseKey),
    COUNTED(LoadAcceleratorsW), COUNTED(LoadAcceleratorsA), COUNTED(CreateAcceleratorTableW),
    COUNTED(DestroyAcceleratorTable), COUNTED(LoadMenuW), COUNTED(LoadMenuA), COUNTED(CreateMenu),
    COUNTED(CreatePopupMenu), COUNTED(DestroyMenu), COUNTED(CreateWindowExW), COUNTED(CreateWindowExA),
    COUNTED(CreateDialogParamW), COUNTED(CreateDialogParamA), COUNTED(DestroyWindow), COUNTED(DialogBoxParamW),
    COUNTED(DialogBoxParamA), COUNTED(MessageBoxW), COUNTED(MessageBoxA), COUNTED(SetWindowsHookExW), COUNTED(SetWindowsHookExA), COUNTED(UnhookWindowsHookEx),
    COUNTED(SetTimer), COUNTED(KillTimer), COUNTED(SetWindowSubclass), COUNTED(RemoveWindowSubclass), COUNTED(GetDC),
    COUNTED(GetWindowDC), COUNTED(ReleaseDC), COUNTED(OpenClipboard), COUNTED(CloseClipboard),
    COUNTED(SetClipboardData), COUNTED(LoadImageW), COUNTED(LoadImageA), COUNTED(CreateIconIndirect),
    COUNTED(DestroyIcon), COUNTED(DestroyCursor),
    COUNTED(CreateFontIndirectW), COUNTED(CreateFontIndirectA), COUNTED(CreateFontW), COUNTED(CreateFontA),
    COUNTED(CreateSolidBrush), COUNTED(CreatePen), COUNTED(CreateBitmap), COUNTED(CreateCompatibleBitmap),
    COUNTED(CreateDIBSection), COUNTED(LoadBitmapW), COUNTED(CreateRectRgn), COUNTED(DeleteObject),
    COUNTED(CreateCompatibleDC), COUNTED(DeleteDC),
    COUNTED(SHBrowseForFolderW), COUNTED(SHBrowseForFolderA), COUNTED(SHGetSpecialFolderLocation),
    COUNTED(SHParseDisplayName), COUNTED(CoTaskMemFree), COUNTED(ILFree), COUNTED(CoInitialize),
    COUNTED(CoInitializeEx), COUNTED(CoUninitialize),
};

#undef COUNTED

} // namespace

// The way out of this unnamed namespace for the wrappers. The count is written through the pointer
// without a test, so it must not be null.
const ImportReplacement *ObjectCountingReplacements(size_t *count)
{
    *count = sizeof Table / sizeof Table[0];
    // The table is static, so the pointer stays valid while the module is loaded and the caller
    // has nothing to free.
    return Table;
}

} // namespace hostsim
