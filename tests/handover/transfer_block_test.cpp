// The transfer block within one process: writers, readers, a block made by another holder,
// and clipboard text.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include <stdio.h>

namespace {

// Another writer of the block, as a second process would be: its view of the first `bytes`
// bytes, committed.
struct OtherWriter {
    HandleGuard mapping;
    char *data;
    explicit OtherWriter(size_t bytes)
        : mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName)), data(NULL)
    {
        if (mapping)
            data = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
        if (data)
            VirtualAlloc(data, bytes, MEM_COMMIT, PAGE_READWRITE);
    }
    ~OtherWriter()
    {
        if (data)
            UnmapViewOfFile(data);
    }
};

// The block's text read back, or "<none>" when the reader refused it.
std::wstring ReadBack(int size)
{
    std::wstring buffer(100000, L'x');
    int done = ReadTransfer(size, &buffer[0], buffer.size());
    return done ? std::wstring(buffer.c_str()) : L"<none>";
}

int SizeOf(const std::wstring &text) { return (int)((text.size() + 1) * sizeof(wchar_t)); }

// The bytes of a UTF-16 text, as a writer puts them into the block.
std::string BytesOf(const std::wstring &text)
{
    return std::string((const char *)text.data(), text.size() * sizeof(wchar_t));
}

void PutClipboardUnits(const std::wstring &units)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    // One byte more than the units: the system may end a block without a NUL there.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(wchar_t) + 1);
    memcpy(GlobalLock(block), units.data(), units.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// Texts the ANSI code page cannot hold, beside Japanese whose second bytes are 0x5C.
const std::wstring Unheld = L"表ソ能 😀 𠮷 é 丂 한국어 \xD800 end";

} // namespace

TEST(TransferBlock, AnyUtf16TextRoundTripsAndSizeCountsItsBytesWithTheNul)
{
    for (const std::wstring &text : {std::wstring(L"表ソ能\\の札\r\n二行目"), Unheld}) {
        int size = PutTextToTransfer(text.c_str());
        EXPECT_EQ(size, SizeOf(text));
        EXPECT_EQ(ReadBack(size), text);
    }
    EXPECT_EQ(PutTextToTransfer(L""), 0);
}

TEST(TransferBlock, ReaderGivenSizeZeroReadsNothingEvenWithOldText)
{
    ASSERT_GT(PutTextToTransfer(L"古い札"), 0);
    EXPECT_EQ(ReadBack(0), L"<none>");
}

TEST(TransferBlock, ReaderCutsToCapacityOnWholeCharacters)
{
    int size = PutTextToTransfer(L"表𠮷表");
    wchar_t small[3];
    EXPECT_EQ(ReadTransfer(size, small, 3), 1);
    EXPECT_EQ(std::wstring(small), L"表"); // two units would split the pair of 𠮷
}

// Whoever made the block, it takes a text far larger than the first one written, while another
// holder keeps it open.
TEST(TransferBlock, LargeTextFitsAfterASmallOneWhileAnotherHolds)
{
    ASSERT_GT(PutTextToTransfer(L"短い"), 0);
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    std::wstring large;
    while (large.size() < ((size_t)4 << 20))
        large += L"表ソ能の札 😀 abcdefghijklmnopqrstuvwxyz\r\n";
    int size = PutTextToTransfer(large.c_str());
    ASSERT_EQ(size, SizeOf(large));
    std::wstring back(large.size() + 1, L'x');
    EXPECT_EQ(ReadTransfer(size, &back[0], back.size()), 1);
    EXPECT_TRUE(back.c_str() == large);
}

