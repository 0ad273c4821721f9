// The card commands as a user drives them: the shipped DLL in hostsim.exe on a real CP932
// file, commands from the menu and from the private shortcut keys, the file saved.
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <string>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

// A script argument holding an ANSI path, quoted for the script (UTF-8).
std::string Arg(const std::string &ansi)
{
    std::string out = "\"";
    for (char c : Utf8(Wide(ansi))) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
}

// Each scenario runs under both of the stand-in's profiles.
class CardEndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    HostsimProfile profile_{GetParam()};
};

} // namespace

// Move to Done from the last line above a card, the last card (no final line break) moved up
// twice, a card inserted below, a renewal, a confirmed deletion and a card at the top: every
// card arrives whole, its Japanese text intact, each "@" on a line of its own.
TEST_P(CardEndToEnd, MixedSequenceFromMenuAndKeysSavesEveryCardWhole)
{
    ResetSettings();
    TempDir dir;
    CreateDirectoryA(dir.File("base").c_str(), nullptr); // no templates: empty title and body
    SetSettingDword("IsDefaultOn", 1);
    SetSettingText("BaseDir", dir.File("base"));
    dir.Write("cards.stk", "前書き表\r\n"
                           "@\r\n2024/01/01(00:00:00)\r\n表の札\r\nソ本文\r\n"
                           "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n- ToDo ヂ\r\n- 二番\r\n"
                           "@\r\n2024/01/03(00:00:00)\r\n完了\r\n"
                           "@\r\n2024/01/04(00:00:00)\r\n最後表");
    std::string dump = dir.File("dump");
    std::string script = "caret 9 0\nkey Ctrl+F5\n"      // "- 二番" to the top of the next body
                         "caret 15 0\nkey Ctrl+Shift+Up\n" // the last card up
                         "menu 40025\n"                    // and up once more
                         "key Shift+F6\n"                  // a new card below it
                         "caret 3 0\nkey Ctrl+Shift+T\n"   // renew the first card
                         "caret 15 0\nbox yes\nmenu 40031\n"
                         "key Ctrl+Shift+F6\n"
                         "save\ndump " + Arg(dump) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {dir.File("cards.stk")}), 0);

    std::vector<std::string> stamps;
    EXPECT_EQ(harness::MaskStamps(dir.Read("cards.stk"), "2024", &stamps),
              "@\r\n#\r\n\r\n\r\n"
              "前書き表\r\n"
              "@\r\n#\r\n表の札\r\n2024/01/01(00:00:00)\r\nソ本文\r\n"
              "@\r\n2024/01/04(00:00:00)\r\n最後表\r\n"
              "@\r\n#\r\n\r\n\r\n"
              "@\r\n2024/01/03(00:00:00)\r\n完了\r\n- 二番\r\n");
    // Found top, renewed, below; issued below, renewed, top: distinct and in that order.
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_LT(stamps[2], stamps[1]);
    EXPECT_LT(stamps[1], stamps[0]);
    Dump state = ReadDump(dump);
    EXPECT_EQ(state.Get("modified"), "0");
    EXPECT_EQ(state.Get("redraw"), "on");
    EXPECT_EQ(state.Get("box"), Utf8(Wide("削除の確認|選択されたカードを削除しますか?|0x124|editor:1")));
    ResetSettings();
}

