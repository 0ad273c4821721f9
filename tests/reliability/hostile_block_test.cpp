// This build's named block as another process may leave it: rewritten while this process
// reads it (by the plug-in's own writer in another process of this program, and by one that
// keeps none of the writers' rules), made first as an object that is no block of ours, and
// holding a target record without its NUL. The reader here is the plug-in's own. The other
// process is hostile_block_writer.exe, or, for the rewriting by the plug-in's own writer, this
// program itself: a reader takes a text that is no passed card only from a writer that runs
// its own program. Started with QIRO_HOSTILE_REWRITE="SECONDS UNITS PATH" in its environment,
// this program does nothing but that rewriting, before any test starts: texts of UNITS 'a'
// units, then of UNITS 'b' units, for PATH, stored again and again with PutTextToTransfer;
// the event "QiroHostileWriterReady" is set once the first is in place, and the process ends
// (exit code 0; 2 for a value it does not know) when the event "QiroHostileWriterStop" is set
// or after SECONDS.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <wchar.h>
#include <string>

#include "base/guards.h"
#include "base/plugin_state.h"
#include "base/text.h"
#include "host/held_text.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

using harness::TestEditor;

namespace {

const wchar_t ReadyEventName[] = L"QiroHostileWriterReady";
const wchar_t StopEventName[] = L"QiroHostileWriterStop";
const wchar_t RewriteVariable[] = L"QIRO_HOSTILE_REWRITE";
// The longest a writer runs: far past what the readers need on the slowest machine.
const wchar_t WriterLimitSeconds[] = L"120";

int SizeOf(size_t units) { return (int)((units + 1) * sizeof(wchar_t)); }

// The rewriting process's loop (the file's header).
int RewriteBlock(DWORD seconds, size_t units, const std::wstring &path)
{
    HANDLE ready = CreateEventW(NULL, TRUE, FALSE, ReadyEventName);
    HANDLE stop = CreateEventW(NULL, TRUE, FALSE, StopEventName);
    if (!ready || !stop)
        return 2;
    std::wstring first(units, L'a'), second(units, L'b');
    bool signalled = false;
    ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    for (unsigned round = 0; GetTickCount64() < end && WaitForSingleObject(stop, 0) != WAIT_OBJECT_0; ++round) {
        if (PutTextToTransfer((round & 1) ? second.c_str() : first.c_str(), path.c_str()) && !signalled) {
            SetEvent(ready); // left open to the end, so a reader that looks late still finds it set
            signalled = true;
        }
    }
    return 0;
}

// Before any test starts: this process is the rewriting one when the variable says so.
struct RewritingProcess {
    RewritingProcess()
    {
        wchar_t value[1024];
        DWORD length = GetEnvironmentVariableW(RewriteVariable, value, 1024);
        if (length == 0 || length >= 1024)
            return;
        wchar_t *rest = NULL;
        unsigned long seconds = wcstoul(value, &rest, 10);
        unsigned long units = wcstoul(rest, &rest, 10);
        while (*rest == L' ')
            ++rest;
        ExitProcess(seconds && units && *rest ? (UINT)RewriteBlock(seconds, units, rest) : 2);
    }
} rewritingProcess;

// Another process at the block, started and waited for until its first text (or its object)
// is in place; ended at the end of the test if it still runs.
class HostileWriter {
public:
    // hostile_block_writer.exe with `arguments`.
    explicit HostileWriter(const std::wstring &arguments) { Start(L"hostile_block_writer.exe", L" " + arguments, L""); }
    // This program as the rewriting process, the variable holding `value`.
    struct Rewriting {
        std::wstring value;
    };
    explicit HostileWriter(const Rewriting &rewrite) { Start(L"qiro_tests.exe", L"", rewrite.value); }
    ~HostileWriter()
    {
        if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 9);
            WaitForSingleObject(process_, 10000);
        }
        if (process_)
            CloseHandle(process_);
        if (ready_)
            CloseHandle(ready_);
        if (stop_)
            CloseHandle(stop_);
    }
    // True once the writer has its first text in place (or its object made).
    bool Ready() const
    {
        HANDLE both[2] = {ready_, process_};
        return process_ && ready_ && WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
    }
    bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // Ends the writer where it stands, as a crash would, and waits until it has ended.
    void Kill() const
    {
        if (process_) {
            TerminateProcess(process_, 9);
            WaitForSingleObject(process_, 30000);
        }
    }
    void Stop() const
    {
        if (stop_)
            SetEvent(stop_);
    }
    DWORD ExitCode() const
    {
        DWORD code = 1000;
        if (process_ && WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process_, &code);
        return code;
    }

