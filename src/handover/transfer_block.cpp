#include "handover/transfer_block.h"

#include <windows.h>
#include <ntsecapi.h>
#include <string.h>

#include "base/file_paths.h"
#include "base/guards.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "handover/block_owner.h"
#include "handover/shared_handover.h"
#include "host/held_text.h"
#include "host/host_editor.h"

namespace {

// Each writer leaves its build's mark behind the text's NUL, where the bytes carry no meaning
// for the text: a reader takes only a text marked so.
#ifdef _WIN64
const char OwnMark[] = "QiroOrvel:x64U";
#else
const char OwnMark[] = "QiroOrvel:x86U";
#endif
const size_t MarkBytes = sizeof OwnMark;

// What stands behind the mark: the hand-over's ticket and the file it is for. Copied as
// bytes: behind a text of odd length it is unaligned.
struct HandOverTarget {
    ULONGLONG Ticket;
    wchar_t Path[PathUnits];
};
const size_t TargetBytes = sizeof(HandOverTarget);
const size_t TextAreaBytes = TransferBlockBytes - RecordUnitBytes;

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

// A view of `bytes` bytes of the block from `offset`, committed, unmapped at the end.
// Readers commit as writers do: a view does not always learn of pages that another view
// committed, and a page no writer committed then reads as zeros, never as a fault.
class BlockView {
public:
    BlockView() : data_(NULL) {}
    ~BlockView() { Unmap(); }
    BlockView(const BlockView &) = delete;
    BlockView &operator=(const BlockView &) = delete;

