// The stand-in's SDK interface in-process: position records of LONG_PTR fields, documents of a
// frame named by index or handle, inserted line breaks in the document's form, read-only
// documents, and the questions a host asks a plug-in it has loaded.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "hostsim/clipboard.h"
#include "hostsim/host.h"
#include "hostsim/plugin_queries.h"
#include "hostsim/profile.h"
#include "hostsim/program.h"
#include "hostsim/sdk.h"

using namespace hostsim;
using harness::TestEditor;

namespace {

const char *const Profiles[] = {"classic", "sdk"};

// A 64-bit host's positions carry values a 32-bit field cannot hold.
const bool WideFields = sizeof(LONG_PTR) == 8;

// A position record as the SDK lays it out (x, then y, each a LONG_PTR) with two more fields
// behind it that the host must leave as they were.
struct Record {
    LONG_PTR field[4];
    Record() { memset(field, 0x5A, sizeof field); }
    Record(long long x, long long y) : Record()
    {
        field[0] = (LONG_PTR)x;
        field[1] = (LONG_PTR)y;
    }
    bool TailUntouched() const
    {
        Record fresh;
        return memcmp(&field[2], &fresh.field[2], 2 * sizeof(LONG_PTR)) == 0;
    }
    LPARAM Address() { return (LPARAM)field; }
};

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

std::wstring FileNameW(HWND view, unsigned indexPlusOne, LRESULT *answer)
{
    wchar_t buffer[MAX_PATH + 8];
    wmemset(buffer, L'Z', MAX_PATH + 8);
    *answer = Send(view, EeInfo, MAKEWPARAM(EiGetFileNameW, indexPlusOne), (LPARAM)buffer);
    return buffer;
}

std::string FileNameA(HWND view, unsigned indexPlusOne, LRESULT *answer)
{
    char buffer[MAX_PATH + 8];
    memset(buffer, 'Z', sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    *answer = Send(view, EeInfo, MAKEWPARAM(EiGetFileNameA, indexPlusOne), (LPARAM)buffer);
    return buffer;
}

// EeGetLineW with the document named in the high word of the flags (or by handle).
std::wstring LineW(HWND view, UINT flags, UINT_PTR y, DocHandle doc, LRESULT *answer)
{
    wchar_t buffer[64];
    wmemset(buffer, L'Z', 64);
    LineInfo info = {64, flags, y, 0, doc};
    *answer = Send(view, EeGetLineW, (WPARAM)&info, (LPARAM)buffer);
    return buffer;
}

void CloseAll(const std::vector<Editor *> &editors)
{
    for (Editor *e : editors) Host::Instance().Close(e);
    harness::PumpMessages();
}

} // namespace

// Every message that answers a position or size writes two LONG_PTR fields, x then y, and
// nothing behind them: a host writing Windows' 8-byte POINT into a 64-bit plug-in's record
// leaves the line in the wrong half.
TEST(HostsimSdkInterfaceRecords, PositionsAndSizesAreAnsweredInLongPtrFields)
{
    struct Case {
        const char *what;
        UINT message;
        WPARAM kind;
        long long x, y;
    } cases[] = {
        {"caret", EeGetCaretPos, CoordLogical, 1, 2},
        {"caret in the view", EeGetCaretPos, CoordView, 1, 2},
        {"selection start", EeGetSelStart, CoordLogical, 2, 1},
        {"selection end", EeGetSelEnd, CoordLogical, 1, 2},
        {"scroll", EeGetScrollPos, 0, 3, 1},
        {"page size", EeGetPageSize, 0, 0, 7},
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        TestEditor ed("abcdef\r\nghijklm\r\nno\r\npq", 0, 7);
        ed.Select(1, 2, 2, 1);
        ed.SetScroll(1, 3);
        for (const Case &c : cases) {
            Record r;
            EXPECT_EQ(Send(ed.Window(), c.message, c.kind, r.Address()), 1) << name << " " << c.what;
            EXPECT_EQ(r.field[0], (LONG_PTR)c.x) << name << " " << c.what;
            EXPECT_EQ(r.field[1], (LONG_PTR)c.y) << name << " " << c.what;
            EXPECT_TRUE(r.TailUntouched()) << name << " " << c.what;
        }
        // Logical to view reads one record and writes the other.
        Record in(4, 1), out;
        Send(ed.Window(), EeLogicalToView, (WPARAM)in.field, out.Address());
        EXPECT_EQ(out.field[0], 4) << name;
        EXPECT_EQ(out.field[1], 1) << name;
        EXPECT_TRUE(out.TailUntouched()) << name;
    }
}

// A position the plug-in gives is read from both whole fields. In a 64-bit host a line above
// 2^31, or a field whose high half holds stack garbage, is clamped into the document like any
// other position past its end (the document end), never cut to its low half (a small line).
TEST(HostsimSdkInterfaceRecords, GivenPositionsAreReadWholeAndClamped)
{
    const long long Above31 = (1LL << 31) + 5, Above32 = (1LL << 32) + 1, Garbage = 0x5A5A5A5A00000001LL;
    enum Check { Caret, Scroll, SelectionEnd, View };
    struct Case {
        const char *what;
        UINT message;
        WPARAM kind;
        long long x, y;
        Check check;
        int line, col; // the caret, the scroll {top row, first column}, the selection's end or the view position
        bool wideOnly;
    } cases[] = {
        {"caret", EeSetCaretPos, CoordLogical, 1, 2, Caret, 2, 1, false},
        {"caret in the view", EeSetCaretPos, CoordView, 1, 1, Caret, 1, 1, false},
        {"scroll", EeSetScrollPos, 0, 2, 2, Scroll, 2, 2, false},
        {"caret line above 2^31", EeSetCaretPos, CoordLogical, 1, Above31, Caret, 3, 2, true},
        {"caret line above 2^32", EeSetCaretPos, CoordLogical, 1, Above32, Caret, 3, 2, true},
        {"view line with garbage above", EeSetCaretPos, CoordView, 1, Garbage, Caret, 3, 2, true},
        {"column with garbage above", EeSetCaretPos, CoordLogical, Garbage, 1, Caret, 1, 7, true},
        {"scroll row above 2^32", EeSetScrollPos, 0, 0, Above32, Scroll, 3, 0, true},
        {"selection end above 2^32", EeSetSelView, 0, 2, Above32, SelectionEnd, 3, 2, true},
        {"logical to view above 2^32", EeLogicalToView, 0, 1, Above32, View, 3, 2, true},
    };
    for (const Case &c : cases) {
        if (c.wideOnly && !WideFields) continue;
        TestEditor ed("abcdef\r\nghijklm\r\nno\r\npq", 0, 7);
        Record given(c.x, c.y), start(1, 0), out;
        switch (c.message) {
        case EeSetSelView: Send(ed.Window(), c.message, (WPARAM)start.field, given.Address()); break;
        case EeLogicalToView: Send(ed.Window(), c.message, (WPARAM)given.field, out.Address()); break;
        default: Send(ed.Window(), c.message, c.kind, given.Address()); break;
        }
        int line = 0, col = 0;
        switch (c.check) {
        case Caret: line = ed.Caret().y, col = ed.Caret().x; break;
        case Scroll: line = ed.Scroll().y, col = ed.Scroll().x; break;
        case SelectionEnd: {
            EXPECT_EQ(harness::Utf8(ed.Editor().Doc().SelectedText()), std::string("bcdef\r\nghijklm\r\nno\r\npq")) << c.what;
            line = ed.Caret().y, col = ed.Caret().x;
            break;
        }
        case View: line = (int)out.field[1], col = (int)out.field[0]; break;
        }
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(col, c.col) << c.what;
    }
    // The line record's yLine is a UINT_PTR: a number above 2^32 names no line, not line 1.
    if (WideFields) {
        TestEditor ed("abcdef\r\nghijklm");
        LRESULT answer = -1;
        EXPECT_EQ(LineW(ed.Window(), FlagLogicalLine, (UINT_PTR)Above32, nullptr, &answer), L"");
        EXPECT_EQ(answer, 0);
    }
}

// Three tabs of one frame: the plug-in counts them, turns indexes into handles and back, finds
// the active one, and reads another tab's file name, line count and lines without switching.
TEST(HostsimSdkInterfaceDocuments, TabsAreNamedByIndexAndByHandleWithoutSwitching)
{
    ProfileScope profile("sdk");
    harness::TempDir dir;
    Host &host = Host::Instance();
    const std::wstring folder = harness::Wide(dir.Path()) + L"\\";
    const std::wstring names[] = {L"表.stk", L"😀é.txt", L"ソ.txt"};
    const std::wstring texts[] = {L"一\r\n二", L"a\nb😀\nc\n", L"能"};
    std::vector<Editor *> tabs;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(host.Open(folder + names[i]));
        tabs.back()->Doc().SetText(texts[i]);
    }
    tabs[1]->SetReadOnly(true);
    HWND view = tabs[0]->Window();
    ASSERT_EQ(tabs[2]->Window(), view);
    EXPECT_EQ(Send(view, EeInfo, EiGetActiveIndex), 2); // the tab opened last is current
    host.Activate(tabs[0]);
    ASSERT_EQ(host.Current(), tabs[0]);

