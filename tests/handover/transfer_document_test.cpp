// The transfer block within one stand-in document: cut and insert of a selection, size 0,
// and a block that another holder left without a NUL.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/guards.h"
#include "host/held_text.h"
#include "handover/transfer_block.h"
#include "base/plugin_state.h"
#include "harness/harness.h"
#include "host/host_numbers.h"

using namespace harness;

// 1 when the block's text of `size` is a hand-over for the file `path`, as an arrival reads it.
namespace {
int HandedFor(int size, const wchar_t *path)
{
    HeldText handed;
    return HoldTransfer(size, path, handed);
}
} // namespace

TEST(TransferDocument, CutSelectionThenInsertItElsewhere)
{
    const std::wstring line = L"表ソ能の行 😀𠮷é丂한\xD800\r\n";
    TestEditor editor(L"一行目\r\n" + line + L"三行目\r\n");
    editor.Select(1, 0, 2, 0);
    int size = PutSelectionToTransfer(1);
    EXPECT_EQ(size, (int)((line.size() + 1) * 2)); // the text stored in bytes, with its NUL
    EXPECT_EQ(editor.Text(), "一行目\r\n三行目\r\n");
    {
        // Behind the text's NUL the writer leaves its build's mark (see the block's tests).
        HandleGuard mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 1,
                                               TransferBlockName));
        MappedView view;
        ASSERT_TRUE(view.Map(mapping));
        // A block made with its pages reserved shows them to this view once committed here.
        ASSERT_TRUE(VirtualAlloc(view.Data(), 4096, MEM_COMMIT, PAGE_READWRITE));
        std::string expected = std::string((const char *)line.c_str(), (line.size() + 1) * 2) +
                               (sizeof(void *) == 8 ? "QiroOrvel:x64U" : "QiroOrvel:x86U");
        EXPECT_EQ(std::string(view.Data(), expected.size()), expected);
    }
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(size), 1);
    EXPECT_TRUE(editor.WideText() == line + L"一行目\r\n三行目\r\n");
}

TEST(TransferDocument, LongSelectionGoesThroughWhole)
{
    std::string line = "表ソ能abcdefghijklmnopqrstuvwxyz0123456789\r\n"; // 46 bytes
    std::string text;
    while (text.size() < 70000)
        text += line;
    TestEditor editor(text + "end");
    editor.Select(0, 0, (int)(text.size() / line.size()), 0);
    int size = PutSelectionToTransfer(0);
    EXPECT_EQ(size, (int)(Wide(text).size() + 1) * 2);
    EXPECT_EQ(editor.Text(), text + "end"); // without cut the document stays
    editor.SetCaret((int)(text.size() / line.size()), 3);
    EXPECT_EQ(InsertTransfer(size), 1);
    EXPECT_EQ(editor.Text(), text + "end" + text);
}

TEST(TransferDocument, NoSelectionStoresAndCutsNothing)
{
    TestEditor editor("表の札\r\n");
    ASSERT_GT(PutTextToTransfer(L"古い札"), 0);
    editor.SetCaret(0, 1);
    EXPECT_EQ(PutSelectionToTransfer(1), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
}

TEST(TransferDocument, SizeZeroInsertsNothingEvenWithAnOldText)
{
    TestEditor editor("表の札\r\n");
    ASSERT_GT(PutTextToTransfer(L"古い札"), 0);
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(0), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
}

TEST(TransferDocument, TextReplacedByAnotherWriterNeverReachesTheHost)
{
    TestEditor editor("表の札\r\n");
    int size = PutTextToTransfer(L"札");
    ASSERT_EQ(size, 4);
    HandleGuard mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, TransferBlockName));
    ASSERT_TRUE(mapping);
    char *data = (char *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096);
    ASSERT_TRUE(data);
    memcpy(data, L"zzzz", 10); // another writer's text, of another length
    editor.SetCaret(0, 0);
    EXPECT_EQ(InsertTransfer(size), 0);
    EXPECT_EQ(editor.Text(), "表の札\r\n");
    UnmapViewOfFile(data);
}