private:
    void Start(const wchar_t *program, const std::wstring &arguments, const std::wstring &rewrite)
    {
        ready_ = CreateEventW(NULL, TRUE, FALSE, ReadyEventName);
        ResetEvent(ready_);
        stop_ = CreateEventW(NULL, TRUE, FALSE, StopEventName);
        ResetEvent(stop_);
        std::wstring exe = harness::Wide(harness::BuildDir()) + L"\\" + program;
        std::wstring line = L"\"" + exe + L"\"" + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!rewrite.empty())
            SetEnvironmentVariableW(RewriteVariable, rewrite.c_str());
        if (CreateProcessW(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) {
            process_ = started.hProcess;
            CloseHandle(started.hThread);
        }
        if (!rewrite.empty())
            SetEnvironmentVariableW(RewriteVariable, NULL);
    }

    HANDLE process_ = NULL;
    HANDLE ready_ = NULL;
    HANDLE stop_ = NULL;
};

const wchar_t TargetPath[] = L"C:\\hostile\\target.stk";

// 1 when the block's text of `size` is a hand-over for the file `path`, as an arrival reads it.
namespace {
int HandedFor(int size, const wchar_t *path)
{
    HeldText handed;
    return HoldTransfer(size, path, handed);
}
} // namespace

// Two texts of one size, stored again and again by the plug-in's own writer in another
// process of this program: every text this process reads is one of them whole, never the
// start of one and the rest of the other.
TEST(HostileBlock, TextRewrittenByAnotherWriterWhileReadIsOneTextWhole)
{
    const size_t units = 200000;
    // Enough whole reads during the rewriting for the race to mean something, however long
    // the machine takes to get them.
    const int wholeWanted = 100;
    HostileWriter writer(HostileWriter::Rewriting{std::wstring(WriterLimitSeconds) + L" " + std::to_wstring(units) +
                                                  L" " + TargetPath});
    ASSERT_TRUE(writer.Ready());
    std::wstring buffer(units + 1, L'\0');
    int reads = 0, wholeA = 0, wholeB = 0, mixed = 0;
    // Both texts read whole at least once: the writer went on storing while this process read.
    while (writer.Running() && (wholeA + wholeB < wholeWanted || wholeA == 0 || wholeB == 0)) {
        ++reads;
        if (!ReadTransfer(SizeOf(units), &buffer[0], buffer.size()))
            continue;
        size_t a = 0, b = 0;
        for (size_t i = 0; i < units; ++i) {
            a += buffer[i] == L'a';
            b += buffer[i] == L'b';
        }
        if (a == units && buffer[units] == 0)
            ++wholeA;
        else if (b == units && buffer[units] == 0)
            ++wholeB;
        else
            ++mixed;
    }
    const bool stillWriting = writer.Running();
    writer.Stop();
    const int whole = wholeA + wholeB;
    printf("rewritten block: %d reads, %d whole ('a' %d, 'b' %d), %d mixed\n", reads, whole, wholeA, wholeB, mixed);
    EXPECT_EQ(writer.ExitCode(), 0u);
    EXPECT_EQ(mixed, 0) << reads << " reads, " << whole << " whole";
    EXPECT_TRUE(stillWriting) << "the writer ended before " << wholeWanted << " whole reads of both texts";
    EXPECT_GE(whole, wholeWanted) << reads << " reads, " << mixed << " mixed";
    EXPECT_GT(wholeA, 0);
    EXPECT_GT(wholeB, 0);
}