    LRESULT handles[3];
    for (int i = 0; i < 3; ++i) {
        handles[i] = Send(view, EeInfo, EiIndexToDoc, i);
        EXPECT_NE(handles[i], 0) << i;
    }
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_NE(handles[1], handles[2]);
    struct Number {
        const char *what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } numbers[] = {
        {"count", EeInfo, EiGetDocCount, 0, 3},
        {"active after activate", EeInfo, EiGetActiveIndex, 0, 0},
        {"handle of index 3", EeInfo, EiIndexToDoc, 3, 0},
        {"handle of index -1", EeInfo, EiIndexToDoc, -1, 0},
        {"index of handle 0", EeInfo, EiDocToIndex, handles[0], 0},
        {"index of handle 1", EeInfo, EiDocToIndex, handles[1], 1},
        {"index of handle 2", EeInfo, EiDocToIndex, handles[2], 2},
        {"index of no document", EeInfo, EiDocToIndex, (LPARAM)&handles, -1},
        {"read-only of tab 1", EeInfo, MAKEWPARAM(EiGetReadOnly, 2), 0, 1},
        {"read-only of the current tab", EeInfo, EiGetReadOnly, 0, 0},
        {"read-only of tab 2", EeInfo, MAKEWPARAM(EiGetReadOnly, 3), 0, 0},
        {"lines of tab 1", EeGetLines, MAKEWPARAM(1, 2), 0, 4},
        {"view rows of tab 2", EeGetLines, MAKEWPARAM(0, 3), 0, 1},
        {"lines of the current tab", EeGetLines, MAKEWPARAM(1, 0), 0, 2},
        {"lines of index 3", EeGetLines, MAKEWPARAM(1, 4), 0, 0},
    };
    for (const Number &n : numbers) EXPECT_EQ(Send(view, n.message, n.wParam, n.lParam), n.expected) << n.what;

