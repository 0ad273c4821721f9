// The host's Unicode messages, in both profiles: every character of the document (also those
// code page 932 cannot hold, NUL characters and lone surrogates) comes back exactly, sizes
// count UTF-16 units with the NUL, and a bounded copy never ends inside a surrogate pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "host/host_numbers.h"
#include "hostsim/host.h"
#include "hostsim/profile.h"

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

TEST(HostUnicode, SelectedTextWCarriesEveryCharacterAndCountsItInTheSize)
{
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("");
        for (const std::wstring &t : Texts) {
            const std::wstring text = L"<" + t + L">\r\n";
            SetText(ed, L"x" + text + L"y");
            ed.Editor().Doc().Select(hostsim::Pos{0, 1}, hostsim::Pos{1, 0});
            const size_t size = text.size() + 1;
            EXPECT_EQ(SendW(ed, MsgGetSelectedTextW, 0, 0), (LRESULT)size) << name << " " << harness::Utf8(t);
            Guarded buf(size);
            EXPECT_EQ(SendW(ed, MsgGetSelectedTextW, size, (LPARAM)buf.Data()), (LRESULT)size);
            EXPECT_EQ(buf.Text(size), text + L'\0') << name << " " << harness::Utf8(t);
            EXPECT_TRUE(buf.UntouchedFrom(size));
        }
    }
}

// A buffer too small for the whole selection gets what fits, ended by a NUL, and the answer is
// still the size the whole text needs.
TEST(HostUnicode, SelectedTextWInASmallBufferStopsBeforeAPairNotBeforeALoneSurrogate)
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
            EXPECT_EQ(SendW(ed, MsgGetSelectedTextW, c.size, (LPARAM)buf.Data()), (LRESULT)c.text.size() + 1);
            EXPECT_EQ(buf.Text(c.expected.size() + 1), c.expected + L'\0')
                << name << " " << harness::Utf8(c.text) << " in " << c.size;
            EXPECT_TRUE(buf.UntouchedFrom(c.size)) << name << " " << c.size;
        }
    }
}

// Wrap 3: line 0 is row 0, line 1 ("x😀y" and a lone surrogate) rows 1-2, line 2 row 3.
TEST(HostUnicode, GetLineWGivesALogicalLineOrAViewRowWithoutItsEnd)
{
    const std::wstring doc = std::wstring(L"表ソ能\r\nx😀y\xD800\n") + std::wstring(L"\0z", 2);
    struct Case {
        UINT flags;
        UINT_PTR y;
        std::wstring expected;
        bool there;
    } cases[] = {
        {LineInfoLogical, 0, L"表ソ能", true},
        {LineInfoLogical, 1, L"x😀y\xD800", true},
        {LineInfoLogical, 2, std::wstring(L"\0z", 2), true},
        {LineInfoLogical, 3, L"", false},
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
            HostLineInfo info = {0, c.flags, c.y};
            const LRESULT size = c.there ? (LRESULT)c.expected.size() + 1 : 0;
            EXPECT_EQ(SendW(ed, MsgGetLineW, (WPARAM)&info, 0), size) << name << " " << c.flags << ":" << c.y;
            Guarded buf(16);
            info.cch = 16;
            EXPECT_EQ(SendW(ed, MsgGetLineW, (WPARAM)&info, (LPARAM)buf.Data()), size);
            EXPECT_EQ(buf.Text(c.expected.size() + 1), c.expected + L'\0') << name << " " << c.flags << ":" << c.y;
        }
        HostLineInfo small = {2, LineInfoLogical, 1}; // "x" and a NUL: no room for the pair
        Guarded buf(2);
        EXPECT_EQ(SendW(ed, MsgGetLineW, (WPARAM)&small, (LPARAM)buf.Data()), 6);
        EXPECT_EQ(buf.Text(2), std::wstring(L"x\0", 2));
        EXPECT_TRUE(buf.UntouchedFrom(2));
        EXPECT_EQ(SendW(ed, MsgGetLineW, 0, (LPARAM)buf.Data()), 0); // no record
        EXPECT_EQ(ed.Editor().MessageCount(MsgGetLineW), (int)(2 * (sizeof cases / sizeof cases[0])) + 2);
    }
}

// As InsertText: at the caret, replacing a selection, the caret behind it; profile `classic`
// stores each break as CR LF, `sdk` keeps the text's own.
TEST(HostUnicode, InsertTextWInsertsEveryCharacterAsGiven)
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
        EXPECT_EQ(SendW(ed, MsgInsertTextW, InsertAlways, (LPARAM)inserted.c_str()), 1);
        EXPECT_EQ(ed.Editor().Doc().Text(), c.expected) << c.profile;
        EXPECT_FALSE(ed.HasSelection());
        EXPECT_EQ(ed.Caret().y, 2);
        EXPECT_EQ(ed.Caret().x, 4); // behind 表ソ能, after the lone surrogate
        EXPECT_NE(SendW(ed, MsgIsModified), 0);
        EXPECT_EQ(ed.Editor().MessageCount(MsgInsertTextW), 1);
        EXPECT_EQ(ed.Editor().MessageCount(MsgInsertText), 0);
    }
}

