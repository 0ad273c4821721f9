// Small guards for handles that must be released on every path: a mapped view of a file
// mapping, a handle, a search of a folder, the open clipboard, a locked global block and a
// loaded menu.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <string.h>

// A view of a whole file mapping, unmapped at the end. Size() is the view's real size as the
// system maps it (whole pages), whatever size the caller asked for when making the mapping:
// a mapping made earlier by another process keeps the size it was created with.
class MappedView {
public:
    MappedView() : data_(NULL), size_(0) {}
    ~MappedView() { Unmap(); }
    MappedView(const MappedView &) = delete;
    MappedView &operator=(const MappedView &) = delete;

    bool Map(HANDLE mapping)
    {
        Unmap();
        data_ = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        if (!data_)
            return false;
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(data_, &info, sizeof info) == 0) {
            Unmap();
            return false;
        }
        size_ = info.RegionSize;
        return true;
    }
    void Unmap()
    {
        if (data_)
            UnmapViewOfFile(data_);
        data_ = NULL;
        size_ = 0;
    }
    char *Data() const { return data_; }
    size_t Size() const { return size_; }
    // True when the view holds a NUL, so its text can be read as a C string.
    bool HoldsText() const { return data_ && memchr(data_, 0, size_) != NULL; }

private:
    char *data_;
    size_t size_;
};

// A handle closed at the end (mapping, process, thread).
class HandleGuard {
public:
    explicit HandleGuard(HANDLE handle = NULL) : handle_(handle) {}
    ~HandleGuard() { if (handle_) CloseHandle(handle_); }
    HandleGuard(const HandleGuard &) = delete;
    HandleGuard &operator=(const HandleGuard &) = delete;
    operator HANDLE() const { return handle_; }
private:
    HANDLE handle_;
};

// A search of a folder (FindFirstFileExW), closed at the end; Found() when it found a first
// entry.
class FindGuard {
public:
    explicit FindGuard(HANDLE find) : find_(find) {}
    ~FindGuard() { if (find_ != INVALID_HANDLE_VALUE) FindClose(find_); }
    FindGuard(const FindGuard &) = delete;
    FindGuard &operator=(const FindGuard &) = delete;
    bool Found() const { return find_ != INVALID_HANDLE_VALUE; }
    operator HANDLE() const { return find_; }
private:
    HANDLE find_;
};

// The clipboard, open for the life of the guard; closed only when it was opened.
class ClipboardOpen {
public:
    explicit ClipboardOpen(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~ClipboardOpen() { if (open_) CloseClipboard(); }
    ClipboardOpen(const ClipboardOpen &) = delete;
    ClipboardOpen &operator=(const ClipboardOpen &) = delete;
    bool IsOpen() const { return open_; }
private:
    bool open_;
};

// A global memory block locked for the life of the guard; Size() is the block's real size.
class GlobalLocked {
public:
    explicit GlobalLocked(HGLOBAL block)
        : block_(block), data_(block ? (const char *)GlobalLock(block) : NULL),
          size_(data_ ? GlobalSize(block) : 0) {}
    ~GlobalLocked() { if (data_) GlobalUnlock(block_); }
    GlobalLocked(const GlobalLocked &) = delete;
    GlobalLocked &operator=(const GlobalLocked &) = delete;
    const char *Data() const { return data_; }
    size_t Size() const { return size_; }
private:
    HGLOBAL block_;
    const char *data_;
    size_t size_;
};

// A block of this process's heap, zeroed, freed at the end.
class HeapBlock {
public:
    HeapBlock() : data_(NULL) {}
    ~HeapBlock() { Free(); }
    HeapBlock(const HeapBlock &) = delete;
    HeapBlock &operator=(const HeapBlock &) = delete;
    // Null when `bytes` cannot be had; what was held before is freed.
    void *Allocate(size_t bytes)
    {
        Free();
        data_ = bytes ? HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes) : NULL;
        return data_;
    }
    void Free()
    {
        if (data_)
            HeapFree(GetProcessHeap(), 0, data_);
        data_ = NULL;
    }
    void *Data() const { return data_; }
private:
    void *data_;
};

// A menu loaded from a module's resources, destroyed at the end.
class LoadedMenu {
public:
    LoadedMenu(HINSTANCE module, UINT id) : menu_(LoadMenuW(module, MAKEINTRESOURCEW(id))) {}
    ~LoadedMenu() { if (menu_) DestroyMenu(menu_); }
    LoadedMenu(const LoadedMenu &) = delete;
    LoadedMenu &operator=(const LoadedMenu &) = delete;
    operator HMENU() const { return menu_; }
private:
    HMENU menu_;
};