    LRESULT answer = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FileNameW(view, i + 1, &answer), folder + names[i]) << i;
        EXPECT_EQ(answer, (LRESULT)(folder + names[i]).size()) << i;
    }
    EXPECT_EQ(FileNameA(view, 3, &answer), dir.Path() + "\\" + harness::Ansi(L"ソ.txt"));
    EXPECT_EQ(FileNameW(view, 4, &answer), L"");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FileNameA(view, 4, &answer), "");
    EXPECT_EQ(answer, 0);

    struct Line {
        const char *what;
        UINT flags;
        UINT_PTR y;
        DocHandle doc;
        std::wstring expected;
    } lines[] = {
        {"line of the current tab", FlagLogicalLine, 1, nullptr, L"二"},
        {"line of tab 1", MAKELONG(FlagLogicalLine, 2), 1, nullptr, L"b😀"},
        {"view row of tab 1", MAKELONG(0, 2), 2, nullptr, L"c"},
        {"line of tab 2 by its handle", (UINT)MAKELONG(FlagLogicalLine, UseDocHandle), 0, (DocHandle)handles[2], L"能"},
        {"line past tab 1's end", MAKELONG(FlagLogicalLine, 2), 4, nullptr, L""},
        {"line of index 3", MAKELONG(FlagLogicalLine, 4), 0, nullptr, L""},
        {"line of no document's handle", (UINT)MAKELONG(FlagLogicalLine, UseDocHandle), 0, (DocHandle)&handles, L""},
    };
    for (const Line &l : lines) {
        EXPECT_EQ(LineW(view, l.flags, l.y, l.doc, &answer), l.expected) << l.what;
        EXPECT_EQ(answer, l.expected.empty() ? 0 : (LRESULT)l.expected.size() + 1) << l.what;
    }
    EXPECT_EQ(host.Current(), tabs[0]); // nothing switched tabs
    CloseAll(tabs);
}

