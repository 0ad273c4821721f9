// Setting pins, anchors and index entries in this process's stand-in editor: the title
// dialog as shown and answered, the marks in the document, the index line handed over with
// its code, the host started on index.stk; the refusals; the filing on arrival.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "host/host_editor.h"
#include "links/link_register.h"
#include "links/title_dialog.h"
#include "links/link_fixture.h"
#include "resources/resource.h"

using harness::DialogAnswerer;
using harness::TestEditor;
using namespace linktest;

namespace {

class LinkRegister : public LinkTest {};

std::string EditText(const harness::ShownDialog &dialog)
{
    for (const auto &control : dialog.texts)
        if (control.first == IDC_TITLE_EDIT)
            return control.second;
    return "<no edit box>";
}

std::wstring Repeated(const std::wstring &text, int times)
{
    std::wstring out;
    while (times-- > 0)
        out += text;
    return out;
}

// 1 when the ANSI code page holds every character of `text`.
bool CodePageHolds(const std::wstring &text) { return harness::Wide(harness::Ansi(text)) == text; }

} // namespace

// A title is at most 511 ANSI bytes wide: the code page's bytes, and two per UTF-16 unit of a
// character it cannot hold (a surrogate pair four), cut on a whole character.
TEST_F(LinkRegister, TitleDialogProposesTheSelectionsFirstLineAndNeverAnEmptyTitle)
{
    const std::wstring long表 = Repeated(L"表", 300);
    const std::wstring pairs = Repeated(L"😀", 300);
    struct Case {
        std::wstring text;
        int selectTo; // column of line 0 to select up to, -1 none, -2 into line 1
        std::vector<std::pair<int, std::string>> typed;
        int button;
        INT_PTR result;
        std::wstring shown;
        std::wstring title;
    } cases[] = {
        {L"本文", -1, {}, IDOK, IDOK, L"後で入力します", L"後で入力します"},
        {L"一行目表\r\n二行目", -2, {}, IDOK, IDOK, L"一行目表", L"一行目表"},
        {long表, 300, {}, IDOK, IDOK, long表.substr(0, 255), long表.substr(0, 255)},
        // 1 + 255 * 2: the last odd byte is used, as before
        {L"a" + Repeated(L"ソ", 300) + L"\r\n二行目", -2, {}, IDOK, IDOK, L"a" + Repeated(L"ソ", 255),
         L"a" + Repeated(L"ソ", 255)},
        // 1 + 4 + 126 * 4 = 509: the two bytes left hold half a pair, which stays out
        {L"a𠮷" + pairs + L"\r\n二行目", -2, {}, IDOK, IDOK, L"a𠮷" + Repeated(L"😀", 126),
         L"a𠮷" + Repeated(L"😀", 126)},
        // é, 丂 and a lone surrogate two bytes each: 6 + 252 * 2 = 510
        {L"é丂\xD800" + long表 + L"\r\n二行目", -2, {}, IDOK, IDOK, L"é丂\xD800" + long表.substr(0, 252),
         L"é丂\xD800" + long表.substr(0, 252)},
        {L"ソ能", 2, {{IDC_TITLE_EDIT, ""}}, IDOK, IDOK, L"ソ能", L"後で入力します"},
        {L"ソ能", 2, {{IDC_TITLE_EDIT, "打ち込んだ題"}}, IDOK, IDOK, L"ソ能", L"打ち込んだ題"},
        {L"ソ能", 2, {{IDC_TITLE_EDIT, "取り消す"}}, IDCANCEL, IDCANCEL, L"ソ能", L""},
        {L"ソ能", 2, {{IDC_TITLE_EDIT, "上の行表\r\n下の行"}}, IDOK, IDOK, L"ソ能", L"上の行表"},
        // a TAB would end the title where an index line's path begins: it becomes a blank
        {L"\t議題：予算\r\n二行目", -2, {}, IDOK, IDOK, L" 議題：予算", L" 議題：予算"},
        {L"ソ能", 2, {{IDC_TITLE_EDIT, "\t題\t表\t\r\n下\t"}}, IDOK, IDOK, L"ソ能", L" 題 表 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        TestEditor editor(c.text);
        if (c.selectTo == -2)
            editor.Select(0, 0, 1, 2);
        else if (c.selectTo >= 0)
            editor.Select(0, 0, 0, c.selectTo);
        DialogAnswerer answerer({{c.typed, c.button}});
        EXPECT_EQ(TitleDialog(AnchorTitleCaption), c.result);
        EXPECT_EQ(std::wstring(PluginState.TitleText), c.title);
        std::vector<harness::ShownDialog> shown = answerer.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "アンカーのタイトル");
        EXPECT_EQ(shown[0].owner, editor.Window());
        // The harness reads the box in ANSI; a proposal the code page cannot hold is checked
        // through the title, taken back from the box with nothing typed.
        if (CodePageHolds(c.shown)) {
            EXPECT_EQ(EditText(shown[0]), harness::Ansi(c.shown));
        }
    }
}

