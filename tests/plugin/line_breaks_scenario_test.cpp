// LF and CR notebooks through every command that inserts text: the shipped DLL in hostsim.exe
// on a UTF-8 notebook whose lines all end in LF (or all in CR), each command run from the menu
// (the clipboard card from F12), the hosts it starts driven by a child script, with a fixed clock so stamps are exact. The
// plug-in composes its lines with CR LF; every file saved afterwards must hold the notebook's
// own break alone, byte for byte, with the command's work done.
#include <gtest/gtest.h>
#include <windows.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/harness.h"

using namespace harness;

namespace {

const char Clock[] = "2025/03/04 05:06:07";
const wchar_t Stamp[] = L"2025/03/04(05:06:07)";

// The notebook, "\n" standing for its break: text above the first card, a card with a link
// whose file has gone (its card is in 着く.stk now), and a last card without a final break.
const std::wstring Intro = L"前書き 😀\n";                                          // 0
const std::wstring Card1Head = L"@\n2024/01/01(00:00:01)\n表の札 𠮷\n";              // 1-3
const std::wstring Link = L"行き先\t%ORVELPATH%\\旧.stk\"2024/06/06(06:06:06)\"\n"; // 4
const std::wstring Card1 = Card1Head + Link;
const std::wstring Card2 = L"@\n2024/01/02(00:00:02)\nソの札\n- 済み 能\n";          // 5-8
const std::wstring Card3 = L"@\n2024/01/03(00:00:03)\n能の札 😀\n終わり";             // 9-12
const std::wstring Notebook = Intro + Card1 + Card2 + Card3;

// The other files of the base folder, in the same break. The index's entry leads to a card that
// is there, so the link check finds the notebook's link alone.
const std::wstring MemoText = L"@\n2024/02/02(02:02:02)\nメモ 能\n";
const std::wstring Receiver = L"@\n2024/05/05(05:05:05)\n受けの札 𠮷\n";
const std::wstring Unsorted = L"@\n9999/99/99(99:99:99)\n//未整理情報\n";
const std::wstring OldEntry = L"古い 表\t%ORVELPATH%\\受け.stk\"2024/05/05(05:05:05)\"\n";
const std::wstring Arrived = L"@\n2024/06/06(06:06:06)\n着いた札\n";

// The new card head every new or memo card begins with; {stamp} is the clock's.
const std::wstring NewHead = L"@\n{stamp}\n";

struct Break {
    const char *name;
    const wchar_t *unit;
    char foreign; // the byte that must not appear in the file
};

const Break Breaks[] = {{"LF", L"\n", '\r'}, {"CR", L"\r", '\n'}};

void PrintTo(const Break &b, std::ostream *os) { *os << b.name; }

struct BreakCase {
    const char *name;
    const char *document;  // the notebook's name in the base folder, the host's document
    bool templates;        // title.template and body.template (CR LF files) in the base folder
    std::wstring verbs;    // {recv}: the receiver's path as a script argument
    std::wstring after;    // the notebook saved afterwards
    const char *other;     // another file of the base folder the command changes, or null
    std::wstring otherBefore; // "" for its usual text
    std::wstring otherAfter;
    std::wstring status;
};

void PrintTo(const BreakCase &c, std::ostream *os) { *os << c.name; }

const std::wstring ClipboardVerb = L"clipboard \"貼る 表\\r\\n本文 😀\"\n"; // CR LF breaks
const std::wstring Pasted = L"貼る 表\n本文 😀\n";
const std::wstring TemplateLines = L"件名 表\n本文 😀\n- 項目\n";
const std::wstring IndexVerbs = L"caret 3 0\nmenu 40046\ndlg set 1009 \"題 😀\"\ndlg key Enter\n";
const std::wstring IndexLine = L"題 😀\t{doc}\"2024/01/01(00:00:01)\"\n";

// 修復 is enabled once the shelf has been read and the row is in.
std::wstring PressRepairOnceRead()
{
    return L"dlg wait-enabled 1003 60\ndlg click 1003\ndlg key Esc\n";
}

const BreakCase Cases[] = {
    // ---- new cards ----
    {"CardAbove", "帳面.stk", false, L"caret 7 0\nmenu 40022\n",
     Intro + Card1 + NewHead + L"\n\n" + Card2 + Card3, nullptr, L"", L"", L""},
    // The last line has no break of its own: the new ones take the break above it.
    {"CardBelowTheLastCardWithTemplates", "帳面.stk", true, L"caret 11 0\nmenu 40029\n",
     Notebook + L"\n" + NewHead + TemplateLines, nullptr, L"", L"", L""},
    {"CardAtTopWithTemplates", "帳面.stk", true, L"caret 7 0\nmenu 40023\n",
     NewHead + TemplateLines + Notebook, nullptr, L"", L"", L""},
    {"ClipboardCardInsideALine", "帳面.stk", false, ClipboardVerb + L"caret 7 1\nkey F12\n",
     Intro + Card1 + L"@\n2024/01/02(00:00:02)\nソ\n" + NewHead + Pasted + L"の札\n- 済み 能\n" + Card3, nullptr,
     L"", L"", L""},
    // ---- moves ----
    {"LastCardToTheTop", "帳面.stk", false, L"caret 11 0\nmenu 40024\n",
     Card3 + L"\n" + Intro + Card1 + Card2, nullptr, L"", L"", L""},
    {"CardUp", "帳面.stk", false, L"caret 7 0\nmenu 40025\n", Intro + Card2 + Card1 + Card3, nullptr, L"", L"", L""},
    {"CardDownBelowTheLastCard", "帳面.stk", false, L"caret 7 0\nmenu 40026\n",
     Intro + Card1 + Card3 + L"\n" + Card2, nullptr, L"", L"", L""},
    {"LineToDone", "帳面.stk", false, L"caret 8 0\nmenu 40043\n",
     Intro + Card1 + L"@\n2024/01/02(00:00:02)\nソの札\n@\n2024/01/03(00:00:03)\n能の札 😀\n- 済み 能\n終わり",
     nullptr, L"", L"", L""},
    {"Restamp", "帳面.stk", false, L"caret 3 0\nmenu 40035\n",
     Intro + L"@\n{stamp}\n表の札 𠮷\n2024/01/01(00:00:01)\n" + Link + Card2 + Card3, nullptr, L"", L"", L""},
    // ---- memo heads ----
    {"MemoFromSelectionInTheMemoFile", "tavimemo.stk", false, L"select 3 0 3 3\nmenu 40037\n",
     NewHead + L"\n\n表の札\n" + Notebook, nullptr, L"", L"", L""},
    {"MemoFromClipboardInTheMemoFile", "tavimemo.stk", false, ClipboardVerb + L"menu 40038\n",
     NewHead + L"\n\n" + Pasted + Notebook, nullptr, L"", L"", L""},
    // Two whole lines: the notebook's own breaks travel in the block.
    {"MemoFromSelectionHandedOverWithTemplates", "帳面.stk", true, L"select 3 0 5 0\nmenu 40037\n", Notebook,
     "tavimemo.stk", L"", NewHead + TemplateLines + L"表の札 𠮷\n" + Link + L"\n" + MemoText, L""},
    {"MemoFromClipboardHandedOver", "帳面.stk", false, ClipboardVerb + L"menu 40038\n", Notebook, "tavimemo.stk",
     L"", NewHead + L"\n\n" + Pasted + MemoText, L""},
    // ---- links ----
    {"IndexEntry", "帳面.stk", false, IndexVerbs, Notebook, "index.stk", L"", Unsorted + IndexLine + OldEntry, L""},
    {"IndexEntryMakesTheUnsortedCard", "帳面.stk", false, IndexVerbs, Notebook, "index.stk", Receiver,
     Unsorted + IndexLine + Receiver, L""},
    {"Anchor", "帳面.stk", false, L"caret 3 0\nmenu 40049\ndlg set 1009 \"錨 😀\"\ndlg key Enter\n",
     Intro + Card1Head + L"anc=錨 😀\"{stamp}\"\n" + Link + NewHead + L"anc=錨 😀\n\n" + Card2 + Card3, "index.stk",
     L"", Unsorted + L"anc=錨 😀\t{doc}\"{stamp}\"\n" + OldEntry, L""},
    {"Pin", "帳面.stk", false, L"caret 3 0\nmenu 40051\ndlg set 1009 \"ピン 𠮷\"\ndlg key Enter\n",
     Intro + Card1Head + L"pin=ピン 𠮷\"{stamp}\"\n" + Link + Card2 + Card3, "index.stk", L"",
     Unsorted + L"pin=ピン 𠮷\t{doc}\"{stamp}\"\n" + OldEntry, L""},
    // The last card has no final break: it gets the receiver's on arrival.
    {"PassTheLastCard", "帳面.stk", false, L"caret 11 0\nmenu 40034\ndlg file {recv}\n", Intro + Card1 + Card2,
     "受け.stk", L"", Card3 + L"\n" + Receiver, L""},
    // ---- repairs ----
    {"RepairALinkLine", "帳面.stk", false, L"menu 40054\n" + PressRepairOnceRead(),
     Intro + Card1Head + L"行き先\t%ORVELPATH%\\着く.stk\"2024/06/06(06:06:06)\"\n" + Card2 + Card3, nullptr, L"",
     L"", L"【QiroOrvel】リンクを 1 件修復しました。"},
};

template <class Text> Text Replaced(Text text, const Text &from, const Text &to)
{
    for (size_t at = 0; (at = text.find(from, at)) != Text::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

class LineBreaksScenario : public ::testing::TestWithParam<std::tuple<BreakCase, Break, std::string>> {
protected:
    const BreakCase &Case() const { return std::get<0>(GetParam()); }
    const Break &Kind() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("基 表");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1); // F12, the clipboard card, has no menu item
        temp_.Write("child.script", "dump " + ScriptArg(temp_.File("child") + "\\{file}") + "\nsave\nquit\n");
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", temp_.File("child.script").c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        ResetSettings();
    }

    std::string InBase(const std::string &name) const { return base_ + "\\" + name; }
    // A text of the case in the notebook's break, its stamp and the notebook's path filled in.
    std::wstring Filled(const std::wstring &text) const
    {
        std::wstring filled = Replaced<std::wstring>(Replaced<std::wstring>(text, L"{stamp}", Stamp), L"{doc}",
                                                     Wide(InBase(Case().document)));
        return Replaced<std::wstring>(filled, L"\n", Kind().unit);
    }
    // A UTF-8 file with its mark, as the host saves one.
    std::string FileOf(const std::wstring &text) const { return "\xEF\xBB\xBF" + Utf8(Filled(text)); }
    void Put(const std::string &name, const std::wstring &text) const { temp_.Write("基 表\\" + name, FileOf(text)); }

    std::string Saved(const std::string &name) const { return temp_.Read("基 表\\" + name); }

    // The saved file as expected, and only the notebook's break in it.
    void ExpectFile(const std::string &name, const std::wstring &text) const
    {
        SCOPED_TRACE(name);
        std::string saved = Saved(name);
        EXPECT_EQ(saved.find(Kind().foreign), std::string::npos) << "a foreign line break";
        EXPECT_EQ(saved, FileOf(text));
    }

    TempDir temp_;
    std::string base_;
    HostsimProfile profile_{std::get<2>(GetParam())};
};

TEST_P(LineBreaksScenario, CommandKeepsTheNotebooksBreakAndDoesItsWork)
{
    const BreakCase &c = Case();
    Put(c.document, Notebook);
    if (std::string(c.document) != "tavimemo.stk")
        Put("tavimemo.stk", MemoText);
    Put("index.stk", Unsorted + OldEntry);
    Put("受け.stk", Receiver);
    Put("着く.stk", Arrived);
    if (c.other && !c.otherBefore.empty())
        Put(c.other, c.otherBefore);
    if (c.templates) {
        temp_.Write("基 表\\title.template", "件名 表\r\n");                         // code page 932
        temp_.Write("基 表\\body.template", "\xEF\xBB\xBF" + Utf8(L"本文 😀\r\n- 項目\r\n")); // UTF-8
    }

    std::string verbs = Replaced<std::string>(Utf8(c.verbs), "{recv}", ScriptArg(InBase("受け.stk")));
    std::string script = verbs + "wait-children 30\nactivate 1\nsave\ndump " + ScriptArg(temp_.File("main")) + "\nquit\n";
    ASSERT_EQ(RunHostsim(script, {"--clock", Clock, InBase(c.document)}, 90), 0);

    Dump main = ReadDump(temp_.File("main"));
    EXPECT_EQ(main.All("error"), std::vector<std::string>{});
    EXPECT_EQ(main.Get("wait-children"), "done");
    EXPECT_EQ(main.Get("path"), Utf8(Wide(InBase(c.document))));
    EXPECT_EQ(main.Get("status"), Utf8(c.status));
    EXPECT_EQ(main.Get("handover").substr(0, 2), "0,");
    ExpectFile(c.document, c.after);
    if (c.other)
        ExpectFile(c.other, c.otherAfter);
}

struct CaseBreakAndProfileName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
               std::get<2>(info.param);
    }
};

INSTANTIATE_TEST_SUITE_P(Commands, LineBreaksScenario,
                         ::testing::Combine(::testing::ValuesIn(Cases), ::testing::ValuesIn(Breaks),
                                            ::testing::ValuesIn(HostProfiles)),
                         CaseBreakAndProfileName());

} // namespace
