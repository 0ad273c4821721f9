// The transfer block within one process: writers, readers, a block made by another holder,
// and clipboard text.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "handover/transfer_block.h"

namespace {

// Another holder of the block, as a second process would be: a handle and its view.
struct OtherHolder {
    HandleGuard mapping;
    MappedView view;
    OtherHolder()
        : mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                     TransferBlockName))
    {
        if (mapping)
            view.Map(mapping);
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

TEST(TransferBlock, LongerTextThanAnotherHoldersBlockIsRefusedThenFitsOnceItIsGone)
{
    int oldSize = PutTextToTransfer("短い");
    ASSERT_GT(oldSize, 0);
    std::string longer;
    {
        OtherHolder other;
        ASSERT_TRUE(other.view.Data());
        longer.assign(other.view.Size() + 100, 'a');
        longer += "表";
        // Writing it would run past the block's last page: nothing is stored.
        EXPECT_EQ(PutTextToTransfer(longer.c_str()), 0);
        EXPECT_EQ(ReadBack(oldSize), "短い");
    }
    // Now this process holds the only handle: the block is made anew, large enough.
    int size = PutTextToTransfer(longer.c_str());
    EXPECT_EQ(size, (int)longer.size() + 1);
    EXPECT_EQ(ReadBack(size), longer);
}

TEST(TransferBlock, BlockWithoutNulIsNeverRead)
{
    ASSERT_GT(PutTextToTransfer("札"), 0);
    OtherHolder other; // a foreign writer that filled the whole block
    ASSERT_TRUE(other.view.Data());
    memset(other.view.Data(), 'z', other.view.Size());
    EXPECT_EQ(ReadBack(10), "<none:>");
    other.view.Data()[5] = '\0';
    EXPECT_EQ(ReadBack(10), "zzzzz");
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
    OtherHolder other;
    ASSERT_TRUE(other.view.Data());
    EXPECT_EQ(std::string(other.view.Data(), text.size() + 1 + OwnMark.size()),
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
        memcpy(other.view.Data(), bytes.data(), bytes.size());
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
