// Following links in this process's stand-in editor: anchors there and back, pins round the
// document, an index line handed over to a host on its file, the jump's arrival, and every
// failure's message with the caret left where it was.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "harness/harness.h"
#include "host/host_editor.h"
#include "links/link_follow.h"
#include "links/link_fixture.h"
#include "settings/settings_store.h"

using harness::TestEditor;
using namespace linktest;

namespace {

class LinkFollow : public LinkTest {};

const char S1[] = "2024/01/02(03:04:05)";

} // namespace

// One document; each row runs a command from a line and column and says where the caret ends
// and what the status bar says.
TEST_F(LinkFollow, AnchorsAndPinsInTheCurrentDocument)
{
    const std::string text = std::string() +
        "pin=A\"2024/05/05(05:05:05)\"\r\n"                        // 0
        "@\r\n2024/01/01(00:00:00)\r\n題1\r\n"                     // 1-3
        "anc=表題\"2024/01/02(03:04:05)\"\r\n"                     // 4
        "pin=B\"2024/05/05(05:05:05)\"\r\n"                        // 5
        "pin=孤独\"2024/06/06(06:06:06)\"\r\n"                     // 6
        "anc=2024/01/01(00:00:00)\"2024/01/02(03:04:05)\"\r\n"     // 7: a title like a stamp
        "anc=未定\"題\"\r\n"                                        // 8: no stamp in the field
        "anc=消えた\"2024/07/07(07:07:07)\"\r\n"                   // 9: its anchor card is gone
        "pin=違う\"未定\"\r\n"                                      // 10
        "@\r\n2024/01/02(03:04:05)\r\nanc=表題\r\n\r\n"             // 11-14
        "@\r\n2024/08/08(08:08:08)\r\nanc=線が消えた\r\n\r\n"       // 15-18: its anchor line is gone
        "anc=上に日付なし\r\n"                                      // 19
        "pin=C\"2024/05/05(05:05:05)\"\r\n"                        // 20
        "本文の行\r\n";                                             // 21
    struct Case {
        int (*command)();
        int line, col;
        int result;
        int caretLine; // -1: where it was
        const char *status;
    } cases[] = {
        {CmdAnchorCard, 4, 3, 1, 13, ""},   // to the anchor card's title line
        {CmdAnchorCard, 13, 2, 1, 4, ""},   // and back
        {CmdAnchorCard, 7, 9, 1, 13, ""},
        {CmdIndexJump, 4, 0, 1, 13, ""},
        {CmdIndexJump, 13, 0, 1, 4, ""},
        {CmdCyclePins, 0, 3, 1, 5, ""},     // A to B
        {CmdCyclePins, 5, 0, 1, 20, ""},    // B to C
        {CmdCyclePins, 20, 9, 1, 0, ""},    // C round to A
        {CmdIndexJump, 20, 0, 1, 0, ""},
        {CmdCyclePins, 6, 2, 0, -1, "【QiroOrvel】同一ピンが見つかりません。"},
        {CmdCyclePins, 10, 2, 0, -1, "【QiroOrvel】同一ピンが見つかりません。"},
        {CmdCyclePins, 21, 2, 0, -1, "【QiroOrvel】ピン行ではありません。"},
        {CmdCyclePins, 4, 2, 0, -1, "【QiroOrvel】ピン行ではありません。"},
        {CmdAnchorCard, 8, 2, 0, -1, "【QiroOrvel】アンカーカードが見つかりません。"},
        {CmdAnchorCard, 9, 2, 0, -1, "【QiroOrvel】アンカーカードが見つかりません。"},
        {CmdAnchorCard, 17, 2, 0, -1, "【QiroOrvel】アンカーが見つかりません。"},
        {CmdAnchorCard, 19, 2, 0, -1, "【QiroOrvel】アンカーが見つかりません。"},
        {CmdAnchorCard, 0, 2, 0, -1, "【QiroOrvel】アンカー行ではありません。"},
        {CmdAnchorCard, 21, 2, 0, -1, "【QiroOrvel】アンカー行ではありません。"},
    };
    for (int wrap : {0, 6}) {
        TestEditor editor(text, wrap);
        editor.Editor().SetPath(temp_.File("doc.stk"));
        for (const Case &c : cases) {
            SCOPED_TRACE("line " + std::to_string(c.line) + " wrap " + std::to_string(wrap));
            editor.SetCaret(c.line, c.col);
            ShowStatus(L"前の表示");
            EXPECT_EQ(c.command(), c.result);
            EXPECT_EQ(editor.Caret().y, c.caretLine < 0 ? c.line : c.caretLine);
            EXPECT_EQ(editor.Caret().x, c.caretLine < 0 ? c.col : 0);
            EXPECT_EQ(editor.Status(), c.status);
            EXPECT_EQ(editor.Text(), text);
            EXPECT_TRUE(editor.Redraw());
            EXPECT_EQ(SharedHandover.PendingAction, 0);
        }
    }
}

