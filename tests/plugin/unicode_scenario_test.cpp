// Text the ANSI code page cannot hold, as a user meets it: the shipped DLL in hostsim.exe on a
// UTF-16 notebook, each command that moves, restamps, types, lists, copies, captures, passes or
// files text run from its shortcut or the menu, the hosts it starts driven by a child script.
// Every character is compared through the dumps' UTF-8 text, and the saved files byte for byte.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <tuple>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

struct Sample {
    const char *name;
    const wchar_t *text;
};

const Sample Samples[] = {
    {"EmojiPair", L"😀"},
    {"LoneSurrogate", L"\xD800"},
    {"EAcute", L"é"},
    {"CjkNotInCp932", L"丂"},
    {"PairCjk", L"𠮷"},
    {"Hangul", L"한국어 문장"},
    {"JapaneseWith5C", L"表ソ能"},
};

// UTF-8 as the stand-in's scripts read it: a lone surrogate as its own three bytes.
std::string ScriptUtf8(const std::wstring &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | c >> 6);
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | c >> 12);
            out += (char)(0x80 | (c >> 6 & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | c >> 18);
            out += (char)(0x80 | (c >> 12 & 0x3F));
            out += (char)(0x80 | (c >> 6 & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Quoted(const std::wstring &text) { return "\"" + ScriptUtf8(text) + "\""; }

// Stamps made now (not of the fixtures' year 2024) as "#".
std::wstring MaskNewStamps(const std::wstring &text) { return MaskStamps(text, L"2024"); }

std::string Utf16File(const std::wstring &text)
{
    return "\xFF\xFE" + std::string((const char *)text.data(), text.size() * sizeof(wchar_t));
}

bool HoldsLoneSurrogate(const std::wstring &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            return true;
    }
    return false;
}

class UnicodeScenario : public ::testing::TestWithParam<std::tuple<Sample, std::string>> {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("base");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nsave\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }
    std::wstring T() const { return std::get<0>(GetParam()).text; }
    // hostsim.exe on `document` with the script; its own dump into "main".
    Dump Run(const std::string &script, const std::string &document)
    {
        std::string all = script + "dump " + ScriptArg(temp_.File("main")) + "\nquit\n";
        EXPECT_EQ(RunHostsim(all, {document}, 90), 0);
        return ReadDump(temp_.File("main"));
    }
    Dump Child(const std::string &file) const { return ReadDump(temp_.File("child") + "\\" + file); }

    HostsimProfile profile_{std::get<1>(GetParam())};
    TempDir temp_;
    std::string base_;
};

struct SampleAndProfileName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    }
};

} // namespace

// Typing with the own shortcuts on, a line moved to Done, a card moved down, up and to the top,
// and a restamp: every character of the sample comes out as it went in, and the saved
// notebook holds exactly the text the host shows.
TEST_P(UnicodeScenario, CardCommandsAndTypingKeepEveryCharacter)
{
    const std::wstring t = T();
    const std::wstring notebook = L"@\r\n2024/01/01(00:00:01)\r\nA " + t + L"\r\nitem " + t + L"\r\nmore " + t + L"\r\n"
                                  L"@\r\n2024/01/02(00:00:02)\r\nB " + t + L"\r\nold " + t + L"\r\n";
    temp_.Write("a.stk", Utf16File(notebook));
    Dump main = Run("caret 2 0\ntype " + Quoted(t) + "\n" // "tA t"
                    "caret 3 0\nkey Ctrl+F5\n"            // "item t" to the top of B's body
                    "caret 0 0\nkey Ctrl+Shift+Down\n"    // B, A
                    "caret 5 0\nkey Ctrl+Shift+Up\n"      // A, B
                    "caret 4 0\nkey Shift+F7\n"           // B, A
                    "caret 7 0\nkey Ctrl+Shift+T\n"       // A restamped
                    "save\n",
                    temp_.File("a.stk"));
    const std::wstring expected = L"@\r\n2024/01/02(00:00:02)\r\nB " + t + L"\r\nitem " + t + L"\r\nold " + t + L"\r\n"
                                  L"@\r\n#\r\n" + t + L"A " + t + L"\r\n2024/01/01(00:00:01)\r\nmore " + t + L"\r\n";
    EXPECT_TRUE(MaskNewStamps(main.wideText) == expected) << ScriptUtf8(main.wideText);
    EXPECT_EQ(main.Get("encoding"), "utf-16le");
    EXPECT_TRUE(main.All("saveerror").empty());
    EXPECT_EQ(temp_.Read("a.stk"), Utf16File(main.wideText));
    EXPECT_EQ(main.Get("status"), "");
}

