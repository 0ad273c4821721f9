// Links as a user follows them: the shipped DLL in hostsim.exe on index.stk, the index line
// chosen from the menu, a new host started on the named file landing on the card, the anchor
// card or the pin; also after the base folder has moved, through %ORVELPATH%.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "harness/harness.h"
#include "links/link_fixture.h"

using namespace harness;
using namespace linktest;

namespace {

const char TargetText[] =
    "@\r\n2024/01/01(00:00:00)\r\n前の札\r\n"                 // 0-2
    "@\r\n2024/01/02(03:04:05)\r\n表の札\r\n"                 // 3-5
    "anc=錨\"2024/02/02(02:02:02)\"\r\n"                       // 6
    "pin=ピン\"2024/03/03(03:03:03)\"\r\n"                     // 7
    "@\r\n2024/02/02(02:02:02)\r\nanc=錨\r\n\r\n";             // 8-11

class LinkScenario : public LinkTest, public ::testing::WithParamInterface<std::string> {
protected:
    harness::HostsimProfile profile_{GetParam()}; // each scenario under both profiles
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(CreateDirectoryA((base_ + "\\sub 表").c_str(), NULL));
        temp_.Write("base 表ソ\\sub 表\\札 能.stk", TargetText);
    }

    // Runs a host on index.stk that follows line `line` from the menu; returns the dump of the
    // host started on the target ("" path when none came) and the index host's status.
    Dump Follow(int line, std::string *status)
    {
        std::string dump = temp_.File("index dump");
        std::string script = "caret " + std::to_string(line) + " 4\nmenu 40047\nwait-children 30\ndump " +
                             Arg(dump) + "\nquit\n";
        EXPECT_EQ(RunHostsim(script, {IndexPath()}), 0);
        Dump index = ReadDump(dump);
        EXPECT_EQ(index.Get("wait-children"), "done");
        *status = FromUtf8(index.Get("status"));
        Dump arrived = ReadDump(childDump_);
        DeleteFileA((childDump_ + "\\state.txt").c_str());
        DeleteFileA((childDump_ + "\\text").c_str());
        return arrived;
    }
};

} // namespace