// Without tabs a document names no other: `classic` answers 0 to the document numbers and
// takes EeGetLines' wParam whole (anything but 1 is the view rows); `sdk` with its own process
// per document has a frame of one.
TEST(HostsimSdkInterfaceDocuments, WithoutTabsNoOtherDocumentIsNamed)
{
    struct Case {
        const char *profile;
        bool ownProcess;
        LRESULT count, firstHandleIsOwn, otherLines;
    } cases[] = {
        {"classic", false, 0, false, 3}, // MAKEWPARAM(1, 2) is no kind 1: the own view rows
        {"sdk", true, 1, true, 0},
    };
    for (const Case &c : cases) {
        ProfileScope profile(c.profile, c.ownProcess);
        harness::TempDir dir;
        Host &host = Host::Instance();
        std::vector<Editor *> docs = {host.Open(dir.File("a.txt")), host.Open(dir.File("b.txt"))};
        docs[0]->Doc().SetText(L"1\r\n2\r\n3\r\n4\r\n5");
        docs[1]->Doc().SetText(L"x\r\ny\r\nz");
        HWND view = docs[1]->Window();
        ASSERT_NE(view, docs[0]->Window()) << c.profile;
        EXPECT_EQ(Send(view, EeInfo, EiGetDocCount), c.count) << c.profile;
        EXPECT_EQ(Send(view, EeInfo, EiGetActiveIndex), 0) << c.profile;
        EXPECT_EQ(Send(view, EeInfo, EiIndexToDoc, 0), c.firstHandleIsOwn ? (LRESULT)docs[1] : 0) << c.profile;
        EXPECT_EQ(Send(view, EeInfo, EiIndexToDoc, 1), 0) << c.profile;
        EXPECT_EQ(Send(view, EeInfo, EiDocToIndex, (LPARAM)docs[0]), c.ownProcess ? -1 : 0) << c.profile;
        EXPECT_EQ(Send(view, EeGetLines, MAKEWPARAM(1, 2)), c.otherLines) << c.profile;
        LRESULT answer = -1;
        EXPECT_EQ(FileNameW(view, 2, &answer), L"") << c.profile;
        EXPECT_EQ(answer, 0) << c.profile;
        EXPECT_EQ(LineW(view, MAKELONG(FlagLogicalLine, 2), 0, nullptr, &answer), L"") << c.profile;
        EXPECT_EQ(answer, 0) << c.profile;
        EXPECT_EQ(LineW(view, (UINT)MAKELONG(FlagLogicalLine, UseDocHandle), 0, (DocHandle)docs[0], &answer), L"")
            << c.profile;
        // The document itself is still answered.
        EXPECT_EQ(FileNameW(view, 0, &answer), harness::Wide(dir.File("b.txt"))) << c.profile;
        EXPECT_EQ(Send(view, EeGetLines, 1), 3) << c.profile;
        CloseAll(docs);
    }
}