// Each registration from a saved document: the document afterwards (stamps as "#"), the caret
// line, the index line in the block with the same stamp, the code, and the host on index.stk,
// which is held until these are checked and then files the line below the unsorted card's
// title (the newest first) and saves.
TEST_F(LinkRegister, MarksGoInAndTheIndexLineIsHandedToAHostOnIndexStk)
{
    struct Case {
        const char *name;
        int (*command)();
        std::wstring text;
        int line, col;
        std::string caption;
        std::wstring expected;
        int caretLine;
        std::wstring indexLine; // <path> stands for the document's path
        int usePathVariable;
    } cases[] = {
        {"pin on a plain line", CmdSetPin, L"一行目\r\n二行目", 0, 2, "ピンのタイトル",
         L"一行目\r\npin=題表\"#\"\r\n二行目", 1, L"pin=題表\t<path>\"#\"", 0},
        {"pin on a mark line goes below the title", CmdSetPin, L"@\r\n2024/01/02(03:04:05)\r\n題\r\n本文", 0, 1,
         "ピンのタイトル", L"@\r\n#\r\n題\r\npin=題表\"#\"\r\n本文", 3, L"pin=題表\t<path>\"#\"", 0},
        {"pin on a stamp line goes below the title", CmdSetPin, L"@\r\n2024/01/02(03:04:05)\r\n題\r\n", 1, 5,
         "ピンのタイトル", L"@\r\n#\r\n題\r\npin=題表\"#\"\r\n", 3, L"pin=題表\t<path>\"#\"", 0},
        {"anchor in a middle card", CmdSetAnchor,
         L"@\r\n2024/01/02(03:04:05)\r\n題1\r\n本文\r\n@\r\n2024/01/03(03:04:05)\r\n題2\r\n", 3, 1,
         "アンカーのタイトル",
         L"@\r\n#\r\n題1\r\n本文\r\nanc=題表\"#\"\r\n@\r\n#\r\nanc=題表\r\n\r\n@\r\n#\r\n題2\r\n", 4,
         L"anc=題表\t<path>\"#\"", 0},
        {"anchor in the last card without a final line break", CmdSetAnchor,
         L"@\r\n2024/01/02(03:04:05)\r\n題1\r\n本文", 3, 0, "アンカーのタイトル",
         L"@\r\n#\r\n題1\r\n本文\r\nanc=題表\"#\"\r\n@\r\n#\r\nanc=題表\r\n\r\n", 4,
         L"anc=題表\t%ORVELPATH%\\doc 表.stk\"#\"", 1},
        {"anchor on a mark line", CmdSetAnchor, L"@\r\n2024/01/02(03:04:05)\r\n題1\r\n", 0, 0,
         "アンカーのタイトル", L"@\r\n#\r\n題1\r\nanc=題表\"#\"\r\n@\r\n#\r\nanc=題表\r\n\r\n", 3,
         L"anc=題表\t<path>\"#\"", 0},
        {"index entry of the caret's card", CmdRegisterIndex,
         L"前文\r\n@\r\n2024/01/02(03:04:05)\r\n題1\r\n本文\r\n@\r\n2024/01/03(03:04:05)\r\n", 4, 1,
         "インデックスのタイトル",
         L"前文\r\n@\r\n#\r\n題1\r\n本文\r\n@\r\n#\r\n", 4, L"題表\t<path>\"#\"", 0},
    };
    const std::string barrier = "Local\\qiro-register-" + std::to_string(GetCurrentProcessId());
    HANDLE hostStart = CreateEventA(NULL, TRUE, FALSE, barrier.c_str());
    ASSERT_TRUE(hostStart != NULL);
    SetEnvironmentVariableA("HOSTSIM_START_EVENT", barrier.c_str());
    std::vector<std::wstring> filed; // the lines index.stk holds, the newest first
    // index.stk as its hosts leave it: made with the byte order mark alone, then the unsorted
    // card and every line filed, behind an empty line
    auto indexText = [&filed]() {
        if (filed.empty())
            return std::string(Utf8Bom);
        std::string text = std::string(Utf8Bom) + harness::Utf8(L"@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n");
        for (const std::wstring &line : filed)
            text += harness::Utf8(line) + "\r\n";
        return text + "\r\n";
    };
    bool indexExists = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvent(hostStart);
        std::string path = base_ + "\\doc 表.stk";
        TestEditor editor(c.text);
        editor.Editor().SetPath(path);
        editor.SetCaret(c.line, c.col);
        PluginState.SettingsSnapshot.UsePathVariable = c.usePathVariable;
        SharedHandover.PendingAction = 0;
        DialogAnswerer answerer({{{{IDC_TITLE_EDIT, "題表"}}, IDOK}});
        EXPECT_EQ(c.command(), 1);

        ASSERT_EQ(answerer.Shown().size(), 1u);
        EXPECT_EQ(answerer.Shown()[0].caption, c.caption);
        std::vector<std::wstring> inDocument, handed;
        EXPECT_EQ(MaskStamps(editor.WideText(), &inDocument), c.expected);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        std::wstring indexLine = c.indexLine;
        size_t at = indexLine.find(L"<path>");
        if (at != std::wstring::npos)
            indexLine.replace(at, 6, harness::Wide(path));
        EXPECT_EQ(MaskStamps(Handed(), &handed), indexLine);
        EXPECT_EQ(SharedHandover.TransferSize, BlockSize(Handed()));
        // the new stamp is the index line's: once in a pin line, twice for an anchor
        if (c.command != CmdRegisterIndex) {
            ASSERT_EQ(handed.size(), 1u);
            EXPECT_EQ(std::count(inDocument.begin(), inDocument.end(), handed[0]), c.command == CmdSetPin ? 1 : 2);
        } else if (!handed.empty()) {
            EXPECT_EQ(handed[0], L"2024/01/02(03:04:05)"); // the caret's card, not the next
        }
        EXPECT_EQ(SharedHandover.PendingAction, indexExists ? 5 : 4);
        EXPECT_NE(GetFileAttributesA(IndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
        // made by the first registration, written only by the hosts on it
        EXPECT_EQ(temp_.Read("base 表ソ\\index.stk"), indexText());
        EXPECT_EQ(editor.Status(), "");
        EXPECT_TRUE(editor.Redraw());

        SetEvent(hostStart);
        EXPECT_EQ(Started(), "\"" + harness::BuildDir() + "\\qiro_tests.exe\" \"" + IndexPath() + "\"");
        filed.insert(filed.begin(), Handed());
        for (int waited = 0; waited < 30000 && temp_.Read("base 表ソ\\index.stk") != indexText(); waited += 50)
            Sleep(50);
        EXPECT_EQ(temp_.Read("base 表ソ\\index.stk"), indexText());
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        indexExists = true;
    }
    CloseHandle(hostStart);
}

TEST_F(LinkRegister, RefusalsChangeNothingAndHandNothingOver)
{
    struct Case {
        const char *name;
        int (*command)();
        std::string text;
        const char *path;
        int line;
        int button; // 0: no dialog may open
        std::string status;
    } cases[] = {
        {"never saved", CmdSetPin, "本文", "", 0, 0, "【QiroOrvel】ファイルが1度も保存されていません。"},
        {"never saved", CmdRegisterIndex, "@\r\n2024/01/02(03:04:05)\r\n題", "", 2, 0,
         "【QiroOrvel】ファイルが1度も保存されていません。"},
        {"cancelled", CmdSetAnchor, "@\r\n2024/01/02(03:04:05)\r\n題", "doc.stk", 2, IDCANCEL, ""},
        {"cancelled", CmdSetPin, "本文", "doc.txt", 0, IDCANCEL, ""},
        {"anchor above the first card", CmdSetAnchor, "前文\r\n@\r\n2024/01/02(03:04:05)\r\n題", "doc.stk", 0,
         IDOK, "【QiroOrvel】カードを認識できません。"},
        {"index entry without cards", CmdRegisterIndex, "本文だけ\r\n二行目", "doc.stk", 1, IDOK,
         "【QiroOrvel】カードを認識できません。"},
        {"pin on the mark line of a card without a title line", CmdSetPin, "@\r\n2024/01/02(03:04:05)", "doc.stk",
         0, 0, "【QiroOrvel】カードを認識できません。"},
        {"anchor on a stamp line followed by a card", CmdSetAnchor,
         "@\r\n2024/01/02(03:04:05)\r\n@\r\n2024/01/03(03:04:05)\r\n題", "doc.stk", 1, 0,
         "【QiroOrvel】カードを認識できません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        TestEditor editor(c.text);
        editor.Editor().SetPath(c.path[0] ? temp_.File(c.path) : "");
        editor.SetCaret(c.line, 1);
        DialogAnswerer answerer({{{{IDC_TITLE_EDIT, "題"}}, c.button ? c.button : IDOK}});
        EXPECT_EQ(c.command(), 0);
        EXPECT_EQ(answerer.Shown().size(), c.button ? 1u : 0u);
        EXPECT_EQ(editor.Text(), c.text);
        EXPECT_EQ(editor.Caret().y, c.line);
        EXPECT_EQ(editor.Status(), c.status);
        EXPECT_TRUE(editor.Redraw());
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        EXPECT_EQ(SharedHandover.TransferSize, 0);
    }
    EXPECT_EQ(GetFileAttributesA(IndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Started(1000), "");
}

// An index entry is filed only for a stamp line of the exact shape, the one following reads:
// any other line (a hand-typed stamp, a blank in or around it, what the code page cannot
// hold, none at all) is refused before the title dialog, and nothing is handed over.
TEST_F(LinkRegister, IndexEntryRefusedBeforeTheDialogWhenTheStampLineIsNoStamp)
{
    const std::wstring unheldLine = L"é丂\xD800ソa" + Repeated(L"😀", 300);
    const std::wstring refused = L"【QiroOrvel】タイムスタンプが正しくありません。";
    struct Case {
        std::wstring text;
        int line;
    } cases[] = {
        {L"@\r\n日付なし ソ\r\n題", 2},
        {L"@\r\n" + unheldLine + L"\r\n題", 2},
        {L"前文\r\n@\r\n2024/01/05 (10:00:00)\r\n題\r\n本文", 4},
        {L"@\r\n 2024/01/05(10:00:00)\r\n題", 2},
        {L"@\r\n2024/01/05(10:00:00) \r\n題", 1},
        {L"@\r\n2024/01/05(10:00:00)x\r\n題", 2},
        {L"@\r\n\t2024/01/05(10:00:00)\r\n題", 2},
        {L"@\r\n２０２４/01/05(10:00:00)\r\n題", 2},
        {L"@\r\n2024/01/05(10:00:0😀)\r\n題", 2},
        {L"@\r\n\r\n題", 2},
        {L"前文\r\n@", 1}, // the card has no stamp line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(harness::Ansi(c.text));
        TestEditor editor(c.text);
        editor.Editor().SetPath(base_ + "\\doc 表.stk");
        editor.SetCaret(c.line, 0);
        SharedHandover.PendingAction = 0;
        SharedHandover.TransferSize = 0;
        DialogAnswerer answerer({{{{IDC_TITLE_EDIT, "題"}}, IDOK}});
        EXPECT_EQ(CmdRegisterIndex(), 0);
        EXPECT_TRUE(answerer.Shown().empty());
        EXPECT_TRUE(editor.WideText() == c.text);
        EXPECT_EQ(editor.Caret().y, c.line);
        EXPECT_TRUE(editor.WideStatus() == refused) << editor.Status();
        EXPECT_TRUE(editor.Redraw());
        EXPECT_EQ(SharedHandover.PendingAction, 0);
        EXPECT_EQ(SharedHandover.TransferSize, 0);
    }
    EXPECT_EQ(GetFileAttributesA(IndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Started(1000), "");
}

// With the path variable on and the base folder gone, the box comes once; the pin stays, the
// block keeps what it held, nothing is pending or started.
TEST_F(LinkRegister, InvalidBaseFolderShowsItsBoxOnceAndLeavesThePin)
{
    harness::SetSettingText("BaseDir", temp_.File("gone"));
    PluginState.SettingsSnapshot.UsePathVariable = 1;
    SharedHandover.TransferSize = PutTextToTransfer(L"前の受け渡し");
    LONG before = SharedHandover.TransferSize;
    TestEditor editor("一行目\r\n二行目");
    editor.Editor().SetPath(temp_.File("gone\\doc.txt"));
    harness::BoxAnswerer boxes({IDOK});
    DialogAnswerer answerer({{{{IDC_TITLE_EDIT, "題"}}, IDOK}});
    EXPECT_EQ(CmdSetPin(), 1);
    EXPECT_EQ(MaskStamps(editor.Text()), "一行目\r\npin=題\"#\"\r\n二行目");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "ベースフォルダの指定に誤りがあります。");
    EXPECT_EQ(boxes.Shown()[0].caption, "QiroOrvel");
    EXPECT_EQ(SharedHandover.PendingAction, 0);
    EXPECT_EQ(SharedHandover.TransferSize, before);
    EXPECT_EQ(Handed(), L"前の受け渡し");
    EXPECT_TRUE(editor.Redraw());
    EXPECT_EQ(Started(1000), "");
}

TEST_F(LinkRegister, FilingPutsTheEntryUnderTheUnsortedCardAndSaves)
{
    const std::string entry = "anc=題\tC:\\表.stk\"2024/01/02(03:04:05)\"";
    const std::string head = "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n";
    struct Case {
        const char *name;
        int action;
        std::string text;
        std::string expected;
        int caretLine;
    } cases[] = {
        {"new file", 4, "", head + entry + "\r\n\r\n", 3},
        {"second entry newest first", 5, head + "古い\r\n\r\n", head + entry + "\r\n古い\r\n\r\n", 3},
        {"no unsorted card", 5, "@\r\n2024/01/01(00:00:00)\r\n他", head + entry + "\r\n@\r\n2024/01/01(00:00:00)\r\n他", 3},
        {"created meanwhile by another", 4, "前文\r\n" + head + "古い", "前文\r\n" + head + entry + "\r\n古い", 4},
        // the unsorted card lost its title line: it is written back, the next card is not touched
        {"unsorted title line missing", 5, "@\r\n9999/99/99(99:99:99)\r\n@\r\n2024/01/01(00:00:00)\r\n大事",
         head + entry + "\r\n@\r\n2024/01/01(00:00:00)\r\n大事", 3},
        {"unsorted title line emptied", 5, "@\r\n9999/99/99(99:99:99)\r\n\r\n古い", head + entry + "\r\n\r\n古い", 3},
        {"unsorted stamp the last line", 5, "@\r\n9999/99/99(99:99:99)", head + entry, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(c.text);
        editor.Editor().SetPath(IndexPath());
        SharedHandover.TransferSize = PutTextToTransfer(harness::Wide(entry).c_str(), harness::Wide(IndexPath()).c_str());
        EXPECT_EQ(FileIndexEntry(editor.Window(), c.action), 1);
        EXPECT_EQ(editor.Text(), c.expected);
        EXPECT_EQ(editor.Caret().y, c.caretLine);
        EXPECT_EQ(editor.Caret().x, 0);
        EXPECT_EQ(temp_.Read("base 表ソ\\index.stk"), c.expected);
        EXPECT_TRUE(editor.Redraw());
    }
}

// A window on another file that becomes active first changes nothing and gives the code back.
TEST_F(LinkRegister, FilingInAnotherDocumentGivesTheCodeBack)
{
    for (int action : {4, 5}) {
        TestEditor editor("");
        editor.Editor().SetPath(base_ + "\\tavimemo.stk");
        SharedHandover.TransferSize = PutTextToTransfer(L"題\tC:\\a.stk\"2024/01/02(03:04:05)\"", harness::Wide(IndexPath()).c_str());
        SharedHandover.PendingAction = 0;
        EXPECT_EQ(FileIndexEntry(editor.Window(), action), 0);
        EXPECT_EQ(editor.Text(), "");
        EXPECT_FALSE(IsModified(editor.Window()));
        EXPECT_EQ(SharedHandover.PendingAction, action);
    }
    // the index file's own window, named in other letter case, files it
    TestEditor index("");
    index.Editor().SetPath(base_ + "\\INDEX.STK");
    EXPECT_EQ(FileIndexEntry(index.Window(), 4), 1);
    EXPECT_NE(index.Text(), "");
}
