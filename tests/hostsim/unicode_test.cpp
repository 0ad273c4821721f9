// The host as a Unicode program, in both profiles: its messages give every character of the
// document back exactly (also those code page 932 cannot hold, NUL characters and lone
// surrogates), sizes count UTF-16 units with the NUL, a bounded copy never ends inside a
// surrogate pair; its windows are Unicode windows, typing comes one UTF-16 unit a WM_CHAR, and
// files keep the encoding they were found in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/sdk.h"
#include "hostsim/document.h"
#include "hostsim/host.h"
#include "hostsim/profile.h"
#include "hostsim/program.h"
#include "hostsim/whole_file.h"

using namespace hostsim;
using harness::TestEditor;
using hostsim::ProfileScope;

namespace {

LRESULT SendW(const TestEditor &ed, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(ed.Window(), message, wParam, lParam);
}

void SetText(TestEditor &ed, const std::wstring &text) { ed.Editor().Doc().SetText(text); }

// A buffer whose units past `size` must stay untouched.
struct Guarded {
    std::vector<wchar_t> units;
    explicit Guarded(size_t size) : units(size + 8, 0x7777) {}
    wchar_t *Data() { return units.data(); }
    std::wstring Text(size_t n) const { return std::wstring(units.data(), n); }
    bool UntouchedFrom(size_t at) const
    {
        for (size_t i = at; i < units.size(); ++i)
            if (units[i] != 0x7777) return false;
        return true;
    }
};

const char *const Profiles[] = {"classic", "sdk"};

// Characters code page 932 cannot hold, a NUL and a lone surrogate inside a text, and
// Japanese whose second bytes in code page 932 are 0x5C.
const std::wstring Texts[] = {
    L"😀",
    L"𠮷",
    L"é",
    L"丂",
    std::wstring(L"a\xD800") + L"b",
    std::wstring(L"a\0b", 3),
    L"表ソ能",
};

} // namespace

TEST(HostsimUnicode, SelectedTextWCarriesEveryCharacterAndCountsItInTheSize)
{
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("");
        for (const std::wstring &t : Texts) {
            const std::wstring text = L"<" + t + L">\r\n";
            SetText(ed, L"x" + text + L"y");
            ed.Editor().Doc().Select(hostsim::Pos{0, 1}, hostsim::Pos{1, 0});
            const size_t size = text.size() + 1;
            EXPECT_EQ(SendW(ed, EeGetSelTextW, 0, 0), (LRESULT)size) << name << " " << harness::Utf8(t);
            Guarded buf(size);
            EXPECT_EQ(SendW(ed, EeGetSelTextW, size, (LPARAM)buf.Data()), (LRESULT)size);
            EXPECT_EQ(buf.Text(size), text + L'\0') << name << " " << harness::Utf8(t);
            EXPECT_TRUE(buf.UntouchedFrom(size));
        }
    }
}

// A buffer too small for the whole selection gets what fits, ended by a NUL, and the answer is
// still the size the whole text needs.
TEST(HostsimUnicode, SelectedTextWInASmallBufferStopsBeforeAPairNotBeforeALoneSurrogate)
{
    struct Case {
        std::wstring text;
        size_t size;
        std::wstring expected;
    } cases[] = {
        {L"a😀b", 1, L""},
        {L"a😀b", 2, L"a"},
        {L"a😀b", 3, L"a"}, // room for one half of the pair only
        {L"a😀b", 4, L"a😀"},
        {L"a😀b", 5, L"a😀b"},
        {std::wstring(L"a\xD800") + L"b", 3, L"a\xD800"}, // no pair: the lone half is a character
        {std::wstring(L"\xDE00\xD83D") + L"b", 2, L"\xDE00"}, // halves in the wrong order
        {L"表𠮷", 3, L"表"},
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("");
        for (const Case &c : cases) {
            SetText(ed, c.text);
            ed.Editor().Doc().Select(hostsim::Pos{0, 0}, ed.Editor().Doc().DocEnd());
            Guarded buf(c.size);
            EXPECT_EQ(SendW(ed, EeGetSelTextW, c.size, (LPARAM)buf.Data()), (LRESULT)c.text.size() + 1);
            EXPECT_EQ(buf.Text(c.expected.size() + 1), c.expected + L'\0')
                << name << " " << harness::Utf8(c.text) << " in " << c.size;
            EXPECT_TRUE(buf.UntouchedFrom(c.size)) << name << " " << c.size;
        }
    }
}