// The card list shows the sample in its rows, and its copy in index form carries it to the
// clipboard; a memo captured from the selection arrives in the memo file the plug-in creates
// (UTF-8, so a save keeps every character a UTF-8 file can hold); a passed card arrives on top
// of the chosen file; an index entry titled with the sample is filed into index.stk.
TEST_P(UnicodeScenario, ListCopyCaptureHandOverAndFilingKeepEveryCharacter)
{
    const std::wstring t = T();
    const std::wstring a = L"@\r\n2024/01/01(00:00:01)\r\nA " + t + L"\r\nbody " + t + L"\r\n";
    const std::wstring b = L"@\r\n2024/01/02(00:00:02)\r\nB " + t + L"\r\n";
    temp_.Write("a.stk", Utf16File(a + b));
    const std::wstring receiver = L"@\r\n2024/03/03(00:00:00)\r\n受け\r\n";
    temp_.Write("r.stk", Utf16File(receiver));
    std::string list = temp_.File("list");
    Dump main = Run("menu 40021\n"
                    "dlg dump " + ScriptArg(list) + "\n"
                    "dlg menu 1000 0 40007\n"                   // copy in index form
                    "dlg key Esc\n"
                    "select 3 0 3 " + std::to_string(5 + t.size()) + "\n" // "body t"
                    "menu 40037\nwait-children 30\n"           // memo from the selection
                    "caret 5 0\nkey Ctrl+Shift+P\n"            // pass card B
                    "dlg file " + ScriptArg(temp_.File("r.stk")) + "\nwait-children 30\n"
                    "caret 1 0\nkey Ctrl+F9\n"                 // an index entry for card A
                    "dlg set 1009 " + Quoted(L"見出し " + t) + "\ndlg click 1\nwait-children 30\n",
                    temp_.File("a.stk"));

    Dump rows = ReadDialogDump(list);
    std::vector<std::string> shown = rows.All("row");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].find("1000|0|2024/01/01(00:00:01)|A " + ScriptUtf8(t) + "|"), 0u) << shown[0];
    EXPECT_EQ(shown[1].find("1000|1|2024/01/02(00:00:02)|B " + ScriptUtf8(t) + "|"), 0u) << shown[1];

    const std::string path = Utf8(Wide(temp_.File("a.stk")));
    EXPECT_EQ(main.Get("clipboard"), ScriptUtf8(L"A " + t) + "\t" + path + "\"2024/01/01(00:00:01)\"\\r\\n" +
                                         ScriptUtf8(L"B " + t) + "\t" + path + "\"2024/01/02(00:00:02)\"\\r\\n");

    Dump memo = Child("tavimemo.stk");
    EXPECT_TRUE(MaskNewStamps(memo.wideText) == L"@\r\n#\r\n\r\n\r\nbody " + t + L"\r\n") << ScriptUtf8(memo.wideText);
    EXPECT_EQ(memo.Get("encoding"), "utf-8");
    // UTF-8 has no form for a lone surrogate: the host refuses that save rather than write "?".
    EXPECT_EQ(temp_.Read("base\\tavimemo.stk"),
              "\xEF\xBB\xBF" + (HoldsLoneSurrogate(t) ? std::string() : Utf8(memo.wideText)));

    Dump passed = Child("r.stk");
    EXPECT_TRUE(passed.wideText == b + receiver) << ScriptUtf8(passed.wideText);
    EXPECT_EQ(temp_.Read("r.stk"), Utf16File(b + receiver));
    EXPECT_TRUE(main.wideText.find(a) == 0 && main.wideText.find(b) == std::wstring::npos) << ScriptUtf8(main.wideText);

    Dump index = Child("index.stk");
    const std::wstring line = L"見出し " + t + L"\t" + Wide(temp_.File("a.stk")) + L"\"2024/01/01(00:00:01)\"";
    EXPECT_TRUE(index.wideText.find(L"@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n" + line + L"\r\n") == 0)
        << ScriptUtf8(index.wideText);
}

INSTANTIATE_TEST_SUITE_P(Samples, UnicodeScenario,
                         ::testing::Combine(::testing::ValuesIn(Samples), ::testing::ValuesIn(HostProfiles)),
                         SampleAndProfileName());

// A NUL character in the card or line a command would cut: nothing is cut, the status bar
// says why, and the notebook is saved as it was.
TEST(UnicodeScenarioNul, ACutThatCannotBeInsertedWholeIsRefused)
{
    for (const std::string &profile : HostProfiles) {
        SCOPED_TRACE(profile);
        HostsimProfile scope(profile);
        ResetSettings();
        TempDir temp;
        CreateDirectoryA(temp.File("base").c_str(), NULL);
        SetSettingText("BaseDir", temp.File("base"));
        SetSettingDword("IsDefaultOn", 1);
        const std::wstring notebook = std::wstring(L"@\r\n2024/01/01(00:00:01)\r\nA\r\nitem \0 end\r\n"
                                                   L"@\r\n2024/01/02(00:00:02)\r\nB\r\n", 68);
        temp.Write("a.stk", Utf16File(notebook));
        for (const char *keys : {"caret 0 0\nkey Ctrl+Shift+Down\n", "caret 3 0\nkey Ctrl+F5\n"}) {
            SCOPED_TRACE(keys);
            ASSERT_EQ(RunHostsim(std::string(keys) + "save\ndump " + ScriptArg(temp.File("main")) + "\nquit\n",
                                 {temp.File("a.stk")}, 60), 0);
            Dump main = ReadDump(temp.File("main"));
            EXPECT_TRUE(main.wideText == notebook);
            EXPECT_EQ(main.Get("status"), Utf8(L"【QiroOrvel】NUL文字を含むため移動できません。"));
            EXPECT_EQ(temp.Read("a.stk"), Utf16File(notebook));
        }
    }
    ResetSettings();
}
