// The stand-in's two profiles side by side: where the host as its SDK documents it (`sdk`)
// answers differently from the one-window-per-process host (`classic`), in-process.
#include <gtest/gtest.h>

#include <string.h>

#include "harness/harness.h"
#include "hostsim/sdk.h"
#include "hostsim/host.h"
#include "hostsim/profile.h"
#include "hostsim/program.h"

using namespace hostsim;
using harness::TestEditor;
using hostsim::ProfileScope;
using hostsim::EvCaretMoved;
using hostsim::EvDocClose;
using hostsim::EvDocSelChanged;
using hostsim::EvKillFocus;
using hostsim::EvIdle;
using hostsim::EvSelChanged;
using hostsim::EvChanged;

namespace {

LRESULT Send(const TestEditor &ed, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageA(ed.Window(), message, wParam, lParam);
}

PointPtr Get(const TestEditor &ed, UINT message, int kind)
{
    PointPtr p = {-1, -1};
    Send(ed, message, (WPARAM)kind, (LPARAM)&p);
    return p;
}

std::string ClipboardAnsi()
{
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    HANDLE data = GetClipboardData(CF_TEXT);
    if (const char *p = data ? (const char *)GlobalLock(data) : nullptr) {
        text = p;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Sets the host's overwrite mode the way a user does, with the Insert key.
void SetOverwrite(const TestEditor &ed, bool on)
{
    if (hostsim::Host::Instance().Overwrite() != on) harness::PressKey(ed.Window(), "Insert");
    ASSERT_EQ(hostsim::Host::Instance().Overwrite(), on);
}

} // namespace

TEST(HostsimProfile, FindIgnoresCaseWithoutMatchCaseOnlyInSdk)
{
    // Found at: the column of the match on line 0, -1 for none.
    struct Case {
        const char *profile;
        int flags;
        const wchar_t *pattern;
        int found;
    } cases[] = {
        {"classic", 0x1, L"abc", 4},
        {"sdk", 0x1, L"abc", 0},
        {"sdk", 0x1 | 0x2, L"abc", 4},
        {"classic", 0x101, L"a.C", -1},
        {"sdk", 0x101, L"a.C", 0},
        {"sdk", 0x103, L"a.C", -1},
        {"sdk", 0x101, L"\\Qab\\E", 0},
        {"sdk", 0x1, L"ａｂ", 12}, // full-width letters fold too
        {"sdk", 0x3, L"ａｂ", -1},
        {"sdk", 0x1, L"表ソ", 15},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        hostsim::Document d;
        d.SetText(L"Abc abc ABC ＡＢ 表ソ");
        bool found = d.Find(c.flags, c.pattern);
        EXPECT_EQ(found ? d.SelStart().col : -1, c.found) << c.profile << " " << c.flags;
    }
}

// Kind 1 counts x in ANSI bytes (表 and ソ take two each) and kind 2 is the logical line in
// UTF-16 units; profile `classic` counts kind 1 in units and kind 2 from the document start.
TEST(HostsimProfile, CoordinateKindsOnAJapaneseLine)
{
    const std::string text = "表ソa\r\nb表";
    {
        ProfileScope profile("sdk");
        TestEditor ed(text);
        ed.SetCaret(0, 2); // after ソ
        EXPECT_EQ(Get(ed, EeGetCaretPos, CoordLogical).x, 4);
        EXPECT_EQ(Get(ed, EeGetCaretPos, CoordLogicalWide).x, 2);
        EXPECT_EQ(Get(ed, EeGetCaretPos, CoordLogicalWide).y, 0);
        ed.Select(1, 0, 1, 2);
        EXPECT_EQ(Get(ed, EeGetSelEnd, CoordLogical).x, 3);
        EXPECT_EQ(Get(ed, EeGetSelEnd, CoordLogicalWide).x, 2);
        EXPECT_EQ(Get(ed, EeGetSelStart, CoordLogical).y, 1);
        struct Case {
            int kind;
            PointPtr given;
            POINT logical; // {col, line} in UTF-16 units
        } cases[] = {
            {CoordLogical, {4, 0}, {2, 0}},
            {CoordLogical, {3, 0}, {1, 0}}, // inside ソ: its start
            {CoordLogical, {5, 0}, {3, 0}},
            {CoordLogical, {99, 0}, {3, 0}},
            {CoordLogical, {1, 1}, {1, 1}},
            {CoordLogical, {2, 1}, {1, 1}},
            {CoordLogicalWide, {2, 0}, {2, 0}},
            {CoordLogicalWide, {9, 1}, {2, 1}},
            {CoordLogicalWide, {1, 7}, {2, 1}}, // past the last line: the document end
        };
        for (const Case &c : cases) {
            Send(ed, EeSetCaretPos, (WPARAM)c.kind, (LPARAM)&c.given);
            EXPECT_EQ(ed.Caret().x, c.logical.x) << c.kind << ":" << c.given.x << "," << c.given.y;
            EXPECT_EQ(ed.Caret().y, c.logical.y) << c.kind << ":" << c.given.x << "," << c.given.y;
        }
    }
    ProfileScope profile("classic");
    TestEditor ed(text);
    ed.SetCaret(1, 1);
    EXPECT_EQ(Get(ed, EeGetCaretPos, CoordLogical).x, 1);
    EXPECT_EQ(Get(ed, EeGetCaretPos, CoordLogicalWide).x, 6); // 表ソa CR LF b
}

TEST(HostsimProfile, SelectedTextOfNothingAndTheSelectionType)
{
    for (const char *name : {"classic", "sdk"}) {
        ProfileScope profile(name);
        bool sdk = strcmp(name, "sdk") == 0;
        TestEditor ed("表ソ能\r\nx");
        ed.SetCaret(0, 1);
        char buf[8];
        memset(buf, 'Z', sizeof buf);
        wchar_t wide[4] = {L'Z', L'Z', 0, 0};
        EXPECT_EQ(Send(ed, EeGetSelText, 0, 0), sdk ? 1 : 0) << name;
        EXPECT_EQ(Send(ed, EeGetSelText, sizeof buf, (LPARAM)buf), sdk ? 1 : 0) << name;
        EXPECT_EQ(buf[0], 0) << name;
        EXPECT_EQ(Send(ed, EeGetSelTextW, 4, (LPARAM)wide), sdk ? 1 : 0) << name;
        EXPECT_EQ(wide[0], 0) << name;
        EXPECT_EQ(Send(ed, EeGetSelType), 0) << name;

        harness::PressKey(ed.Window(), "Shift+Right"); // a keyboard selection
        EXPECT_EQ(ed.SelectedText(), "ソ") << name;
        EXPECT_EQ(Send(ed, EeGetSelType), sdk ? 0x11 : 1) << name;
        Send(ed, EeExecCommand, IdSelectToLineEnd);
        EXPECT_EQ(Send(ed, EeGetSelType), sdk ? 0x11 : 1) << name;
        ed.Select(0, 0, 1, 1); // as with the mouse
        EXPECT_EQ(Send(ed, EeGetSelType), 1) << name;
        PointPtr from = {0, 0}, to = {1, 0};
        Send(ed, EeSetSelView, (WPARAM)&from, (LPARAM)&to);
        EXPECT_EQ(Send(ed, EeGetSelType), 1) << name;
        Send(ed, EeFind, 0x1, (LPARAM)"x");
        EXPECT_EQ(Send(ed, EeGetSelType), 1) << name;
    }
}

TEST(HostsimProfile, InsertTextLineBreaksAndOverwriteMode)
{
    struct Case {
        const char *profile;
        bool overwrite;
        WPARAM wParam;
        const char *before;
        int line, col;     // the caret
        int selectTo;      // a selection on the caret's line up to this column, -1 none
        const char *text;
        const char *after;
    } cases[] = {
        {"classic", false, 0, "ab", 0, 1, -1, "x\ny\rz", "ax\r\ny\r\nzb"},
        {"classic", false, 1, "ab", 0, 1, -1, "x\ny", "ax\r\nyb"},
        {"sdk", false, 0, "ab", 0, 1, -1, "x\ny\rz", "ax\ny\rzb"},
        {"sdk", false, 1, "ab", 0, 1, -1, "x\ny", "ax\nyb"},
        {"sdk", true, 0, "abcd\r\nef", 0, 1, -1, "XY", "aXYd\r\nef"},
        {"sdk", true, 1, "abcd\r\nef", 0, 1, -1, "XY", "aXYbcd\r\nef"},
        {"sdk", true, 0, "abcd", 0, 0, -1, "表\r\nZ", "表\r\nZcd"},
        {"sdk", true, 0, "ab\r\ncd", 0, 1, -1, "XYZ", "aXYZ\r\ncd"}, // never over the line end
        {"sdk", true, 0, "abcd", 0, 1, 3, "X", "aXd"},                // a selection is replaced
        {"sdk", true, 0, "表ソ能", 0, 1, -1, "x", "表x能"},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        TestEditor ed(c.before);
        if (strcmp(c.profile, "sdk") == 0) SetOverwrite(ed, c.overwrite);
        if (c.selectTo >= 0) ed.Select(c.line, c.col, c.line, c.selectTo);
        else ed.SetCaret(c.line, c.col);
        Send(ed, EeInsertString, c.wParam, (LPARAM)c.text);
        EXPECT_EQ(ed.Text(), c.after) << c.profile << " overwrite " << c.overwrite << " wParam " << c.wParam << " "
                                      << c.before;
        if (strcmp(c.profile, "sdk") == 0) SetOverwrite(ed, false);
    }
}

// The user's typing follows the Insert key too; profile `classic` has no overwrite mode.
TEST(HostsimProfile, InsertKeyTogglesOverwriteForTypingOnlyInSdk)
{
    for (const char *name : {"classic", "sdk"}) {
        ProfileScope profile(name);
        TestEditor ed("abcd");
        ed.SetCaret(0, 1);
        harness::PressKey(ed.Window(), "Insert");
        SendMessageA(ed.Window(), WM_CHAR, 'X', 0);
        EXPECT_EQ(ed.Text(), strcmp(name, "sdk") == 0 ? "aXcd" : "aXbcd") << name;
        // A pair typed as its two halves overwrites one character, not two.
        const std::wstring overwritten = L"aX😀d", inserted = L"aX😀bcd";
        hostsim::PostTyping(ed.Window(), L"😀");
        harness::PumpMessages();
        EXPECT_EQ(ed.Editor().Doc().Text(), strcmp(name, "sdk") == 0 ? overwritten : inserted) << name;
        if (hostsim::Host::Instance().Overwrite()) harness::PressKey(ed.Window(), "Insert");
    }
}

TEST(HostsimProfile, LogicalLineMovesKeepTheColumnOrGoToTheLineStart)
{
    struct Case {
        const char *profile;
        int command;
        int line, col; // from
        int toLine, toCol;
    } cases[] = {
        {"classic", IdNextLogicalLine, 1, 2, 2, 2}, {"classic", IdPrevLogicalLine, 1, 2, 0, 2},
        {"sdk", IdNextLogicalLine, 1, 2, 2, 0},  {"sdk", IdPrevLogicalLine, 1, 2, 0, 0},
        {"sdk", IdNextLogicalLine, 2, 1, 2, 1},  {"sdk", IdPrevLogicalLine, 0, 2, 0, 2}, // no line to go to
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile);
        TestEditor ed("abc\r\ndefg\r\nhi");
        ed.SetCaret(c.line, c.col);
        Send(ed, EeExecCommand, (WPARAM)c.command);
        EXPECT_EQ(ed.Caret().y, c.toLine) << c.profile << " " << c.command << " from " << c.line;
        EXPECT_EQ(ed.Caret().x, c.toCol) << c.profile << " " << c.command << " from " << c.line;
    }
}

// 4126 is the host's Cut in both profiles: an ANSI reader of the clipboard gets the text too.
TEST(HostsimProfile, CutPutsTheTextOnTheClipboardForAnsiReaders)
{
    for (const char *name : {"classic", "sdk"}) {
        ProfileScope profile(name);
        TestEditor ed("表ソ\r\nx");
        ed.Select(0, 0, 0, 2);
        Send(ed, EeExecCommand, IdEditCut);
        EXPECT_EQ(ClipboardAnsi(), "表ソ") << name;
        EXPECT_EQ(ed.Text(), "\r\nx") << name;
        ed.SetCaret(1, 0);
        Send(ed, EeExecCommand, IdEditCut); // nothing selected: the whole line
        EXPECT_EQ(ClipboardAnsi(), "x") << name;
        EXPECT_EQ(ed.Text(), "\r\n") << name;
    }
}

namespace {

struct Report {
    HWND window;
    UINT bits;
    LPARAM lParam;
    bool insideSend; // while the test's SendMessage to the view had not returned
};
std::vector<Report> reports;
bool insideSend = false;

void WINAPI RecordEvents(HWND window, UINT bits, LPARAM lParam)
{
    reports.push_back({window, bits, lParam, insideSend});
}

struct RecordingPlugin {
    RecordingPlugin()
    {
        reports.clear();
        hostsim::PluginApi api;
        api.OnEvents = RecordEvents;
        hostsim::Host::Instance().SetPlugin(api);
    }
    ~RecordingPlugin() { hostsim::Host::Instance().SetPlugin(hostsim::PluginApi()); }
};

std::vector<UINT> Bits()
{
    std::vector<UINT> bits;
    for (const Report &r : reports) bits.push_back(r.bits);
    return bits;
}

LRESULT SendInside(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    insideSend = true;
    LRESULT r = SendMessageA(window, message, wParam, lParam);
    insideSend = false;
    return r;
}

} // namespace

// Documents are tabs of one frame: every tab answers on the one view, a child of the frame;
// the plug-in hears 0x400 once with its command id, a file opened, the active document
// switched, and 0x800 once with no window when the last document closes.
TEST(HostsimProfile, SdkTabsShareOneViewAndReportTheirEvents)
{
    ProfileScope profile("sdk");
    harness::TempDir dir;
    dir.Write("a.stk", "一\r\n二");
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *a = host.Open(dir.File("a.stk"));
    HWND view = a->Window();
    ASSERT_TRUE(IsWindow(view));
    EXPECT_EQ(GetParent(view), a->Frame());
    EXPECT_EQ(GetAncestor(view, GA_ROOT), a->Frame());
    EXPECT_EQ(GetFocus(), view);
    ASSERT_EQ(Bits(), (std::vector<UINT>{EvCreate, EvFileOpened, EvSetFocus}));
    EXPECT_EQ(LOWORD(reports[0].lParam), (WORD)hostsim::PluginCommandId);
    for (const Report &r : reports) EXPECT_EQ(r.window, view);

    reports.clear();
    hostsim::Editor *b = host.Open(dir.File("b.txt")); // a new file: a new tab, current
    EXPECT_EQ(b->Window(), view);
    EXPECT_EQ(b->Frame(), a->Frame());
    EXPECT_EQ(host.Current(), b);
    ASSERT_EQ(Bits(), (std::vector<UINT>{EvFileOpened | EvDocSelChanged})); // one call
    EXPECT_EQ(reports[0].window, view);

    char config[ConfigNameBytes] = "";
    SendMessageA(view, EeGetConfig, 0, (LPARAM)config);
    EXPECT_STREQ(config, "Text");
    reports.clear();
    host.Activate(a);
    host.Activate(a); // already current: nothing
    EXPECT_EQ(Bits(), (std::vector<UINT>{EvDocSelChanged}));
    SendMessageA(view, EeGetConfig, 0, (LPARAM)config);
    EXPECT_STREQ(config, "STK");
    EXPECT_EQ(SendMessageA(view, EeGetLines, 1, 0), 2);

    reports.clear();
    host.Close(a); // the current tab, not the last document: b is shown next
    EXPECT_EQ(host.Current(), b);
    EXPECT_TRUE(IsWindow(view));
    host.Close(b);
    EXPECT_FALSE(IsWindow(view));
    ASSERT_EQ(Bits(), (std::vector<UINT>{EvDocClose, EvDocSelChanged, EvClose}));
    EXPECT_EQ(reports[1].window, view);
    EXPECT_EQ(reports[2].window, (HWND) nullptr);
    harness::PumpMessages();
}

// 0x40 comes from inside the message that flipped the modified state, once per flip; 0x200 with
// the caret's bit comes in one call after the message, then the idle bit.
TEST(HostsimProfile, SdkReportsTheModifiedFlipAtOnceAndTheTextChangeAfter)
{
    ProfileScope profile("sdk");
    harness::TempDir dir;
    dir.Write("m.txt", "ab");
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *e = host.Open(dir.File("m.txt"));
    harness::PumpMessages();
    reports.clear();

    SendInside(e->Window(), EeInsertString, 0, (LPARAM)"表");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].bits, (UINT)EvModified);
    EXPECT_TRUE(reports[0].insideSend);
    SendInside(e->Window(), EeInsertString, 0, (LPARAM)"x"); // still modified: no flip
    EXPECT_EQ(reports.size(), 1u);
    harness::PumpMessages();
    EXPECT_EQ(Bits(), (std::vector<UINT>{EvModified, EvChanged | EvCaretMoved, EvIdle}));

    reports.clear();
    EXPECT_EQ(SendInside(e->Window(), EeExecCommand, IdFileSave, 0), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].bits, (UINT)EvModified); // back to unmodified
    EXPECT_TRUE(reports[0].insideSend);
    EXPECT_EQ(dir.Read("m.txt"), "表xab");

    reports.clear();
    PointPtr from = {0, 0}, to = {1, 0};
    SendInside(e->Window(), EeSetSelView, (WPARAM)&from, (LPARAM)&to);
    harness::PumpMessages();
    EXPECT_EQ(Bits(), (std::vector<UINT>{EvSelChanged | EvCaretMoved, EvIdle}));
    host.Close(e);
    harness::PumpMessages();
}

