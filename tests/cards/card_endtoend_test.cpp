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

// Replaces every stamp issued today (any stamp not of 2024) by "#", collecting them in order.
std::string TakeNewStamps(const std::string &text, std::vector<std::string> *stamps)
{
    const char *shape = "dddd/dd/dd(dd:dd:dd)";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool stamp = i + 20 <= text.size() && text.compare(i, 4, "2024") != 0;
        for (size_t k = 0; stamp && k < 20; ++k)
            stamp = shape[k] == 'd' ? isdigit((unsigned char)text[i + k]) != 0 : text[i + k] == shape[k];
        if (stamp) {
            stamps->push_back(text.substr(i, 20));
            out += '#';
            i += 20;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

// Move to Done from the last line above a card, the last card (no final line break) moved up
// twice, a card inserted below, a renewal, a confirmed deletion and a card at the top: every
// card arrives whole, its Japanese text intact, each "@" on a line of its own.
TEST(CardEndToEnd, MixedSequenceFromMenuAndKeysSavesEveryCardWhole)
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
    EXPECT_EQ(TakeNewStamps(dir.Read("cards.stk"), &stamps),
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
