// The capture commands and the arrivals in this process's stand-in editor: the clipboard card,
// a memo captured in the memo file itself, the passed card's and the memo card's arrival, and
// the refusals that start nothing. Whatever starts a host is tried through hostsim.exe
// (memo_scenario_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "memo/capture.h"
#include "memo/memo_files.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

using namespace harness;

extern "C" void WINAPI OnEvents(HWND window, UINT events, LPARAM value);

namespace {

const char OldCard[] = "@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n";
const std::wstring WideOldCard = L"@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n";
const wchar_t PendingCard[] = L"渡す途中の札ソ😀";

// ClipText: Unicode text, as the host and most programs leave it; ClipAnsiText: only the ANSI
// form, of which the system makes the Unicode one.
enum ClipboardKind { ClipText, ClipAnsiText, ClipEmpty, ClipBitmap };

void FillClipboard(ClipboardKind kind, const std::wstring &text = L"")
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    if (kind == ClipText) {
        size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    } else if (kind == ClipAnsiText) {
        std::string ansi = Ansi(text);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
        memcpy(GlobalLock(block), ansi.c_str(), ansi.size() + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
    } else if (kind == ClipBitmap) {
        HDC screen = GetDC(NULL);
        SetClipboardData(CF_BITMAP, CreateCompatibleBitmap(screen, 4, 4));
        ReleaseDC(NULL, screen);
    }
    CloseClipboard();
}

std::wstring ClipboardText()
{
    std::wstring text = L"(none)";
    if (OpenClipboard(NULL)) {
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (data) {
            text = (const wchar_t *)GlobalLock(data);
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

// Stamps made now (not of the fixtures' year 2024) as "#".
std::wstring MaskNewStamps(const std::wstring &text) { return MaskStamps(text, L"2024"); }

// A base folder with a Japanese name whose last byte is the trail byte 0x5C (表), in the key.
class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("メモ 表");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SharedHandover.PendingAction = 0;
    }
    void TearDown() override
    {
        SharedHandover.PendingAction = 0;
        ResetSettings();
    }
    std::string InBase(const std::string &name) const { return base_ + "\\" + name; }
    void WriteInBase(const std::string &name, const std::string &bytes) const
    {
        temp_.Write("メモ 表\\" + name, bytes);
    }
    // A hand-over on its way to another host: the commands here must leave it whole.
    void StartPendingHandover()
    {
        SharedHandover.TransferSize = PutTextToTransfer(PendingCard);
        ASSERT_GT(SharedHandover.TransferSize, 0);
        SharedHandover.PendingAction = ActionPasteCard;
    }
    void ExpectPendingHandoverWhole()
    {
        wchar_t buffer[64] = L"";
        EXPECT_EQ(SharedHandover.PendingAction, ActionPasteCard);
        EXPECT_EQ(SharedHandover.TransferSize, (LONG)sizeof PendingCard);
        EXPECT_EQ(ReadTransfer(SharedHandover.TransferSize, buffer, 64), 1);
        EXPECT_STREQ(buffer, PendingCard);
    }

    TempDir temp_;
    std::string base_;
};

} // namespace

// F12: "@", a stamp, the clipboard text and a line break at the caret; the caret on the
// clipboard text's first line. The card mark always starts a line (inside a line, at the start
// of a wrapped row, at the end of a last line without a line break); a selection is kept and
// the card goes in front of it.
TEST_F(Capture, ClipboardCardAtTheCaret)
{
    struct Case {
        const char *name;
        std::wstring text;
        int wrap;
        int l1, c1, l2, c2; // selection (or the caret when l1 == l2 and c1 == c2)
        ClipboardKind clip;
        std::wstring expected;
        int line; // the caret's line afterwards, at column 0
        std::wstring clipText = L"クリップ表\r\n本文ソ";
    } cases[] = {
        {"column 0", L"前\r\n表ソ能\r\n後", 0, 1, 0, 1, 0, ClipText,
         L"前\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\n表ソ能\r\n後", 3},
        {"inside a line", L"前\r\n表ソ能\r\n後", 0, 1, 1, 1, 1, ClipText,
         L"前\r\n表\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\nソ能\r\n後", 4},
        {"over a selection", L"前\r\n表ソ能\r\n後", 0, 1, 0, 2, 1, ClipText,
         L"前\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\n表ソ能\r\n後", 3},
        {"selection made upwards", L"前\r\n表ソ能\r\n後", 0, 2, 1, 1, 2, ClipText,
         L"前\r\n表ソ\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\n能\r\n後", 4},
        {"start of a wrapped row", L"前\r\nabcd\r\n", 2, 1, 2, 1, 2, ClipText,
         L"前\r\nab\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\ncd\r\n", 4},
        {"end of a last line without a break", L"前\r\n後", 0, 1, 1, 1, 1, ClipText,
         L"前\r\n後\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\n", 4},
        // Text the code page cannot hold, a lone surrogate among it, in the document and on the
        // clipboard: every unit arrives; the line is split behind a surrogate pair.
        {"beyond the code page, inside a line", L"前\r\n😀𠮷é\r\n後", 0, 1, 2, 1, 2, ClipText,
         L"前\r\n😀\r\n@\r\n#\r\n丂\xD800" L"表\r\nソ能😀\r\n𠮷é\r\n後", 4,
         L"丂\xD800" L"表\r\nソ能😀"},
        {"clipboard holding only ANSI text", L"前\r\n表ソ能\r\n後", 0, 1, 0, 1, 0, ClipAnsiText,
         L"前\r\n@\r\n#\r\nクリップ表\r\n本文ソ\r\n表ソ能\r\n後", 3},
        {"empty clipboard", L"前\r\n表ソ能\r\n後", 0, 1, 0, 1, 0, ClipEmpty,
         L"前\r\n@\r\n#\r\n\r\n表ソ能\r\n後", 3},
        {"only a bitmap", L"前\r\n表ソ能\r\n後", 0, 1, 0, 1, 0, ClipBitmap,
         L"前\r\n@\r\n#\r\n\r\n表ソ能\r\n後", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillClipboard(c.clip, c.clipText);
        StartPendingHandover();
        TestEditor editor(c.text, c.wrap);
        if (c.l1 == c.l2 && c.c1 == c.c2)
            editor.SetCaret(c.l1, c.c1);
        else
            editor.Select(c.l1, c.c1, c.l2, c.c2);

        RunCommand(editor.Window(), IDM_CLIPBOARD_CARD);

        EXPECT_EQ(MaskNewStamps(editor.WideText()), c.expected);
        EXPECT_EQ(editor.Caret().y, c.line);
        EXPECT_EQ(editor.Caret().x, 0);
        EXPECT_FALSE(editor.HasSelection());
        ExpectPendingHandoverWhole();
        if (c.clip == ClipText || c.clip == ClipAnsiText) {
            EXPECT_EQ(ClipboardText(), c.clipText);
        }
    }
}

// A memo captured in the memo file itself (named in another letter case) is added at once in
// the same window: on top, with the templates or an empty line for each, the caret at the end
// of the title line; no code is set and a hand-over on its way keeps its text.
TEST_F(Capture, MemoInTheMemoFileItselfIsAddedAtOnce)
{
    struct Case {
        const char *name;
        bool fromSelection;
        ClipboardKind clip;
        std::string title, body; // file bytes; "" = no template file
        int l1, c1, l2, c2;
        std::wstring expected;
        int caretCol; // on line 2, the title line
        std::wstring clipText = L"クリップ能";
    } cases[] = {
        {"selection, no templates", true, ClipEmpty, "", "", 2, 0, 2, 3,
         L"@\r\n#\r\n\r\n\r\n旧札表\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
        {"selection with templates", true, ClipEmpty, "件名表\r\n", "本文ソ\r\n", 2, 0, 2, 3,
         L"@\r\n#\r\n件名表\r\n本文ソ\r\n旧札表\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 3},
        {"selection ending in a line break", true, ClipEmpty, "", "", 2, 0, 3, 0,
         L"@\r\n#\r\n\r\n\r\n旧札表\r\n\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
        {"a whole card under a body template without a final break", true, ClipEmpty, "",
         "本文", 0, 0, 3, 0,
         L"@\r\n#\r\n\r\n本文\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n\r\n"
         L"@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
        {"clipboard", false, ClipText, "", "", 0, 0, 0, 0,
         L"@\r\n#\r\n\r\n\r\nクリップ能\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
        // The caret column counts UTF-16 units: 😀 takes two.
        {"clipboard and a UTF-8 title template beyond the code page", false, ClipText,
         "\xEF\xBB\xBF" + Utf8(L"件名😀\r\n"), "", 0, 0, 0, 0,
         L"@\r\n#\r\n件名😀\r\n\r\n𠮷é丂\xD800" L"表\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 4,
         L"𠮷é丂\xD800" L"表"},
        {"empty clipboard", false, ClipEmpty, "", "", 0, 0, 0, 0,
         L"@\r\n#\r\n\r\n\r\n\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
        {"clipboard holding only a bitmap", false, ClipBitmap, "", "", 0, 0, 0, 0,
         L"@\r\n#\r\n\r\n\r\n\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(InBase("title.template").c_str());
        DeleteFileA(InBase("body.template").c_str());
        if (!c.title.empty())
            WriteInBase("title.template", c.title);
        if (!c.body.empty())
            WriteInBase("body.template", c.body);
        WriteInBase("tavimemo.stk", OldCard);
        FillClipboard(c.clip, c.clipText);
        StartPendingHandover();
        TestEditor editor(OldCard);
        editor.Editor().SetPath(base_ + "\\TAVIMEMO.STK");
        editor.Select(c.l1, c.c1, c.l2, c.c2);

        BoxAnswerer boxes({});
        RunCommand(editor.Window(), c.fromSelection ? IDM_MEMO_FROM_SELECTION
                                                         : IDM_MEMO_FROM_CLIPBOARD);

        EXPECT_EQ(MaskNewStamps(editor.WideText()), c.expected);
        EXPECT_EQ(editor.Caret().y, 2);
        EXPECT_EQ(editor.Caret().x, c.caretCol);
        EXPECT_TRUE(boxes.Shown().empty());
        ExpectPendingHandoverWhole();
        EXPECT_EQ(temp_.Read("メモ 表\\tavimemo.stk"), OldCard); // not saved
    }
}

// Arrivals of a passed card: at the very top with the caret at 0,0; the last card of a file
// without a final line break gets one before the receiver's first card, but not in an empty
// document.
TEST_F(Capture, PassedCardArrivesOnTop)
{
    struct Case {
        const char *name;
        std::wstring receiver, handed, expected;
    } cases[] = {
        {"card with its line break", WideOldCard, L"@\r\n2024/02/02(00:00:00)\r\n能の札\r\n",
         L"@\r\n2024/02/02(00:00:00)\r\n能の札\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n"},
        {"last card without a final break", WideOldCard, L"@\r\n2024/02/02(00:00:00)\r\n末尾表",
         L"@\r\n2024/02/02(00:00:00)\r\n末尾表\r\n@\r\n2024/01/01(00:00:00)\r\n旧札表\r\n"},
        {"into an empty document", L"", L"@\r\n2024/02/02(00:00:00)\r\n末尾表",
         L"@\r\n2024/02/02(00:00:00)\r\n末尾表"},
        {"card beyond the code page", WideOldCard,
         L"@\r\n2024/02/02(00:00:00)\r\n😀𠮷é丂\xD800" L"表ソ能\r\n",
         L"@\r\n2024/02/02(00:00:00)\r\n😀𠮷é丂\xD800" L"表ソ能\r\n" + WideOldCard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor other(WideOldCard);
        other.Editor().SetPath(temp_.File("other.stk"));
        other.SetCaret(2, 1);
        TestEditor editor(c.receiver);
        editor.Editor().SetPath(temp_.File("chosen.stk"));
        editor.SetCaret(2, 1);
        SharedHandover.TransferSize = PassCardTo(c.handed, temp_.File("chosen.stk"));
        SharedHandover.PendingAction = ActionPasteCard;
        // Another file's window that becomes active first gives the code back untouched.
        OnEvents(other.Window(), 0x2000, 0);
        EXPECT_EQ(other.WideText(), WideOldCard);
        EXPECT_EQ(other.Caret().y, 2);
        EXPECT_EQ(SharedHandover.PendingAction, ActionPasteCard);
        OnEvents(editor.Window(), 0x2000, 0);
        EXPECT_EQ(editor.WideText(), c.expected);
        EXPECT_EQ(editor.Caret().x, 0);
        EXPECT_EQ(editor.Caret().y, 0);
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        // Taken once: the block is free for the next hand-over.
        EXPECT_GT(PutTextToTransfer(L"次"), 0);
    }
}

// The memo card and the schedule's jump are meant for their files' own windows: another
// window that becomes active first leaves its document alone and gives the code back; the memo
// file's window (named here otherwise than the sender named it) then takes the text handed
// over for it.
TEST_F(Capture, FixedFileArrivalWaitsForItsOwnWindow)
{
    WriteInBase("tavimemo.stk", "");
    TestEditor other("@\r\n2024/01/01(00:00:00)\r\n無関係\r\n");
    other.Editor().SetPath(temp_.File("other.stk"));
    other.SetCaret(2, 1);
    const std::wstring memoFile = Wide(InBase("tavimemo.stk"));
    for (LONG action : {ActionMemoArrival, ActionTodaySchedule}) {
        SCOPED_TRACE(action);
        SharedHandover.TransferSize = PutTextToTransfer(L"メモ表", memoFile.c_str());
        SharedHandover.PendingAction = action;
        OnEvents(other.Window(), 0x2000, 0);
        EXPECT_EQ(other.Text(), "@\r\n2024/01/01(00:00:00)\r\n無関係\r\n");
        EXPECT_EQ(other.Caret().y, 2);
        EXPECT_EQ(other.Caret().x, 1);
        EXPECT_EQ(SharedHandover.PendingAction, action);
    }

    // The memo file's window makes a card only of a text handed over for the memo file.
    TestEditor memo("");
    memo.Editor().SetPath(base_ + "\\.\\tavimemo.STK");
    const std::wstring otherFile = Wide(temp_.File("other.stk"));
    struct Arrival {
        const char *name;
        const wchar_t *target;
        std::string memo;
    } arrivals[] = {
        {"a text for another file", otherFile.c_str(), ""},
        {"a text for no file", NULL, ""},
        {"a text for the memo file", memoFile.c_str(), "@\r\n#\r\n\r\n\r\nメモ表\r\n"},
    };
    for (const Arrival &a : arrivals) {
        SCOPED_TRACE(a.name);
        SharedHandover.TransferSize = PutTextToTransfer(L"メモ表", a.target);
        ASSERT_GT(SharedHandover.TransferSize, 0);
        SharedHandover.PendingAction = ActionMemoArrival;
        OnEvents(memo.Window(), 0x2000, 0);
        EXPECT_EQ(harness::MaskStamps(memo.Text(), "2024"), a.memo);
        EXPECT_EQ(SharedHandover.PendingAction, 0);
    }
}

// A base folder that is not set, empty, a file, missing, or so long that the memo file's path
// would pass 259 bytes refuses every command that needs it with its box, owned by the editor:
// no file created, no code left, the document as it was.
TEST_F(Capture, UnusableBaseFolderRefusesWithItsBox)
{
    std::string longBase = temp_.Path();
    longBase += "\\";
    while (longBase.size() < 247) longBase += "d";
    longBase.resize(247); // + "\" + "tavimemo.stk" = 260 bytes
    ASSERT_TRUE(CreateDirectoryA(longBase.c_str(), NULL)) << GetLastError();
    temp_.Write("a file", "");
    struct Setting {
        const char *name;
        bool set;
        std::string value;
    } settings[] = {
        {"not set", false, ""},
        {"empty", true, ""},
        {"a file", true, temp_.File("a file")},
        {"missing", true, temp_.File("gone")},
    };
    const int commands[] = {IDM_OPEN_MEMO, IDM_TODAY_SCHEDULE, IDM_TODO_LIST, IDM_HELP,
                            IDM_MEMO_FROM_SELECTION, IDM_MEMO_FROM_CLIPBOARD};
    FillClipboard(ClipText, L"クリップ");
    for (const Setting &s : settings) {
        for (int command : commands) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(command));
            ResetSettings();
            if (s.set)
                SetSettingText("BaseDir", s.value);
            TestEditor editor(OldCard);
            editor.Select(2, 0, 2, 3);
            BoxAnswerer boxes({});
            RunCommand(editor.Window(), command);
            std::vector<ShownBox> shown = boxes.Shown();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, "QiroOrvel");
            EXPECT_EQ(shown[0].text, "ベースフォルダの指定に誤りがあります。");
            EXPECT_EQ(shown[0].style, (UINT)(MB_OK | MB_ICONERROR));
            EXPECT_EQ(shown[0].owner, editor.Window());
            EXPECT_EQ(editor.Text(), OldCard);
            EXPECT_EQ(SharedHandover.PendingAction, 0);
        }
    }
    // At the length limit: the memo file's path does not fit; nothing is created in the folder.
    SetSettingText("BaseDir", longBase);
    for (int command : {IDM_OPEN_MEMO, IDM_MEMO_FROM_SELECTION, IDM_MEMO_FROM_CLIPBOARD}) {
        SCOPED_TRACE(command);
        TestEditor editor(OldCard);
        editor.Select(2, 0, 2, 3);
        BoxAnswerer boxes({});
        RunCommand(editor.Window(), command);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "ベースフォルダのパスが長すぎます。");
        EXPECT_EQ(editor.Text(), OldCard);
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((longBase + "\\*.stk").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE);
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
    RemoveDirectoryA(longBase.c_str());
}

// A document whose full path does not fit MAX_PATH has no way back for a card: the pass is
// refused before the dialog opens, nothing is cut or written down, nothing is handed over.
TEST_F(Capture, PassCardFromADocumentWithTooLongAPathIsRefused)
{
    const std::string text = std::string(OldCard) + "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n";
    TestEditor editor(text);
    editor.Editor().SetPath(temp_.File(std::string(300, 'n') + ".stk"));
    editor.SetCaret(2, 1);
    DialogAnswerer dialogs({});
    RunCommand(editor.Window(), IDM_PASS_CARD);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(editor.Text(), text);
    EXPECT_EQ(editor.Status(), "【QiroOrvel】ファイル名が長すぎます。");
    EXPECT_EQ(SharedHandover.PendingAction, 0);
    EXPECT_EQ(CardOnItsWay(), 0);
}

// A missing help file: its box, owned by the editor; the file is not created, nothing starts.
// Capturing a selection with nothing selected does nothing at all.
TEST_F(Capture, MissingHelpAndNoSelection)
{
    TestEditor editor(OldCard);
    editor.SetCaret(2, 1);
    {
        BoxAnswerer boxes({});
        RunCommand(editor.Window(), IDM_HELP);
        std::vector<ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "QiroOrvel");
        EXPECT_EQ(shown[0].text, "Helpが存在しません。");
        EXPECT_EQ(shown[0].style, (UINT)(MB_OK | MB_ICONERROR));
        EXPECT_EQ(shown[0].owner, editor.Window());
    }
    EXPECT_EQ(GetFileAttributesA(InBase("QiroOrvel.stk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SharedHandover.PendingAction, 0);

    {
        BoxAnswerer boxes({});
        RunCommand(editor.Window(), IDM_MEMO_FROM_SELECTION);
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_EQ(GetFileAttributesA(InBase("tavimemo.stk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(editor.Text(), OldCard);
    EXPECT_EQ(SharedHandover.PendingAction, 0);
}

// Passing a card: the card is selected before the dialog opens; cancelled, or the current file
// chosen under another letter case, the card stays selected, nothing is handed over.
TEST_F(Capture, PassCardRefusals)
{
    const std::string text = std::string(OldCard) + "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n";
    std::string path = temp_.File("カード 表.stk");
    temp_.Write("カード 表.stk", text);
    struct Case {
        const char *name;
        std::vector<DialogAnswer> answers;
        std::string status;
    } cases[] = {
        {"cancelled", {}, ""},
        {"same file, other case", {{{{0x47C, temp_.File("カード 表.STK")}}, IDOK}},
         "同一ファイルは指定できません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartPendingHandover();
        TestEditor editor(text);
        editor.Editor().SetPath(path);
        editor.SetCaret(2, 1);
        DialogAnswerer dialogs(c.answers);
        RunCommand(editor.Window(), IDM_PASS_CARD);
        std::vector<ShownDialog> shown = dialogs.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "STKファイルの指定");
        EXPECT_EQ(shown[0].owner, editor.Window());
        EXPECT_EQ(editor.Text(), text);
        EXPECT_EQ(editor.SelectedText(), OldCard);
        EXPECT_EQ(editor.Status(), c.status);
        ExpectPendingHandoverWhole();
    }
}