// The faults a user met, each through hostsim.exe with the shipped DLL: the title selection
// after a jump, the card after Ctrl+B or a declined delete, two empty templates, and the keys
// after a visit to a text window.
TEST_P(CardEndToEnd, WhatTheUserMeetsAfterJumpsSelectionsTemplatesAndWindows)
{
    const std::string three = "@\r\n2024/01/01(00:00:01)\r\n表の札\r\n"
                              "@\r\n2024/01/02(00:00:02)\r\nソの札\r\n"
                              "@\r\n2024/01/03(00:00:03)\r\n能の札\r\n";
    const std::string onlyMark = "@\r\n2024/01/01(00:00:01)\r\nFirst\r\nbody1\r\n@\r\n@\r\n"
                                 "2024/01/03(00:00:03)\r\nThird\r\nbody3\r\n";
    const std::string notes = "Notes\r\n@\r\n2024/01/01(00:00:01)\r\nFirst\r\nbody1\r\n";
    const std::string two = "@\r\n2024/01/01(00:00:01)\r\nA\r\nbody\r\n@\r\n2024/01/02(00:00:02)\r\nB\r\n";
    struct Case {
        const char *name;
        std::string text, script;
        bool emptyTemplates;
        std::string saved; // new stamps as "#"
        const char *caret, *selection;
    } const cases[] = {
        {"F7 No, then F7 Yes deletes the first card", three,
         "caret 2 1\nbox no\nkey F7\nbox yes\nkey F7\n", false,
         "@\r\n2024/01/02(00:00:02)\r\nソの札\r\n@\r\n2024/01/03(00:00:03)\r\n能の札\r\n", "0,0", "none"},
        {"Ctrl+B, then Ctrl+Shift+Down moves the selected card", three,
         "caret 2 1\nkey Ctrl+B\nkey Ctrl+Shift+Down\n", false,
         "@\r\n2024/01/02(00:00:02)\r\nソの札\r\n@\r\n2024/01/01(00:00:01)\r\n表の札\r\n"
         "@\r\n2024/01/03(00:00:03)\r\n能の札\r\n", "3,0", "none"},
        {"Ctrl+Down onto a card of only its mark selects nothing", onlyMark,
         "caret 2 0\nkey Ctrl+Down\n", false, onlyMark, "4,0", "none"},
        {"Ctrl+Up to text above the first card selects nothing", notes,
         "caret 3 2\nkey Ctrl+Up\n", false, notes, "0,0", "none"},
        {"Ctrl+Down onto a real card selects its title", onlyMark,
         "caret 4 0\nkey Ctrl+Down\n", false, onlyMark, "7,5", "7,0-7,5"},
        {"two empty templates: the title typed stays on its own line", two,
         "caret 5 0\nmenu 40022\ntype \"My title\"\n", true,
         "@\r\n2024/01/01(00:00:01)\r\nA\r\nbody\r\n@\r\n#\r\nMy title\r\n"
         "@\r\n2024/01/02(00:00:02)\r\nB\r\n", "6,8", "none"},
        {"Ctrl+B after a visit to a text window", three,
         "open TEXTFILE\nactivate 1\ncaret 5 1\nkey Ctrl+B\n", false, three, "6,0", "3,0-6,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        TempDir dir;
        CreateDirectoryA(dir.File("base").c_str(), nullptr);
        if (c.emptyTemplates) {
            dir.Write("base\\title.template", "");
            dir.Write("base\\body.template", "");
        }
        SetSettingDword("IsDefaultOn", 1);
        SetSettingDword("IsJumpTitle", 1);
        SetSettingText("BaseDir", dir.File("base"));
        dir.Write("cards.stk", c.text);
        dir.Write("notes.txt", "テキスト\r\n");
        std::string script = c.script;
        size_t at = script.find("TEXTFILE");
        if (at != std::string::npos)
            script.replace(at, 8, Arg(dir.File("notes.txt")));
        std::string dump = dir.File("dump");
        ASSERT_EQ(RunHostsim(script + "save\ndump " + Arg(dump) + "\nquit\n", {dir.File("cards.stk")}), 0);
        std::vector<std::string> stamps;
        EXPECT_EQ(harness::MaskStamps(dir.Read("cards.stk"), "2024", &stamps), c.saved);
        Dump state = ReadDump(dump);
        EXPECT_EQ(state.Get("caret.logical"), c.caret);
        EXPECT_EQ(state.Get("selection"), c.selection);
        EXPECT_EQ(state.Get("keys").find("Ctrl+B"), std::string::npos) << state.Get("keys");
        EXPECT_EQ(state.Get("error"), "");
    }
    ResetSettings();
}

// Auto-save as a user meets it: a typed character and a card moved from the menu are saved at
// once, the moved card whole; a never-saved STK document is never saved (today's host would
// ask for a name at every change) and stays modified.
TEST_P(CardEndToEnd, AutoSaveSavesEachChangeAndNeverAsksForAName)
{
    ResetSettings();
    SetSettingDword("IsAutoSave", 1);
    TempDir dir;
    dir.Write("cards.stk", "@\r\n2024/01/01(00:00:00)\r\n表の札\r\n"
                           "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n");
    std::string typed = dir.File("typed"), moved = dir.File("moved");
    ASSERT_EQ(RunHostsim("caret 2 0\ntype " + Arg("ソ") + "\ndump " + Arg(typed) + "\ncaret 4 0\nmenu 40025\ndump " +
                             Arg(moved) + "\nquit\n",
                         {dir.File("cards.stk")}),
              0);
    Dump afterType = ReadDump(typed), afterMove = ReadDump(moved);
    EXPECT_EQ(afterType.text, "@\r\n2024/01/01(00:00:00)\r\nソ表の札\r\n@\r\n2024/01/02(00:00:00)\r\n能の札\r\n");
    EXPECT_EQ(afterType.Get("modified"), "0");
    EXPECT_EQ(afterMove.text, "@\r\n2024/01/02(00:00:00)\r\n能の札\r\n@\r\n2024/01/01(00:00:00)\r\nソ表の札\r\n");
    EXPECT_EQ(afterMove.Get("modified"), "0");
    EXPECT_EQ(dir.Read("cards.stk"), afterMove.text);
    EXPECT_EQ(afterMove.Get("error"), "");

    std::string untitled = dir.File("untitled");
    ASSERT_EQ(RunHostsim("config STK\ntype " + Arg("表ソ") + "\nkey Enter\ndump " + Arg(untitled) + "\nquit\n", {}), 0);
    Dump never = ReadDump(untitled);
    EXPECT_EQ(never.text, "表ソ\r\n");
    EXPECT_EQ(never.Get("modified"), "1");
    EXPECT_TRUE(never.All("saveas").empty());
    EXPECT_EQ(never.Get("error"), "");
    ResetSettings();
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardEndToEnd, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