// With KeepDestReturnType the inserted breaks take the form of the line they go into (on the
// last line, which has none, the nearest one above); without it `classic` stores CR LF and
// `sdk` the text's own. Enter typed gives the line's own break in both. Low bits 2 overwrite
// in `sdk` only.
TEST(HostsimSdkInterfaceInsertedBreaks, KeepDestReturnTypeFollowsTheDestinationLine)
{
    const WPARAM Enter = (WPARAM)-1; // the Enter key typed instead of a message
    struct Case {
        const char *profile; // null: both
        const wchar_t *before;
        int l1, c1, l2, c2;  // anchor and caret, logical
        WPARAM type;
        const wchar_t *text;
        const wchar_t *after;
    } cases[] = {
        {nullptr, L"表a\nb\n", 0, 1, 0, 1, 0x11, L"X\r\nY\rZ", L"表X\nY\nZa\nb\n"},
        {nullptr, L"表a\rb", 1, 1, 1, 1, 0x11, L"X\r\nY", L"表a\rbX\rY"},          // last line: CR from above
        {nullptr, L"a\r\nb\nc\rd", 1, 0, 1, 0, 0x10, L"😀\r\n𠮷", L"a\r\n😀\n𠮷b\nc\rd"}, // into the LF line
        {nullptr, L"a\r\nb\nc\rd", 0, 1, 0, 1, 0x11, L"X\nY", L"aX\r\nY\r\nb\nc\rd"},  // into the CR LF line
        {nullptr, L"a\r\nb\nc\rd", 3, 1, 3, 1, 0x11, L"X\nY", L"a\r\nb\nc\rdX\rY"},    // last line: CR from above
        {nullptr, L"ab\r\ncd\nef", 0, 1, 1, 1, 0x11, L"X\rY", L"aX\nYd\nef"},          // over a selection: the line it leaves
        {nullptr, L"ab", 0, 1, 0, 1, 0x11, L"X\nY", L"aX\r\nYb"},                      // no break anywhere: CR LF
        {nullptr, L"ab\ncd", 0, 1, 0, 1, Enter, nullptr, L"a\nb\ncd"},
        {nullptr, L"表\rソ", 1, 1, 1, 1, Enter, nullptr, L"表\rソ\r"},
        {nullptr, L"ab\r\ncd\ne", 0, 1, 0, 1, Enter, nullptr, L"a\r\nb\r\ncd\ne"},
        {"classic", L"表a\nb\n", 0, 1, 0, 1, 1, L"X\nY", L"表X\r\nYa\nb\n"},           // without the flag
        {"sdk", L"表a\nb\n", 0, 1, 0, 1, 1, L"X\r\nY", L"表X\r\nYa\nb\n"},
        {"classic", L"abcd\nef", 0, 1, 0, 1, 2, L"XY", L"aXYbcd\nef"},
        {"sdk", L"abcd\nef", 0, 1, 0, 1, 2, L"XY", L"aXYd\nef"},
        {"classic", L"abcd\nef", 0, 1, 0, 1, 0x12, L"X\r\nY", L"aX\nYbcd\nef"},
        {"sdk", L"abcd\nef", 0, 1, 0, 1, 0x12, L"X\r\nY", L"aX\nYd\nef"},
    };
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        for (const Case &c : cases) {
            if (c.profile && strcmp(c.profile, name) != 0) continue;
            TestEditor ed{std::wstring(c.before)};
            ed.Select(c.l1, c.c1, c.l2, c.c2);
            if (c.type == Enter) harness::PressKey(ed.Window(), "Enter");
            else EXPECT_EQ(Send(ed.Window(), EeInsertStringW, c.type, (LPARAM)c.text), 1);
            EXPECT_EQ(ed.WideText(), c.after) << name << " type " << (int)c.type << " into "
                                              << harness::Utf8(c.before);
        }
    }
}