TEST_P(LinkScenario, IndexLinesLeadToTheCardTheAnchorCardAndThePinAlsoAfterTheBaseFolderMoved)
{
    std::string target = base_ + "\\sub 表\\札 能.stk";
    temp_.Write("base 表ソ\\index.stk",
                "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                "題\t%ORVELPATH%\\sub 表\\札 能.stk\"2024/01/02(03:04:05)\"\r\n"       // 3
                "anc=錨\t" + target + "\"2024/02/02(02:02:02)\"\r\n"                    // 4
                "pin=ピン\t%orvelpath%\\sub 表\\札 能.stk\"2024/03/03(03:03:03)\"\r\n"  // 5
                "\r\n");
    struct Case {
        int line;
        const char *caret;
    } cases[] = {{3, "5,0"}, {4, "10,0"}, {5, "7,0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string status;
        Dump arrived = Follow(c.line, &status);
        EXPECT_EQ(FromUtf8(arrived.Get("path")), target);
        EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
        EXPECT_EQ(arrived.Get("status"), "");
        EXPECT_EQ(status, "");
    }

    // The folder moves and BaseDir follows it: the lines with the variable still lead there;
    // the anchor's full path names the old place, which is gone.
    std::string moved = temp_.File("moved 能 ソ");
    ASSERT_TRUE(MoveFileA(base_.c_str(), moved.c_str()));
    base_ = moved;
    SetSettingText("BaseDir", moved);
    for (const Case &c : cases) {
        SCOPED_TRACE("moved " + std::to_string(c.line));
        std::string status;
        Dump arrived = Follow(c.line, &status);
        if (c.line == 4) {
            EXPECT_EQ(arrived.Get("path"), "");
            EXPECT_EQ(status, "【QiroOrvel】ファイルがありません。");
        } else {
            EXPECT_EQ(FromUtf8(arrived.Get("path")), moved + "\\sub 表\\札 能.stk");
            EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
            EXPECT_EQ(status, "");
        }
    }
}

// An index line that leads into index.stk itself: the jump is made in the index host at once,
// with no host started (none would report an arrival for the document already in front).
TEST_P(LinkScenario, AnIndexLineIntoTheIndexFileJumpsThereAtOnce)
{
    temp_.Write("base 表ソ\\index.stk",
                "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                "題\t%ORVELPATH%\\index.stk\"2024/01/02(03:04:05)\"\r\n"  // 3
                "@\r\n2024/01/02(03:04:05)\r\n索引の札ソ\r\n");           // 4-6
    std::string dump = temp_.File("index dump");
    ASSERT_EQ(RunHostsim("caret 3 4\nmenu 40047\nwait-children 30\ndump " + Arg(dump) + "\nquit\n",
                         {IndexPath()}),
              0);
    Dump index = ReadDump(dump);
    EXPECT_EQ(index.Get("caret.logical"), "6,0");
    EXPECT_EQ(index.Get("status"), "");
    EXPECT_TRUE(index.All("child").empty());
    EXPECT_EQ(index.Get("handover").substr(0, 2), "0,");
    EXPECT_EQ(index.Get("windows"), "1");
}

// A link to a share asks first (No: nothing is started, nothing reached); a link to a port
// or a pipe is refused outright. In CR LF and in LF notebooks alike.
TEST_P(LinkScenario, AShareAsksFirstAndADeviceIsRefused)
{
    const char *const breaks[] = {"\r\n", "\n"};
    for (const char *lineBreak : breaks) {
        SCOPED_TRACE(lineBreak[0] == '\r' ? "CR LF" : "LF");
        std::wstring text;
        for (const wchar_t *line : {L"@", L"2024/01/02(03:04:05)", L"索引の札ソ",
                                    L"共有 表\t\\\\nohost\\share\\x.stk\"2024/01/02(03:04:05)\"", // 3
                                    L"装置 😀\tCOM1\"2024/01/02(03:04:05)\"",                      // 4
                                    L"管 𠮷\t\\\\.\\pipe\\x\"2024/01/02(03:04:05)\"",              // 5
                                    L"名 é\t%ORVELPATH%\\nul.stk\"2024/01/02(03:04:05)\""})        // 6
            text += std::wstring(line) + Wide(lineBreak);
        temp_.Write("base 表ソ\\index.stk", Utf8Bom + Utf8(text));
        std::string script = "box no\ncaret 3 4\nmenu 40047\ndump " + Arg(temp_.File("share")) + "\n";
        for (int line = 4; line <= 6; ++line)
            script += "caret " + std::to_string(line) + " 4\nmenu 40047\ndump " +
                      Arg(temp_.File("device " + std::to_string(line))) + "\n";
        ASSERT_EQ(RunHostsim(script + "quit\n", {"--log-starts", IndexPath()}), 0);
        Dump share = ReadDump(temp_.File("share"));
        std::vector<std::string> boxes = share.All("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(FromUtf8(boxes[0]).find("QiroOrvel|このリンクはネットワーク上のファイルを指しています。開きますか？|0x"),
                  0u);
        // Yes and No, the question's icon, No the default.
        EXPECT_EQ(std::stoul(boxes[0].substr(boxes[0].find("|0x") + 3), nullptr, 16), 0x124u) << boxes[0];
        EXPECT_EQ(share.Get("status"), "");
        for (int line = 4; line <= 6; ++line) {
            Dump device = ReadDump(temp_.File("device " + std::to_string(line)));
            EXPECT_EQ(FromUtf8(device.Get("status")), "【QiroOrvel】このパスは開けません。") << line;
            EXPECT_EQ(device.All("box").size(), 1u) << "only the share's question";
            EXPECT_TRUE(device.All("child").empty()) << line;
        }
    }
}

namespace {

const char DocumentText[] =
    "前書き\r\n"                                    // 0
    "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n" // 1-4
    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n最後の行";  // 5-8, no final line break

// Registered in that order with the clock at 05:06:07: the anchor, then the pin (the next
// second), then the card's index entry. Stamps are exact.
const char RegisteredText[] =
    "前書き\r\n"
    "pin=前書\"2025/03/04(05:06:08)\"\r\n"
    "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n本文ソ\r\n"
    "anc=錨 表\"2025/03/04(05:06:07)\"\r\n"
    "@\r\n2025/03/04(05:06:07)\r\nanc=錨 表\r\n\r\n"
    "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n最後の行";

// Each registration as a user makes it: the menu, the title dialog answered three ways.
std::string RegistrationScript(const std::string &dialogDump, const std::string &dump)
{
    return "caret 4 1\nmenu 40049\ndlg set 1009 " + Arg("錨 表") + "\ndlg click 1\nwait-children 30\n"
           "select 0 0 0 2\nmenu 40051\ndlg dump " + Arg(dialogDump) + "\ndlg key Enter\nwait-children 30\n"
           "caret 13 1\nmenu 40046\ndlg type " + Arg("札の題") + "\ndlg key Enter\nwait-children 30\n"
           "save\ndump " + Arg(dump) + "\nquit\n";
}

class LinkScenarioRoundTrip : public LinkScenario {
protected:
    // Registers all three in a host on `document` and checks the document saved, the dialog as
    // shown and index.stk as the started hosts filed and saved it, with `shownPath` in its lines.
    void RegisterAll(const std::string &document, const std::string &shownPath)
    {
        std::string dialogDump = temp_.File("dialog dump"), dump = temp_.File("doc dump");
        ASSERT_EQ(RunHostsim(RegistrationScript(dialogDump, dump), {"--clock", "2025/03/04 05:06:07", document}, 120), 0);
        Dump state = ReadDump(dump);
        EXPECT_EQ(state.All("wait-children"), std::vector<std::string>(3, "done"));
        EXPECT_EQ(state.Get("error"), "");
        EXPECT_EQ(state.All("child").size(), 3u);
        EXPECT_EQ(FromUtf8(state.Get("status")), "");
        EXPECT_EQ(ReadFile(document), RegisteredText);

        std::string shown = FromUtf8(ReadFile(dialogDump + "\\dialog.txt"));
        EXPECT_NE(shown.find("caption=ピンのタイトル\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("control=1009|Edit|前書|-\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("control=65535|Static|タイトルを入力してください。|-\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("focus=control:1009\n"), std::string::npos) << shown;

        // index.stk, made by the plug-in, is UTF-8 with its mark: any title can be filed.
        EXPECT_EQ(ReadFile(IndexPath()),
                  "\xEF\xBB\xBF" + Utf8(Wide("@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                  "札の題\t" + shownPath + "\"2024/01/02(00:00:00)\"\r\n"
                  "pin=前書\t" + shownPath + "\"2025/03/04(05:06:08)\"\r\n"
                  "anc=錨 表\t" + shownPath + "\"2025/03/04(05:06:07)\"\r\n"
                  "\r\n")));
    }

    // Follows index lines 3, 4, 5 from a host on index.stk: the card's title line, the pin
    // line, the anchor card's title line of `document`.
    void FollowAll(const std::string &document)
    {
        struct Case {
            int line;
            const char *caret;
        } cases[] = {{3, "13,0"}, {4, "1,0"}, {5, "9,0"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.line);
            std::string status;
            Dump arrived = Follow(c.line, &status);
            EXPECT_EQ(FromUtf8(arrived.Get("path")), document);
            EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
            EXPECT_EQ(arrived.Get("status"), "");
            EXPECT_EQ(arrived.Get("handover").substr(0, 2), "0,");
            EXPECT_EQ(status, "");
        }
    }

    static std::string ReadFile(const std::string &path)
    {
        std::string bytes;
        return hostsim::ReadWholeFile(path, &bytes) ? bytes : "<missing>";
    }
};

} // namespace

TEST_P(LinkScenarioRoundTrip, WithThePathVariableAlsoAfterTheBaseFolderMoved)
{
    SetSettingDword("IsEnvUse", 1);
    std::string document = base_ + "\\sub 表\\doc 表.stk";
    temp_.Write("base 表ソ\\sub 表\\doc 表.stk", DocumentText);
    RegisterAll(document, "%ORVELPATH%\\sub 表\\doc 表.stk");
    FollowAll(document);

    std::string moved = temp_.File("moved 能 ソ");
    ASSERT_TRUE(MoveFileA(base_.c_str(), moved.c_str()));
    base_ = moved;
    SetSettingText("BaseDir", moved);
    FollowAll(moved + "\\sub 表\\doc 表.stk");
}

TEST_P(LinkScenarioRoundTrip, WithFullPaths)
{
    ASSERT_TRUE(CreateDirectoryA(temp_.File("docs 能").c_str(), NULL));
    std::string document = temp_.File("docs 能\\doc 表.stk");
    temp_.Write("docs 能\\doc 表.stk", DocumentText);
    RegisterAll(document, document);
    FollowAll(document);
}

// Refusals as a user meets them in hostsim.exe: Esc in the title dialog changes nothing and
// files nothing; a never-saved document gets its message and no dialog; with the path
// variable on and the base folder gone, the pin set from its shortcut key stays, the box
// comes once and no host is started.
TEST_P(LinkScenario, RefusedRegistrationsStartNoHost)
{
    SetSettingDword("IsEnvUse", 1);
    SetSettingDword("IsDefaultOn", 1);
    std::string document = base_ + "\\sub 表\\札 能.stk";
    std::string dump = temp_.File("dump"), untitled = temp_.File("untitled");
    std::string script = "caret 4 1\nmenu 40049\ndlg key Esc\n"
                         "reg set BaseDir sz " + Arg(temp_.File("gone")) + "\n"
                         "caret 7 0\nkey Ctrl+F10\ndlg type " + Arg("題") + "\ndlg key Enter\n"
                         "wait-children 10\ndump " + Arg(dump) + "\n"
                         "open \"\"\nmenu 40046\ndump " + Arg(untitled) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {"--clock", "2025/03/04 05:06:07", document}, 60), 0);
    Dump state = ReadDump(dump);
    EXPECT_EQ(state.Get("error"), "");
    EXPECT_EQ(state.All("child").size(), 0u);
    EXPECT_EQ(state.All("box"), std::vector<std::string>{
        Utf8(Wide("QiroOrvel|ベースフォルダの指定に誤りがあります。|0x10|editor:1"))});
    EXPECT_EQ(state.Get("handover").substr(0, 2), "0,");
    std::string expected = TargetText;
    expected.insert(expected.find("@\r\n2024/02/02"), "pin=題\"2025/03/04(05:06:07)\"\r\n"); // the cancel issued no stamp
    EXPECT_EQ(state.text, expected);
    Dump never = ReadDump(untitled);
    EXPECT_EQ(never.Get("status"), Utf8(Wide("【QiroOrvel】ファイルが1度も保存されていません。")));
    EXPECT_EQ(never.Get("error"), "");
    EXPECT_EQ(never.All("box").size(), 1u); // the one above: no dialog, no second box
    EXPECT_EQ(GetFileAttributesA(IndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Pins and anchors from their shortcut keys in hostsim.exe, with and without soft wrap: F10
// goes A, B, C and round to A; Shift+F9 to the anchor card and back; F9 on a pin line cycles
// too; a lone pin and a missing anchor card say so and leave the caret.
TEST_P(LinkScenario, PinsAndAnchorsFromTheirKeysAlsoWithSoftWrap)
{
    SetSettingDword("IsDefaultOn", 1);
    temp_.Write("keys.stk",
                "pin=A 長いピンの題\"2024/05/05(05:05:05)\"\r\n"      // 0
                "@\r\n2024/01/01(00:00:00)\r\n題1\r\n"               // 1-3
                "anc=錨の長い題\"2024/01/02(03:04:05)\"\r\n"         // 4
                "pin=B\"2024/05/05(05:05:05)\"\r\n"                  // 5
                "pin=孤独\"2024/06/06(06:06:06)\"\r\n"               // 6
                "anc=消えた\"2024/07/07(07:07:07)\"\r\n"             // 7
                "@\r\n2024/01/02(03:04:05)\r\nanc=錨の長い題\r\n\r\n" // 8-11
                "pin=C\"2024/05/05(05:05:05)\"\r\n");                // 12
    struct Step {
        const char *verbs;
        const char *caret;
        const char *status;
    } steps[] = {
        {"caret 0 9\nkey F10", "5,0", ""},
        {"key F10", "12,0", ""},
        {"key F10", "0,0", ""},
        {"caret 5 3\nkey F9", "12,0", ""},
        {"caret 4 12\nkey Shift+F9", "10,0", ""},
        {"key Shift+F9", "4,0", ""},
        {"caret 6 2\nkey F10", "6,2", "【QiroOrvel】同一ピンが見つかりません。"},
        {"caret 7 2\nkey Shift+F9", "7,2", "【QiroOrvel】アンカーカードが見つかりません。"},
        {"caret 3 1\nkey F10", "3,1", "【QiroOrvel】ピン行ではありません。"},
    };
    for (const char *wrap : {"0", "5"}) {
        std::string script;
        for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i)
            script += std::string(steps[i].verbs) + "\ndump " + Arg(temp_.File("step" + std::to_string(i))) + "\n";
        script += "quit\n";
        ASSERT_EQ(RunHostsim(script, {"--wrap", wrap, temp_.File("keys.stk")}), 0);
        for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
            SCOPED_TRACE(std::string("wrap ") + wrap + ": " + steps[i].verbs);
            Dump state = ReadDump(temp_.File("step" + std::to_string(i)));
            EXPECT_EQ(state.Get("caret.logical"), steps[i].caret);
            EXPECT_EQ(FromUtf8(state.Get("status")), steps[i].status);
            EXPECT_EQ(state.Get("redraw"), "on");
            EXPECT_EQ(state.Get("modified"), "0");
            EXPECT_EQ(state.Get("error"), "");
        }
    }
}

// Ctrl+B leaves the first card selected with the caret on the next card's "@" line: the user
// sees the first card selected, so the anchor and the pin go into that card, below its title
// line, and the anchor card follows it, not the card after it.
TEST_P(LinkScenario, MarksOnACardSelectedWholeGoIntoThatCard)
{
    SetSettingDword("IsDefaultOn", 1);
    const std::string cards = "@\r\n2024/01/01(00:00:01)\r\n表1\r\nb1\r\n"
                              "@\r\n2024/01/01(00:00:02)\r\nソ2\r\nb2\r\n";
    temp_.Write("whole.stk", cards);
    std::string anchorDump = temp_.File("anchor"), pinDump = temp_.File("pin");
    std::string script = "caret 2 1\nkey Ctrl+B\nmenu 40049\ndlg set 1009 " + Arg("錨") +
                         "\ndlg key Enter\nwait-children 30\ndump " + Arg(anchorDump) + "\n"
                         "caret 2 1\nkey Ctrl+B\nmenu 40051\ndlg set 1009 " + Arg("能") +
                         "\ndlg key Enter\nwait-children 30\ndump " + Arg(pinDump) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {"--clock", "2025/03/04 05:06:07", temp_.File("whole.stk")}, 90), 0);
    Dump anchor = ReadDump(anchorDump), pin = ReadDump(pinDump);
    EXPECT_EQ(anchor.Get("error"), "");
    EXPECT_EQ(pin.Get("error"), "");
    EXPECT_EQ(anchor.text, "@\r\n2024/01/01(00:00:01)\r\n表1\r\n"
                           "anc=錨\"2025/03/04(05:06:07)\"\r\nb1\r\n"
                           "@\r\n2025/03/04(05:06:07)\r\nanc=錨\r\n\r\n"
                           "@\r\n2024/01/01(00:00:02)\r\nソ2\r\nb2\r\n");
    EXPECT_EQ(anchor.Get("caret.logical"), "3,0");
    EXPECT_EQ(pin.text, "@\r\n2024/01/01(00:00:01)\r\n表1\r\n"
                        "pin=能\"2025/03/04(05:06:08)\"\r\n"
                        "anc=錨\"2025/03/04(05:06:07)\"\r\nb1\r\n"
                        "@\r\n2025/03/04(05:06:07)\r\nanc=錨\r\n\r\n"
                        "@\r\n2024/01/01(00:00:02)\r\nソ2\r\nb2\r\n");
    EXPECT_EQ(pin.Get("caret.logical"), "3,0");
}

namespace {

// A script argument "A<TAB>B" (the script's own escape for the TAB).
std::string TabArg(const std::string &before, const std::string &after)
{
    std::string a = Arg(before), b = Arg(after);
    return a.substr(0, a.size() - 1) + "\\t" + b.substr(1);
}

std::string FileBytes(const std::string &path)
{
    std::string bytes;
    return hostsim::ReadWholeFile(path, &bytes) ? bytes : "<missing>";
}

} // namespace

// A TAB in a title, proposed from a tab-indented line or set in the dialog, becomes a blank in
// every line made of it, so each can be followed: from index.stk to the card, the pin and the
// anchor card; in the document from the anchor line to its card, and a pin line is a pin line.
// The card list's index-form copy of that card reads the same.
TEST_P(LinkScenario, ATabInATitleBecomesABlankInEveryLineMadeOfIt)
{
    std::string document = base_ + "\\sub 表\\題 表.stk";
    temp_.Write("base 表ソ\\sub 表\\題 表.stk", "@\r\n2024/01/01(00:00:00)\r\n\t議題：予算\r\n本文\r\n");
    std::string list = temp_.File("list"), dialog = temp_.File("dialog"), anchor = temp_.File("anchor"),
                pin = temp_.File("pin"), saved = temp_.File("saved");
    std::string script = "menu 40021\ndlg menu 1000 0 40007\ndlg dump " + Arg(list) + "\ndlg key Esc\n"
                         "select 2 0 2 6\nmenu 40046\ndlg dump " + Arg(dialog) + "\ndlg key Enter\nwait-children 30\n"
                         "caret 3 0\nmenu 40051\ndlg set 1009 " + TabArg("ピン", "題") + "\ndlg key Enter\nwait-children 30\n"
                         "caret 3 1\nmenu 40049\ndlg set 1009 " + TabArg("錨", "表") + "\ndlg key Enter\nwait-children 30\n"
                         "caret 4 2\nmenu 40047\ndump " + Arg(anchor) + "\n"
                         "caret 5 2\nmenu 40047\ndump " + Arg(pin) + "\n"
                         "save\ndump " + Arg(saved) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {"--clock", "2025/03/04 05:06:07", document}, 120), 0);

    EXPECT_EQ(FromUtf8(ReadDump(list).Get("clipboard")),
              " 議題：予算\t" + document + "\"2024/01/01(00:00:00)\"\\r\\n");
    std::string shown = FromUtf8(FileBytes(dialog + "\\dialog.txt"));
    EXPECT_NE(shown.find("control=1009|Edit| 議題：予算|-\n"), std::string::npos) << shown;

    Dump atAnchor = ReadDump(anchor), atPin = ReadDump(pin), state = ReadDump(saved);
    EXPECT_EQ(atAnchor.Get("caret.logical"), "8,0"); // the anchor card's title line
    EXPECT_EQ(FromUtf8(atAnchor.Get("status")), "");
    EXPECT_EQ(atPin.Get("caret.logical"), "5,2");
    EXPECT_EQ(FromUtf8(atPin.Get("status")), "【QiroOrvel】同一ピンが見つかりません。");
    EXPECT_EQ(state.All("wait-children"), std::vector<std::string>(3, "done"));
    EXPECT_EQ(state.Get("error"), "");
    EXPECT_EQ(state.All("child").size(), 3u);
    EXPECT_EQ(FileBytes(document), "@\r\n2024/01/01(00:00:00)\r\n\t議題：予算\r\n本文\r\n"
                                   "anc=錨 表\"2025/03/04(05:06:08)\"\r\n"
                                   "pin=ピン 題\"2025/03/04(05:06:07)\"\r\n"
                                   "@\r\n2025/03/04(05:06:08)\r\nanc=錨 表\r\n\r\n");
    EXPECT_EQ(FileBytes(IndexPath()),
              Utf8Bom + Utf8(Wide("@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                                  "anc=錨 表\t" + document + "\"2025/03/04(05:06:08)\"\r\n"
                                  "pin=ピン 題\t" + document + "\"2025/03/04(05:06:07)\"\r\n"
                                  " 議題：予算\t" + document + "\"2024/01/01(00:00:00)\"\r\n"
                                  "\r\n")));
    struct Case {
        int line;
        const char *caret;
    } cases[] = {{3, "8,0"}, {4, "5,0"}, {5, "2,0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string status;
        Dump arrived = Follow(c.line, &status);
        EXPECT_EQ(FromUtf8(arrived.Get("path")), document);
        EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
        EXPECT_EQ(status, "");
    }
}

