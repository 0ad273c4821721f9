// The card editing commands on the stand-in editor: the resulting text and caret line for
// each command, templates from a temporary base folder, the clipboard left alone, redraw on
// and the status bar untouched afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <string.h>
#include <string>

#include "cards/card_commands.h"
#include "cards/card_locator.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "host/host_editor.h"
#include "hostsim/host.h"
#include "plugin/command_table.h"
#include "plugin/exports.h"
#include "base/plugin_state.h"
#include "plugin/window_events.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

using harness::TestEditor;

namespace {

// Logical line `line` of an ANSI text, without its line break.
std::string LineOf(const std::string &text, int line)
{
    size_t start = 0;
    for (int i = 0; i < line && start != std::string::npos; ++i) {
        start = text.find("\r\n", start);
        if (start != std::string::npos)
            start += 2;
    }
    // A text with too few line breaks gives "", which a caller cannot tell from a line that is
    // there but empty.
    if (start == std::string::npos)
        return "";
    size_t end = text.find("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Puts an ANSI text on the clipboard, so that a test can see afterwards whether a command replaced
// it. A clipboard that cannot be opened ends this helper by its ASSERT but not the calling test,
// which goes on and compares whatever the clipboard holds.
void PutClipboard(const std::string &text)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    // Clipboard memory must be movable, and CF_TEXT ends at a NUL, hence the one byte more than
    // the text. Once SetClipboardData has taken the handle it belongs to the system and must not
    // be freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// Reads the clipboard back as ANSI text. No CF_TEXT on it gives "", and a clipboard that cannot be
// opened gives a text of its own, so that the failed comparison shows the cause.
std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(NULL))
        return "(clipboard not open)";
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        // The text is copied while the memory is locked and the clipboard still open, because the
        // handle stays the clipboard's own and may go with the next change.
        text = (const char *)GlobalLock(data);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The status bar text Run sets before a command and expects after it. Its last character has 0x5C
// as its second byte in Shift-JIS, so code that took that byte for a backslash would damage the
// text.
const char *const Before = "前の表示ソ";

// A base folder of its own, stored in the settings key; the snapshot flags off.
class CardCommands : public ::testing::Test {
protected:
    // The reset comes first, since it would otherwise take the base folder just stored with it.
    // The flags are set in PluginState directly, because a test calls the commands without
    // anything that would read them from the settings first.
    void SetUp() override
    {
        harness::ResetSettings();
        harness::SetSettingText(ValueBaseDir, base.Path());
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
    }
    // PluginState and the settings key outlive a single test, so both are put back for the next
    // one. The shortcuts are removed here as well as in the shortcut test, whose own removal is
    // skipped when its ASSERT fails.
    void TearDown() override
    {
        RemoveShortcuts(NULL);
        harness::ResetSettings();
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
    }

public:
    // Runs a command on an editor whose status bar holds a known text, while a card handed
    // to another window waits in the transfer block; afterwards redraw must be on, the status
    // untouched (a card move clears it: an earlier refusal's text is over), and the waiting
    // card and its TransferSize as they were: a card command acts within its document and
    // never writes the block.
    template <typename Command> void Run(TestEditor &editor, Command command)
    {
        // The card mixes a stamp, a character with a 0x5C second byte and a surrogate pair, so a
        // block rewritten through the ANSI code page would not compare equal.
        const std::wstring waiting = L"@\r\n2024/09/09(09:09:09)\r\n渡す途中の札 表😀\r\n";
        int size = PutTextToTransfer(waiting.c_str());
        // On failure only Run ends, before the command has run. Callers that check a result
        // therefore start it at a value the command must change, so the missing run shows there
        // too.
        ASSERT_GT(size, 0);
        SharedHandover.TransferSize = size;
        ShowStatus(harness::Wide(Before).c_str());
        command();
        EXPECT_TRUE(editor.Redraw());
        EXPECT_EQ(editor.Status(), expectedStatus);
        EXPECT_EQ(SharedHandover.TransferSize, size);
        // The waiting card is 37 units long: 3 for the mark line, 20 for the stamp, 2 for its
        // break, 10 for the title with the emoji as two, and 2 for the last break. It fits the 64
        // units with its NUL.
        wchar_t block[64] = L"";
        EXPECT_EQ(ReadTransfer(size, block, 64), 1);
        EXPECT_TRUE(block == waiting);
        // An expectation holds for one Run. Tests loop over many cases with one fixture, so a case
        // that expects another text must set it again before each Run, or the next Run expects
        // `Before`.
        expectedStatus = Before;
    }

    harness::TempDir base;
    // Public like Run, because ExpectEveryRow is a free function and sets it from outside the
    // class.
    std::string expectedStatus = Before; // what Run expects in the status bar, once
    // What a command leaves there when it writes nothing of its own.
    void ExpectStatusAfter(int (*command)())
    {
        // Commands are told apart by their address. A lambda that wraps CmdMoveToDone matches none
        // of the three moves and so gets `Before`, which is right for it, as it does not clear the
        // status bar.
        bool moves = command == CmdMoveCardUp || command == CmdMoveCardDown || command == CmdMoveCardToTop;
        expectedStatus = moves ? "" : Before;
    }
};

// One command on one document: `line` and `col` are the caret before it, `wrap` goes to TestEditor
// as it is, with 0 in the cases without wrapping. `caretLine` is the logical line afterwards, so a
// title wrapped over several screen lines still counts as one.
struct EditCase {
    const char *name;
    const char *text;
    int line, col, wrap;
    const char *expected; // new stamps as "#"
    int caretLine;
};

// Stamp lines such as "Sa" do not have the shape of a stamp and stay as they are when masked. A
// "#" in the result therefore marks a stamp the command itself wrote.
void ExpectEdit(const EditCase &c, TestEditor &editor)
{
    EXPECT_EQ(harness::MaskStamps(editor.Text()), c.expected);
    EXPECT_EQ(editor.Caret().y, c.caretLine);
}

const char *const Two = "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n";
const char *const Three = "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n";

TEST_F(CardCommands, InsertWithoutTemplates)
{
    struct Case {
        int (*command)();
        EditCase edit;
    } const cases[] = {
        {CmdInsertCardAtTop, {"top", Two, 4, 1, 0, "@\r\n#\r\n\r\n\r\n@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n", 2}},
        {CmdInsertCardAbove, {"above the second", Two, 5, 1, 0, "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\nTb\r\n", 5}},
        {CmdInsertCardBelow, {"below the first", Two, 1, 0, 0, "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\nTb\r\n", 5}},
        {CmdInsertCardBelow, {"below the last", Two, 4, 0, 0, "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\n#\r\n\r\n\r\n", 8}},
        {CmdInsertCardAbove, {"above, text above the first card", "メモ表\r\n@\r\nSa\r\n", 0, 2, 0, "@\r\n#\r\n\r\n\r\nメモ表\r\n@\r\nSa\r\n", 2}},
        {CmdInsertCardAbove, {"above, no card", "ソ能", 0, 1, 0, "@\r\n#\r\n\r\n\r\nソ能", 2}},
        {CmdInsertCardBelow, {"below, no card, no final break", "ソ能", 0, 1, 0, "ソ能\r\n@\r\n#\r\n\r\n\r\n", 3}},
        {CmdInsertCardBelow, {"below the last, no final break", "@\r\nSa\r\nTa 表", 0, 0, 0, "@\r\nSa\r\nTa 表\r\n@\r\n#\r\n\r\n\r\n", 5}},
        {CmdInsertCardAbove, {"above with wrap", "@\r\nSa\r\nTa is a long title\r\n@\r\nSb\r\n", 4, 1, 4, "@\r\nSa\r\nTa is a long title\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\n", 5}},
        {CmdInsertCardAtTop, {"top of an empty document", "", 0, 0, 0, "@\r\n#\r\n\r\n\r\n", 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit.name);
        TestEditor editor(c.edit.text, c.edit.wrap);
        editor.SetCaret(c.edit.line, c.edit.col);
        int result = 0;
        // Must stand before Run, which compares the status with this expectation and then sets it
        // back to `Before`.
        ExpectStatusAfter(c.command);
        Run(editor, [&] { result = c.command(); });
        EXPECT_EQ(result, 1);
        ExpectEdit(c.edit, editor);
        EXPECT_EQ(editor.Caret().x, 0);
    }
}

TEST_F(CardCommands, InsertWithTemplates)
{
    // 350 double-byte characters: the first 511-byte piece ends on a lead byte.
    std::string longTitle;
    // The three characters have 0x5C as their second byte in Shift-JIS. The 350 of them make 700
    // bytes, so the text needs a second piece, and a character cut at the seam or a byte taken for
    // a backslash changes the result.
    for (int i = 0; i < 350; ++i)
        longTitle += (i % 3 == 0) ? "表" : (i % 3 == 1) ? "ソ" : "能";
    // Kept in a variable of its own because the table stores only its c_str(). The pointer of a
    // temporary sum would be dead by the time the loop writes the file.
    const std::string longTitleFile = longTitle + "\r\n";
    // A missing file and an empty one differ. Without a title file the title line is left empty
    // ("#\r\n\r\n本文"), while an empty title file adds nothing and the body follows the stamp
    // ("#\r\n本文"). A body without a final break gets one when a card's mark follows, which would
    // otherwise be joined to it, but not at the end of the document or above plain text.
    struct Case {
        const char *name;
        const char *title; // nullptr: no file
        const char *body;
        const char *text;
        int line;
        int (*command)();
        std::string expected;
        int caretLine;
    } const cases[] = {
        {"both present", "件名 表\r\n", "本文ソ\r\n二行目能\r\n", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n件名 表\r\n本文ソ\r\n二行目能\r\n@\r\nSb\r\nTb\r\n", 5},
        // Empty templates insert nothing, but the card never ends right after its stamp: the
        // title typed next would run into the following card's mark.
        {"both empty", "", "", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n@\r\nSb\r\nTb\r\n", 5},
        {"both empty at the end", "", "", Two, 4, CmdInsertCardBelow,
         "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\n#\r\n\r\n", 8},
        {"title empty, body present", "", "本文\r\n", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n本文\r\n@\r\nSb\r\nTb\r\n", 5},
        {"body only", nullptr, "本文\r\n", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n本文\r\n@\r\nSb\r\nTb\r\n", 5},
        {"title without a break runs into the body", "題:", "本文\r\n", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n題:本文\r\n@\r\nSb\r\nTb\r\n", 5},
        {"body without a break above a card", nullptr, "末尾ソ", Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n末尾ソ\r\n@\r\nSb\r\nTb\r\n", 5},
        {"body without a break at the top", nullptr, "末尾ソ", Two, 4, CmdInsertCardAtTop,
         "@\r\n#\r\n\r\n末尾ソ\r\n@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n", 2},
        {"body without a break at the end", nullptr, "末尾ソ", Two, 4, CmdInsertCardBelow,
         "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\n#\r\n\r\n末尾ソ", 8},
        {"body without a break above text", nullptr, "末尾ソ", "前書き\r\n@\r\nSa\r\n", 0, CmdInsertCardAbove,
         "@\r\n#\r\n\r\n末尾ソ前書き\r\n@\r\nSa\r\n", 2},
        {"a title line longer than 511 bytes", longTitleFile.c_str(), nullptr, Two, 4, CmdInsertCardAbove,
         "@\r\nSa\r\nTa\r\n@\r\n#\r\n" + longTitle + "\r\n\r\n@\r\nSb\r\nTb\r\n", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one base folder, so both files of the case before are deleted first.
        // Otherwise a nullptr case would read the old template instead of finding none. Deleting a
        // file that is not there fails without effect.
        DeleteFileA(base.File(harness::Ansi(TitleTemplateName)).c_str());
        DeleteFileA(base.File(harness::Ansi(BodyTemplateName)).c_str());
        if (c.title)
            base.Write(harness::Ansi(TitleTemplateName), c.title);
        if (c.body)
            base.Write(harness::Ansi(BodyTemplateName), c.body);
        TestEditor editor(c.text);
        editor.SetCaret(c.line, 0);
        Run(editor, c.command);
        EXPECT_EQ(harness::MaskStamps(editor.Text()), c.expected);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
    }
}

// Only the missing file returns 0; an empty one is a success that inserts nothing. All four calls
// work on the same editor, so each text expected is the sum so far. The lone lead byte at the end
// of the last file is dropped and the characters before it are kept.
TEST_F(CardCommands, InsertTemplateReportsTheFile)
{
    base.Write("present.template", "中身\r\n");
    base.Write("empty.template", "");
    base.Write("cut.template", "末尾\x95"); // a lead byte with no partner at the end
    TestEditor editor("");
    EXPECT_EQ(InsertTemplate(editor.Window(), L"missing.template"), 0);
    EXPECT_EQ(InsertTemplate(editor.Window(), L"empty.template"), 1);
    EXPECT_EQ(editor.Text(), "");
    EXPECT_EQ(InsertTemplate(editor.Window(), L"present.template"), 1);
    EXPECT_EQ(editor.Text(), "中身\r\n");
    EXPECT_EQ(InsertTemplate(editor.Window(), L"cut.template"), 1);
    EXPECT_EQ(editor.Text(), "中身\r\n末尾");
}

// A template that begins with a byte order mark is read in that form, so it may hold any
// character; without one it is Shift-JIS, as such files have always been. Bare line feeds
// become CR LF, the mark itself is never inserted.
TEST_F(CardCommands, TemplatesAreReadInTheirOwnEncoding)
{
    const std::wstring unheld = L"件名 😀𠮷é丂한 表ソ能";
    // The bytes are built with an explicit length, because UTF-16 holds a zero byte in each ASCII
    // character and a plain C string would end at the first of them. A wchar_t is two bytes on
    // Windows, hence the doubled size.
    std::wstring utf16 = L"\xFEFF" + unheld + L"\n二行目\r\n";
    struct Case {
        const char *name;
        std::string bytes;
        std::wstring inserted;
    } const cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + harness::Utf8(unheld + L"\n二行目\r\n"), unheld + L"\r\n二行目\r\n"},
        {"UTF-16LE with its mark", std::string((const char *)utf16.data(), utf16.size() * 2), unheld + L"\r\n二行目\r\n"},
        {"Shift-JIS", "件名 表ソ能\n二行目\r\n", L"件名 表ソ能\r\n二行目\r\n"},
        {"only the UTF-8 mark", "\xEF\xBB\xBF", L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base.Write("coded.template", c.bytes);
        TestEditor editor("");
        EXPECT_EQ(InsertTemplate(editor.Window(), L"coded.template"), 1);
        // Compared as UTF-16, because the ANSI text cannot hold the emoji or the Hangul and would
        // hide their loss.
        EXPECT_TRUE(editor.WideText() == c.inserted);
    }
}

TEST_F(CardCommands, MovesCarryTheCardAndLeaveTheClipboard)
{
    struct Case {
        int (*command)();
        EditCase edit;
    } const cases[] = {
        {CmdMoveCardUp, {"last of three up", Three, 8, 1, 0, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n@\r\nSb\r\nTb\r\n", 3}},
        {CmdMoveCardUp, {"middle up", Three, 4, 0, 0, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 0}},
        {CmdMoveCardUp, {"first up", Three, 2, 1, 0, Three, 0}},
        {CmdMoveCardDown, {"last down", Three, 7, 0, 0, Three, 6}},
        {CmdMoveCardDown, {"first down", Three, 0, 0, 0, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 3}},
        {CmdMoveCardDown, {"middle down to the end", Three, 5, 1, 0, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n@\r\nSb\r\nTb\r\n", 6}},
        {CmdMoveCardToTop, {"last to the top", Three, 9, 0, 0, "@\r\nSc\r\nTc\r\n@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n", 0}},
        {CmdMoveCardUp, {"first up above text", "前書き表\r\n@\r\nSa\r\n@\r\nSb\r\n", 2, 0, 0, "@\r\nSa\r\n前書き表\r\n@\r\nSb\r\n", 0}},
        {CmdMoveCardUp, {"last up, no final break", "@\r\nSa\r\n@\r\nSb 能", 3, 1, 0, "@\r\nSb 能\r\n@\r\nSa\r\n", 0}},
        {CmdMoveCardDown, {"down onto a last line without break", "@\r\nSa\r\n@\r\nSb 能", 0, 0, 0, "@\r\nSb 能\r\n@\r\nSa\r\n", 2}},
        {CmdMoveCardUp, {"last of three up with wrap", "@\r\nSa\r\nA long title\r\n@\r\nSb\r\nB long title\r\n@\r\nSc\r\nC long title\r\n", 8, 7, 4,
                         "@\r\nSa\r\nA long title\r\n@\r\nSc\r\nC long title\r\n@\r\nSb\r\nB long title\r\n", 3}},
        {CmdMoveCardUp, {"single card up", "@\r\nS 表\r\nT\r\n", 2, 1, 0, "@\r\nS 表\r\nT\r\n", 0}},
        {CmdMoveCardDown, {"single card down, no final break", "@\r\nS 表\r\nT", 2, 1, 0, "@\r\nS 表\r\nT\r\n", 0}},
        {CmdMoveCardToTop, {"no cards", "メモ表\r\nソ能\r\n", 1, 0, 0, "メモ表\r\nソ能\r\n", 0}},
        {CmdMoveCardToTop, {"last to the top above text", "前書き\r\n@\r\nSa\r\n@\r\nSb\r\n", 4, 0, 0, "@\r\nSb\r\n前書き\r\n@\r\nSa\r\n", 0}},
        {CmdMoveCardDown, {"middle down with wrap", "@\r\nSa\r\nA long title\r\n@\r\nSb\r\nB long title\r\n@\r\nSc\r\nC long title", 4, 0, 4,
                           "@\r\nSa\r\nA long title\r\n@\r\nSc\r\nC long title\r\n@\r\nSb\r\nB long title\r\n", 6}},
        {CmdMoveCardToTop, {"empty document", "", 0, 0, 0, "", 0}},
        {CmdMoveCardUp, {"last up, LF line ends", "@\nSa 表\n@\nSb ソ\n@\nSc 能", 6, 1, 0, "@\nSa 表\n@\nSc 能\n@\nSb ソ\n", 2}},
        {CmdMoveCardDown, {"first down, CR line ends", "@\rSa 表\r@\rSb ソ", 0, 0, 0, "@\rSb ソ\r@\rSa 表\r", 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit.name);
        // Filled anew for each case, so a command that used the clipboard to carry the card is
        // found in that case and does not spoil the ones after it.
        PutClipboard("クリップ表");
        TestEditor editor(c.edit.text, c.edit.wrap);
        editor.SetCaret(c.edit.line, c.edit.col);
        int result = 0;
        ExpectStatusAfter(c.command);
        Run(editor, [&] { result = c.command(); });
        EXPECT_EQ(result, 1);
        ExpectEdit(c.edit, editor);
        EXPECT_EQ(ClipboardText(), "クリップ表");
    }
}

TEST_F(CardCommands, DeleteAsksFirst)
{
    const char *card = "@\r\nSb\r\nTb\r\n";
    struct Case {
        const char *name;
        int answer;
        int result;
        const char *text;
    } const cases[] = {
        {"No keeps the card selected", IDNO, 0, Three},
        {"Yes removes exactly the card", IDYES, 1, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutClipboard("クリップ表");
        TestEditor editor(Three);
        editor.SetCaret(5, 1);
        // Starts at -1, because both 0 and 1 are valid answers here and a command that did not run
        // must match neither.
        int result = -1;
        std::vector<harness::ShownBox> shown;
        {
            // Boxes are answered while this object lives, so it is kept to the block around the
            // command. The list of boxes is copied out before the block ends and takes the object
            // with it.
            harness::BoxAnswerer answerer({c.answer});
            Run(editor, [&] { result = CmdDeleteCard(); });
            shown = answerer.Shown();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(editor.Text(), c.text);
        // Answered No, the card stays selected whole with its final break, so the selection ends
        // at the start of the next card's mark line.
        if (c.answer == IDNO) {
            EXPECT_EQ(editor.SelectedText(), card);
        }
        EXPECT_EQ(ClipboardText(), "クリップ表"); // the deleted card never replaces it
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "削除の確認");
        EXPECT_EQ(shown[0].text, "選択されたカードを削除しますか?");
        // MB_DEFBUTTON2 makes No the default, so pressing Enter at once keeps the card.
        EXPECT_EQ(shown[0].style, (UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    }
}

// After Ctrl+B, or a delete answered No, the card stays selected with the caret on the next
// card's mark: every command then acts on the selected card, not on the next one.
TEST_F(CardCommands, CommandsAfterACardSelectedWholeActOnThatCard)
{
    struct Case {
        const char *name;
        int l1, c1, l2, c2; // the selection before the command
        int (*command)();
        std::vector<int> answers;
        const char *expected; // new stamps as "#"
        int caretLine;
    } const cases[] = {
        {"delete", 0, 0, 3, 0, CmdDeleteCard, {IDYES}, "@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 0},
        {"move down", 0, 0, 3, 0, CmdMoveCardDown, {}, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 3},
        {"move up", 3, 0, 6, 0, CmdMoveCardUp, {}, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 0},
        {"move the last card up", 6, 0, 9, 0, CmdMoveCardUp, {}, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n@\r\nSb\r\nTb\r\n", 3},
        {"move to the top", 3, 0, 6, 0, CmdMoveCardToTop, {}, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 0},
        {"insert below", 0, 0, 3, 0, CmdInsertCardBelow, {}, "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 5},
        {"insert above", 3, 0, 6, 0, CmdInsertCardAbove, {}, "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 5},
        {"restamp", 0, 0, 3, 0, CmdRestamp, {}, "@\r\n#\r\nTa\r\nSa\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 1},
        {"next card", 0, 0, 3, 0, CmdNextCard, {}, Three, 3},
        {"previous card", 3, 0, 6, 0, CmdPrevCard, {}, Three, 0},
        {"a selection over two cards: the caret's card", 0, 0, 6, 0, CmdDeleteCard, {IDYES}, "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(Three);
        editor.Select(c.l1, c.c1, c.l2, c.c2);
        int result = 0;
        {
            // Commands that ask nothing have an empty list of answers; only the deletions need
            // one.
            harness::BoxAnswerer answerer(c.answers);
            ExpectStatusAfter(c.command);
        Run(editor, [&] { result = c.command(); });
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(harness::MaskStamps(editor.Text()), c.expected);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
    }
}

// The user's own sequence: F7 answered No keeps the first card selected; F7 again with Yes
// deletes that card. Then Ctrl+B and the move to Done, which must not take the next card's
// mark line: the caret's line is the selected card's mark, so nothing moves.
TEST_F(CardCommands, DeclinedDeleteThenDeleteTakesTheSameCard)
{
    TestEditor editor(Three);
    editor.SetCaret(2, 1);
    {
        // The answers are used in order, one for each box: No for the first deletion, Yes for the
        // second.
        harness::BoxAnswerer answerer({IDNO, IDYES});
        EXPECT_EQ(CmdDeleteCard(), 0);
        EXPECT_EQ(editor.SelectedText(), "@\r\nSa\r\nTa\r\n");
        EXPECT_EQ(CmdDeleteCard(), 1);
    }
    EXPECT_EQ(editor.Text(), "@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n");
    CmdSelectCard();
    CmdMoveToDone();
    EXPECT_EQ(editor.Text(), "@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n");
}

TEST_F(CardCommands, PrevAndNext)
{
    struct Case {
        const char *name;
        int (*command)();
        int selectsTitle;
        int line, col;
        int caretLine;
        const char *selected;
        const char *text = Three;
        int caretCol = -1; // checked when not -1
    } const cases[] = {
        {"next from the first card", CmdNextCard, 0, 1, 1, 3, ""},
        {"next selects the title", CmdNextCard, 1, 1, 1, 5, "Tb"},
        {"next in the last card: the end", CmdNextCard, 1, 6, 0, 9, ""},
        {"next in a last card without a final break: the very end", CmdNextCard, 1, 4, 0, 5, "",
         "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb 表", 4},
        {"previous from the last card", CmdPrevCard, 0, 8, 0, 3, ""},
        {"previous selects the title", CmdPrevCard, 1, 8, 0, 5, "Tb"},
        {"previous in the first card: its own mark", CmdPrevCard, 0, 2, 1, 0, ""},
        // Without a title line nothing is selected: a title typed over it would take a mark or stamp.
        {"next onto a card without a title", CmdNextCard, 1, 0, 0, 3, "", "@\r\nSa\r\nTa\r\n@\r\nSb\r\n@\r\nSc\r\nTc\r\n"},
        {"next onto a last card of mark and stamp", CmdNextCard, 1, 0, 0, 3, "", "@\r\nSa\r\nTa\r\n@\r\nSb 表"},
        {"previous onto a card without a title", CmdPrevCard, 1, 5, 0, 3, "", "@\r\nSa\r\nTa\r\n@\r\nSb\r\n@\r\nSc\r\nTc\r\n"},
        {"next onto a card of only its mark", CmdNextCard, 1, 2, 0, 4, "",
         "@\r\n2020/01/01(00:00:01)\r\nFirst\r\nbody1\r\n@\r\n@\r\n2020/01/03(00:00:03)\r\nThird\r\nbody3\r\n"},
        {"previous to text above the first card", CmdPrevCard, 1, 3, 2, 0, "",
         "Notes\r\n@\r\n2020/01/01(00:00:01)\r\nFirst\r\nbody1\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written to the snapshot and not to the settings key, because the jump reads its flag
        // from there. It is set in each round, as the value of the case before would still stand.
        PluginState.SettingsSnapshot.JumpSelectsTitle = c.selectsTitle;
        TestEditor editor(c.text);
        editor.SetCaret(c.line, c.col);
        int result = 0;
        ExpectStatusAfter(c.command);
        Run(editor, [&] { result = c.command(); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(editor.Text(), c.text);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        if (c.caretCol >= 0) {
            EXPECT_EQ(editor.Caret().x, c.caretCol);
        }
        EXPECT_EQ(editor.SelectedText(), c.selected);
    }
}

TEST_F(CardCommands, RestampKeepsThePreviousStamp)
{
    // The title is 300 single bytes and 110 times 4 bytes, 740 in all. That is past the 512-byte
    // buffer, so the restamp must refuse it and leave the document whole instead of writing back a
    // cut title.
    std::string longTitle(300, 'x');
    for (int i = 0; i < 110; ++i)
        longTitle += "表ソ";
    std::string withLongTitle = "@\r\nSa\r\n" + longTitle + "\r\nbody\r\n";
    // Stamp lines at the edge of the 512-byte buffer: 511 bytes fit with the NUL, 512 do not.
    std::string line511 = "x";
    // One single byte and 255 double-byte characters give 511. The leading "x" makes the length
    // odd; a second one in `stamp512` takes it just over the limit.
    for (int i = 0; i < 255; ++i)
        line511 += "表";
    const std::string stamp511 = "@\r\n" + line511 + "\r\nTa\r\nbody\r\n";
    // The order after a restamp: the new stamp under the mark, then the title, then the old stamp,
    // then the body. The title keeps its line, and the body moves down by one.
    const std::string renewed511 = "@\r\n#\r\nTa\r\n" + line511 + "\r\nbody\r\n";
    const std::string stamp512 = "@\r\nx" + line511 + "\r\nTa\r\nbody\r\n";
    // At least five lines are needed: "body" without a break is the fourth and last line and is
    // refused, while a final break makes an empty fifth line and the same card is renewed. The
    // line count alone is not enough, as a mark on the title's line is refused too.
    struct Case {
        EditCase edit;
        int result;
    } const cases[] = {
        {{"four lines: refused", "@\r\nSa\r\nTa\r\nbody", 2, 1, 0, "@\r\nSa\r\nTa\r\nbody", 2}, 0},
        {{"five lines: renewed", "@\r\nSa\r\nTa\r\nbody\r\n", 2, 1, 0, "@\r\n#\r\nTa\r\nSa\r\nbody\r\n", 1}, 1},
        {{"empty title keeps the body on its lines", "@\r\nSa\r\n\r\nB1\r\nB2\r\n", 3, 0, 0, "@\r\n#\r\n\r\nSa\r\nB1\r\nB2\r\n", 1}, 1},
        {{"empty stamp line", "@\r\n\r\nTa\r\nB1\r\n", 3, 0, 0, "@\r\n#\r\nTa\r\n\r\nB1\r\n", 1}, 1},
        {{"second card, wrapped title", "@\r\nSa\r\nTa\r\n@\r\nSb\r\n表題ソ能 long\r\nB\r\n", 6, 0, 4, "@\r\nSa\r\nTa\r\n@\r\n#\r\n表題ソ能 long\r\nSb\r\nB\r\n", 4}, 1},
        {{"a title of 740 bytes: refused", withLongTitle.c_str(), 3, 0, 0, withLongTitle.c_str(), 3}, 0},
        {{"a stamp line of 511 bytes moves whole", stamp511.c_str(), 3, 0, 0, renewed511.c_str(), 1}, 1},
        {{"a stamp line of 512 bytes: refused", stamp512.c_str(), 3, 0, 0, stamp512.c_str(), 3}, 0},
        {{"text above the first card: refused", "memo\r\nline1\r\nline2\r\nline3\r\nline4\r\n@\r\nSa\r\n", 2, 1, 0,
          "memo\r\nline1\r\nline2\r\nline3\r\nline4\r\n@\r\nSa\r\n", 2}, 0},
        {{"the next card's mark where the title belongs: refused", "@\r\nSa\r\n@\r\nSb\r\nTb\r\n", 1, 0, 0, "@\r\nSa\r\n@\r\nSb\r\nTb\r\n", 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit.name);
        TestEditor editor(c.edit.text, c.edit.wrap, 3);
        editor.SetCaret(c.edit.line, c.edit.col);
        // The view starts at 1 and not at 0, so a refused command that let it jump back to the top
        // would be noticed.
        editor.SetScroll(1);
        int result = -1;
        Run(editor, [&] { result = CmdRestamp(); });
        EXPECT_EQ(result, c.result);
        ExpectEdit(c.edit, editor);
        // A refusal must leave no trace, so the column and the scroll position are checked as
        // well. After a renewal the caret goes to the new stamp, and the column and view are left
        // unchecked.
        if (!c.result) {
            EXPECT_EQ(editor.Caret().x, c.edit.col);
            EXPECT_EQ(editor.Scroll().y, 1);
        }
    }
}

TEST_F(CardCommands, RestampTwiceStacksNewestFirst)
{
    TestEditor editor("@\r\n2004/05/01(10:00:00)\r\n表題\r\n本文\r\n");
    editor.SetCaret(3, 1);
    ASSERT_EQ(CmdRestamp(), 1);
    std::string first = LineOf(editor.Text(), 1);
    editor.SetCaret(3, 0);
    ASSERT_EQ(CmdRestamp(), 1);
    std::string text = editor.Text();
    // Both restamps normally run within the same second, the smallest unit a stamp shows, and
    // still the second stamp must differ from the first. Links find a card by its stamp, so two
    // equal ones could not be told apart.
    EXPECT_NE(LineOf(text, 1), first);
    EXPECT_EQ(harness::MaskStamps(LineOf(text, 1)), "#");
    EXPECT_EQ(LineOf(text, 2), "表題");
    EXPECT_EQ(LineOf(text, 3), first);
    EXPECT_EQ(LineOf(text, 4), "2004/05/01(10:00:00)");
    EXPECT_EQ(LineOf(text, 5), "本文");
}

TEST_F(CardCommands, MoveToDoneLandsAtTheTopOfTheNextBody)
{
    const char *todo = "@\r\nS1\r\nToDo\r\nitem1 表\r\nitem2 ソ\r\n@\r\nS2\r\nDone\r\nold\r\n";
    struct Case {
        EditCase edit;
        bool changes;
    } const cases[] = {
        {{"a body line", todo, 3, 2, 0, "@\r\nS1\r\nToDo\r\nitem2 ソ\r\n@\r\nS2\r\nDone\r\nitem1 表\r\nold\r\n", 7}, true},
        {{"the last line above the next card", todo, 4, 0, 0, "@\r\nS1\r\nToDo\r\nitem1 表\r\n@\r\nS2\r\nDone\r\nitem2 ソ\r\nold\r\n", 7}, true},
        {{"the title line", todo, 2, 4, 0, "@\r\nS1\r\nitem1 表\r\nitem2 ソ\r\n@\r\nS2\r\nDone\r\nToDo\r\nold\r\n", 7}, true},
        {{"with wrap and a long title below", "@\r\nS1\r\nToDo\r\nitem1 is long\r\n@\r\nS2\r\nDone long title\r\nold\r\n", 3, 9, 4,
          "@\r\nS1\r\nToDo\r\n@\r\nS2\r\nDone long title\r\nitem1 is long\r\nold\r\n", 6}, true},
        {{"next card ends on its title without a break", "@\r\nS1\r\nToDo\r\nitem1\r\n@\r\nS2\r\nDone", 3, 0, 0,
          "@\r\nS1\r\nToDo\r\n@\r\nS2\r\nDone\r\nitem1\r\n", 6}, true},
        {{"next card without a title line", "@\r\nS1\r\nT\r\nitem1\r\n@\r\nS2\r\n@\r\nS3\r\nT3\r\n", 3, 0, 0,
          "@\r\nS1\r\nT\r\n@\r\nS2\r\nitem1\r\n@\r\nS3\r\nT3\r\n", 5}, true},
        {{"next card of two lines at the end without a break", "@\r\nS1\r\nT\r\nitem1\r\n@\r\nS2", 3, 0, 0,
          "@\r\nS1\r\nT\r\n@\r\nS2\r\nitem1\r\n", 5}, true},
        {{"the last line above the next card, LF line ends", "@\nS1\nToDo\nitem1\nitem2 ソ\n@\nS2\nDone\nold", 4, 0, 0,
          "@\nS1\nToDo\nitem1\n@\nS2\nDone\nitem2 ソ\nold", 7}, true},
        {{"on the mark line", todo, 0, 1, 0, todo, 0}, false},
        {{"on the stamp line", todo, 1, 1, 0, todo, 1}, false},
        {{"in the last card", todo, 8, 2, 0, todo, 8}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit.name);
        TestEditor editor(c.edit.text, c.edit.wrap, 4);
        editor.SetCaret(c.edit.line, c.edit.col);
        editor.SetScroll(1);
        Run(editor, [] { CmdMoveToDone(); });
        ExpectEdit(c.edit, editor);
        // When nothing moves, the caret's column and the view must stay too, so that a refused
        // command is not seen as a jump.
        if (!c.changes) {
            EXPECT_EQ(editor.Caret().x, c.edit.col);
            EXPECT_EQ(editor.Scroll().y, 1);
        }
    }
}

TEST_F(CardCommands, MoveToDoneNeedsAValidBaseFolder)
{
    // Replaces the valid folder SetUp stored. The error comes in one message box, so Run still
    // expects the status bar untouched and the line stays where it was.
    harness::SetSettingText(ValueBaseDir, base.Path() + "\\missing");
    const char *todo = "@\r\nS1\r\nToDo\r\nitem1\r\n@\r\nS2\r\nDone\r\n";
    TestEditor editor(todo);
    editor.SetCaret(3, 1);
    std::vector<harness::ShownBox> shown;
    {
        harness::BoxAnswerer answerer({IDOK});
        Run(editor, [] { CmdMoveToDone(); });
        shown = answerer.Shown();
    }
    EXPECT_EQ(editor.Text(), todo);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "ベースフォルダの指定に誤りがあります。");
}

// Stamp-shaped texts as "#", in a UTF-16 text.
std::wstring MaskWide(const std::wstring &text) { return harness::MaskStamps(text); }

// Every character survives the commands that take text out of the document and put it back:
// what the ANSI code page cannot hold, Hangul, and Japanese with 0x5C second bytes.
TEST_F(CardCommands, MovesRestampAndDoneKeepEveryCharacter)
{
    // Holds surrogate pairs, Hangul, characters with 0x5C second bytes and a high surrogate
    // without its partner. The last is not valid UTF-16, but the user's text must come back unit
    // for unit, so it may be neither replaced nor dropped.
    const std::wstring u = L"😀 𠮷 é 丂 한국어 \xD800 表ソ能";
    const std::wstring a = L"@\r\nS1\r\nT " + u + L"\r\nitem " + u + L"\r\n";
    const std::wstring b = L"@\r\nS2\r\nDone\r\nold " + u + L"\r\n";
    struct Case {
        const char *name;
        int (*command)();
        int line;
        std::wstring text, expected; // stamps made now as "#"
    } const cases[] = {
        {"move down", CmdMoveCardDown, 0, a + b, b + a},
        {"move up", CmdMoveCardUp, 5, a + b, b + a},
        {"move to the top", CmdMoveCardToTop, 5, a + b, b + a},
        // The text above every card is taken as a card: it gets its final line break.
        {"move to the top, no cards", CmdMoveCardToTop, 0, u + L"\r\n" + u, u + L"\r\n" + u + L"\r\n"},
        {"move to Done", [] { CmdMoveToDone(); return 1; }, 3, a + b,
         L"@\r\nS1\r\nT " + u + L"\r\n@\r\nS2\r\nDone\r\nitem " + u + L"\r\nold " + u + L"\r\n"},
        {"restamp", CmdRestamp, 3, a + b, L"@\r\n#\r\nT " + u + L"\r\nS1\r\nitem " + u + L"\r\n" + b},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text);
        editor.SetCaret(c.line, 0);
        ExpectStatusAfter(c.command);
        Run(editor, [&] { c.command(); });
        // Compared unit by unit, the stamp made now masked.
        std::wstring text = editor.WideText();
        // EXPECT_TRUE reports only that the comparison was false, so the text itself is added to
        // the failure message here.
        SCOPED_TRACE(harness::Utf8(text));
        // The first 25 units are the mark with its break (3), the new stamp (20) and the stamp's
        // break (2). Only they are masked; the rest is compared as it stands.
        if (c.command == CmdRestamp)
            EXPECT_TRUE(MaskWide(text.substr(0, 25)) + text.substr(25) == c.expected);
        else
            EXPECT_TRUE(text == c.expected);
    }
}

// A text that holds a NUL character cannot be inserted whole again (the insertion ends there):
// the command refuses before anything is cut, and says why.
TEST_F(CardCommands, ACardOrLineWithANulCharacterIsNeverCut)
{
    // The length must be given, as a constructor without it would stop at the NUL. The first card
    // is 23 units long, up to the break after "rest", and the second 13, which makes 36.
    const std::wstring withNul = std::wstring(L"@\r\nS1\r\nT\r\nitem \0 rest\r\n@\r\nS2\r\nDone\r\n", 36);
    struct Case {
        const char *name;
        int (*command)();
        int line;
    } const cases[] = {
        {"move down", CmdMoveCardDown, 0},
        {"move to the top", CmdMoveCardToTop, 6},
        {"move to Done", [] { CmdMoveToDone(); return 1; }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = withNul;
        if (c.command == CmdMoveCardToTop) // the card to move is the one holding the NUL
            text = std::wstring(L"@\r\nS2\r\nDone\r\n") + withNul.substr(0, 23);
        TestEditor editor(text);
        editor.SetCaret(c.line, 0);
        // Set directly, because ExpectStatusAfter knows no refusal, and in each round, because Run
        // sets it back.
        expectedStatus = "【QiroOrvel】NUL文字を含むため移動できません。";
        Run(editor, [&] { c.command(); });
        EXPECT_TRUE(editor.WideText() == text);
    }
}

// Each card command on the three-card document, with the shortcut and the menu access keys
// that reach it; the document and caret afterwards are the same on every road.
struct CommandRow {
    // `line` is the caret's line before the command, and `caretLine` and `selected` are what must
    // hold after it. `accessKeys` can be more than one key, pressed one after another, as "wd" for
    // the move to Done.
    int id;
    const char *keys;       // the private shortcut
    const char *accessKeys; // through the command menu
    int line;
    const char *expected;
    int caretLine;
    const char *selected;
};

const CommandRow CommandRows[] = {
    {IDM_INSERT_CARD_ABOVE, "F6", "i", 4, "@\r\nSa\r\nTa\r\n@\r\n#\r\n\r\n\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 5, ""},
    {IDM_INSERT_CARD_AT_TOP, "Ctrl+Shift+F6", "k", 4, "@\r\n#\r\n\r\n\r\n@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\nSc\r\nTc\r\n", 2, ""},
    {IDM_INSERT_CARD_BELOW, "Shift+F6", "j", 4, "@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n@\r\n#\r\n\r\n\r\n@\r\nSc\r\nTc\r\n", 8, ""},
    {IDM_MOVE_CARD_TO_TOP, "Shift+F7", "y", 7, "@\r\nSc\r\nTc\r\n@\r\nSa\r\nTa\r\n@\r\nSb\r\nTb\r\n", 0, ""},
    {IDM_MOVE_CARD_UP, "Ctrl+Shift+Up", "u", 7, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n@\r\nSb\r\nTb\r\n", 3, ""},
    {IDM_MOVE_CARD_DOWN, "Ctrl+Shift+Down", "d", 1, "@\r\nSb\r\nTb\r\n@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 3, ""},
    {IDM_PREV_CARD, "Ctrl+Up", "p", 4, Three, 0, ""},
    {IDM_NEXT_CARD, "Ctrl+Down", "n", 4, Three, 6, ""},
    {IDM_SELECT_CARD, "Ctrl+B", "s", 4, Three, 6, "@\r\nSb\r\nTb\r\n"},
    {IDM_DELETE_CARD, "F7", "x", 4, "@\r\nSa\r\nTa\r\n@\r\nSc\r\nTc\r\n", 3, ""},
    {IDM_RESTAMP, "Ctrl+Shift+T", "t", 5, "@\r\nSa\r\nTa\r\n@\r\n#\r\nTb\r\nSb\r\n@\r\nSc\r\nTc\r\n", 4, ""},
    {IDM_MOVE_TO_DONE, "Ctrl+F5", "wd", 5, "@\r\nSa\r\nTa\r\n@\r\nSb\r\n@\r\nSc\r\nTc\r\nTb\r\n", 8, ""},
};

// Runs `road` on each row in a fresh editor (deletion confirmed) and checks the outcome.
template <typename Road> void ExpectEveryRow(CardCommands &fixture, Road road)
{
    for (const CommandRow &c : CommandRows) {
        SCOPED_TRACE(c.keys);
        TestEditor editor(Three);
        editor.SetCaret(c.line, 0);
        // Only the deletion asks, but the answer is ready for each row, so all commands go through
        // the same code.
        harness::BoxAnswerer answerer({IDYES});
        // The same rule as in ExpectStatusAfter, here by command number, as the rows hold no
        // function pointers.
        bool moves = c.id == IDM_MOVE_CARD_UP || c.id == IDM_MOVE_CARD_DOWN || c.id == IDM_MOVE_CARD_TO_TOP;
        fixture.expectedStatus = moves ? "" : Before;
        fixture.Run(editor, [&] { road(editor, c); });
        EXPECT_EQ(harness::MaskStamps(editor.Text()), c.expected);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        EXPECT_EQ(editor.SelectedText(), c.selected);
    }
}

TEST_F(CardCommands, EveryCommandRunsFromItsNumber)
{
    ExpectEveryRow(*this, [](TestEditor &editor, const CommandRow &c) { RunCommand(editor.Window(), c.id); });
}

TEST_F(CardCommands, EveryCommandRunsFromItsShortcut)
{
    harness::SetSettingDword("IsDefaultOn", 1);
    // The plugin's code is linked into the test program, so the module it runs in is the
    // executable itself, which a NULL name returns.
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    ExpectEveryRow(*this, [](TestEditor &editor, const CommandRow &c) {
        OnEvents(editor.Window(), 0x8000, 0);
        // A failed ASSERT leaves only this lambda. The key is then not pressed, and the checks in
        // ExpectEveryRow report the unchanged document for the row.
        ASSERT_TRUE(PluginState.HookHandle != NULL);
        harness::PressKey(editor.Window(), c.keys);
        // Each row has a new editor window, so the shortcuts are taken off this one before it
        // closes and set up again for the next.
        RemoveShortcuts(NULL);
    });
}

TEST_F(CardCommands, EveryCommandRunsFromTheMenu)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    ExpectEveryRow(*this, [](TestEditor &editor, const CommandRow &c) {
        // Made before OnCommand, because the open menu holds the thread until a choice is made,
        // and the keys must be ready by then.
        harness::MenuDriver driver(c.accessKeys);
        EXPECT_EQ(OnCommand(editor.Window()), TRUE);
    });
}

} // namespace
