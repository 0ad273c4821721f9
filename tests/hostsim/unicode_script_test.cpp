// hostsim.exe as a Unicode program, under both profiles: typed characters of any kind reach the
// document, files open and save in the encoding they were found in (or are refused when it
// cannot hold the text), file names hold any character, and the dump's text.utf8 gives every
// unit back.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "hostsim/host.h"
#include "hostsim/whole_file.h"

using harness::HostProfiles;

namespace {

std::wstring W(const std::string &ansi) { return harness::Wide(ansi); }

// A path of any characters as one quoted script argument (UTF-8, `\` and `"` escaped).
std::string Arg(const std::wstring &path)
{
    std::string out = "\"";
    for (char c : harness::Utf8(path)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string ReadFile(const std::wstring &path)
{
    std::string bytes;
    hostsim::ReadWholeFile(path, &bytes);
    return bytes;
}

struct ChildScript {
    explicit ChildScript(const std::wstring &path) { SetEnvironmentVariableW(L"HOSTSIM_CHILD_SCRIPT", path.c_str()); }
    ~ChildScript() { SetEnvironmentVariableW(L"HOSTSIM_CHILD_SCRIPT", nullptr); }
};

const std::string Bom8 = "\xEF\xBB\xBF";
const std::string Bom16("\xFF\xFE", 2);

class HostsimUnicodeScript : public ::testing::TestWithParam<std::string> {
protected:
    harness::HostsimProfile profile_{GetParam()};
    harness::TempDir dir_;
    std::wstring In(const std::wstring &name) const { return W(dir_.Path()) + L"\\" + name; }
};

} // namespace

// `type` goes through the view's queue one UTF-16 unit a WM_CHAR; text.utf8 gives the document
// back unit for unit, a lone surrogate (typed from its own three bytes) too.
TEST_P(HostsimUnicodeScript, TypedCharactersOfAnyKindReachTheDocument)
{
    std::string script = u8"type \"<😀𠮷é丂\\xED\\xA0\\x80표ソ表能\\n>\"\n"
                         "dump " + Arg(In(L"d")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump d = harness::ReadDump(dir_.Path() + "\\d");
    const std::wstring typed = std::wstring(L"<😀𠮷é丂\xD800") + L"표ソ表能\r\n>";
    EXPECT_EQ(d.wideText, typed);
    EXPECT_EQ(d.Get("modified"), "1");
    EXPECT_EQ(d.Get("encoding"), "ansi");
    EXPECT_TRUE(d.All("error").empty());
}

// Each file is opened, typed into at its start, saved and dumped: the bytes on disk are in the
// encoding it was found in, BOM and all; the dump's text is those bytes, text.utf8 the text.
TEST_P(HostsimUnicodeScript, FilesSaveInTheEncodingTheyWereFoundIn)
{
    struct Case {
        std::wstring name;
        std::string before;
        std::string typed; // UTF-8
        std::wstring text; // the document afterwards
        std::string after; // the file afterwards
        const char *encoding;
    } cases[] = {
        {L"ansi.txt", "\x95\x5C\r\n", u8"ソ能", L"ソ能表\r\n", "\x83\x5C\x94\x5C\x95\x5C\r\n", "ansi"},
        {L"utf8 😀é.txt", Bom8 + "\xF0\xA0\xAE\xB7\n", u8"丂é", L"丂é𠮷\n", Bom8 + "\xE4\xB8\x82\xC3\xA9\xF0\xA0\xAE\xB7\n",
         "utf-8"},
        {L"utf16.txt", Bom16 + std::string("\x3D\xD8\x00\xDE\x00\x00\x00\xD8", 8), "\\xED\\xA0\\x80x",
         std::wstring(L"\xD800x😀\0\xD800", 6), Bom16 + std::string("\x00\xD8x\x00\x3D\xD8\x00\xDE\x00\x00\x00\xD8", 12),
         "utf-16le"},
        {L"empty bom.txt", Bom8, u8"𠮷", L"𠮷", Bom8 + "\xF0\xA0\xAE\xB7", "utf-8"},
        {L"missing.txt", "", u8"表", L"表", "\x95\x5C", "ansi"},
    };
    std::string script;
    for (const Case &c : cases) {
        if (!c.before.empty()) {
            ASSERT_TRUE(hostsim::WriteWholeFile(In(c.name), c.before));
        }
        script += "open " + Arg(In(c.name)) + "\ntype \"" + c.typed + "\"\nsave\ndump " + Arg(In(L"dumps\\{file}")) + "\n";
    }
    ASSERT_EQ(harness::RunHostsim(script + "quit\n", {}, 60), 0);
    for (const Case &c : cases) {
        const std::string name = harness::Utf8(c.name);
        EXPECT_EQ(ReadFile(In(c.name)), c.after) << name;
        harness::Dump d = harness::ReadDump(In(L"dumps\\" + c.name));
        EXPECT_EQ(d.Get("path"), harness::Utf8(In(c.name))) << name;
        EXPECT_EQ(d.wideText, c.text) << name;
        EXPECT_EQ(d.text, c.after) << name;
        EXPECT_EQ(d.Get("encoding"), c.encoding) << name;
        EXPECT_EQ(d.Get("modified"), "0") << name;
        EXPECT_TRUE(d.All("error").empty()) << name;
        EXPECT_TRUE(d.All("saveerror").empty()) << name;
    }
}

// The real host would ask before writing `?`; the stand-in writes nothing, the document stays
// modified, and the dump tells which file and encoding refused.
TEST_P(HostsimUnicodeScript, ASaveTheEncodingCannotHoldIsRefused)
{
    struct Case {
        std::wstring name;
        std::string before;
        std::string typed;
        const char *encoding;
    } cases[] = {
        {L"ansi 😀.txt", "\x95\x5C", u8"😀", "ansi"},
        {L"ansi é.txt", "\x95\x5C", u8"é", "ansi"},
        {L"utf8.txt", Bom8 + "a", "\\xED\\xA0\\x80", "utf-8"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(hostsim::WriteWholeFile(In(c.name), c.before));
        std::string script = "open " + Arg(In(c.name)) + "\ntype \"" + c.typed + "\"\nsave\ndump " + Arg(In(L"d")) +
                             "\nquit\n";
        ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
        const std::string name = harness::Utf8(c.name);
        harness::Dump d = harness::ReadDump(dir_.Path() + "\\d");
        EXPECT_EQ(ReadFile(In(c.name)), c.before) << name;
        EXPECT_EQ(d.All("saveerror"), std::vector<std::string>{harness::Utf8(In(c.name)) + "|" + c.encoding}) << name;
        EXPECT_EQ(d.All("error"), std::vector<std::string>{"save: not saved"}) << name;
        EXPECT_EQ(d.Get("modified"), "1") << name;
    }
}

// A host started on a file whose name code page 932 cannot hold opens that very file: the
// command line, the hand-over to the running host (profile sdk) and the dump keep the name.
TEST_P(HostsimUnicodeScript, AStartedHostOpensAFileNamedWithAnyCharacter)
{
    const std::wstring file = In(L"😀é𠮷 表.txt");
    ASSERT_TRUE(hostsim::WriteWholeFile(file, Bom8 + "\xE4\xB8\x82"));
    ASSERT_TRUE(hostsim::WriteWholeFile(In(L"child.txt"), "dump " + Arg(In(L"child\\{file}")) + "\nquit\n"));
    ChildScript child(In(L"child.txt"));
    std::string script = "launch " + Arg(file) + "\nwait-children 30\ndump " + Arg(In(L"parent")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump parent = harness::ReadDump(dir_.Path() + "\\parent");
    EXPECT_EQ(parent.Get("wait-children"), "done");
    ASSERT_EQ(parent.All("child").size(), 1u);
    EXPECT_NE(parent.Get("child").find("\"" + harness::Utf8(file) + "\""), std::string::npos) << parent.Get("child");
    harness::Dump started = harness::ReadDump(In(L"child\\😀é𠮷 表.txt"));
    EXPECT_EQ(started.Get("path"), harness::Utf8(file));
    const std::wstring text = L"丂";
    EXPECT_EQ(started.wideText, text);
    EXPECT_EQ(started.Get("encoding"), "utf-8");
}

INSTANTIATE_TEST_SUITE_P(Profiles, HostsimUnicodeScript, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