// Wrap 3: line 0 is row 0, line 1 ("x😀y" and a lone surrogate) rows 1-2, line 2 row 3.
TEST(HostsimUnicode, GetLineWGivesALogicalLineOrAViewRowWithoutItsEnd)
{
    const std::wstring doc = std::wstring(L"表ソ能\r\nx😀y\xD800\n") + std::wstring(L"\0z", 2);
    struct Case {
        UINT flags;
        UINT_PTR y;
        std::wstring expected;
        bool there;
    } cases[] = {
        {FlagLogicalLine, 0, L"表ソ能", true},
        {FlagLogicalLine, 1, L"x😀y\xD800", true},
        {FlagLogicalLine, 2, std::wstring(L"\0z", 2), true},
        {FlagLogicalLine, 3, L"", false},
        {0, 0, L"表ソ能", true},
        {0, 1, L"x😀", true},
        {0, 2, L"y\xD800", true},
        {0, 3, std::wstring(L"\0z", 2), true},
        {0, 4, L"", false},
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("", 3);
        SetText(ed, doc);
        for (const Case &c : cases) {
            LineInfo info = {0, c.flags, c.y, 0, nullptr};
            const LRESULT size = c.there ? (LRESULT)c.expected.size() + 1 : 0;
            EXPECT_EQ(SendW(ed, EeGetLineW, (WPARAM)&info, 0), size) << name << " " << c.flags << ":" << c.y;
            Guarded buf(16);
            info.cch = 16;
            EXPECT_EQ(SendW(ed, EeGetLineW, (WPARAM)&info, (LPARAM)buf.Data()), size);
            EXPECT_EQ(buf.Text(c.expected.size() + 1), c.expected + L'\0') << name << " " << c.flags << ":" << c.y;
        }
        LineInfo small = {2, FlagLogicalLine, 1, 0, nullptr}; // "x" and a NUL: no room for the pair
        Guarded buf(2);
        EXPECT_EQ(SendW(ed, EeGetLineW, (WPARAM)&small, (LPARAM)buf.Data()), 6);
        EXPECT_EQ(buf.Text(2), std::wstring(L"x\0", 2));
        EXPECT_TRUE(buf.UntouchedFrom(2));
        EXPECT_EQ(SendW(ed, EeGetLineW, 0, (LPARAM)buf.Data()), 0); // no record
        EXPECT_EQ(ed.Editor().MessageCount(EeGetLineW), (int)(2 * (sizeof cases / sizeof cases[0])) + 2);
    }
}

// As InsertText: at the caret, replacing a selection, the caret behind it; profile `classic`
// stores each break as CR LF, `sdk` keeps the text's own.
TEST(HostsimUnicode, InsertTextWInsertsEveryCharacterAsGiven)
{
    const std::wstring inserted = std::wstring(L"😀𠮷\né丂\r\xD800") + L"表ソ能";
    struct Case {
        const char *profile;
        std::wstring expected;
    } cases[] = {
        {"classic", std::wstring(L"a😀𠮷\r\né丂\r\n\xD800") + L"表ソ能c"},
        {"sdk", std::wstring(L"a😀𠮷\né丂\r\xD800") + L"表ソ能c"},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        TestEditor ed("");
        SetText(ed, L"abc");
        ed.Select(0, 1, 0, 2);
        EXPECT_EQ(SendW(ed, EeInsertStringW, InsertAlwaysInsert, (LPARAM)inserted.c_str()), 1);
        EXPECT_EQ(ed.Editor().Doc().Text(), c.expected) << c.profile;
        EXPECT_FALSE(ed.HasSelection());
        EXPECT_EQ(ed.Caret().y, 2);
        EXPECT_EQ(ed.Caret().x, 4); // behind 表ソ能, after the lone surrogate
        EXPECT_NE(SendW(ed, EeGetModified), 0);
        EXPECT_EQ(ed.Editor().MessageCount(EeInsertStringW), 1);
        EXPECT_EQ(ed.Editor().MessageCount(EeInsertString), 0);
    }
}

