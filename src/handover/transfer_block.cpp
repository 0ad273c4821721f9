#include "handover/transfer_block.h"

#include <windows.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/guards.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "host/held_text.h"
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

// What stands behind the mark: the file the hand-over is for and, for a passed card, its
// ticket (0 for any other text). Copied as bytes: behind a text of odd length it is unaligned.
struct HandOverTarget {
    LONG Ticket;
    wchar_t Path[PathUnits];
};
const size_t TargetBytes = sizeof(HandOverTarget);

// The block's last allocation unit holds the record of the card on its way; texts stay below.
const size_t RecordUnitBytes = 64 * 1024;
const size_t TextAreaBytes = TransferBlockBytes - RecordUnitBytes;

// The same 16 bytes in both builds, at the same place of the block.
struct CardPassRecord {
    volatile LONG State;     // FreeBlock, WritingBlock, a pending card's ticket, or it | TakingBit
    volatile LONG LastTicket;
    volatile LONG SenderProcess; // the process that cut the pending card
    volatile LONG Writes;        // texts stored so far, counted once each is whole in place
};
static_assert(sizeof(CardPassRecord) == 16, "four 32-bit integers");
const LONG FreeBlock = 0;
const LONG WritingBlock = -1;
const LONG TakingBit = 0x40000000;
const LONG TicketMask = TakingBit - 1;