TEST(HostUnicode, FindWSearchesForEveryCharacterAndIsLogged)
{
    struct Case {
        const char *profile;
        int flags;
        std::wstring pattern;
        int found; // column of the match on line 0, -1 for none
        int length;
    } cases[] = {
        {"classic", FindForward, L"😀", 2, 2},
        {"classic", FindForward, L"𠮷", 6, 2},
        {"classic", FindForward, L"丂", 8, 1},
        {"classic", FindForward, L"\xD800", 9, 1},
        {"classic", FindForward, L"表ソ", 4, 2},
        {"classic", FindFlagForward, L"É", -1, 0},
        {"sdk", FindFlagForward, L"É", 1, 1}, // letters match in either case without 0x2
        {"sdk", FindFlagForward | FindFlagMatchCase, L"É", -1, 0},
        {"sdk", FindForward, L"😀表", 2, 3},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        TestEditor ed("");
        SetText(ed, std::wstring(L"aé😀表ソ𠮷丂\xD800") + L"z");
        EXPECT_EQ(SendW(ed, MsgFindW, (WPARAM)c.flags, (LPARAM)c.pattern.c_str()), c.found >= 0 ? 1 : 0)
            << c.profile << " " << harness::Utf8(c.pattern);
        if (c.found >= 0) {
            EXPECT_EQ(ed.Editor().Doc().SelStart().col, c.found) << c.profile << " " << harness::Utf8(c.pattern);
            EXPECT_EQ(ed.Editor().Doc().SelEnd().col, c.found + c.length);
        }
        ASSERT_EQ(ed.Editor().Finds().size(), 1u);
        EXPECT_EQ(ed.Editor().Finds()[0].first, c.flags);
        EXPECT_EQ(ed.Editor().Finds()[0].second, c.pattern);
        EXPECT_EQ(ed.Editor().MessageCount(MsgFindW), 1);
        EXPECT_EQ(ed.Editor().MessageCount(MsgFind), 0);
    }
}

TEST(HostUnicode, ShowStatusWKeepsTheTextAndAFilePathComesInUnits)
{
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("x");
        const std::wstring status = L"【QiroOrvel】😀𠮷é丂表ソ能";
        SendW(ed, MsgShowStatusW, 0, (LPARAM)status.c_str());
        EXPECT_EQ(ed.Editor().Status(), status) << name;
        SendW(ed, MsgShowStatusW, 0, 0);
        EXPECT_EQ(ed.Editor().Status(), L"");
        EXPECT_EQ(ed.Editor().MessageCount(MsgShowStatusW), 2);
        EXPECT_EQ(ed.Editor().MessageCount(MsgShowStatus), 0);

        Guarded path(MAX_PATH);
        EXPECT_EQ(SendW(ed, MsgGetFilePath, HostFilePathQueryW, (LPARAM)path.Data()), 0);
        EXPECT_EQ(path.Text(1), std::wstring(L"\0", 1)); // never saved
        ed.Editor().SetPath(harness::Ansi(L"C:\\表ソ\\能.stk"));
        EXPECT_EQ(SendW(ed, MsgGetFilePath, HostFilePathQueryW, (LPARAM)path.Data()), 11);
        EXPECT_EQ(path.Text(12), std::wstring(L"C:\\表ソ\\能.stk\0", 12));
        // A path longer than MAX_PATH units: cut to 259 and the NUL, nothing written past it.
        std::wstring longPath = L"C:\\";
        while (longPath.size() < 400) longPath += L"表";
        ed.Editor().SetPath(harness::Ansi(longPath));
        Guarded cut(MAX_PATH);
        EXPECT_EQ(SendW(ed, MsgGetFilePath, HostFilePathQueryW, (LPARAM)cut.Data()), MAX_PATH - 1);
        EXPECT_EQ(cut.Text(MAX_PATH), longPath.substr(0, MAX_PATH - 1) + L'\0');
        EXPECT_TRUE(cut.UntouchedFrom(MAX_PATH));
        EXPECT_EQ(SendW(ed, MsgGetFilePath, 279, (LPARAM)cut.Data()), 0); // neither form
        EXPECT_EQ(ed.Editor().MessageCount(MsgGetFilePath), 4);
    }
}