// The view loses the keyboard focus to a box owned by it and gets it back when the box ends.
TEST(HostsimProfile, SdkFocusLeavesForABoxAndComesBack)
{
    ProfileScope profile("sdk");
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *e = host.OpenText(L"abc");
    harness::PumpMessages();
    ASSERT_EQ(GetFocus(), e->Window());
    reports.clear();
    {
        harness::BoxAnswerer boxes({IDOK});
        MessageBoxA(e->Window(), "続けますか?", "QiroOrvel", MB_OK);
    }
    harness::PumpMessages();
    EXPECT_EQ(GetFocus(), e->Window());
    EXPECT_EQ(Bits(), (std::vector<UINT>{EvKillFocus, EvSetFocus}));
    host.Close(e);
    harness::PumpMessages();
}

// Save on a never-saved document asks for a name; cancelled, nothing is saved.
TEST(HostsimProfile, SdkSaveOfANeverSavedDocumentOpensSaveAs)
{
    ProfileScope profile("sdk");
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *e = host.OpenText(L"abc");
    SendMessageA(e->Window(), EeInsertString, 0, (LPARAM)"x");
    size_t before = host.SaveAsLog().size();
    {
        harness::DialogAnswerer dialogs({}); // cancels
        EXPECT_EQ(SendMessageA(e->Window(), EeExecCommand, IdFileSave, 0), 0);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].owner, e->Frame());
    }
    ASSERT_EQ(host.SaveAsLog().size(), before + 1);
    EXPECT_EQ(host.SaveAsLog().back(), L"");
    EXPECT_FALSE(host.SaveAsOpen());
    EXPECT_EQ(e->Path(), "");
    EXPECT_TRUE(e->Doc().Modified());
    host.Close(e);
    harness::PumpMessages();
}