// The bytes of a text of `bytesWithNul` and, where the text area has room, its mark and target.
size_t WithMark(size_t bytesWithNul)
{
    size_t whole = bytesWithNul + MarkBytes + TargetBytes;
    return whole <= TextAreaBytes ? whole : bytesWithNul;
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
    if (units < (TextAreaBytes - MarkBytes - TargetBytes) / sizeof(wchar_t))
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

// The record, mapped once and kept with the writer's handle. Null when the block cannot be
// had or is smaller (made by another kind of holder): then no hand-over starts.
char *RecordUnit;

CardPassRecord *Record()
{
    char *&unit = RecordUnit;
    if (!unit) {
        if (!WriterHandle)
            WriterHandle = MakeBlock();
        char *view = WriterHandle ? (char *)MapViewOfFile(WriterHandle, FILE_MAP_ALL_ACCESS, 0,
                                                          (DWORD)TextAreaBytes, RecordUnitBytes)
                                  : NULL;
        if (view && !VirtualAlloc(view, sizeof(CardPassRecord), MEM_COMMIT, PAGE_READWRITE) &&
            !Committed(view, sizeof(CardPassRecord))) {
            UnmapViewOfFile(view);
            view = NULL;
        }
        unit = view;
    }
    return (CardPassRecord *)unit;
}

// True while the process `id` runs (a pending card's sender, that alone can put it back).
bool ProcessRuns(LONG id)
{
    if ((DWORD)id == GetCurrentProcessId())
        return true;
    HandleGuard process(OpenProcess(SYNCHRONIZE, FALSE, (DWORD)id));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// The block for one writer: 1 when this writer has it (the record reads WritingBlock). A
// card on its way refuses every writer with the status text; another writer at work is
// waited for a moment; a card whose sender has ended can be put back by nobody and no longer
// holds the block.
int ClaimBlock()
{
    CardPassRecord *record = Record();
    if (!record)
        return 0;
    for (int wait = 0; wait < 200; ++wait) {
        LONG seen = InterlockedCompareExchange(&record->State, WritingBlock, FreeBlock);
        if (seen == FreeBlock)
            return 1;
        if (seen != WritingBlock) {
            if (!ProcessRuns(record->SenderProcess) &&
                InterlockedCompareExchange(&record->State, WritingBlock, seen) == seen)
                return 1;
            ShowStatus(PendingCardText);
            return 0;
        }
        Sleep(5);
    }
    // A writer that has held the block for a second has ended in the middle: its text is
    // no hand-over of anybody's any more.
    InterlockedExchange(&record->State, WritingBlock);
    return 1;
}

// The block's record afterwards: free again, or holding the ticket of the card just stored.
void ReleaseBlock(LONG state)
{
    if (CardPassRecord *record = Record())
        InterlockedExchange(&record->State, state);
}

// Stores `units` units of `text`, a NUL, the mark and the target; the result is the text's
// size in bytes with its NUL, or 0. The caller holds the block.
int StoreText(const wchar_t *text, size_t units, const wchar_t *target, LONG ticket)
{
    if (units == 0 || !Fits(units))
        return 0;
    HandOverTarget behind;
    ZeroMemory(&behind, sizeof behind);
    behind.Ticket = ticket;
    if (target && !TextCopy(behind.Path, PathUnits, target))
        return 0; // a cut path would name another file
    BlockView view;
    size_t size = (units + 1) * sizeof(wchar_t);
    if (!MapForWriting(size + MarkBytes + TargetBytes, view))
        return 0;
    memcpy(view.Data(), text, units * sizeof(wchar_t));
    memset(view.Data() + units * sizeof(wchar_t), 0, sizeof(wchar_t));
    memcpy(view.Data() + size, OwnMark, MarkBytes);
    memcpy(view.Data() + size + MarkBytes, &behind, TargetBytes);
    InterlockedIncrement(&Record()->Writes);
    return (int)size;
}

// StoreText for a writer that is no passed card: the block claimed and freed around it.
int StoreHandOver(const wchar_t *text, size_t units, const wchar_t *target)
{
    if (units == 0 || !Fits(units) || !ClaimBlock())
        return 0;
    int size = StoreText(text, units, target, 0);
    ReleaseBlock(FreeBlock);
    return size;
}

// Where the block's writers stand, for a reader's copy: the texts stored so far, or -1 while
// one of them is storing a text. A copy is one text whole only when this is the same, and
// not -1, before and after it.
LONG StoredTexts(CardPassRecord *record)
{
    if (!record)
        return 0; // a block without the record has no writer of ours
    LONG state = InterlockedCompareExchange(&record->State, 0, 0);
    LONG writes = InterlockedCompareExchange(&record->Writes, 0, 0);
    return state == WritingBlock ? -1 : writes & 0x7FFFFFFF;
}

// Tries of a copy that another writer's text went through, before the reader gives up.
const int CopyTries = 200;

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
        char *copy = (char *)copy_.Allocate(MarkBytes + TargetBytes + bytes + sizeof(wchar_t));
        if (!mapping || !copy)
            return;
        {
            BlockView view;
            if (!view.Map(mapping, bytes))
                return;
            // A writer of another process storing its text meanwhile would leave the copy
            // half one text and half the other: copied again once it is done.
            CardPassRecord *record = Record();
            int tries = 0;
            for (;; ++tries) {
                if (tries == CopyTries)
                    return;
                LONG before = StoredTexts(record);
                if (before >= 0) {
                    memcpy(copy, view.Data(), bytes);
                    if (StoredTexts(record) == before)
                        break;
                }
                Sleep(tries < 4 ? 0 : 1);
            }
        }
        Read(copy, (size_t)size, bytes > (size_t)size);
    }
    const wchar_t *Text() const { return text_; }
    // The target written behind a text of this build's mark; none for any other text.
    const HandOverTarget *Target() const { return targeted_ ? &target_ : NULL; }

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
            if (size % sizeof(wchar_t) == 0 && units > 1 && TextLength(text, units) == units - 1) {
                text_ = text;
                memcpy(&target_, mark + MarkBytes, TargetBytes);
                // A path without its NUL is no path: cut, it could name another file.
                size_t pathUnits = TextLength(target_.Path, PathUnits);
                targeted_ = pathUnits > 0 && pathUnits < PathUnits;
                if (!targeted_)
                    target_.Path[0] = 0;
            }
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
    HandOverTarget target_;
    bool targeted_ = false;
};

} // namespace

void ReleaseTransferRecord()
{
    if (RecordUnit)
        UnmapViewOfFile(RecordUnit);
    RecordUnit = NULL;
}