// A writer that keeps none of the writers' rules rewrites the text area, after a host of this
// program stored a text of the same size there: texts without their NUL, ended early, of the
// other build, random bytes and ANSI without a NUL, and the stored text's own form with no
// ticket behind it. None claims the block, so the record still names the host's text and its
// ticket: every read is refused whole, with an empty text, and never runs past what it
// checked; nothing is inserted and no target is taken.
TEST(HostileBlock, ReaderOfABlockRewrittenWithoutTheRulesTakesOnlyTextsOfTheGivenSize)
{
    const size_t units = 31;
    // Reads enough to meet every kind of garbling many times over, however long that takes.
    const int readsWanted = 3000;
    ASSERT_EQ(PutTextToTransfer(std::wstring(units, L'v').c_str(), TargetPath), SizeOf(units));
    ASSERT_EQ(HandedFor(SizeOf(units), TargetPath), 1); // taken until it is garbled
    HostileWriter writer(std::wstring(L"garble ") + WriterLimitSeconds + L" " + std::to_wstring(units) + L" " + TargetPath);
    ASSERT_TRUE(writer.Ready());
    TestEditor editor(std::wstring(L""));
    wchar_t buffer[256];
    int reads = 0, taken = 0, unclean = 0, forTarget = 0, inserted = 0;
    while (writer.Running() && reads < readsWanted) {
        ++reads;
        wmemset(buffer, L'#', 256);
        if (ReadTransfer(SizeOf(units), buffer, 256))
            ++taken;
        else if (buffer[0] != 0)
            ++unclean; // a refusal leaves an empty text
        forTarget += HandedFor(SizeOf(units), TargetPath);
        inserted += InsertTransfer(SizeOf(units));
    }
    const bool stillWriting = writer.Running();
    writer.Stop();
    printf("garbled block: %d reads, %d taken, %d refused leaving a text, %d for the target, %d inserted\n", reads,
           taken, unclean, forTarget, inserted);
    EXPECT_EQ(writer.ExitCode(), 0u);
    EXPECT_TRUE(stillWriting) << "the writer ended after " << reads << " reads";
    EXPECT_EQ(taken, 0) << reads << " reads";
    EXPECT_EQ(unclean, 0) << reads << " reads";
    EXPECT_EQ(forTarget, 0) << reads << " reads";
    EXPECT_EQ(inserted, 0) << reads << " reads";
    EXPECT_TRUE(editor.WideText().empty());
}

// An object of the block's name made first by another holder: a mapping of 4 KiB without a
// NUL, or no mapping at all. Every writer refuses and no card is cut, every reader reads
// nothing, and the document stays as it was.
class HostileBlockHolder : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(HostileBlockHolder, WritersRefuseReadersReadNothingAndNoCardIsCut)
{
    HostileWriter holder(std::wstring(L"hold ") + GetParam() + L" 60");
    ASSERT_TRUE(holder.Ready());
    const std::wstring card = L"@\r\n2024/01/02(03:04:05)\r\n表題\r\n本文\r\n";
    TestEditor editor(card + L"@\r\n2024/01/02(03:04:06)\r\n次\r\n");
    editor.Select(0, 0, 4, 0);

    EXPECT_EQ(PutTextToTransfer(L"表の札", TargetPath), 0);
    HeldText kept;
    ASSERT_TRUE(HoldSelection(kept, 0));
    EXPECT_EQ(PassHeldToTransfer(kept, TargetPath, NewCardTicket()), 0);
    EXPECT_EQ(PutSelectionToTransfer(1, TargetPath), 0);
    EXPECT_EQ(editor.WideText(), card + L"@\r\n2024/01/02(03:04:06)\r\n次\r\n");
    EXPECT_FALSE(CardOnItsWay());

    editor.SetCaret(0, 0);
    for (int size : {8, 4096, 4096 + 2, 1 << 20}) {
        EXPECT_EQ(InsertTransfer(size), 0) << size;
        wchar_t read[64] = L"stale";
        EXPECT_EQ(ReadTransfer(size, read, 64), 0) << size;
        EXPECT_STREQ(read, L"");
        EXPECT_EQ(HandedFor(size, TargetPath), 0) << size;
    }
    EXPECT_EQ(editor.WideText(), card + L"@\r\n2024/01/02(03:04:06)\r\n次\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileBlockHolder, ::testing::Values(L"small", L"event"),
                         [](const ::testing::TestParamInfo<const wchar_t *> &info) {
                             return harness::Utf8(info.param);
                         });

// The target record behind a text names the file whose window takes it. A record whose path
// fills all its units with no NUL is no path: cut at the last unit it could name the file of
// its first 259 units (blanks at a name's end are dropped when Windows makes it whole).
TEST(HostileBlock, TargetRecordWithoutItsNulNamesNoFile)
{
    harness::TempDir dir;
    std::wstring document = harness::Wide(dir.File("target.stk"));
    int size = PutTextToTransfer(L"表の札", document.c_str());
    ASSERT_GT(size, 0);
    ASSERT_TRUE(HandedFor(size, document.c_str())); // the record as the writer left it

    struct Case {
        const char *name;
        std::wstring path; // written over the record's path, NUL only where the path holds one
        bool taken;
    } cases[] = {
        {"the document's path", document + L'\0', true},
        {"its path and blanks up to the last unit, no NUL", document + std::wstring(MAX_PATH - document.size(), L' '), false},
        {"its path and blanks, NUL in the last unit", document + std::wstring(MAX_PATH - 1 - document.size(), L' ') + L'\0', true},
        {"no unit but blanks", std::wstring(MAX_PATH, L' '), false},
    };
    HandleGuard mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName));
    ASSERT_TRUE(mapping != NULL);
    char *view = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096);
    ASSERT_TRUE(view != NULL);
    const size_t pathAt = (size_t)size + sizeof "QiroOrvel:x86U" + sizeof(ULONGLONG);
    for (const Case &c : cases) {
        memset(view + pathAt, 0, MAX_PATH * sizeof(wchar_t));
        memcpy(view + pathAt, c.path.data(), c.path.size() * sizeof(wchar_t));
        EXPECT_EQ(HandedFor(size, document.c_str()) != 0, c.taken) << c.name;
    }
    UnmapViewOfFile(view);
}