// With the host's "do not share process between documents" option every document has a frame
// and view of its own: opening or activating another moves the focus, no tab is switched.
TEST(HostsimProfile, SdkOwnProcessGivesEachDocumentItsOwnFrame)
{
    ProfileScope profile("sdk", true);
    EXPECT_FALSE(hostsim::ActiveProfile().tabs);
    EXPECT_FALSE(hostsim::ActiveProfile().shareProcess);
    harness::TempDir dir;
    RecordingPlugin plugin;
    hostsim::Host &host = hostsim::Host::Instance();
    hostsim::Editor *a = host.Open(dir.File("a.stk"));
    hostsim::Editor *b = host.Open(dir.File("b.stk"));
    ASSERT_NE(a->Frame(), b->Frame());
    ASSERT_NE(a->Window(), b->Window());
    EXPECT_EQ(GetParent(b->Window()), b->Frame());
    EXPECT_EQ(GetFocus(), b->Window());
    std::vector<UINT> toB, toA;
    for (const Report &r : reports) (r.window == b->Window() ? toB : toA).push_back(r.bits);
    EXPECT_EQ(toB, (std::vector<UINT>{EvFileOpened, EvSetFocus}));
    EXPECT_EQ(toA, (std::vector<UINT>{EvCreate, EvFileOpened, EvSetFocus, EvKillFocus}));
    reports.clear();
    host.Activate(a);
    EXPECT_EQ(GetFocus(), a->Window());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].window, b->Window());
    EXPECT_EQ(reports[0].bits, (UINT)EvKillFocus);
    EXPECT_EQ(reports[1].window, a->Window());
    EXPECT_EQ(reports[1].bits, (UINT)EvSetFocus);
    host.Close(b);
    host.Close(a);
    harness::PumpMessages();
}
