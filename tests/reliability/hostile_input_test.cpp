// Hostile input through the plug-in's commands, on the stand-in editor in this process: one
// table per command family. Each case asserts that the command survives, refuses or cuts as
// its rules say, and that nothing is lost from a document it did not mean to change.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "base/text.h"
#include "cards/card_commands.h"
#include "host/held_text.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "links/link_fixture.h"
#include "links/link_lines.h"
#include "links/link_register.h"
#include "links/link_follow.h"
#include "lists/card_list.h"
#include "memo/capture.h"
#include "links/title_dialog.h"
#include "plugin/command_table.h"
#include "plugin/window_events.h"
#include "settings/base_folder.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

using harness::BoxAnswerer;
using harness::DialogAnswerer;
using harness::TestEditor;

namespace {

const wchar_t Stamp1[] = L"2024/01/02(03:04:05)";
const wchar_t Stamp2[] = L"2024/01/02(03:04:06)";

std::wstring Repeat(const std::wstring &piece, size_t times)
{
    std::wstring out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::wstring Card(const std::wstring &stamp, const std::wstring &title, const std::wstring &body)
{
    return L"@\r\n" + stamp + L"\r\n" + title + L"\r\n" + body;
}

// The document's lines, each without its break (a last line break starts no line of its own),
// sorted: a command that moves text keeps this, one that adds lines adds to it.
std::vector<std::wstring> SortedLines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::wstring> Plus(std::vector<std::wstring> lines, const std::vector<std::wstring> &added)
{
    lines.insert(lines.end(), added.begin(), added.end());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// ---- documents against the card commands ----

struct HostileDocument {
    const char *name;
    std::wstring text;
    int caretLine;
};

std::vector<HostileDocument> HostileDocuments()
{
    const std::wstring nul(1, L'\0');
    std::wstring longBody = Repeat(L"本文の行\r\n", 100000);
    return {
        {"a lone card mark without a line break", L"@", 0},
        {"text without any line break", L"本文だけの一行", 0},
        {"a card whose stamp line has no line break", L"@\r\n" + std::wstring(Stamp1), 1},
        {"only card mark lines", Repeat(L"@\r\n", 300), 150},
        {"one line of 1 MB between two cards",
         Card(Stamp1, L"題", Repeat(L"表", 512 * 1024) + L"\r\n") + Card(Stamp2, L"次", L"x\r\n"), 3},
        {"NUL characters in a card's title and body",
         Card(Stamp1, L"題" + nul + L"名", L"本" + nul + L"文\r\n") + Card(Stamp2, L"次", L"x\r\n"), 3},
        {"lone surrogates in title, body and at the very end",
         Card(Stamp1, L"題\xD800", L"\xDC00本文\r\n") + Card(Stamp2, L"次", L"x\xD83D"), 2},
        {"a card with a body of 100,000 lines", Card(Stamp1, L"長い", longBody) + Card(Stamp2, L"次", L"x\r\n"), 50000},
    };
}

enum Change { Unchanged, LinesKept, OneCardAdded, OneStampAdded };

struct CardCommand {
    const char *name;
    int id;
    Change change; // the most the command may change
};

const CardCommand CardCommands[] = {
    {"select card", IDM_SELECT_CARD, Unchanged},
    {"next card", IDM_NEXT_CARD, Unchanged},
    {"previous card", IDM_PREV_CARD, Unchanged},
    {"delete card, answered No", IDM_DELETE_CARD, Unchanged},
    {"insert card above", IDM_INSERT_CARD_ABOVE, OneCardAdded},
    {"insert card below", IDM_INSERT_CARD_BELOW, OneCardAdded},
    {"insert card at top", IDM_INSERT_CARD_AT_TOP, OneCardAdded},
    {"move card to top", IDM_MOVE_CARD_TO_TOP, LinesKept},
    {"move card up", IDM_MOVE_CARD_UP, LinesKept},
    {"move card down", IDM_MOVE_CARD_DOWN, LinesKept},
    {"renew stamp", IDM_RESTAMP, OneStampAdded},
    {"move line to Done", IDM_MOVE_TO_DONE, LinesKept},
};

class HostileInputDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        harness::SetSettingText("BaseDir", base_.Path()); // no templates in it
    }
    void TearDown() override { harness::ResetSettings(); }
    harness::TempDir base_;
};

// Every card command on every hostile document: it returns, the document keeps every line it
// held (a move only moves them, an insertion adds one card of four lines, a renewal one stamp
// line), and navigation changes nothing. The block stays untouched by commands within one
// document.
TEST_F(HostileInputDocument, CardCommandsKeepEveryLineOfHostileDocuments)
{
    for (const HostileDocument &doc : HostileDocuments()) {
        std::vector<std::wstring> before = SortedLines(doc.text);
        for (const CardCommand &command : CardCommands) {
            SCOPED_TRACE(std::string(doc.name) + " / " + command.name);
            TestEditor editor(doc.text);
            editor.SetCaret(doc.caretLine, 0);
            SharedHandover.TransferSize = 0;
            BoxAnswerer boxes({IDNO});
            auto started = std::chrono::steady_clock::now();
            RunCommand(editor.Window(), command.id);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            EXPECT_LT(seconds, 10.0);
            std::wstring after = editor.WideText();
            std::vector<std::wstring> stamps;
            std::wstring masked = harness::MaskStamps(after, L"2024", &stamps);
            std::vector<std::wstring> lines = SortedLines(masked);
            switch (command.change) {
            case Unchanged:
                EXPECT_TRUE(after == doc.text);
                break;
            case LinesKept:
                EXPECT_TRUE(lines == before) << after.size() << " units against " << doc.text.size();
                break;
            case OneCardAdded:
                EXPECT_TRUE(after == doc.text || lines == Plus(before, {L"@", L"#", L"", L""}))
                    << after.size() << " units against " << doc.text.size();
                break;
            case OneStampAdded:
                EXPECT_TRUE(after == doc.text || lines == Plus(before, {L"#"}))
                    << after.size() << " units against " << doc.text.size();
                break;
            }
            EXPECT_EQ(SharedHandover.TransferSize, 0);
            EXPECT_TRUE(editor.Redraw());
        }
    }
}

// ---- lines and titles of 511, 512 and 5,000 bytes ----

// A Japanese text of `bytes` ANSI bytes: two-byte characters, and one ASCII letter for an odd
// count.
std::wstring JapaneseOfBytes(size_t bytes)
{
    return Repeat(L"表", bytes / 2) + (bytes % 2 ? L"a" : L"");
}

size_t AnsiBytes(const std::wstring &text) { return TextAnsiWidth(text.c_str(), text.size()); }

struct LengthCase {
    const char *name;
    std::wstring text;
    std::wstring kept; // the whole text, or the start that a cut keeps
};

std::vector<LengthCase> LengthCases()
{
    return {
        {"511 bytes", JapaneseOfBytes(511), JapaneseOfBytes(511)},
        {"512 bytes", JapaneseOfBytes(512), JapaneseOfBytes(510)},
        {"5,000 bytes", JapaneseOfBytes(5000), JapaneseOfBytes(510)},
        {"510 bytes and a pair at the cut", JapaneseOfBytes(510) + L"\xD83D\xDE00" + L"表", JapaneseOfBytes(510)},
        {"5,000 bytes after a line break", L"短い\r\n" + JapaneseOfBytes(5000), L"短い"},
    };
}

// The title dialog: proposed from a selection, and typed. A title keeps 511 bytes whole, a
// longer one is cut on a whole character within them.
TEST(HostileInputLengths, TitleDialogKeepsAtMost511BytesOnAWholeCharacter)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    for (const LengthCase &c : LengthCases()) {
        SCOPED_TRACE(c.name);
        {
            TestEditor editor(c.text + L"\r\n次の行\r\n");
            editor.Select(0, 0, 0, (int)c.text.size());
            if (c.text.find(L"\r\n") != std::wstring::npos)
                editor.Select(0, 0, 1, 3);
            DialogAnswerer answerer({{{}, IDOK}}); // the proposal as it stands
            ASSERT_EQ(TitleDialog(L"題"), IDOK);
            std::wstring title = PluginState.TitleText;
            EXPECT_TRUE(title == c.kept) << title.size() << " units, " << AnsiBytes(title) << " bytes";
            EXPECT_EQ(editor.WideText(), c.text + L"\r\n次の行\r\n");
        }
        if (c.text.find(L'\xD83D') != std::wstring::npos)
            continue; // the answerer types ANSI text
        {
            TestEditor editor(std::wstring(L"本文\r\n"));
            DialogAnswerer answerer({{{{IDC_TITLE_EDIT, harness::Ansi(c.text)}}, IDOK}});
            ASSERT_EQ(TitleDialog(L"題"), IDOK);
            std::wstring title = PluginState.TitleText;
            EXPECT_LE(AnsiBytes(title), 511u);
            EXPECT_EQ(c.kept.compare(0, title.size(), title), 0) << "a start of what was typed";
            EXPECT_TRUE(title == c.kept || c.kept.size() > title.size()) << title.size() << " units";
        }
    }
}