const wchar_t PendingCardText[] = L"【QiroOrvel】前のカードの転送が終わっていません。";

int PutTextToTransfer(const wchar_t *text, const wchar_t *target)
{
    return StoreHandOver(text, TextLength(text), target);
}

int PutSelectionToTransfer(int cut, const wchar_t *target)
{
    // Read whole first (a NUL character or a size too large refuses it), stored, and only then
    // cut: a text that could not be stored is never lost.
    if (NothingSelected() || !Fits(GetSelectedText(NULL, 0) - 1))
        return 0; // refused before anything is read or cut
    HeldText selection;
    if (!HoldSelection(selection, 0))
        return 0;
    int size = StoreHandOver(selection.Text(), selection.Length(), target);
    if (size == 0)
        return 0;
    if (cut)
        ExecCommand(HostDelete);
    return size;
}

int PassHeldToTransfer(const HeldText &card, const wchar_t *target, LONG *ticket)
{
    *ticket = 0;
    if (card.Empty() || !Fits(card.Length()) || !ClaimBlock())
        return 0;
    CardPassRecord *record = Record();
    LONG own = InterlockedIncrement(&record->LastTicket) & TicketMask;
    if (own == 0)
        own = InterlockedIncrement(&record->LastTicket) & TicketMask;
    int size = StoreText(card.Text(), card.Length(), target, own);
    if (size == 0) {
        ReleaseBlock(FreeBlock);
        return 0;
    }
    InterlockedExchange(&record->SenderProcess, (LONG)GetCurrentProcessId());
    ReleaseBlock(own); // pending from here: the card's window may take it
    *ticket = own;
    return size;
}

int PassSelectionToTransfer(const wchar_t *target, HeldText &kept, LONG *ticket)
{
    *ticket = 0;
    if (NothingSelected() || !Fits(GetSelectedText(NULL, 0) - 1) || !HoldSelection(kept, 0))
        return 0;
    int size = PassHeldToTransfer(kept, target, ticket);
    if (size)
        ExecCommand(HostDelete); // stored and marked: only now is it cut
    return size;
}

PassedCardState PassedCard(LONG ticket)
{
    CardPassRecord *record = Record();
    LONG state = record ? record->State : FreeBlock;
    if (ticket != 0 && state == ticket)
        return CardPending;
    if (ticket != 0 && state == (ticket | TakingBit))
        return CardBeingTaken;
    return CardGone;
}

int CardOnItsWay()
{
    CardPassRecord *record = Record();
    LONG state = record ? record->State : FreeBlock;
    return state != FreeBlock && state != WritingBlock && ProcessRuns(record->SenderProcess);
}

int TakePassedCard(LONG ticket)
{
    CardPassRecord *record = Record();
    return record && ticket != 0 &&
           InterlockedCompareExchange(&record->State, ticket | TakingBit, ticket) == ticket;
}

void EndPassedCard(LONG ticket)
{
    if (CardPassRecord *record = Record())
        InterlockedCompareExchange(&record->State, FreeBlock, ticket | TakingBit);
}

int PutClipboardToTransfer(const wchar_t *target)
{
    HeldText clipboard;
    if (!HoldClipboard(clipboard) || clipboard.Empty())
        return 0;
    return StoreHandOver(clipboard.Text(), clipboard.Length(), target);
}

int TransferIsFor(int size, const wchar_t *path)
{
    BlockText block(size);
    return block.Target() && SameFilePath(block.Target()->Path, path);
}

int InsertPassedCard(int size)
{
    // The copy is checked first; the card is then this window's only when its ticket is still
    // the pending one (its sender has not taken it back): no writer can have replaced the text
    // while that ticket stood.
    BlockText block(size);
    if (!block.Text() || !block.Target() || !TakePassedCard(block.Target()->Ticket))
        return 0;
    InsertText(block.Text());
    EndPassedCard(block.Target()->Ticket);
    return 1;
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