    bool Map(HANDLE mapping, size_t bytes, size_t offset = 0)
    {
        Unmap();
        data_ = mapping ? (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, (DWORD)offset, bytes) : NULL;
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
    char *Release()
    {
        char *data = data_;
        data_ = NULL;
        return data;
    }

private:
    char *data_;
};

// The block's handle and its record's view, kept while the module is loaded.
HANDLE BlockHandle;
SharedHandoverRecord *SharedRecord;
// Stands in for the record when there is no block: seen by no other process.
SharedHandoverRecord PrivateRecord;

SharedHandoverRecord *Record()
{
    if (!SharedRecord)
        OpenTransferRecord();
    return SharedRecord;
}

ULONGLONG RandomTicket()
{
    ULONGLONG value = 0;
    while ((value & ~(ULONGLONG)StateMask) == 0)
        if (!RtlGenRandom(&value, sizeof value))
            value = ((ULONGLONG)GetTickCount64() << 20) ^ ((ULONGLONG)GetCurrentProcessId() << 40) ^
                    (ULONGLONG)(ULONG_PTR)&value;
    return value & ~(ULONGLONG)StateMask;
}

LONGLONG CompareExchange(volatile LONGLONG *target, LONGLONG value, LONGLONG expected)
{
    return InterlockedCompareExchange64(target, value, expected);
}

LONGLONG ReadState(SharedHandoverRecord *record)
{
    return CompareExchange(&record->State, 0, 0);
}

// Refuses, with the status message, a text that with its NUL does not fit in the block.
bool Fits(size_t units)
{
    if (units < (TextAreaBytes - MarkBytes - TargetBytes) / sizeof(wchar_t))
        return true;
    ShowStatus(HeldTooLargeText);
    return false;
}

// Waits for one writer, and for a card on its way, before a writer gives up.
const int ClaimTries = 400;

// The block for one writer: its token (the record's State holds it) or 0. A card on its way
// refuses every writer with the status text, unless its sender has ended (its journal keeps
// it); another writer at work is waited for a while, and taken over only when it has ended
// in the middle. A live writer, however slow, is never overwritten.
LONGLONG ClaimBlock()
{
    SharedHandoverRecord *record = Record();
    if (!record)
        return 0;
    LONGLONG token = (LONGLONG)(RandomTicket() | StateWriting);
    LONGLONG stuck = 0;
    for (int wait = 0; wait < ClaimTries; ++wait) {
        LONGLONG seen = CompareExchange(&record->State, token, FreeBlock);
        if (seen != FreeBlock) {
            bool ended;
            if ((seen & StateMask) == StateWriting) {
                // The writer's own id is written just after its claim: it counts as ended only
                // when the same claim has stood through the whole wait.
                if (wait == 0)
                    stuck = seen;
                ended = seen == stuck && wait == ClaimTries - 1 &&
                        !ProcessIs(record->WriterProcess, record->WriterStart);
            } else {
                if (RunsOwnHost(record->SenderProcess, record->SenderStart)) {
                    ShowStatus(PendingCardText);
                    return 0;
                }
                ended = true;
            }
            if (!ended || CompareExchange(&record->State, token, seen) != seen) {
                Sleep(5);
                continue;
            }
        }
        InterlockedExchange(&record->WriterProcess, (LONG)GetCurrentProcessId());
        InterlockedExchange64(&record->WriterStart, OwnStart());
        return token;
    }
    ShowStatus(PendingCardText);
    return 0;
}

// Gives the block back, or hands it to the card just stored: only while this writer still
// holds it. False when another writer took it over meanwhile (then nothing of this writer's
// counts).
bool ReleaseBlock(LONGLONG token, LONGLONG next)
{
    SharedHandoverRecord *record = Record();
    return record && CompareExchange(&record->State, next, token) == token;
}

// Stores `units` units of `text`, a NUL, the mark and the target under `ticket`; the result
// is the text's size in bytes with its NUL, or 0. The caller holds the block.
int StoreText(const wchar_t *text, size_t units, const wchar_t *target, ULONGLONG ticket)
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
    if (!view.Map(BlockHandle, size + MarkBytes + TargetBytes))
        return 0;
    memcpy(view.Data(), text, units * sizeof(wchar_t));
    memset(view.Data() + units * sizeof(wchar_t), 0, sizeof(wchar_t));
    memcpy(view.Data() + size, OwnMark, MarkBytes);
    memcpy(view.Data() + size + MarkBytes, &behind, TargetBytes);
    SharedHandoverRecord *record = Record();
    InterlockedExchange64(&record->TextTicket, (LONGLONG)ticket);
    InterlockedIncrement(&record->Writes);
    return (int)size;
}

// StoreText for a writer that is no passed card: the block claimed and freed around it.
int StoreHandOver(const wchar_t *text, size_t units, const wchar_t *target)
{
    if (units == 0 || !Fits(units))
        return 0;
    LONGLONG token = ClaimBlock();
    if (!token)
        return 0;
    int size = StoreText(text, units, target, RandomTicket());
    return ReleaseBlock(token, FreeBlock) ? size : 0;
}

// Where the block's writers stand, for a reader's copy: the texts stored so far, or -1 while
// one of them is storing a text. A copy is one text whole only when this is the same, and
// not -1, before and after it.
LONG StoredTexts(SharedHandoverRecord *record)
{
    LONGLONG state = ReadState(record);
    LONG writes = InterlockedCompareExchange(&record->Writes, 0, 0);
    return (state & StateMask) == StateWriting ? -1 : writes & 0x7FFFFFFF;
}

// Tries of a copy that another writer's text went through, before the reader gives up.
const int CopyTries = 200;

// The block's text for one reading, when it is exactly the text of `size` bytes (NUL
// included) that a writer stored, under the ticket the record holds. The bytes are first
// copied into this process's memory and every check is made on the copy, which is then what
// the reader uses: another writer changing the block meanwhile can make the text refused,
// never make the reader use what it did not check.
class BlockText {
public:
    explicit BlockText(int size)
    {
        SharedHandoverRecord *record = Record();
        if (size <= 1 || (size_t)size > TextAreaBytes - MarkBytes - TargetBytes || !record)
            return;
        size_t bytes = (size_t)size + MarkBytes + TargetBytes;
        char *copy = (char *)copy_.Allocate(bytes + sizeof(wchar_t));
        if (!copy)
            return;
        BlockView view;
        if (!view.Map(BlockHandle, bytes))
            return;
        ULONGLONG ticket = 0;
        for (int tries = 0;; ++tries) {
            if (tries == CopyTries)
                return;
            LONG before = StoredTexts(record);
            if (before >= 0) {
                ticket = (ULONGLONG)InterlockedCompareExchange64(&record->TextTicket, 0, 0);
                memcpy(copy, view.Data(), bytes);
                if (StoredTexts(record) == before)
                    break;
            }
            Sleep(tries < 4 ? 0 : 1);
        }
        Read(copy, (size_t)size, ticket);
    }
    const wchar_t *Text() const { return text_; }
    size_t Length() const { return length_; }
    const HandOverTarget &Target() const { return target_; }
    bool TargetIs(const wchar_t *path) const { return text_ && target_.Path[0] && SameFile(target_.Path, path); }

private:
    void Read(const char *copy, size_t size, ULONGLONG ticket)
    {
        const char *mark = copy + size;
        size_t units = size / sizeof(wchar_t);
        const wchar_t *text = (const wchar_t *)copy;
        if (memcmp(mark, OwnMark, MarkBytes) != 0 || size % sizeof(wchar_t) != 0 || units <= 1 ||
            TextLength(text, units) != units - 1)
            return; // no text of this build's writers, or an empty one, which no writer stores
        memcpy(&target_, mark + MarkBytes, TargetBytes);
        if (target_.Ticket != ticket || ticket == 0)
            return; // written over by something that did not claim the block
        // A path without its NUL is no path: cut, it could name another file.
        size_t pathUnits = TextLength(target_.Path, PathUnits);
        if (pathUnits >= PathUnits)
            target_.Path[0] = 0;
        text_ = text;
        length_ = units - 1;
    }