// Renewing the stamp reads the stamp and title lines whole: a title line of 511 bytes is
// renewed, a longer one refuses the renewal and the card stays as it was.
TEST(HostileInputLengths, RenewalTakesTitleLinesOf511BytesAndRefusesLongerOnes)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    for (const LengthCase &c : LengthCases()) {
        if (c.text.find(L"\r\n") != std::wstring::npos)
            continue;
        SCOPED_TRACE(c.name);
        std::wstring text = Card(Stamp1, c.text, L"本文\r\n本文\r\n") + Card(Stamp2, L"次", L"x\r\n");
        TestEditor editor(text);
        editor.SetCaret(3, 0);
        RunCommand(editor.Window(), IDM_RESTAMP);
        bool renewable = AnsiBytes(c.text) <= 511;
        if (renewable)
            EXPECT_EQ(harness::MaskStamps(editor.WideText(), L"2024"),
                      L"@\r\n#\r\n" + c.text + L"\r\n" + Stamp1 + L"\r\n本文\r\n本文\r\n" + Card(Stamp2, L"次", L"x\r\n"));
        else
            EXPECT_TRUE(editor.WideText() == text);
    }
}

// A pin registered with a title of each length: the pin line in the document and the index
// line in the block hold the title cut as the dialog cut it, and the index line stays within
// 1,023 bytes with its path and stamp whole.
class HostileInputRegistration : public linktest::LinkTest {};

