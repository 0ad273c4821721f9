// The transfer block within one process: writers, readers, a block made by another holder,
// and clipboard text.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "handover/transfer_block.h"
#include <stdio.h>

namespace {

// Another writer of the block, as a second process would be: its view of the first `bytes`
// bytes, committed.
struct OtherWriter {
    HandleGuard mapping;
    char *data;
    explicit OtherWriter(size_t bytes)
        : mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName)), data(NULL)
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

std::string ReadBack(int size)
{
    std::string buffer(100000, 'x');
    int done = ReadTransfer(size, &buffer[0], buffer.size());
    return done ? std::string(buffer.c_str()) : "<none:" + std::string(buffer.c_str()) + ">";
}

void PutClipboardBytes(const std::string &bytes)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

} // namespace

TEST(TransferBlock, TextRoundTripsWithJapaneseAndSizeIncludesNul)
{
    const std::string text = "表ソ能\\の札\r\n二行目";
    int size = PutTextToTransfer(text.c_str());
    EXPECT_EQ(size, (int)text.size() + 1);
    EXPECT_EQ(ReadBack(size), text);
    EXPECT_EQ(PutTextToTransfer(""), 0);
}

TEST(TransferBlock, ReaderGivenSizeZeroReadsNothingEvenWithOldText)
{
    ASSERT_GT(PutTextToTransfer("古い札"), 0);
    EXPECT_EQ(ReadBack(0), "<none:>");
}

TEST(TransferBlock, ReaderCutsToCapacityOnWholeCharacters)
{
    int size = PutTextToTransfer("表表表");
    char small[4];
    EXPECT_EQ(ReadTransfer(size, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), "表"); // 3 bytes would split the second character
}

// Whoever made the block, it takes a text far larger than the first one written, while another
// holder keeps it open.
TEST(TransferBlock, LargeTextFitsAfterASmallOneWhileAnotherHolds)
{
    ASSERT_GT(PutTextToTransfer("短い"), 0);
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    std::string large;
    while (large.size() < ((size_t)8 << 20))
        large += "表ソ能の札 abcdefghijklmnopqrstuvwxyz\r\n";
    int size = PutTextToTransfer(large.c_str());
    ASSERT_EQ(size, (int)large.size() + 1);
    std::string back(large.size() + 1, 'x');
    EXPECT_EQ(ReadTransfer(size, &back[0], back.size()), 1);
    EXPECT_TRUE(back.c_str() == large);
}

// A reader uses the block only when its text has the length TransferSize says: another writer
// may have replaced it, and pages no writer committed must not be read as a text.
TEST(TransferBlock, ATextOfAnotherLengthIsNeverRead)
{
    int size = PutTextToTransfer("表の札");
    ASSERT_EQ(size, 7);
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    struct Case {
        const char *name;
        std::string bytes; // written over the block's start by the other writer
        int size;
        const char *read; // "<none:>" when nothing is read
    } cases[] = {
        {"the writer's own text", std::string("表の札\0", 7), 7, "表の札"},
        {"a shorter text", std::string("札\0", 3), 7, "<none:>"},
        {"a longer text", std::string("表ソ能の札\0", 11), 7, "<none:>"},
        {"no NUL at all", std::string(4096, 'z'), 7, "<none:>"},
        {"a size beyond anything written", std::string("表の札\0", 7), 64 << 20, "<none:>"},
        {"a size beyond the block", std::string("表の札\0", 7), (int)(TransferBlockBytes + 1), "<none:>"},
        {"size one: an empty text", std::string("\0", 1), 1, "<none:>"},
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
        int size = PutTextToTransfer("表ソ能の小さい札");
        ASSERT_EQ(ReadBack(size), "表ソ能の小さい札");
    }
    QueryPerformanceCounter(&end);
    double perWriteMs = (double)(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart / writes;
    RecordProperty("MillisecondsPerSmallWriteAndRead", std::to_string(perWriteMs));
    printf("a small write and its read: %.3f ms\n", perWriteMs);
    // Clearing or committing the whole reserve would take tens of milliseconds each time.
    EXPECT_LT(perWriteMs, 20.0);
}

// The 32-bit and the 64-bit build share the block, not the record: each writer marks its
// text behind the NUL, and a reader refuses a text of the other build's writer.
#ifdef _WIN64
const std::string OwnMark("QiroOrvel:x64\0", 14), OtherMark("QiroOrvel:x86\0", 14);
#else
const std::string OwnMark("QiroOrvel:x86\0", 14), OtherMark("QiroOrvel:x64\0", 14);
#endif

TEST(TransferBlock, WritersMarkTheirBuildAndReadersRefuseTheOtherBuildsText)
{
    const std::string text = "表ソ能の札";
    int size = PutTextToTransfer(text.c_str());
    ASSERT_EQ(size, (int)text.size() + 1);
    OtherWriter other(4096);
    ASSERT_TRUE(other.data);
    EXPECT_EQ(std::string(other.data, text.size() + 1 + OwnMark.size()),
              text + '\0' + OwnMark);

    struct Case {
        const char *name;
        std::string behindNul, read;
    } cases[] = {
        {"the other build's mark", OtherMark, "<none:>"},
        {"this build's mark", OwnMark, "別の札です"},
        {"no mark", std::string(20, '\0'), "別の札です"},
        {"the other build's mark cut short", OtherMark.substr(0, 12) + "?", "別の札です"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Another writer's text of the same length, so only the mark tells it apart.
        std::string bytes = std::string("別の札です") + '\0' + c.behindNul;
        memcpy(other.data, bytes.data(), bytes.size());
        EXPECT_EQ(ReadBack(size), c.read);
    }
}

TEST(TransferBlock, ClipboardTextIsStoredAndReadNoFurtherThanItsBlock)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::string stored; // "" = nothing stored
    } cases[] = {
        {"ended by NUL", std::string("表ソ能\0ゴミ", 12), "表ソ能"},
        {"lone lead byte before the NUL", std::string("表ソ\x95\0", 6), "表ソ"},
        {"empty", std::string("\0", 1), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboardBytes(c.bytes);
        int size = PutClipboardToTransfer();
        if (c.stored.empty()) {
            EXPECT_EQ(size, 0);
            continue;
        }
        EXPECT_EQ(size, (int)c.stored.size() + 1);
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
    HandleGuard probe(OpenFileMappingA(FILE_MAP_READ, FALSE, TransferBlockName));
    if (!query || !probe || query(probe, 0, &info, sizeof info, NULL) != 0)
        return 0;
    return info.HandleCount - 1; // without the probe itself
}

TEST(TransferBlock, RepeatedWritesKeepOneHandle)
{
    ASSERT_GT(PutTextToTransfer("一"), 0);
    ULONG before = BlockHandleCount();
    ASSERT_GE(before, 1u);
    for (const char *text : {"二", "三表", "四ソ", "五能"})
        ASSERT_GT(PutTextToTransfer(text), 0);
    EXPECT_EQ(BlockHandleCount(), before);
}