// index.stk whose unsorted card lost its title line: the host started on it writes that line
// back and files the entry inside the unsorted card; the next card keeps its stamp line.
TEST_P(LinkScenario, FilingWritesBackAMissingUnsortedTitleAndLeavesTheNextCard)
{
    const std::string next = "@\r\n2024/01/01(00:00:00)\r\n大事なカード\r\n";
    temp_.Write("base 表ソ\\index.stk", "@\r\n9999/99/99(99:99:99)\r\n" + next);
    std::string document = base_ + "\\sub 表\\札 能.stk", dump = temp_.File("dump");
    std::string script = "caret 4 1\nmenu 40046\ndlg set 1009 " + Arg("題") + "\ndlg key Enter\n"
                         "wait-children 30\ndump " + Arg(dump) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {document}, 60), 0);
    Dump state = ReadDump(dump);
    EXPECT_EQ(state.All("wait-children"), std::vector<std::string>{"done"});
    EXPECT_EQ(state.All("child").size(), 1u);
    EXPECT_EQ(FileBytes(IndexPath()), "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                                      "題\t" + document + "\"2024/01/02(03:04:05)\"\r\n" + next);
    std::string status;
    Dump arrived = Follow(3, &status);
    EXPECT_EQ(FromUtf8(arrived.Get("path")), document);
    EXPECT_EQ(arrived.Get("caret.logical"), "5,0");
    EXPECT_EQ(status, "");
}