// A reader uses the block only when its text has the size TransferSize says: another writer
// may have replaced it, and pages no writer committed must not be read as a text.
TEST(TransferBlock, ATextOfAnotherSizeIsNeverRead)
{
    const std::wstring text = L"表の札";
    int size = PutTextToTransfer(text.c_str());
    ASSERT_EQ(size, 8);
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    std::string mark(other.data + size, 15); // this build's mark, written behind the text
    struct Case {
        const char *name;
        std::string bytes; // written over the block's start by the other writer
        int size;
        const wchar_t *read;
    } cases[] = {
        {"the writer's own text", BytesOf(std::wstring(L"表の札\0", 4)) + mark, 8, L"表の札"},
        {"a shorter text", BytesOf(std::wstring(L"札\0", 2)) + mark, 8, L"<none>"},
        {"a longer text", BytesOf(std::wstring(L"表ソ能の札\0", 6)) + mark, 8, L"<none>"},
        {"no NUL at all", std::string(4096, 'z'), 8, L"<none>"},
        {"a size beyond anything written", BytesOf(std::wstring(L"表の札\0", 4)) + mark, 64 << 20, L"<none>"},
        {"a size beyond the block", BytesOf(std::wstring(L"表の札\0", 4)) + mark, (int)(TransferBlockBytes + 1), L"<none>"},
        {"size two: an empty text", std::string(2, '\0') + mark, 2, L"<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memcpy(other.data, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ReadBack(c.size), c.read);
    }
}

// A small write maps and commits only what its text needs, so it stays cheap however large
// the block's reserve is: measured as the time of many small writes with their reads.
TEST(TransferBlock, SmallWritesStayCheap)
{
    const int writes = 2000;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < writes; ++i) {
        int size = PutTextToTransfer(L"表ソ能の小さい札");
        ASSERT_EQ(ReadBack(size), L"表ソ能の小さい札");
    }
    QueryPerformanceCounter(&end);
    double perWriteMs = (double)(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart / writes;
    RecordProperty("MillisecondsPerSmallWriteAndRead", std::to_string(perWriteMs));
    printf("a small write and its read: %.3f ms\n", perWriteMs);
    // Clearing or committing the whole reserve would take tens of milliseconds each time.
    EXPECT_LT(perWriteMs, 20.0);
}

// Each build has a block of its own; a writer still marks its text behind the NUL with its
// build's mark and the hand-over's ticket, and a reader takes only a text marked so under the
// ticket the record holds. ANSI texts (what earlier versions wrote, into a block of another
// name), the other build's mark and a text whose ticket is not the record's are refused.
#ifdef _WIN64
const std::string OwnMark("QiroOrvel:x64U\0", 15), OtherMark("QiroOrvel:x86U\0", 15);
const std::string OwnAnsiMark("QiroOrvel:x64\0", 14), OtherAnsiMark("QiroOrvel:x86\0", 14);
#else
const std::string OwnMark("QiroOrvel:x86U\0", 15), OtherMark("QiroOrvel:x64U\0", 15);
const std::string OwnAnsiMark("QiroOrvel:x86\0", 14), OtherAnsiMark("QiroOrvel:x64\0", 14);
#endif

TEST(TransferBlock, WritersMarkTheirBuildAndReadersTellEachWriterApart)
{
    const std::wstring text = L"表ソ能の札😀";
    int size = PutTextToTransfer(text.c_str());
    ASSERT_EQ(size, SizeOf(text));
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    EXPECT_EQ(std::string(other.data, size + OwnMark.size()),
              BytesOf(text) + std::string(2, '\0') + OwnMark);
    // The writer's ticket stands behind the mark.
    const std::string ticket(other.data + size + OwnMark.size(), sizeof(ULONGLONG));
    EXPECT_NE(ticket, std::string(sizeof(ULONGLONG), '\0'));
    std::string otherTicket = ticket;
    otherTicket[0] ^= 0x10;

    // Another writer's text of the same size, so only the mark and the ticket tell it apart:
    // 16 bytes, the size of the UTF-16 text above. The cases that end at the mark leave the
    // writer's ticket behind it.
    const std::wstring wide = std::wstring(L"別の札です😀") + L'\0';
    const std::string ansi = std::string("別の札です") + "xxxxx" + '\0'; // 16 ANSI bytes
    ASSERT_EQ(BytesOf(wide).size(), (size_t)size);
    ASSERT_EQ(ansi.size(), (size_t)size);
    struct Case {
        const char *name;
        std::string bytes;
        std::wstring read;
    } cases[] = {
        {"UTF-16 with this build's mark", BytesOf(wide) + OwnMark, L"別の札です😀"},
        {"UTF-16 with this build's mark and another ticket", BytesOf(wide) + OwnMark + otherTicket, L"<none>"},
        {"UTF-16 with this build's mark and no ticket", BytesOf(wide) + OwnMark + std::string(8, '\0'), L"<none>"},
        {"UTF-16 with the other build's mark", BytesOf(wide) + OtherMark + ticket, L"<none>"},
        {"ANSI with an earlier version's mark of this build", ansi + OwnAnsiMark + "?", L"<none>"},
        {"ANSI with an earlier version's mark of the other build", ansi + OtherAnsiMark + "?", L"<none>"},
        {"ANSI with no mark", ansi + std::string(20, '\0'), L"<none>"},
        {"UTF-16 with no mark: its first NUL byte is not its last", BytesOf(wide) + std::string(20, '\0'), L"<none>"},
        {"the other build's mark cut short", ansi + OtherMark.substr(0, 12) + "?", L"<none>"},
        {"this build's mark again, with the writer's ticket", BytesOf(wide) + OwnMark + ticket, L"別の札です😀"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memcpy(other.data, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ReadBack(size), c.read);
    }
}

TEST(TransferBlock, ClipboardTextIsStoredAndReadNoFurtherThanItsBlock)
{
    struct Case {
        const char *name;
        std::wstring units;
        std::wstring stored; // L"" = nothing stored
    } cases[] = {
        {"ended by NUL", std::wstring(L"表ソ能😀\0ゴミ", 8), L"表ソ能😀"},
        {"no NUL: the block's end ends it", L"表ソ能é", L"表ソ能é"},
        {"a lone surrogate kept as it is", L"a\xDC00z", L"a\xDC00z"},
        {"empty", std::wstring(1, L'\0'), L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardUnits(c.units);
        int size = PutClipboardToTransfer();
        if (c.stored.empty()) {
            EXPECT_EQ(size, 0);
            continue;
        }
        EXPECT_EQ(size, SizeOf(c.stored));
        EXPECT_EQ(ReadBack(size), c.stored);
    }
}

TEST(TransferBlock, NoClipboardTextStoresNothing)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(PutClipboardToTransfer(), 0);
}

// Handles open on the block in all processes, as the system counts them for the object.
ULONG BlockHandleCount()
{
    struct BasicInformation {
        ULONG Attributes, GrantedAccess, HandleCount, PointerCount, Reserved[10];
    } info = {};
    typedef LONG(WINAPI * QueryObject)(HANDLE, int, void *, ULONG, ULONG *);
    QueryObject query = (QueryObject)(void *)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    HandleGuard probe(OpenFileMappingW(FILE_MAP_READ, FALSE, TransferBlockName));
    if (!query || !probe || query(probe, 0, &info, sizeof info, NULL) != 0)
        return 0;
    return info.HandleCount - 1; // without the probe itself
}

TEST(TransferBlock, RepeatedWritesKeepOneHandle)
{
    ASSERT_GT(PutTextToTransfer(L"一"), 0);
    ULONG before = BlockHandleCount();
    ASSERT_GE(before, 1u);
    for (const wchar_t *text : {L"二", L"三表", L"四ソ", L"五能"})
        ASSERT_GT(PutTextToTransfer(text), 0);
    EXPECT_EQ(BlockHandleCount(), before);
}