// An editor that reports a selection larger than the block can hold (or, from a 64-bit host,
// larger than INT_MAX), and records what the plug-in asks of it: the writers must refuse
// before they cut anything, never take the size cut to a small one.
namespace {
struct HugeSelection {
    int commands = 0;
    int textReads = 0;
    std::string status;
    LRESULT size = 0; // the size with its NUL, in units
};
HugeSelection *Huge;

LRESULT CALLBACK HugeSelectionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MsgGetSelectedText:
    case MsgGetSelectedTextW:
        if (wParam == 0 || lParam == 0)
            return Huge->size;
        ++Huge->textReads;
        return 0;
    case MsgGetSelectionType:
        return 1; // characters
    case MsgExecCommand:
        ++Huge->commands;
        return 1;
    case MsgShowStatus:
        Huge->status = lParam ? (const char *)lParam : "";
        return 1;
    case MsgShowStatusW:
        Huge->status = lParam ? Ansi((const wchar_t *)lParam) : "";
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

TEST(TransferDocument, SelectionTooLargeForTheBlockIsRefusedBeforeAnyCut)
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = HugeSelectionProc;
    cls.hInstance = GetModuleHandleA(NULL);
    cls.lpszClassName = "QiroHugeSelection";
    RegisterClassA(&cls);
    HWND window = CreateWindowExA(0, cls.lpszClassName, "", 0, 0, 0, 1, 1, NULL, NULL, cls.hInstance, NULL);
    ASSERT_TRUE(window);
    HWND before = PluginState.EditorWindow;
    PluginState.EditorWindow = window;
    int size = PutTextToTransfer(L"古い札");
    ASSERT_GT(size, 0);

    struct Case {
        const char *name;
        LRESULT size;
        bool hand; // through the block (a hand-over) or held in memory (a move)
    } cases[] = {
        {"a hand-over beyond the block", (LRESULT)(TransferBlockBytes / 2 + 1), true},
#ifdef _WIN64
        // Cut to 32 bits, the size would read as 5: a move would keep 4 units and cut all.
        {"a hand-over beyond INT_MAX", (LRESULT)0x100000005LL, true},
        {"a move beyond INT_MAX", (LRESULT)0x100000005LL, false},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HugeSelection seen;
        seen.size = c.size;
        Huge = &seen;
        if (c.hand) {
            EXPECT_EQ(PutSelectionToTransfer(1), 0);
        } else {
            HeldText held;
            EXPECT_EQ(HoldSelection(held, 1), 0);
        }
        EXPECT_EQ(seen.commands, 0);  // nothing cut
        EXPECT_EQ(seen.textReads, 0); // nothing read
        EXPECT_EQ(seen.status, "【QiroOrvel】テキストが大きすぎて転送できません。");
        wchar_t buffer[16];
        EXPECT_EQ(ReadTransfer(size, buffer, 16), 1); // the earlier text stays
        EXPECT_TRUE(std::wstring(buffer) == L"古い札");
    }

    PluginState.EditorWindow = before;
    DestroyWindow(window);
    Huge = NULL;
}

// A passed card holds the block: every other writer is refused with the status text until
// exactly one taker (its window or its sender) has taken it; the target travels with it, and
// only a card its journal vouches for is taken.
int AlwaysVouched(ULONGLONG) { return 1; }
int NeverVouched(ULONGLONG) { return 0; }