// A read-only document takes no insertion, delete, cut or typing, in either profile, and says
// so through EiGetReadOnly; the caret still moves. Once writable again it takes them.
TEST(HostsimSdkInterfaceReadOnly, TakesNoChangeFromMessagesCommandsOrKeys)
{
    struct Action {
        const char *what;
        LRESULT (*run)(HWND);
        LRESULT refused; // the answer while read-only (-1: not a message)
    } actions[] = {
        {"InsertStringW", [](HWND w) { return Send(w, EeInsertStringW, 1, (LPARAM)L"😀"); }, 0},
        {"InsertString keeping breaks", [](HWND w) { return Send(w, EeInsertString, 0x11, (LPARAM)"表\r\n"); }, 0},
        {"Delete command", [](HWND w) { return Send(w, EeExecCommand, IdEditDelete); }, 0},
        {"Cut command", [](HWND w) { return Send(w, EeExecCommand, IdEditCut); }, 0},
        {"typing", [](HWND w) { PostTyping(w, L"能é"); harness::PumpMessages(); return (LRESULT)-1; }, -1},
        {"Enter", [](HWND w) { harness::PressKey(w, "Enter"); return (LRESULT)-1; }, -1},
        {"Delete key", [](HWND w) { harness::PressKey(w, "Delete"); return (LRESULT)-1; }, -1},
        {"Backspace", [](HWND w) { harness::PressKey(w, "Backspace"); return (LRESULT)-1; }, -1},
    };
    const std::wstring text = L"表ソ\nx";
    for (const char *name : Profiles) {
        ProfileScope profile(name);
        for (const Action &a : actions) {
            TestEditor ed(text);
            ed.Select(0, 0, 0, 1);
            ed.Editor().SetReadOnly(true);
            EXPECT_EQ(Send(ed.Window(), EeInfo, EiGetReadOnly), 1) << name;
            if (OpenClipboard(nullptr)) {
                EmptyClipboard();
                CloseClipboard();
            }
            EXPECT_EQ(a.run(ed.Window()), a.refused) << name << " " << a.what;
            EXPECT_EQ(ed.WideText(), text) << name << " " << a.what;
            EXPECT_FALSE(ed.Editor().Doc().Modified()) << name << " " << a.what;
            std::wstring clip;
            EXPECT_FALSE(ReadClipboardText(&clip)) << name << " " << a.what << ": " << harness::Utf8(clip);

            ed.Editor().SetReadOnly(false);
            EXPECT_EQ(Send(ed.Window(), EeInfo, EiGetReadOnly), 0) << name;
            ed.Select(0, 0, 0, 1);
            a.run(ed.Window());
            EXPECT_NE(ed.WideText(), text) << name << " " << a.what << " once writable";
        }
        TestEditor ed(text);
        ed.Editor().SetReadOnly(true);
        EXPECT_EQ(Send(ed.Window(), EeExecCommand, IdCharRight), 1) << name;
        EXPECT_EQ(ed.Caret().x, 1) << name;
    }
}