    HeapBlock copy_;
    const wchar_t *text_ = NULL;
    size_t length_ = 0;
    HandOverTarget target_;
};

// A text that is no passed card is taken only from a writer that is a host of this program.
// The test build takes it from any writer that runs: its tests hand texts over from programs
// of their own.
bool FromOwnHost(SharedHandoverRecord *record)
{
#ifdef QIRO_TEST_ARRIVAL
    return ProcessIs(record->WriterProcess, record->WriterStart);
#else
    return RunsOwnHost(record->WriterProcess, record->WriterStart);
#endif
}

} // namespace

SharedHandoverRecord &HandoverRecord()
{
    SharedHandoverRecord *record = Record();
    return record ? *record : PrivateRecord;
}

void OpenTransferRecord()
{
    if (SharedRecord)
        return;
    if (!BlockHandle)
        BlockHandle = MakeBlock(TransferBlockName, TransferBlockBytes);
    BlockView view;
    if (view.Map(BlockHandle, sizeof(SharedHandoverRecord), TextAreaBytes))
        SharedRecord = (SharedHandoverRecord *)view.Release();
}

void ReleaseTransferRecord()
{
    if (SharedRecord)
        UnmapViewOfFile((void *)SharedRecord);
    SharedRecord = NULL;
    if (BlockHandle)
        CloseHandle(BlockHandle);
    BlockHandle = NULL;
}