TEST(TransferDocument, APassedCardHoldsTheBlockUntilOneTakesIt)
{
    TestEditor editor(L"@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n残り\r\n");
    const wchar_t target[] = L"C:\\受け 表\\能.stk";
    editor.Select(0, 0, 3, 0);
    HeldText kept;
    ASSERT_TRUE(HoldSelection(kept, 1));
    ULONGLONG ticket = NewCardTicket();
    ASSERT_NE(ticket, 0u);
    EXPECT_EQ(ticket & 3, 0u);
    int size = PassHeldToTransfer(kept, target, ticket);
    ASSERT_GT(size, 0);
    EXPECT_EQ(editor.Text(), "残り\r\n");
    EXPECT_EQ(HandedFor(size, L"c:\\受け 表\\能.STK"), 1);
    EXPECT_EQ(HandedFor(size, L"C:\\受け 表\\別.stk"), 0);
    EXPECT_EQ(PassedCard(ticket), CardPending);
    EXPECT_EQ(CardOnItsWay(), 1);

    EXPECT_EQ(PutTextToTransfer(L"飛び先", L"C:\\other.stk"), 0);
    EXPECT_TRUE(editor.WideStatus() == L"【QiroOrvel】前のカードの転送が終わっていません。");
    HeldText second;
    ASSERT_TRUE(second.Allocate(2));
    EXPECT_EQ(PassHeldToTransfer(second, target, NewCardTicket()), 0);

    // Taken once, only for its own file and only when vouched for: a second window, or the
    // sender taking it back, gets nothing; what is taken is the text checked.
    HeldText card;
    ULONGLONG taken = 0;
    EXPECT_EQ(TakeArrivingCard(size, L"C:\\受け 表\\別.stk", AlwaysVouched, card, &taken), CardForAnother);
    EXPECT_EQ(TakeArrivingCard(size, target, NeverVouched, card, &taken), 0);
    EXPECT_EQ(PassedCard(ticket), CardPending);
    ASSERT_EQ(TakeArrivingCard(size, target, AlwaysVouched, card, &taken), 1);
    EXPECT_EQ(taken, ticket);
    EXPECT_TRUE(std::wstring(card.Text()) == L"@\r\n2024/01/02(00:00:00)\r\n渡す札 ソ\r\n");
    EXPECT_EQ(PassedCard(ticket), CardBeingTaken);
    HeldText again;
    EXPECT_EQ(TakeArrivingCard(size, target, AlwaysVouched, again, &taken), 0);
    EXPECT_EQ(TakeBackPassedCard(ticket), 0);
    EndPassedCard(ticket);
    EXPECT_EQ(PassedCard(ticket), CardGone);
    EXPECT_EQ(CardOnItsWay(), 0);
    int jump = PutTextToTransfer(L"飛び先", L"C:\\other.stk");
    EXPECT_GT(jump, 0);
    EXPECT_EQ(TakeArrivingCard(jump, L"C:\\other.stk", AlwaysVouched, again, &taken), 0); // no card
    EXPECT_EQ(HandedFor(PutTextToTransfer(L"宛先なし"), L"C:\\other.stk"), 0);
}

// A card the window it was for refuses (read-only) goes back to its sender at once; one whose
// sender takes it back is no window's any more.
TEST(TransferDocument, ARefusedCardIsItsSendersAtOnce)
{
    TestEditor editor(L"残り\r\n");
    const wchar_t target[] = L"C:\\受け\\能.stk";
    HeldText kept;
    wchar_t *text = kept.Allocate(3);
    ASSERT_TRUE(text != NULL);
    wcscpy(text, L"@\r\n");
    ULONGLONG ticket = NewCardTicket();
    int size = PassHeldToTransfer(kept, target, ticket);
    ASSERT_GT(size, 0);
    HeldText card;
    ULONGLONG taken = 0;
    ASSERT_EQ(TakeArrivingCard(size, target, AlwaysVouched, card, &taken), 1);
    RefusePassedCard(taken);
    EXPECT_EQ(PassedCard(ticket), CardRefused);
    EXPECT_EQ(CardOnItsWay(), 1);
    EXPECT_EQ(TakeBackPassedCard(ticket), 1);
    EXPECT_EQ(PassedCard(ticket), CardGone);

    ticket = NewCardTicket();
    size = PassHeldToTransfer(kept, target, ticket);
    ASSERT_GT(size, 0);
    EXPECT_EQ(TakeBackPassedCard(ticket), 1);
    EXPECT_EQ(TakeArrivingCard(size, target, AlwaysVouched, card, &taken), 0);
    EXPECT_EQ(CardOnItsWay(), 0);
}