TEST(HostsimUnicode, FindWSearchesForEveryCharacterAndIsLogged)
{
    struct Case {
        const char *profile;
        int flags;
        std::wstring pattern;
        int found; // column of the match on line 0, -1 for none
        int length;
    } cases[] = {
        {"classic", (SearchRegex | SearchNoPrompt | SearchForward), L"😀", 2, 2},
        {"classic", (SearchRegex | SearchNoPrompt | SearchForward), L"𠮷", 6, 2},
        {"classic", (SearchRegex | SearchNoPrompt | SearchForward), L"丂", 8, 1},
        {"classic", (SearchRegex | SearchNoPrompt | SearchForward), L"\xD800", 9, 1},
        {"classic", (SearchRegex | SearchNoPrompt | SearchForward), L"表ソ", 4, 2},
        {"classic", SearchForward, L"É", -1, 0},
        {"sdk", SearchForward, L"É", 1, 1}, // letters match in either case without 0x2
        {"sdk", SearchForward | SearchMatchCase, L"É", -1, 0},
        {"sdk", (SearchRegex | SearchNoPrompt | SearchForward), L"😀表", 2, 3},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        TestEditor ed("");
        SetText(ed, std::wstring(L"aé😀表ソ𠮷丂\xD800") + L"z");
        EXPECT_EQ(SendW(ed, EeFindW, (WPARAM)c.flags, (LPARAM)c.pattern.c_str()), c.found >= 0 ? 1 : 0)
            << c.profile << " " << harness::Utf8(c.pattern);
        if (c.found >= 0) {
            EXPECT_EQ(ed.Editor().Doc().SelStart().col, c.found) << c.profile << " " << harness::Utf8(c.pattern);
            EXPECT_EQ(ed.Editor().Doc().SelEnd().col, c.found + c.length);
        }
        ASSERT_EQ(ed.Editor().Finds().size(), 1u);
        EXPECT_EQ(ed.Editor().Finds()[0].first, c.flags);
        EXPECT_EQ(ed.Editor().Finds()[0].second, c.pattern);
        EXPECT_EQ(ed.Editor().MessageCount(EeFindW), 1);
        EXPECT_EQ(ed.Editor().MessageCount(EeFind), 0);
    }
}

TEST(HostsimUnicode, ShowStatusWKeepsTheTextAndAFilePathComesInUnits)
{
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("x");
        const std::wstring status = L"【QiroOrvel】😀𠮷é丂表ソ能";
        SendW(ed, EeSetStatusW, 0, (LPARAM)status.c_str());
        EXPECT_EQ(ed.Editor().Status(), status) << name;
        SendW(ed, EeSetStatusW, 0, 0);
        EXPECT_EQ(ed.Editor().Status(), L"");
        EXPECT_EQ(ed.Editor().MessageCount(EeSetStatusW), 2);
        EXPECT_EQ(ed.Editor().MessageCount(EeSetStatus), 0);

        Guarded path(MAX_PATH);
        EXPECT_EQ(SendW(ed, EeInfo, EiGetFileNameW, (LPARAM)path.Data()), 0);
        EXPECT_EQ(path.Text(1), std::wstring(L"\0", 1)); // never saved
        ed.Editor().SetPath(harness::Ansi(L"C:\\表ソ\\能.stk"));
        EXPECT_EQ(SendW(ed, EeInfo, EiGetFileNameW, (LPARAM)path.Data()), 11);
        EXPECT_EQ(path.Text(12), std::wstring(L"C:\\表ソ\\能.stk\0", 12));
        // A path longer than MAX_PATH units: cut to 259 and the NUL, nothing written past it.
        std::wstring longPath = L"C:\\";
        while (longPath.size() < 400) longPath += L"表";
        ed.Editor().SetPath(harness::Ansi(longPath));
        Guarded cut(MAX_PATH);
        EXPECT_EQ(SendW(ed, EeInfo, EiGetFileNameW, (LPARAM)cut.Data()), MAX_PATH - 1);
        EXPECT_EQ(cut.Text(MAX_PATH), longPath.substr(0, MAX_PATH - 1) + L'\0');
        EXPECT_TRUE(cut.UntouchedFrom(MAX_PATH));
        EXPECT_EQ(SendW(ed, EeInfo, 279, (LPARAM)cut.Data()), 0); // neither form
        EXPECT_EQ(ed.Editor().MessageCount(EeInfo), 4);
    }
}

