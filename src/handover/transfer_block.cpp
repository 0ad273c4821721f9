#include "handover/transfer_block.h"

#include <windows.h>
#include <string.h>

#include "base/guards.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "handover/held_text.h"
#include "host/host_editor.h"

namespace {

const char TooLargeText[] = "【QiroOrvel】テキストが大きすぎて転送できません。";

// The one handle this process keeps on the block after writing, so that the text outlives
// the writing call until another process has read it. Kept until the process ends.
HANDLE WriterHandle;

// 32-bit and 64-bit editors load different builds of the plug-in: they share the block by its
// name but not the record that says what a hand-over carries, so a writer of one build can
// put its text over the text of the other build's hand-over. Each writer leaves its build's
// mark behind the text's NUL, where the bytes carry no meaning for the text, and a reader
// refuses a text that the other build marked. A text with no mark is read as before.
#ifdef _WIN64
const char OwnMark[] = "QiroOrvel:x64";
const char OtherMark[] = "QiroOrvel:x86";
#else
const char OwnMark[] = "QiroOrvel:x86";
const char OtherMark[] = "QiroOrvel:x64";
#endif
const size_t MarkBytes = sizeof OwnMark;
static_assert(sizeof OtherMark == MarkBytes, "both marks are read over the same bytes");

// The bytes of a text of `bytesWithNul` and, where the block has room, its mark.
size_t WithMark(size_t bytesWithNul)
{
    return bytesWithNul + MarkBytes <= TransferBlockBytes ? bytesWithNul + MarkBytes : bytesWithNul;
}

// Whoever makes the block reserves the whole limit and commits nothing: a later writer of a
// larger text, in any process, commits the pages its text needs.
HANDLE MakeBlock()
{
    return CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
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
bool Fits(size_t bytesWithNul)
{
    if (bytesWithNul <= TransferBlockBytes)
        return true;
    ShowStatus(TooLargeText);
    return false;
}

bool MapForWriting(size_t bytes, BlockView &view)
{
    if (!WriterHandle)
        WriterHandle = MakeBlock();
    return WriterHandle && view.Map(WriterHandle, bytes);
}

// Stores `length` bytes of `text` and a NUL; the result is length + 1, or 0.
int StoreText(const char *text, size_t length)
{
    if (length == 0 || !Fits(length + 1))
        return 0;
    BlockView view;
    size_t bytes = WithMark(length + 1);
    if (!MapForWriting(bytes, view))
        return 0;
    memcpy(view.Data(), text, length);
    view.Data()[length] = '\0';
    if (bytes > length + 1)
        memcpy(view.Data() + length + 1, OwnMark, MarkBytes);
    return (int)(length + 1);
}

// The block's text for one reading, when it is exactly the text of `size` bytes (NUL
// included) that a writer stored: only those bytes are mapped, and a text of another length
// (another writer replaced it, or no writer is left) gives a null Text().
class BlockText {
public:
    explicit BlockText(int size) : mapping_(Open(size)), text_(NULL)
    {
        size_t bytes = WithMark((size_t)size);
        if (!mapping_ || !view_.Map(mapping_, bytes))
            return;
        if (memchr(view_.Data(), 0, (size_t)size) != view_.Data() + size - 1)
            return;
        if (bytes > (size_t)size && memcmp(view_.Data() + size, OtherMark, MarkBytes) == 0)
            return; // the other build's writer replaced the text handed over
        text_ = view_.Data();
    }
    const char *Text() const { return text_; }

private:
    static HANDLE Open(int size)
    {
        if (size <= 1 || (size_t)size > TransferBlockBytes)
            return NULL;
        return OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName);
    }
    HandleGuard mapping_;
    BlockView view_; // unmapped before the mapping is closed
    const char *text_;
};

} // namespace

int PutTextToTransfer(const char *text)
{
    return StoreText(text, (size_t)lstrlenA(text));
}

int PutSelectionToTransfer(int cut)
{
    if (NothingSelected())
        return 0;
    int size = GetSelectedText(NULL, 0); // NUL included
    if (!Fits((size_t)size))
        return 0; // refused before anything is cut
    BlockView view;
    size_t bytes = WithMark((size_t)size);
    if (!MapForWriting(bytes, view))
        return 0;
    // The host writes at most `size` bytes, NUL included; the last byte is made a NUL
    // whatever the host does, and the result is the length really stored plus one.
    memset(view.Data(), 0, (size_t)size);
    GetSelectedText(view.Data(), size);
    view.Data()[size - 1] = '\0';
    size_t length = strlen(view.Data());
    if (length + 1 + MarkBytes <= bytes)
        memcpy(view.Data() + length + 1, OwnMark, MarkBytes);
    view.Unmap();
    if (length == 0)
        return 0;
    if (cut)
        ExecCommand(HostDelete);
    return (int)(length + 1);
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

int ReadTransfer(int size, char *buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    buffer[0] = '\0';
    BlockText block(size);
    if (!block.Text())
        return 0;
    TextCopy(buffer, capacity, block.Text());
    return 1;
}