TEST_F(HostileInputRegistration, PinLineAndIndexLineHoldTheCutTitleAndStayWithinTheirLimits)
{
    // A saved document's path of 250 units, most of them Japanese: with it and the stamp an
    // index line has no room for a title of 511 bytes. The file need not exist.
    std::wstring wide = L"C:";
    while (wide.size() < 240)
        wide += L"\\" + Repeat(L"表", 59);
    wide = wide.substr(0, 240) + L"\\d.stk";
    std::string path = harness::Ansi(wide);
    for (const LengthCase &c : LengthCases()) {
        if (c.text.find(L'\xD83D') != std::wstring::npos)
            continue; // the answerer types ANSI text
        SCOPED_TRACE(c.name);
        std::wstring text = Card(Stamp1, L"題", L"本文\r\n");
        TestEditor editor(text);
        editor.Editor().SetPath(path);
        editor.SetCaret(3, 0);
        DialogAnswerer answerer({{{{IDC_TITLE_EDIT, harness::Ansi(c.text)}}, IDOK}});
        EXPECT_EQ(CmdSetPin(), 1);
        std::vector<std::wstring> stamps;
        std::wstring masked = harness::MaskStamps(editor.WideText(), L"2024", &stamps);
        std::wstring title = PluginState.TitleText;
        EXPECT_EQ(masked, Card(Stamp1, L"題", L"本文\r\n") + L"pin=" + title + L"\"#\"\r\n");
        std::wstring line = Handed();
        EXPECT_LE(AnsiBytes(line), 1023u) << line.size() << " units";
        std::wstring tail = L"\t" + harness::Wide(path) + L"\"" + (stamps.empty() ? L"" : stamps[0]) + L"\"";
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        std::wstring filedTitle = line.substr(4, line.size() - tail.size() - 4);
        EXPECT_EQ(line.substr(0, 4), L"pin=");
        EXPECT_EQ(title.compare(0, filedTitle.size(), filedTitle), 0) << "a start of the title";
        EXPECT_FALSE(Started().empty());
    }
}

