#include "handover/transfer_block.h"

#include <windows.h>
#include <string.h>

#include "base/guards.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "handover/held_text.h"
#include "host/host_editor.h"

namespace {

// The one handle this process keeps on the block after writing, so that the text outlives
// the writing call until another process has read it. Kept until the process ends.
HANDLE WriterHandle;

// 32-bit and 64-bit editors load different builds of the plug-in: they share the block by its
// name but not the record that says what a hand-over carries, so a writer of one build can
// put its text over the text of the other build's hand-over. Each writer leaves its build's
// mark behind the text's NUL, where the bytes carry no meaning for the text, and a reader
// refuses a text that the other build marked. The marks of the UTF-16 text differ from those
// earlier versions wrote behind their ANSI text, which is still read as ANSI.
#ifdef _WIN64
const char OwnMark[] = "QiroOrvel:x64U";
const char OtherMark[] = "QiroOrvel:x86U";
const char OwnAnsiMark[] = "QiroOrvel:x64";
const char OtherAnsiMark[] = "QiroOrvel:x86";
#else
const char OwnMark[] = "QiroOrvel:x86U";
const char OtherMark[] = "QiroOrvel:x64U";
const char OwnAnsiMark[] = "QiroOrvel:x86";
const char OtherAnsiMark[] = "QiroOrvel:x64";
#endif
const size_t MarkBytes = sizeof OwnMark;
const size_t AnsiMarkBytes = sizeof OwnAnsiMark;
static_assert(sizeof OtherMark == MarkBytes && MarkBytes > AnsiMarkBytes,
              "the marks are read over the same bytes");

// The bytes of a text of `bytesWithNul` and, where the block has room, its mark.
size_t WithMark(size_t bytesWithNul)
{
    return bytesWithNul + MarkBytes <= TransferBlockBytes ? bytesWithNul + MarkBytes : bytesWithNul;
}

// Whoever makes the block reserves the whole limit and commits nothing: a later writer of a
// larger text, in any process, commits the pages its text needs.
HANDLE MakeBlock()
{
    return CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                              (DWORD)TransferBlockBytes, TransferBlockName);
}

// True when all `bytes` bytes from `data` are committed memory.
bool Committed(const char *data, size_t bytes)
{
    size_t checked = 0;
    while (checked < bytes) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(data + checked, &info, sizeof info) || info.State != MEM_COMMIT)
            return false;
        checked = (size_t)((const char *)info.BaseAddress + info.RegionSize - data);
    }
    return true;
}

// A view of the first `bytes` bytes of the block, committed, unmapped at the end. Readers
// commit as writers do: a view does not always learn of pages that another view committed,
// and a page no writer committed then reads as zeros, never as a fault. Mapping fails when
// the block is smaller (one made by another kind of holder).
class BlockView {
public:
    BlockView() : data_(NULL) {}
    ~BlockView() { Unmap(); }
    BlockView(const BlockView &) = delete;
    BlockView &operator=(const BlockView &) = delete;

    bool Map(HANDLE mapping, size_t bytes)
    {
        Unmap();
        data_ = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
        // A block made committed whole (by another kind of holder) needs no commit.
        if (data_ && !VirtualAlloc(data_, bytes, MEM_COMMIT, PAGE_READWRITE) && !Committed(data_, bytes))
            Unmap();
        return data_ != NULL;
    }
    void Unmap()
    {
        if (data_)
            UnmapViewOfFile(data_);
        data_ = NULL;
    }
    char *Data() const { return data_; }

private:
    char *data_;
};

// Refuses, with the status message, a text that with its NUL does not fit in the block.
bool Fits(size_t units)
{
    if (units < (TransferBlockBytes - MarkBytes) / sizeof(wchar_t))
        return true;
    ShowStatus(HeldTooLargeText);
    return false;
}

bool MapForWriting(size_t bytes, BlockView &view)
{
    if (!WriterHandle)
        WriterHandle = MakeBlock();
    return WriterHandle && view.Map(WriterHandle, bytes);
}