HANDLE TransferBlockHandle()
{
    Record();
    return BlockHandle;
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

int PutClipboardToTransfer(const wchar_t *target)
{
    HeldText clipboard;
    if (!HoldClipboard(clipboard) || clipboard.Empty())
        return 0;
    return StoreHandOver(clipboard.Text(), clipboard.Length(), target);
}

ULONGLONG NewCardTicket()
{
    return RandomTicket();
}

int PassHeldToTransfer(const HeldText &card, const wchar_t *target, ULONGLONG ticket)
{
    if (card.Empty() || !Fits(card.Length()) || ticket == 0 || (ticket & StateMask))
        return 0;
    LONGLONG token = ClaimBlock();
    if (!token)
        return 0;
    SharedHandoverRecord *record = Record();
    int size = StoreText(card.Text(), card.Length(), target, ticket);
    InterlockedExchange(&record->SenderProcess, (LONG)GetCurrentProcessId());
    InterlockedExchange64(&record->SenderStart, OwnStart());
    InterlockedExchange(&record->TakerProcess, 0);
    InterlockedExchange64(&record->TakerStart, 0);
    // Pending from here: the card's window may take it.
    if (!ReleaseBlock(token, size ? (LONGLONG)(ticket | StatePending) : FreeBlock))
        return 0;
    return size;
}

PassedCardState PassedCard(ULONGLONG ticket)
{
    SharedHandoverRecord *record = Record();
    if (!record || ticket == 0)
        return CardGone;
    LONGLONG state = ReadState(record);
    if (state == (LONGLONG)(ticket | StatePending))
        return CardPending;
    if (state == (LONGLONG)ticket)
        return CardRefused;
    if (state == (LONGLONG)(ticket | StateTaking)) {
        LONG taker = record->TakerProcess;
        return taker == 0 || ProcessIs(taker, record->TakerStart) ? CardBeingTaken : CardTakerEnded;
    }
    return CardGone;
}

int CardOnItsWay()
{
    SharedHandoverRecord *record = Record();
    if (!record)
        return 0;
    LONGLONG state = ReadState(record);
    return state != FreeBlock && (state & StateMask) != StateWriting &&
           RunsOwnHost(record->SenderProcess, record->SenderStart);
}

int TakeBackPassedCard(ULONGLONG ticket)
{
    SharedHandoverRecord *record = Record();
    if (!record || ticket == 0)
        return 0;
    LONGLONG state = ReadState(record);
    bool takeable = state == (LONGLONG)(ticket | StatePending) || state == (LONGLONG)ticket ||
                    (state == (LONGLONG)(ticket | StateTaking) && PassedCard(ticket) == CardTakerEnded);
    return takeable && CompareExchange(&record->State, FreeBlock, state) == state;
}

int TakeArrivingCard(int size, const wchar_t *path, int (*vouched)(ULONGLONG ticket), HeldText &card,
                     ULONGLONG *ticket)
{
    *ticket = 0;
    SharedHandoverRecord *record = Record();
    BlockText block(size);
    if (!record || !block.TargetIs(path))
        return CardForAnother;
    ULONGLONG own = block.Target().Ticket;
    if (!vouched(own))
        return 0;
    wchar_t *copy = card.Allocate(block.Length());
    if (!copy)
        return 0;
    memcpy(copy, block.Text(), block.Length() * sizeof(wchar_t));
    // The card is this window's only when its ticket is still the pending one: its sender has
    // not taken it back, and no writer can have replaced the text while that ticket stood.
    if (CompareExchange(&record->State, (LONGLONG)(own | StateTaking), (LONGLONG)(own | StatePending)) !=
        (LONGLONG)(own | StatePending)) {
        card.Release();
        return 0;
    }
    InterlockedExchange64(&record->TakerStart, OwnStart());
    InterlockedExchange(&record->TakerProcess, (LONG)GetCurrentProcessId());
    *ticket = own;
    return 1;
}

void EndPassedCard(ULONGLONG ticket)
{
    if (SharedHandoverRecord *record = Record())
        CompareExchange(&record->State, FreeBlock, (LONGLONG)(ticket | StateTaking));
}

void RefusePassedCard(ULONGLONG ticket)
{
    if (SharedHandoverRecord *record = Record())
        CompareExchange(&record->State, (LONGLONG)ticket, (LONGLONG)(ticket | StateTaking));
}

int InsertTransfer(int size)
{
    SharedHandoverRecord *record = Record();
    BlockText block(size);
    if (!record || !block.Text() || !FromOwnHost(record))
        return 0;
    InsertText(block.Text());
    return 1;
}

int ReadTransfer(int size, wchar_t *buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    buffer[0] = 0;
    SharedHandoverRecord *record = Record();
    BlockText block(size);
    if (!record || !block.Text() || !FromOwnHost(record))
        return 0;
    TextCopy(buffer, capacity, block.Text());
    return 1;
}

int HoldTransfer(int size, const wchar_t *path, HeldText &held)
{
    held.Release();
    SharedHandoverRecord *record = Record();
    BlockText block(size);
    if (!record || !block.Text() || !block.TargetIs(path) || !FromOwnHost(record))
        return 0;
    wchar_t *copy = held.Allocate(block.Length());
    if (!copy)
        return 0;
    memcpy(copy, block.Text(), block.Length() * sizeof(wchar_t));
    return 1;
}