TEST(HostsimUnicode, EditorWindowsAreUnicodeWindows)
{
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        hostsim::Host &host = hostsim::Host::Instance();
        hostsim::Editor *e = host.OpenText(L"");
        EXPECT_TRUE(IsWindowUnicode(e->Window())) << name;
        EXPECT_TRUE(IsWindowUnicode(e->Frame())) << name;
        TestEditor quiet("");
        EXPECT_TRUE(IsWindowUnicode(quiet.Window())) << name;
        host.Close(e);
        harness::PumpMessages();
    }
}

namespace {

std::vector<WPARAM> hookedChars;

LRESULT CALLBACK RecordChars(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG *msg = (const MSG *)lParam;
    if (code >= 0 && wParam == PM_REMOVE && msg->message == WM_CHAR) hookedChars.push_back(msg->wParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// Typing passes the queue as the keyboard's characters do, one UTF-16 unit a WM_CHAR, so the
// plug-in's message hook sees each; the document gets every unit, a lone half too.
TEST(HostsimUnicode, TypingPostsOneCharacterMessagePerUnitAndTheDocumentGetsEveryCharacter)
{
    struct Case {
        std::wstring typed;
        std::vector<WPARAM> units;
        std::wstring text; // typed at the end of "<"
    } cases[] = {
        {L"😀", {0xD83D, 0xDE00}, L"<😀"},
        {L"𠮷é丂", {0xD842, 0xDFB7, 0xE9, 0x4E02}, L"<𠮷é丂"},
        {L"表ソ能", {0x8868, 0x30BD, 0x80FD}, L"<表ソ能"},
        {std::wstring(L"a\xD800") + L"b", {'a', 0xD800, 'b'}, std::wstring(L"<a\xD800") + L"b"}, // a lone half stays
        {L"\xDE00", {0xDE00}, L"<\xDE00"},
        {L"x\r\ny\nz\r", {'x', '\r', 'y', '\r', 'z', '\r'}, L"<x\r\ny\r\nz\r\n"}, // every break is the Enter key
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        for (const Case &c : cases) {
            TestEditor ed("<");
            ed.SetCaret(0, 1);
            HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, RecordChars, nullptr, GetCurrentThreadId());
            ASSERT_NE(hook, nullptr);
            hookedChars.clear();
            hostsim::PostTyping(ed.Window(), c.typed);
            harness::PumpMessages();
            UnhookWindowsHookEx(hook);
            EXPECT_EQ(hookedChars, c.units) << name << " " << harness::Utf8(c.typed);
            EXPECT_EQ(ed.Editor().Doc().Text(), c.text) << name << " " << harness::Utf8(c.typed);
        }
    }
}

// The path is held in UTF-16: 280 gives it as it is, 278 converted through the code page.
TEST(HostsimUnicode, AFileNameWithAnyCharacterComesWholeOnlyThroughTheUnicodeQuery)
{
    const std::wstring path = L"C:\\😀é表\\ソ能.stk";
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("x");
        ed.Editor().SetPath(path);
        Guarded wide(MAX_PATH);
        EXPECT_EQ(SendW(ed, EeInfo, EiGetFileNameW, (LPARAM)wide.Data()), (LRESULT)path.size());
        EXPECT_EQ(wide.Text(path.size() + 1), path + L'\0') << name;
        char ansi[ConfigNameBytes];
        SendMessageA(ed.Window(), EeInfo, EiGetFileNameA, (LPARAM)ansi);
        EXPECT_EQ(std::string(ansi), harness::Ansi(path)) << name;
        EXPECT_NE(harness::Wide(ansi), path); // the code page has no 😀
        const std::wstring back = harness::Wide(ansi), tail = L"表\\ソ能.stk";
        EXPECT_EQ(back.substr(0, 3), L"C:\\");
        ASSERT_GT(back.size(), tail.size());
        EXPECT_EQ(back.substr(back.size() - tail.size()), tail);
    }
}

// UTF-8 as the scripts and dumps write it: every unit back, a lone surrogate as its own
// three bytes; bytes that begin no character read as U+FFFD.
TEST(HostsimUnicode, Utf8OfScriptsAndDumpsKeepsEveryUnit)
{
    const std::wstring texts[] = {
        L"", L"a", L"表ソ能", L"😀𠮷", L"é丂",
        std::wstring(L"\0x\0", 3), std::wstring(L"\xD800"), std::wstring(L"a\xDC00\xD83D") + L"b",
        std::wstring(L"\xDE00\xD83D"),
    };
    for (const std::wstring &t : texts) EXPECT_EQ(hostsim::Utf8ToWide(hostsim::WideToUtf8(t)), t) << harness::Utf8(t);
    const std::wstring emoji = L"😀"; // outside a check, whose text must be CP932
    EXPECT_EQ(hostsim::WideToUtf8(emoji), "\xF0\x9F\x98\x80");
    EXPECT_EQ(hostsim::WideToUtf8(L"\xD800"), "\xED\xA0\x80");
    struct Bad {
        std::string bytes;
        std::wstring text;
    } bad[] = {
        {"\x80", L"\xFFFD"},
        {"a\xE8\xA1", L"a\xFFFD\xFFFD"},  // a character cut short
        {"\xC0\xAF", L"\xFFFD\xFFFD"},    // not the shortest form
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"}, // past U+10FFFF
    };
    for (const Bad &b : bad) EXPECT_EQ(hostsim::Utf8ToWide(b.bytes), b.text);
}

// A file keeps the encoding it was found in; its text comes in whole whatever it holds.
TEST(HostsimUnicode, FilesAreDecodedByTheirBomAndEncodedBackTheSame)
{
    using hostsim::FileEncoding;
    struct Case {
        std::string bytes;
        FileEncoding encoding;
        std::wstring text;
    } cases[] = {
        {"", FileEncoding::Ansi, L""},
        {"\x95\x5C\x83\x5C\x94\x5C\r\nx", FileEncoding::Ansi, L"表ソ能\r\nx"},
        {"\xEF\xBB\xBF", FileEncoding::Utf8, L""},
        {"\xEF\xBB\xBF\xF0\xA0\xAE\xB7\xC3\xA9\r\n\xE4\xB8\x82", FileEncoding::Utf8, L"𠮷é\r\n丂"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE\x00\xD8\x00\x00\xE9\x00", 12), FileEncoding::Utf16,
         std::wstring(L"😀\xD800\0é", 5)},
    };
    for (const Case &c : cases) {
        std::wstring text;
        EXPECT_EQ(hostsim::DecodeFile(c.bytes, &text), c.encoding) << hostsim::EncodingName(c.encoding);
        EXPECT_EQ(text, c.text) << hostsim::EncodingName(c.encoding);
        std::string back;
        EXPECT_TRUE(hostsim::EncodeFile(text, c.encoding, &back));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(HostsimUnicode, AnEncodingThatCannotHoldTheTextRefusesIt)
{
    using hostsim::FileEncoding;
    struct Case {
        FileEncoding encoding;
        std::wstring text;
        bool held;
    } cases[] = {
        {FileEncoding::Ansi, L"表ソ能", true},
        {FileEncoding::Ansi, std::wstring(L"a\0b", 3), true},
        {FileEncoding::Ansi, L"😀", false},
        {FileEncoding::Ansi, L"é", false}, // no look-alike
        {FileEncoding::Ansi, L"丂", false},
        {FileEncoding::Ansi, L"\xD800", false},
        {FileEncoding::Utf8, L"😀𠮷é丂表", true},
        {FileEncoding::Utf8, std::wstring(L"a\xD800") + L"b", false},
        {FileEncoding::Utf8, L"\xDE00\xD83D", false},
        {FileEncoding::Utf16, std::wstring(L"\xDE00\xD83D\0", 3), true},
    };
    for (const Case &c : cases) {
        std::string bytes;
        EXPECT_EQ(hostsim::EncodeFile(c.text, c.encoding, &bytes), c.held)
            << hostsim::EncodingName(c.encoding) << " " << harness::Utf8(c.text);
    }
}

namespace {

std::wstring WideFile(const harness::TempDir &dir, const std::wstring &name)
{
    return harness::Wide(dir.Path()) + L"\\" + name;
}

std::string ReadFile(const std::wstring &path)
{
    std::string bytes;
    hostsim::ReadWholeFile(path, &bytes);
    return bytes;
}

} // namespace

// Saving writes the encoding the file was found in; a document whose file was not there is
// saved in the code page, unless someone has meanwhile created the file empty with a BOM; a
// text the encoding cannot hold is not written at all.
TEST(HostsimUnicode, SaveKeepsTheFilesEncodingAndRefusesWhatItCannotHold)
{
    const std::string bom8 = "\xEF\xBB\xBF";
    const std::string bom16("\xFF\xFE", 2);
    struct Case {
        const wchar_t *name;
        bool there;        // the file exists when the document opens
        std::string later; // written into the file after the document opened, "" for nothing
        std::wstring typed;
        bool saved;
        std::string bytes; // the file afterwards
        hostsim::FileEncoding encoding;
    } cases[] = {
        {L"ansi😀.txt", true, "", L"能", true, "\x94\x5C\x95\x5C", hostsim::FileEncoding::Ansi},
        {L"ansi.txt", true, "", L"é", false, "\x95\x5C", hostsim::FileEncoding::Ansi},
        {L"utf8.txt", true, "", L"𠮷", true, bom8 + "\xF0\xA0\xAE\xB7\xE8\xA1\xA8", hostsim::FileEncoding::Utf8},
        {L"utf8 lone.txt", true, "", L"\xD800", false, bom8 + "\xE8\xA1\xA8", hostsim::FileEncoding::Utf8},
        {L"utf16.txt", true, "", std::wstring(L"\xD800"), true, bom16 + std::string("\x00\xD8\x68\x88", 4),
         hostsim::FileEncoding::Utf16},
        {L"new.txt", false, "", L"表", true, "\x95\x5C\x95\x5C", hostsim::FileEncoding::Ansi},
        {L"new bom.txt", false, bom8, L"😀", true, bom8 + "\xF0\x9F\x98\x80\xE8\xA1\xA8", hostsim::FileEncoding::Utf8},
        {L"new bom16.txt", false, bom16, L"😀", true, bom16 + std::string("\x3D\xD8\x00\xDE\x68\x88", 6),
         hostsim::FileEncoding::Utf16},
        {L"new full.txt", false, bom8 + "x", L"表", true, "\x95\x5C\x95\x5C", hostsim::FileEncoding::Ansi},
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        harness::TempDir dir;
        hostsim::Host &host = hostsim::Host::Instance();
        size_t refusedBefore = host.SaveErrors().size();
        for (const Case &c : cases) {
            const std::wstring path = WideFile(dir, c.name);
            std::string before;
            if (c.there) {
                // 表 in the file's encoding.
                before = c.encoding == hostsim::FileEncoding::Utf8    ? bom8 + "\xE8\xA1\xA8"
                         : c.encoding == hostsim::FileEncoding::Utf16 ? bom16 + std::string("\x68\x88", 2)
                                                                      : std::string("\x95\x5C");
                ASSERT_TRUE(hostsim::WriteWholeFile(path, before));
            }
            hostsim::Editor *e = host.Open(path);
            ASSERT_EQ(e->Doc().Text(), c.there ? L"表" : L"") << harness::Utf8(c.name);
            if (!c.later.empty()) {
                ASSERT_TRUE(hostsim::WriteWholeFile(path, c.later));
            }
            SendMessageW(e->Window(), EeInsertStringW, InsertAlwaysInsert, (LPARAM)c.typed.c_str());
            if (!c.there) SendMessageW(e->Window(), EeInsertStringW, InsertAlwaysInsert, (LPARAM)L"表");
            const LRESULT saved = SendMessageW(e->Window(), EeExecCommand, IdFileSave, 0);
            EXPECT_EQ(saved, c.saved ? 1 : 0) << name << " " << harness::Utf8(c.name);
            EXPECT_EQ(ReadFile(path), c.saved ? c.bytes : c.there ? before : c.later)
                << name << " " << harness::Utf8(c.name);
            EXPECT_EQ(SendMessageW(e->Window(), EeGetModified, 0, 0), c.saved ? 0 : 1);
            EXPECT_EQ(e->SaveEncoding(), c.encoding) << name << " " << harness::Utf8(c.name);
            if (!c.saved) {
                ASSERT_GT(host.SaveErrors().size(), refusedBefore);
                EXPECT_EQ(host.SaveErrors().back().path, path);
                EXPECT_EQ(host.SaveErrors().back().encoding, c.encoding);
            }
            refusedBefore = host.SaveErrors().size();
            host.Close(e);
            harness::PumpMessages();
        }
    }
}