// ---- paths at the system's limit ----

size_t Units(const std::string &ansi) { return harness::Wide(ansi).size(); }

// A folder under `root` whose path is `units` UTF-16 units long, made with every folder on the
// way (the added names ASCII); "" when it could not be made.
std::string FolderOfUnits(const std::string &root, size_t units)
{
    std::string path = root;
    while (Units(path) < units) {
        size_t room = units - Units(path) - 1;
        // Neither a last piece too short for a name nor a name over the file system's limit.
        size_t piece = room > 100 ? 50 : room;
        path += "\\" + std::string(piece, 'd');
        if (!CreateDirectoryA(path.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
            return "";
    }
    return path;
}

class HostileInputPaths : public linktest::LinkTest {};

// An index line whose path stands at the system's limit (259 units), one past it, far past
// it, and past it only once the path variable is expanded: only a path that names an existing
// file whole is followed; every other one is refused with the status text, and nothing is
// pending, handed over or started.
TEST_F(HostileInputPaths, IndexJumpFollowsOnlyWholePathsWithinTheLimit)
{
    std::string folder = FolderOfUnits(temp_.Path(), 259 - 6);
    ASSERT_FALSE(folder.empty());
    std::string atLimit = folder + "\\a.stk"; // 259 units
    ASSERT_EQ(Units(atLimit), 259u);
    HANDLE made = CreateFileA(atLimit.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    // Through the variable (the base folder holds two Japanese characters): a file of 259
    // units once expanded, and a path one past that.
    std::string inBase = FolderOfUnits(base_, 259 - 6);
    ASSERT_FALSE(inBase.empty());
    std::string viaVariable = inBase + "\\b.stk";
    ASSERT_EQ(Units(viaVariable), 259u);
    made = CreateFileA(viaVariable.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    std::string withVariable = "%ORVELPATH%" + viaVariable.substr(base_.size());
    const char *noFile = "【QiroOrvel】ファイルがありません。";
    struct Case {
        const char *name;
        std::string path;
        bool followed;
    } cases[] = {
        {"a file at 259 units", atLimit, true},
        {"one past the limit", atLimit + "x", false},
        {"5,000 units", folder + "\\" + std::string(5000, 'x'), false},
        {"the variable, 259 units once expanded", withVariable, true},
        {"the variable, 260 units once expanded", withVariable.substr(0, withVariable.size() - 4) + "x.stk", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor("題\t" + c.path + "\"2024/01/02(03:04:05)\"\r\n");
        editor.SetCaret(0, 1);
        SharedHandover.PendingAction = 0;
        SharedHandover.TransferSize = PutTextToTransfer(L"前の受け渡し");
        EXPECT_EQ(CmdIndexJump(), c.followed ? 1 : 0);
        if (c.followed) {
            EXPECT_EQ(editor.Status(), "");
            EXPECT_EQ(SharedHandover.PendingAction, ActionJump);
            EXPECT_EQ(Handed(), L"^\\Q2024/01/02(03:04:05)\\E");
            EXPECT_FALSE(Started().empty());
        } else {
            EXPECT_EQ(editor.Status(), noFile);
            EXPECT_EQ(SharedHandover.PendingAction, 0);
            EXPECT_EQ(Handed(), L"前の受け渡し");
        }
        EXPECT_EQ(editor.Text(), "題\t" + c.path + "\"2024/01/02(03:04:05)\"\r\n");
    }
    EXPECT_EQ(Started(1000), "");
}

// A base folder at the length limit: a file name that still fits makes its path, one that
// does not gets the box for a path too long (never a cut path); a stored folder of 259 units
// that does not exist, or one longer than a path, is the wrong base folder.
TEST_F(HostileInputPaths, BaseFolderAtTheLengthLimit)
{
    const char *tooLong = "ベースフォルダのパスが長すぎます。";
    const char *wrong = "ベースフォルダの指定に誤りがあります。";
    std::string folder = FolderOfUnits(temp_.Path(), 259 - 10); // index.stk and its backslash fit
    ASSERT_FALSE(folder.empty());
    struct Case {
        const char *name;
        std::wstring stored;
        const wchar_t *file;
        bool made;
        const char *box;
    } cases[] = {
        {"index.stk fits to the last unit", harness::Wide(folder), L"index.stk", true, nullptr},
        {"QiroOrvel.stk does not fit", harness::Wide(folder), L"QiroOrvel.stk", false, tooLong},
        {"a missing folder of 259 units", harness::Wide(folder) + L"\\" + std::wstring(259 - folder.size() - 1, L'm'), L"index.stk", false, wrong},
        {"a folder of 5,000 units", std::wstring(L"C:\\") + std::wstring(4997, L'z'), L"index.stk", false, wrong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor editor(std::wstring(L"本文\r\n"));
        harness::SetSettingText(L"BaseDir", c.stored);
        BoxAnswerer boxes({IDOK});
        wchar_t path[PathUnits];
        EXPECT_EQ(BaseFolderFile(path, c.file, 1), c.made ? 1 : 0);
        if (c.made) {
            EXPECT_EQ(std::wstring(path), c.stored + L"\\" + c.file);
            EXPECT_EQ(TextLength(path), 259u);
        } else {
            EXPECT_STREQ(path, L"");
        }
        std::vector<harness::ShownBox> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown[0].text, c.box);
        }
    }
}

// The document's own path at the limit: 258 units are read and registered, 259 (perhaps cut
// by the host) and more refuse the registration with the status text, before the dialog.
TEST_F(HostileInputPaths, DocumentPathAtTheLimitIsReadWholeOrRefused)
{
    for (size_t units : {258u, 259u, 300u}) {
        SCOPED_TRACE(units);
        std::wstring path = L"C:\\" + std::wstring(units - 3 - 4, L'p') + L".stk";
        TestEditor editor(Card(Stamp1, L"題", L"本文\r\n"));
        editor.Editor().SetPath(path);
        editor.SetCaret(3, 0);
        DialogAnswerer answerer({{{}, IDCANCEL}});
        CmdRegisterIndex();
        EXPECT_EQ(answerer.Shown().size(), units <= 258 ? 1u : 0u);
        EXPECT_EQ(editor.Status(), units <= 258 ? "" : "【QiroOrvel】ファイル名が長すぎます。");
        EXPECT_TRUE(editor.WideText() == Card(Stamp1, L"題", L"本文\r\n"));
    }
}

// ---- registry values of the wrong type, empty, too long, without a NUL ----

void RawSetting(const wchar_t *name, DWORD type, const std::string &bytes)
{
    HKEY key = OpenSettingsKey();
    ASSERT_TRUE(key != NULL);
    RegSetValueExW(key, name, 0, type, (const BYTE *)bytes.data(), (DWORD)bytes.size());
    RegCloseKey(key);
}

std::string BytesOf(const std::wstring &text) { return std::string((const char *)text.data(), text.size() * 2); }
std::string Dword(DWORD n) { return std::string((const char *)&n, 4); }

// The base folder and the flags as every command reads them: a value of another type, empty,
// longer than its buffer, or without its NUL reads as missing (the base-folder box, a flag
// off); data without a NUL end where the data end.
TEST(HostileInputSettings, BaseFolderAndFlagsReadHostileValuesAsMissing)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    harness::TempDir dir;
    std::wstring folder = harness::Wide(dir.Path());
    struct Case {
        const char *name;
        DWORD type;
        std::string bytes;
        bool valid; // the folder read as `folder`
    } folders[] = {
        {"the folder with its NUL", REG_SZ, BytesOf(folder + L'\0'), true},
        {"the folder without a NUL", REG_SZ, BytesOf(folder), true},
        {"the folder and one odd byte", REG_SZ, BytesOf(folder) + "x", true},
        {"the folder, a NUL and more", REG_SZ, BytesOf(folder + L'\0' + L"\\ゴミ"), true},
        {"a number", REG_DWORD, Dword(1), false},
        {"length 0", REG_SZ, "", false},
        {"an expandable text", REG_EXPAND_SZ, BytesOf(folder + L'\0'), false},
        {"a list of texts", REG_MULTI_SZ, BytesOf(folder + L'\0' + L'\0'), false},
        {"2,000 units", REG_SZ, BytesOf(std::wstring(2000, L'a')), false},
        {"1 MB without a NUL", REG_SZ, BytesOf(folder + std::wstring(512 * 1024, L'a')), false},
    };
    for (const Case &c : folders) {
        SCOPED_TRACE(c.name);
        harness::ResetSettings();
        RawSetting(L"BaseDir", c.type, c.bytes);
        TestEditor editor(std::wstring(L"本文\r\n"));
        BoxAnswerer boxes({IDOK});
        wchar_t path[PathUnits] = L"";
        EXPECT_EQ(GetValidBaseDir(path), c.valid ? 1 : 0);
        if (c.valid) {
            EXPECT_TRUE(std::wstring(path) == folder);
        }
        EXPECT_EQ(boxes.Shown().size(), c.valid ? 0u : 1u);
    }
    struct Flag {
        const char *name;
        DWORD type;
        std::string bytes;
        int read;
    } flags[] = {
        {"a number", REG_DWORD, Dword(1), 1},
        {"a text holding 1", REG_SZ, BytesOf(L"1"), 0},
        {"four bytes of binary", REG_BINARY, Dword(1), 0},
        {"a 64-bit number", REG_QWORD, Dword(1) + Dword(0), 0},
        {"a number of length 0", REG_DWORD, "", 0},
        {"a number of two bytes", REG_DWORD, std::string("\x01\x00", 2), 0},
        {"a number of 1,024 bytes", REG_DWORD, Dword(1) + std::string(1020, '\0'), 0},
    };
    for (const wchar_t *name : {L"IsDefaultOn", L"IsJumpTitle", L"IsJumpTop", L"IsEnvUse", L"IsCaret"}) {
        for (const Flag &f : flags) {
            SCOPED_TRACE(harness::Utf8(name) + ": " + f.name);
            harness::ResetSettings();
            RawSetting(name, f.type, f.bytes);
            EXPECT_EQ(GetFlag(name), f.read);
        }
    }
    harness::ResetSettings();
}

// The card list's stored rectangle of absurd sizes or of the wrong type: the window always
// gets a rectangle on a screen of at least a window's smallest size: the stored one, else the
// default one at the editor's top left (420 by 230); one wider than the system allows is made
// as wide as a window may be.
TEST(HostileInputSettings, CardListPlacementFromAbsurdRectangles)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    TestEditor editor(std::wstring(L"本文\r\n"));
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 10, 10,
                                  NULL, NULL, GetModuleHandleW(NULL), NULL);
    ASSERT_TRUE(window != NULL);
    struct Case {
        const char *name;
        int left, top, right, bottom;
        DWORD rightType; // rc_right's type; the others are numbers
        int outcome; // 0 kept, 1 the default, 2 cut to the system's largest window, 3 moved onto the work area, its size kept
    } cases[] = {
        {"a usable rectangle", 10, 20, 510, 320, REG_DWORD, 0},
        {"every side at the extremes", INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX, REG_DWORD, 1},
        {"right of the left side reversed", 500, 20, 10, 320, REG_DWORD, 1},
        {"of no size", 100, 100, 100, 100, REG_DWORD, 1},
        {"a billion pixels wide", 0, 0, 1000000000, 300, REG_DWORD, 2},
        {"far off every screen", 2000000000, 2000000000, 2000000500, 2000000300, REG_DWORD, 3},
        {"one side missing (INT_MIN)", 10, 20, INT_MIN, 320, REG_DWORD, 1},
        {"one side stored as text", 10, 20, 510, 320, REG_SZ, 1},
        {"one side stored as 64 bits", 10, 20, 510, 320, REG_QWORD, 1},
    };
    POINT origin = {0, 0};
    ClientToScreen(editor.Window(), &origin);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::ResetSettings();
        harness::SetSettingDword(L"rc_left", (DWORD)c.left);
        harness::SetSettingDword(L"rc_top", (DWORD)c.top);
        harness::SetSettingDword(L"rc_bottom", (DWORD)c.bottom);
        if (c.rightType == REG_SZ)
            RawSetting(L"rc_right", REG_SZ, BytesOf(std::to_wstring(c.right) + L'\0'));
        else if (c.rightType == REG_QWORD)
            RawSetting(L"rc_right", REG_QWORD, Dword((DWORD)c.right) + Dword(0));
        else
            harness::SetSettingDword(L"rc_right", (DWORD)c.right);
        EXPECT_EQ(PlaceCardList(window), 1);
        RECT r;
        GetWindowRect(window, &r);
        EXPECT_TRUE(MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != NULL);
        EXPECT_GE(r.right - r.left, GetSystemMetrics(SM_CXMIN));
        EXPECT_GE(r.bottom - r.top, GetSystemMetrics(SM_CYMIN));
        if (c.outcome == 0) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.right, c.right);
        } else if (c.outcome == 2) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_LE(r.right - r.left, GetSystemMetrics(SM_CXMAXTRACK));
        } else if (c.outcome == 3) {
            RECT work;
            ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
            EXPECT_EQ(r.right - r.left, c.right - c.left);
            EXPECT_EQ(r.bottom - r.top, c.bottom - c.top);
            EXPECT_GE(r.left, work.left);
            EXPECT_GE(r.top, work.top);
            EXPECT_LE(r.right, work.right);
            EXPECT_LE(r.top + GetSystemMetrics(SM_CYCAPTION), work.bottom); // the caption in reach
        } else {
            EXPECT_EQ(r.left, origin.x);
            EXPECT_EQ(r.top, origin.y);
            EXPECT_EQ(r.right - r.left, 420);
            EXPECT_EQ(r.bottom - r.top, 230);
        }
    }
    DestroyWindow(window);
    harness::ResetSettings();
}