namespace {

std::vector<std::string> asked;
int queryStatusCalls = 0;
const wchar_t *const WideName = L"W名😀";
const wchar_t *const WideVersion = L"W版𠮷";

LRESULT AnswerAnsi(const char *text, WPARAM size, LPARAM buffer)
{
    LRESULT length = (LRESULT)strlen(text);
    if (!size || !buffer) return length + 1;
    lstrcpynA((char *)buffer, text, (int)size);
    return (LRESULT)strlen((char *)buffer);
}

LRESULT AnswerWide(const wchar_t *text, WPARAM size, LPARAM buffer)
{
    LRESULT length = (LRESULT)wcslen(text);
    if (!size || !buffer) return length + 1;
    lstrcpynW((wchar_t *)buffer, text, (int)size);
    return (LRESULT)wcslen((wchar_t *)buffer);
}

// A plug-in whose ANSI and Unicode answers differ, so the answers show which were asked.
LRESULT WINAPI RecordingPlugInProc(HWND, UINT query, WPARAM wParam, LPARAM lParam)
{
    asked.push_back(std::to_string(query) + ":" + std::to_string((unsigned long long)(lParam ? wParam : 0)));
    switch (query) {
    case EpGetNameA: return AnswerAnsi("A名", wParam, lParam);
    case EpGetVersionA: return AnswerAnsi("A版", wParam, lParam);
    case EpGetNameW: return AnswerWide(WideName, wParam, lParam);
    case EpGetVersionW: return AnswerWide(WideVersion, wParam, lParam);
    case EpGetMenuText: return AnswerWide(L"メニュー", wParam, lParam);
    case EpGetStatusMessage: return AnswerWide(L"状態\n説明", wParam, lParam);
    case EpGetInfo: asked.back() = "2314:" + std::to_string((unsigned long long)wParam); return (LRESULT)wParam * 10;
    }
    return 0;
}

BOOL WINAPI QueryStatusLeavingChecked(HWND, LPBOOL)
{
    ++queryStatusCalls;
    return TRUE;
}

} // namespace

// `classic` asks the ANSI name and version; `sdk` asks as a Unicode host: the W name and
// version, the menu text and status message (each its size first, then into a buffer of that
// size), every information flag 1 to 7, and QueryStatus with a *pbChecked it can tell
// untouched.
TEST(HostsimSdkInterfacePluginQueries, EachProfileAsksWhatItsHostAsks)
{
    PluginApi api;
    api.PlugInProc = RecordingPlugInProc;
    api.QueryStatus = QueryStatusLeavingChecked;
    {
        ProfileScope profile("classic");
        asked.clear();
        PluginFacts facts = AskPluginFacts(api, nullptr);
        EXPECT_EQ(asked, (std::vector<std::string>{"2306:0", "2306:4", "2308:0", "2308:4"}));
        EXPECT_FALSE(facts.unicode);
        EXPECT_EQ(facts.name, L"A名");
        EXPECT_EQ(facts.version, L"A版");
        EXPECT_TRUE(facts.info.empty());
        EXPECT_EQ(queryStatusCalls, 0);
    }
    ProfileScope profile("sdk");
    asked.clear();
    PluginFacts facts = AskPluginFacts(api, nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"2307:0", "2307:5", "2309:0", "2309:5", "2317:0", "2317:5", "2318:0",
                                               "2318:6", "2314:1", "2314:2", "2314:3", "2314:4", "2314:5", "2314:6",
                                               "2314:7"}));
    EXPECT_TRUE(facts.unicode);
    EXPECT_EQ(facts.name, WideName);
    EXPECT_EQ(facts.version, WideVersion);
    EXPECT_EQ(facts.menuText, L"メニュー");
    EXPECT_EQ(facts.statusMessage, L"状態\n説明");
    std::vector<std::pair<int, LRESULT>> info;
    for (int flag = 1; flag <= 7; ++flag) info.push_back({flag, flag * 10});
    EXPECT_EQ(facts.info, info);
    EXPECT_EQ(queryStatusCalls, 1);
    EXPECT_EQ(facts.queryStatus, TRUE);
    EXPECT_EQ(facts.checked, -1);
    EXPECT_EQ(LastPluginFacts().name, WideName); // what the dump shows
}