TEST_F(LinkFollow, IndexLineHandsTheTargetToAHostOnItsFile)
{
    temp_.Write("base 表ソ\\札 表.stk", "");
    std::string file = base_ + "\\札 表.stk";
    const std::wstring stamp = harness::Wide(S1);
    struct Case {
        std::wstring line;
        int kind;
        std::string target;
    } cases[] = {
        {harness::Wide("題\t" + file + "\"" + S1 + "\""), 3, std::string("^\\Q") + S1 + "\\E"},
        {harness::Wide("anc=題\t" + file + "\"" + S1 + "\""), 1, std::string("^\\Q") + S1 + "\\E"},
        {harness::Wide(std::string("pin=題\t%orvelpath%\\札 表.stk\"") + S1 + "\""), 2,
         std::string("^pin=.*?\"\\Q") + S1 + "\\E\""},
        // the first stamp behind the path, the title's look-alike not taken
        {harness::Wide(std::string("2023/03/03(03:03:03)\t%ORVELPATH%\\札 表.stk\" ") + S1 + "\""), 3,
         std::string("^\\Q") + S1 + "\\E"},
        // a title the code page cannot hold, a lone surrogate in it
        {L"😀𠮷é丂\xD800表\t" + harness::Wide(file) + L"\"" + stamp + L"\"", 3, std::string("^\\Q") + S1 + "\\E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TestEditor editor(L"前の行\r\n" + c.line + L"\r\n次の行");
        editor.SetCaret(1, 7);
        SharedHandover.PendingAction = 0;
        EXPECT_EQ(CmdIndexJump(), 1);
        EXPECT_EQ(Handed(), harness::Wide(c.target));
        EXPECT_EQ(SharedHandover.TransferSize, BlockSize(harness::Wide(c.target)));
        EXPECT_EQ(SharedHandover.JumpKind, c.kind);
        EXPECT_EQ(SharedHandover.PendingAction, 6);
        EXPECT_EQ(Started(), "\"" + harness::BuildDir() + "\\qiro_tests.exe\" \"" + file + "\"");
        EXPECT_EQ(editor.Caret().y, 1);
        EXPECT_EQ(editor.Caret().x, 7);
        EXPECT_EQ(editor.Status(), "");
        EXPECT_TRUE(editor.Redraw());
    }
}

TEST_F(LinkFollow, IndexLinesThatCannotBeFollowedStartNothing)
{
    temp_.Write("a.stk", "");
    std::string file = temp_.File("a.stk");
    std::string longName = temp_.Path() + "\\" + std::string(300 - temp_.Path().size(), 'x') + ".stk";
    std::string longByVariable = "%ORVELPATH%\\" + std::string(259 - 12, 'y');
    CreateDirectoryA(temp_.File("folder.stk").c_str(), NULL);
    const char *noFile = "【QiroOrvel】ファイルがありません。";
    struct Case {
        std::string line;
        int result;
        const char *status;
    } cases[] = {
        {"題\t" + temp_.File("ない.stk") + "\"" + S1 + "\"", 0, noFile},
        {"題\t" + temp_.File("folder.stk") + "\"" + S1 + "\"", 0, noFile},
        {"題\t" + longName + "\"" + S1 + "\"", 0, noFile},
        {"題\t" + longByVariable + "\"" + S1 + "\"", 0, noFile},
        // a title holding a TAB: the path is read from behind it
        {"pin=題\t後半\t" + file + "\"" + S1 + "\"", 0, noFile},
        // the quoted field is no stamp: the stamp on the next line is not taken
        {"題\t" + file + "\"未定\"\r\n" + S1, 1, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"anc=題\t" + file + "\"2024/01/02(03:04:0\"\r\n\"" + S1 + "\"", 1, "【QiroOrvel】ジャンプ先が見つかりません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TestEditor editor(c.line);
        editor.SetCaret(0, 3);
        SharedHandover.TransferSize = PutTextToTransfer(L"前の受け渡し");
        EXPECT_EQ(CmdIndexJump(), c.result);
        EXPECT_EQ(editor.Status(), c.status);
        EXPECT_EQ(editor.Caret().y, 0);
        EXPECT_EQ(editor.Caret().x, 3);
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        EXPECT_EQ(Handed(), L"前の受け渡し");
        EXPECT_TRUE(editor.Redraw());
    }
    EXPECT_EQ(Started(1000), "");
}

// Any other line opens index.stk (made when missing, holding only the UTF-8 byte order mark)
// with nothing pending.
TEST_F(LinkFollow, OtherLineOpensTheIndexFile)
{
    TestEditor editor("本文の行\r\n");
    editor.SetCaret(0, 2);
    EXPECT_EQ(CmdIndexJump(), 1);
    EXPECT_EQ(Started(), "\"" + harness::BuildDir() + "\\qiro_tests.exe\" \"" + IndexPath() + "\"");
    EXPECT_EQ(temp_.Read("base 表ソ\\index.stk"), Utf8Bom);
    EXPECT_EQ(SharedHandover.PendingAction, 0);
    EXPECT_EQ(editor.Caret().x, 2);
}

// The shelf window's jumps into other files: a card by its stamp as an index line sends it,
// a link line by its number.
TEST_F(LinkFollow, StampAndLineJumpsHandTheirTargetToAHostOnTheFile)
{
    temp_.Write("base 表ソ\\札 表.stk", "");
    std::wstring file = harness::Wide(base_ + "\\札 表.stk");
    struct Case {
        int (*send)(const wchar_t *path);
        std::wstring block;
        int kind;
    } cases[] = {
        {[](const wchar_t *path) { return HandOverStampJump(path, L"2024/01/02(03:04:05)"); },
         L"^\\Q2024/01/02(03:04:05)\\E", 3},
        {[](const wchar_t *path) { return HandOverLineJump(path, 0); }, L"0", 7},
        {[](const wchar_t *path) { return HandOverLineJump(path, 4294967295ul); }, L"4294967295", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        SharedHandover.PendingAction = 0;
        EXPECT_EQ(c.send(file.c_str()), 1);
        EXPECT_EQ(Handed(), c.block);
        EXPECT_EQ(SharedHandover.TransferSize, BlockSize(c.block));
        EXPECT_EQ(SharedHandover.JumpKind, c.kind);
        EXPECT_EQ(SharedHandover.PendingAction, 6);
        EXPECT_EQ(Started(), "\"" + harness::BuildDir() + "\\qiro_tests.exe\" \"" + harness::Ansi(file) + "\"");
    }
}

TEST_F(LinkFollow, ArrivalLandsOnTheTargetOrSaysItIsMissing)
{
    const std::string text = std::string() +
        "前文\r\n"                                            // 0
        "@\r\n2024/01/01(00:00:00)\r\n題1\r\n"                // 1-3
        "pin=ピン\"2024/05/05(05:05:05)\"\r\n"                // 4
        "@\r\n2024/01/02(03:04:05)\r\n題2\r\n本文";           // 5-8
    struct Case {
        std::string block;
        int kind;
        int caretLine;
        const char *status;
    } cases[] = {
        {"^\\Q2024/01/02(03:04:05)\\E", 3, 7, ""},
        {"^\\Q2024/01/02(03:04:05)\\E", 1, 7, ""},
        {"^pin=.*?\"\\Q2024/05/05(05:05:05)\\E\"", 2, 4, ""},
        {"^\\Q2024/09/09(09:09:09)\\E", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        // another writer's text, a cut or a pin form sent as a card jump are not run
        {"^@$", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"@\r\n2024/01/02(03:04:05)\r\n題2\r\n", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"^\\Q2024/01/02(03:04:05)", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"^pin=.*?\"\\Q2024/05/05(05:05:05)\\E\"", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"^\\Q2024/01/02(03:04:05)\\E" + std::string(600, ' '), 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        // a line by its number: the first, a middle and the last line; past the end, a number
        // that would wrap to a line, more than ten digits or anything but digits is not run
        {"0", 7, 0, ""},
        {"6", 7, 6, ""},
        {"8", 7, 8, ""},
        {"9", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"4294967302", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"00000000006", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"6 ", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"-6", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"^\\Q2024/01/02(03:04:05)\\E", 7, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
        {"6", 3, 0, "【QiroOrvel】ジャンプ先が見つかりません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block.substr(0, 40));
        TestEditor editor(text, 0, 4);
        editor.Editor().SetPath(temp_.File("target.stk"));
        editor.SetCaret(8, 1);
        SharedHandover.TransferSize =
            PutTextToTransfer(harness::Wide(c.block).c_str(), harness::Wide(temp_.File("target.stk")).c_str());
        SharedHandover.JumpKind = c.kind;
        editor.Editor().ResetCounts();
        CompleteJump(editor.Window());
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        EXPECT_EQ(editor.Caret().x, 0);
        EXPECT_EQ(editor.Status(), c.status);
        EXPECT_EQ(editor.Text(), text);
        EXPECT_TRUE(editor.Redraw());
        EXPECT_GE(editor.Editor().CommandCount(HostEndSearch), 1); // also when nothing was found
    }
}

// The view after an arrival follows the jump settings: the title line in the middle of the
// window, at the top, or its card's "@" line at the top.
TEST_F(LinkFollow, ArrivalPlacesTheViewAsTheJumpSettingsSay)
{
    std::string text = "@\r\n2024/01/01(00:00:00)\r\n題1\r\n";
    for (int i = 0; i < 20; ++i)
        text += "本文\r\n";
    text += "@\r\n2024/01/02(03:04:05)\r\n題2\r\n本文";
    const long title = 25; // the second card: "@" on 23
    struct Case {
        int top, selectsTitle;
        long topRow;
    } cases[] = {{0, 0, title - 5}, {0, 1, title - 5}, {1, 0, title}, {1, 1, title - 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + std::to_string(c.selectsTitle));
        TestEditor editor(text, 0, 10);
        editor.Editor().SetPath(temp_.File("target.stk"));
        PluginState.SettingsSnapshot.JumpScrollsToTop = c.top;
        PluginState.SettingsSnapshot.JumpSelectsTitle = c.selectsTitle;
        SharedHandover.TransferSize =
            PutTextToTransfer(L"^\\Q2024/01/02(03:04:05)\\E", harness::Wide(temp_.File("target.stk")).c_str());
        SharedHandover.JumpKind = 1;
        CompleteJump(editor.Window());
        EXPECT_EQ(editor.Caret().y, title);
        EXPECT_EQ(editor.Scroll().y, c.topRow);
    }
}

// A relative index path is the notebook's own folder's: the current folder elsewhere (the
// editor's dialogs move it) holds a decoy of the same relative name that is never opened, and
// a notebook never saved has no folder to take the path from.
TEST_F(LinkFollow, ARelativeIndexPathIsTakenFromTheNotebooksFolder)
{
    const std::wstring elsewhere = harness::Wide(temp_.File("elsewhere"));
    for (const std::wstring &folder : {harness::Wide(base_), elsewhere}) {
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW((folder + L"\\sub 能").c_str(), nullptr);
        HANDLE file = CreateFileW((folder + L"\\sub 能\\t 😀.stk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));
    const std::wstring line = L"題\tsub 能\\t 😀.stk\"" + harness::Wide(S1) + L"\"";
    {
        TestEditor editor(L"前の行\r\n" + line + L"\r\n");
        editor.Editor().SetPath(harness::Wide(IndexPath()));
        editor.SetCaret(1, 1);
        const std::string target = harness::Ansi(harness::Wide(base_) + L"\\sub 能\\t 😀.stk");
        EXPECT_EQ(CmdIndexJump(), 1);
        EXPECT_EQ(Started(), "\"" + harness::BuildDir() + "\\qiro_tests.exe\" \"" + target + "\"");
        EXPECT_EQ(editor.Status(), "");
    }
    {
        TestEditor editor(line);
        editor.SetCaret(0, 1);
        SharedHandover.PendingAction = 0;
        EXPECT_EQ(CmdIndexJump(), 0);
        EXPECT_EQ(editor.Status(), "【QiroOrvel】ファイルがありません。");
        EXPECT_EQ(SharedHandover.PendingAction, 0);
    }
    SetCurrentDirectoryW(before);
    EXPECT_EQ(Started(1000), "");
}