// Stores `units` units of `text`, a NUL and the mark; the result is the text's size in bytes
// with its NUL, or 0.
int StoreText(const wchar_t *text, size_t units)
{
    if (units == 0 || !Fits(units))
        return 0;
    BlockView view;
    size_t size = (units + 1) * sizeof(wchar_t);
    if (!MapForWriting(size + MarkBytes, view))
        return 0;
    memcpy(view.Data(), text, units * sizeof(wchar_t));
    memset(view.Data() + units * sizeof(wchar_t), 0, sizeof(wchar_t));
    memcpy(view.Data() + size, OwnMark, MarkBytes);
    return (int)size;
}

// The block's text for one reading, when it is exactly the text of `size` bytes (NUL
// included) that a writer stored. The bytes are first copied into this process's memory and
// every check is made on the copy: another writer changing the block meanwhile can make the
// text refused or an older one, never make the reader run past what it checked. A text of
// another size (another writer replaced it, or no writer is left) gives a null Text().
class BlockText {
public:
    explicit BlockText(int size)
    {
        if (size <= 1 || (size_t)size > TransferBlockBytes)
            return;
        HandleGuard mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName));
        size_t bytes = WithMark((size_t)size);
        char *copy = (char *)copy_.Allocate(MarkBytes + bytes + sizeof(wchar_t));
        if (!mapping || !copy)
            return;
        {
            BlockView view;
            if (!view.Map(mapping, bytes))
                return;
            memcpy(copy, view.Data(), bytes);
        }
        Read(copy, (size_t)size, bytes > (size_t)size);
    }
    const wchar_t *Text() const { return text_; }

private:
    void Read(const char *copy, size_t size, bool marked)
    {
        const char *mark = copy + size; // zeros behind the copy when there is no room for it
        if (marked && (memcmp(mark, OtherMark, MarkBytes) == 0 ||
                       memcmp(mark, OtherAnsiMark, AnsiMarkBytes) == 0))
            return; // the other build's writer replaced the text handed over
        if (marked && memcmp(mark, OwnMark, MarkBytes) == 0) {
            size_t units = size / sizeof(wchar_t);
            const wchar_t *text = (const wchar_t *)copy;
            // An empty text is no hand-over: no writer stores one.
            if (size % sizeof(wchar_t) == 0 && units > 1 && TextLength(text, units) == units - 1)
                text_ = text;
            return;
        }
        // An earlier version's ANSI text: its first NUL is its last byte.
        if (memchr(copy, 0, size) != copy + size - 1 || size - 1 > 0x7FFFFFFF)
            return;
        int units = MultiByteToWideChar(CP_ACP, 0, copy, (int)(size - 1), NULL, 0);
        wchar_t *wide = units > 0 ? (wchar_t *)wide_.Allocate(((size_t)units + 1) * sizeof(wchar_t)) : NULL;
        if (wide && MultiByteToWideChar(CP_ACP, 0, copy, (int)(size - 1), wide, units) == units)
            text_ = wide;
    }

    HeapBlock copy_;
    HeapBlock wide_;
    const wchar_t *text_ = NULL;
};

} // namespace

int PutTextToTransfer(const wchar_t *text)
{
    return StoreText(text, TextLength(text));
}

int PutSelectionToTransfer(int cut)
{
    // Read whole first (a NUL character or a size too large refuses it), stored, and only then
    // cut: a text that could not be stored is never lost.
    if (NothingSelected() || !Fits(GetSelectedText(NULL, 0) - 1))
        return 0; // refused before anything is read or cut
    HeldText selection;
    if (!HoldSelection(selection, 0))
        return 0;
    int size = StoreText(selection.Text(), selection.Length());
    if (size == 0)
        return 0;
    if (cut)
        ExecCommand(HostDelete);
    return size;
}

int PutClipboardToTransfer()
{
    HeldText clipboard;
    if (!HoldClipboard(clipboard) || clipboard.Empty())
        return 0;
    return StoreText(clipboard.Text(), clipboard.Length());
}

int InsertTransfer(int size)
{
    BlockText block(size);
    if (!block.Text())
        return 0;
    InsertText(block.Text());
    return 1;
}

int ReadTransfer(int size, wchar_t *buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    buffer[0] = 0;
    BlockText block(size);
    if (!block.Text())
        return 0;
    TextCopy(buffer, capacity, block.Text());
    return 1;
}
