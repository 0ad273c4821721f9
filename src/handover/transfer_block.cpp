#include "handover/transfer_block.h"

#include <windows.h>
#include <limits.h>
#include <string.h>

#include "base/guards.h"
#include "base/text.h"
#include "host/host_editor.h"
#include "base/plugin_state.h"

// The one handle this process keeps on the block after writing, so that the text outlives
// the writing call until another process has read it. Kept until the process ends.
static HANDLE WriterHandle;

// 32-bit and 64-bit editors load different builds of the plug-in: they share the block by its
// name but not the record that says what a hand-over carries, so a writer of one build can
// put its text over the text of the other build's hand-over. Each writer leaves its build's
// mark behind the text's NUL, where the bytes carry no meaning for the text, and a reader
// refuses a text that the other build marked. A text with no mark is read as before.
#ifdef _WIN64
static const char OwnMark[] = "QiroOrvel:x64";
static const char OtherMark[] = "QiroOrvel:x86";
#else
static const char OwnMark[] = "QiroOrvel:x86";
static const char OtherMark[] = "QiroOrvel:x64";
#endif
enum { MarkBytes = sizeof OwnMark };
static_assert(sizeof OtherMark == MarkBytes, "both marks are read over the same bytes");

static HANDLE MakeBlock(size_t size)
{
    return CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, (DWORD)size,
                              TransferBlockName);
}

// Maps the block for writing `needed` bytes. A block made earlier keeps its size; when it is
// too small and this process holds the only handle, closing that handle removes it and it is
// made anew with the needed size. When another process still holds it, nothing fits: false.
static bool MapForWriting(size_t needed, MappedView &view)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!WriterHandle) {
            WriterHandle = MakeBlock(needed);
            if (!WriterHandle)
                return false;
        }
        if (!view.Map(WriterHandle)) {
            CloseHandle(WriterHandle);
            WriterHandle = NULL;
            return false;
        }
        if (view.Size() >= needed)
            return true;
        view.Unmap();
        if (attempt == 0) {
            CloseHandle(WriterHandle);
            WriterHandle = NULL;
        }
    }
    return false; // WriterHandle again holds the (too small) block, its text untouched
}

// Stores `length` bytes of `text` and a NUL; the result is length + 1, or 0.
static int StoreText(const char *text, size_t length)
{
    if (length == 0 || length >= (size_t)INT_MAX)
        return 0;
    MappedView view;
    if (!MapForWriting(length + 1 + MarkBytes, view))
        return 0;
    memcpy(view.Data(), text, length);
    view.Data()[length] = '\0';
    memcpy(view.Data() + length + 1, OwnMark, MarkBytes);
    return (int)(length + 1);
}

int PutTextToTransfer(const char *text)
{
    return StoreText(text, (size_t)lstrlenA(text));
}

int PutSelectionToTransfer(int cut)
{
    int size = GetSelectedText(NULL, 0); // NUL included
    if (size <= 0 || size >= INT_MAX - 1)
        return 0;
    size_t needed = (size_t)size + 1;
    MappedView view;
    if (!MapForWriting(needed + MarkBytes, view))
        return 0;
    // The host writes at most `size` bytes; the byte behind them stays 0, so the block
    // always holds a NUL whatever the host does.
    memset(view.Data(), 0, needed);
    GetSelectedText(view.Data(), size);
    const char *nul = (const char *)memchr(view.Data(), 0, needed);
    memcpy(view.Data() + (nul - view.Data()) + 1, OwnMark, MarkBytes);
    view.Unmap();
    if (cut)
        ExecCommand(HostDelete);
    return (int)needed;
}

// Length of the clipboard text, read no further than the block it lies in and ended on a
// whole character: a lead byte that has lost its trail byte is left out.
static size_t ClipboardTextLength(const char *data, size_t size)
{
    const char *nul = (const char *)memchr(data, 0, size);
    size_t end = nul ? (size_t)(nul - data) : size;
    size_t i = 0;
    while (i < end) {
        if (!IsDBCSLeadByte((BYTE)data[i]))
            i += 1;
        else if (i + 1 < end)
            i += 2;
        else
            break;
    }
    return i;
}

int PutClipboardToTransfer()
{
    ClipboardOpen clipboard(PluginState.EditorWindow);
    if (!clipboard.IsOpen())
        return 0;
    GlobalLocked text(GetClipboardData(CF_TEXT));
    if (!text.Data() || text.Size() == 0)
        return 0;
    return StoreText(text.Data(), ClipboardTextLength(text.Data(), text.Size()));
}

// Opens the block for reading (a block that no process holds any more is made empty).
static HANDLE OpenForReading(int size, MappedView &view)
{
    HANDLE mapping = MakeBlock((size_t)size);
    if (!mapping)
        return NULL;
    if (!view.Map(mapping)) {
        CloseHandle(mapping);
        return NULL;
    }
    return mapping;
}

// True when the mark behind the view's text is the other build's (the view holds a NUL).
static bool MarkedByOtherBuild(const MappedView &view)
{
    const char *nul = (const char *)memchr(view.Data(), 0, view.Size());
    size_t behind = (size_t)(nul - view.Data()) + 1;
    return view.Size() - behind >= MarkBytes &&
           memcmp(view.Data() + behind, OtherMark, MarkBytes) == 0;
}

// The block's text for one reading. Text() is null when the block cannot be opened, holds
// no NUL (a block made by another writer may have none, and the host never gets it then),
// or holds a text of the other build's writer.
class BlockText {
public:
    explicit BlockText(int size)
        : mapping_(OpenForReading(size, view_)),
          text_(mapping_ && view_.HoldsText() && !MarkedByOtherBuild(view_) ? view_.Data() : NULL) {}
    const char *Text() const { return text_; }
private:
    MappedView view_; // declared first: the mapping is opened into it
    HandleGuard mapping_;
    const char *text_;
};

int InsertTransfer(int size)
{
    if (size <= 0)
        return 0;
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
    if (size <= 0)
        return 0;
    BlockText block(size);
    if (!block.Text())
        return 0;
    TextCopy(buffer, capacity, block.Text());
    return 1;
}