// ---- the clipboard: a text without a NUL, and one of 50 MB ----

void PutClipboardBlock(const std::string &bytes)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_TRUE(block != NULL);
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

void EmptyTheClipboard()
{
    if (OpenClipboard(NULL)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// The clipboard card and the memo capture in the memo file's own window take the clipboard's
// text no further than its memory block, whole: blocks without a NUL (one byte to spare:
// Wine's clipboard writes a NUL into the last unit of a block that has no room for one), of
// 12 bytes and of 50 MB, in a few seconds. The document keeps its own text after the card.
TEST(HostileInputClipboard, ClipboardCardAndMemoTakeTextsWithoutNulAndOf50MegabytesWhole)
{
    PluginState.ModuleHandle = GetModuleHandleA(NULL);
    harness::ResetSettings();
    harness::TempDir base;
    harness::SetSettingText("BaseDir", base.Path());
    std::wstring big = Repeat(L"表", 25 * 1024 * 1024) + L"\r\n終";
    struct Case {
        const char *name;
        std::string block;
        std::wstring taken;
    } cases[] = {
        {"no NUL", BytesOf(L"題\r\n本文") + "x", L"題\r\n本文"},
        {"50 MB without a NUL", BytesOf(big) + "x", big},
    };
    const std::wstring own = Card(Stamp1, L"元", L"本文\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int memo = 0; memo < 2; ++memo) {
            PutClipboardBlock(c.block);
            TestEditor editor(own);
            if (memo)
                editor.Editor().SetPath(base.File("tavimemo.stk"));
            auto started = std::chrono::steady_clock::now();
            if (memo)
                CmdMemoFromClipboard();
            else
                CmdClipboardCard();
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            EXPECT_LT(seconds, 30.0);
            std::wstring masked = harness::MaskStamps(editor.WideText(), L"2024");
            // The clipboard card puts its stamp line over the text (its first line the
            // title); the memo card adds an empty title and body line above it.
            std::wstring expected = memo ? L"@\r\n#\r\n\r\n\r\n" + c.taken + L"\r\n" + own
                                         : L"@\r\n#\r\n" + c.taken + L"\r\n" + own;
            EXPECT_EQ(masked.size(), expected.size());
            EXPECT_TRUE(masked == expected) << (memo ? "memo" : "clipboard card");
            EXPECT_EQ(SharedHandover.TransferSize, 0);
        }
    }
    EmptyTheClipboard();
    harness::ResetSettings();
}

} // namespace