// A writer held up in the middle (a slow disk, a suspended process) keeps the block: no other
// writer takes it over while it lives, so none can store a card that its late release would
// free; once it has ended there, the next writer takes the block over.
TEST(HostileBlock, AHeldUpWriterKeepsTheBlockUntilItEnds)
{
    harness::TempDir journal; // the passed cards' journal in a folder of this test's own
    TestEditor editor(L"本文\r\n");
    HostileWriter writer(L"writing 120");
    ASSERT_TRUE(writer.Ready());
    EXPECT_EQ(PutTextToTransfer(L"表の札", TargetPath), 0);
    EXPECT_TRUE(editor.WideStatus() == L"【QiroOrvel】前のカードの転送が終わっていません。");
    EXPECT_EQ(harness::PassCardTo(L"@\r\n渡す札 ソ\r\n", TargetPath), 0);
    EXPECT_TRUE(writer.Running());

    writer.Kill();
    int size = harness::PassCardTo(L"@\r\n渡す札 ソ\r\n", TargetPath);
    EXPECT_GT(size, 0);
    EXPECT_EQ(CardOnItsWay(), 1);
}

// Who is behind a card's record: a process id alone is no sender or taker once that process
// has ended (its id may be given to another), so a record naming one holds nothing.
TEST(HostileBlock, ARecordNamingAnEndedProcessHoldsNothing)
{
    harness::TempDir journal; // the passed cards' journal in a folder of this test's own
    TestEditor editor(L"本文\r\n");
    const std::wstring card = L"@\r\n渡す札 ソ\r\n";
    SharedHandoverRecord &record = SharedHandover;
    struct Case {
        const char *name;
        bool sender;     // the sender field is changed, else the taker's
        LONGLONG startShift; // 0: the field names this process as it is
        bool holds;
    } cases[] = {
        {"the sender as it is", true, 0, true},
        {"the sender's id with another start (an id given again)", true, 1, false},
        {"a taker that has ended", false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int size = harness::PassCardTo(card, TargetPath);
        ASSERT_GT(size, 0);
        ULONGLONG ticket = (ULONGLONG)record.State & ~(ULONGLONG)StateMask;
        if (c.sender) {
            record.SenderStart += c.startShift;
            EXPECT_EQ(CardOnItsWay() != 0, c.holds);
            EXPECT_EQ(PutTextToTransfer(L"次", TargetPath) == 0, c.holds);
            if (c.holds) {
                EXPECT_EQ(TakeBackPassedCard(ticket), 1);
            }
        } else {
            HeldText taken;
            ULONGLONG takenTicket = 0;
            ASSERT_EQ(TakeArrivingCard(size, TargetPath, [](ULONGLONG) { return 1; }, taken, &takenTicket), 1);
            EXPECT_EQ(PassedCard(ticket), CardBeingTaken);
            record.TakerStart += c.startShift;
            // Its sender takes it back, once its time is up: no window is inserting it.
            EXPECT_EQ(PassedCard(ticket), CardTakerEnded);
            EXPECT_EQ(TakeBackPassedCard(ticket), 1);
            EXPECT_EQ(PassedCard(ticket), CardGone);
            EndPassedCard(ticket); // a taker that comes back late frees nothing of another's
        }
        EXPECT_EQ(CardOnItsWay(), 0);
        record.State = FreeBlock;
    }
}

} // namespace