// A stamp line typed by hand, a blank inside or in front, is no stamp: registration is refused
// before the title dialog, with its status text, and nothing is written, pending or started.
// The card list's index-form copy writes such a stamp as the list shows it.
TEST_P(LinkScenario, RegistrationRefusesAStampLineOfAnotherShape)
{
    const std::string text = "@\r\n2024/01/05 (10:00:00)\r\n手書きの札\r\n"  // 0-2
                             "@\r\n 2024/01/05(10:00:00)\r\n字下げの札\r\n"; // 3-5
    temp_.Write("hand.stk", text);
    std::string document = temp_.File("hand.stk");
    std::string first = temp_.File("first"), second = temp_.File("second"), list = temp_.File("list");
    // Short verb limits: a dialog that opened would hold the dump only briefly.
    std::string script = "limits 5000 3000\n"
                         "caret 2 1\nmenu 40046\ndump " + Arg(first) + "\n"
                         "caret 4 0\nmenu 40046\ndump " + Arg(second) + "\n"
                         "menu 40021\ndlg menu 1000 0 40007\ndlg dump " + Arg(list) + "\ndlg key Esc\nquit\n";
    ASSERT_EQ(RunHostsim(script, {document}, 60), 0);
    for (const std::string &dir : {first, second}) {
        SCOPED_TRACE(dir);
        Dump state = ReadDump(dir);
        EXPECT_EQ(FromUtf8(state.Get("status")), "【QiroOrvel】タイムスタンプが正しくありません。");
        EXPECT_EQ(state.Get("error"), "");
        EXPECT_TRUE(state.All("child").empty());
        EXPECT_EQ(state.Get("handover").substr(0, 2), "0,");
        EXPECT_EQ(state.Get("modified"), "0");
        EXPECT_EQ(state.text, text);
    }
    EXPECT_EQ(ReadDump(first).Get("caret.logical"), "2,1");
    EXPECT_EQ(ReadDump(second).Get("caret.logical"), "4,0");
    EXPECT_EQ(GetFileAttributesA(IndexPath().c_str()), INVALID_FILE_ATTRIBUTES);

    Dump rows = ReadDialogDump(list);
    std::vector<std::string> shown = rows.All("row");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(FromUtf8(shown[0]).find("1000|0|2024/01/05 (10:00:00|手書きの札|"), 0u) << shown[0];
    EXPECT_EQ(FromUtf8(shown[1]).find("1000|1| 2024/01/05(10:00:00|字下げの札|"), 0u) << shown[1];
    EXPECT_EQ(FromUtf8(ReadDump(list).Get("clipboard")), "手書きの札\t" + document + "\"2024/01/05 (10:00:00\"\\r\\n"
                                               "字下げの札\t" + document + "\" 2024/01/05(10:00:00\"\\r\\n");
}

INSTANTIATE_TEST_SUITE_P(Profiles, LinkScenario, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Profiles, LinkScenarioRoundTrip, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
