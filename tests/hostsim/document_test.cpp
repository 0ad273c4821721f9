// hostsim's document model: line ends kept byte for byte, edits, soft-wrap coordinates and the
// caret commands a user knows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hostsim/document.h"
#include "hostsim/sdk.h"

using namespace hostsim;
using hostsim::Document;
using hostsim::Pos;

namespace {

Document DocOf(const std::wstring &text, int wrap = 0) {
    Document d;
    d.SetText(text);
    d.SetWrap(wrap);
    return d;
}

std::string Ends(const Document &d) { // "n" CR LF, "r" CR, "l" LF, "." none, one per line
    std::string out;
    for (int i = 0; i < d.LineCount(); ++i) {
        const std::wstring &e = d.LineAt(i).end;
        out += e == L"\r\n" ? 'n' : e == L"\r" ? 'r' : e == L"\n" ? 'l' : '.';
    }
    return out;
}

} // namespace

// Narrow literals are Shift-JIS here: 表 and ソ end in 0x5C, the byte of a backslash.
TEST(HostsimDocumentText, LoadAndSaveKeepBytesAndLineEnds) {
    struct Case {
        const char *bytes;
        int lines;
        const char *ends;
    } cases[] = {
        {"", 1, "."},
        {"a", 1, "."},
        {"a\r\n", 2, "n."},
        {"\n\n", 3, "ll."},
        {"表\r\nソ\n能\rx", 4, "nlr."},
        {"表ソ\r\r\n\n\r", 5, "rnlr."},
        {"\\表\\ソ\\", 1, "."},
    };
    for (const Case &c : cases) {
        Document d;
        d.LoadBytes(c.bytes);
        EXPECT_EQ(d.LineCount(), c.lines) << c.bytes;
        EXPECT_EQ(Ends(d), c.ends) << c.bytes;
        EXPECT_EQ(d.SaveBytes(), std::string(c.bytes));
        EXPECT_FALSE(d.Modified());
    }
    Document d;
    d.LoadBytes("表ソ\r\n");
    EXPECT_EQ(d.LineAt(0).text, L"表ソ"); // two characters, not four bytes
}

TEST(HostsimDocumentText, InsertStoresEachBreakAsCrLfAndKeepsOtherEnds) {
    Document d;
    d.LoadBytes("表\nソ\rx\r\n能");
    d.SetCaret(Pos{1, 1}); // after ソ, before its CR
    EXPECT_TRUE(d.InsertAtCaret(L"A\nB\rC\r\nD"));
    EXPECT_EQ(d.SaveBytes(), std::string("表\nソA\r\nB\r\nC\r\nD\rx\r\n能"));
    EXPECT_EQ(d.Caret(), (Pos{4, 1}));
    EXPECT_TRUE(d.Modified());

    // Replacing a selection that spans lines; the end of its last line stays.
    d.Select(Pos{0, 1}, Pos{4, 1});
    EXPECT_TRUE(d.InsertAtCaret(L"表"));
    EXPECT_EQ(d.SaveBytes(), std::string("表表\rx\r\n能"));
    EXPECT_EQ(d.Caret(), (Pos{0, 2}));
    EXPECT_FALSE(d.HasSelection());
    EXPECT_FALSE(d.InsertAtCaret(L""));
}

TEST(HostsimDocumentText, SelectedTextKeepsStoredEnds) {
    Document d = DocOf(L"ab\r\ncd\nef\rgh");
    d.Select(Pos{3, 1}, Pos{0, 1}); // caret before the anchor
    EXPECT_EQ(d.SelectedText(), L"b\r\ncd\nef\rg");
    EXPECT_EQ(d.SelStart(), (Pos{0, 1}));
    EXPECT_EQ(d.SelEnd(), (Pos{3, 1}));
    d.SetCaret(Pos{1, 1});
    EXPECT_FALSE(d.HasSelection());
    EXPECT_EQ(d.SelectedText(), L"");
}

TEST(HostsimDocumentText, LargeSelectionIsCopiedAndDeleted) {
    std::wstring text;
    for (int i = 0; i < 5000; ++i) text += L"表ソ能 line " + std::to_wstring(i) + L"\r\n";
    Document d = DocOf(text);
    ASSERT_EQ(d.LineCount(), 5001);
    d.Exec(IdEditSelectAll, nullptr);
    EXPECT_EQ(d.SelectedText(), text);
    d.Select(Pos{10, 0}, Pos{4990, 0});
    bool changed = false;
    EXPECT_TRUE(d.Exec(IdEditDelete, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(d.LineCount(), 21);
    EXPECT_EQ(d.LineAt(10).text, L"表ソ能 line 4990");
}

// Wrap 4: "abcdefgh" takes rows 0-1, "" row 2, "abcdefghij" rows 3-5, "xy" row 6.
TEST(HostsimDocumentPositions, WrapMapsLogicalToViewRows) {
    Document d = DocOf(L"abcdefgh\r\n\nabcdefghij\rxy", 4);
    EXPECT_EQ(d.ViewRowCount(), 7);
    struct Case {
        Pos logical, view;
    } cases[] = {
        {{0, 0}, {0, 0}}, {{0, 3}, {0, 3}},
        {{0, 4}, {1, 0}},  // a wrap boundary belongs to the next row's start
        {{0, 8}, {1, 4}},  // the line end stays on the line's last row
        {{1, 0}, {2, 0}}, {{2, 9}, {5, 1}}, {{2, 10}, {5, 2}}, {{3, 2}, {6, 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(d.LogicalToView(c.logical), c.view) << c.logical.line << "," << c.logical.col;
        EXPECT_EQ(d.ViewToLogical(c.view), c.logical) << c.view.line << "," << c.view.col;
    }
    // Positions outside the document or past a row's end are clamped.
    struct Clamp {
        Pos view, logical;
    } clamps[] = {
        {{-1, 3}, {0, 0}}, {{0, 9}, {0, 4}}, {{2, 5}, {1, 0}}, {{5, 7}, {2, 10}},
        {{7, 0}, {3, 2}},  {{99, 1}, {3, 2}}, {{3, -2}, {2, 0}},
    };
    for (const Clamp &c : clamps) EXPECT_EQ(d.ViewToLogical(c.view), c.logical) << c.view.line << "," << c.view.col;
    EXPECT_EQ(d.LogicalToView(Pos{9, 9}), (Pos{6, 2}));
    d.SetWrap(0);
    EXPECT_EQ(d.ViewRowCount(), 4);
    EXPECT_EQ(d.LogicalToView(Pos{2, 9}), (Pos{2, 9}));
}

TEST(HostsimDocumentPositions, EveryPositionRoundTripsThroughAllKinds) {
    Document d = DocOf(L"abcdefgh\r\n\nabcdefghij\r表ソ\r\n", 4);
    int offset = 0;
    for (int line = 0; line < d.LineCount(); ++line) {
        for (int col = 0; col <= d.LineLength(line); ++col) {
            Pos p{line, col};
            EXPECT_EQ(d.ViewToLogical(d.LogicalToView(p)), p);
            EXPECT_EQ(d.LogicalToOffset(p), (Pos{0, offset + col}));
            for (int kind : {CoordView, CoordLogical, CoordLogicalWide}) EXPECT_EQ(d.ToLogical(kind, d.FromLogical(kind, p)), p);
        }
        offset += d.LineLength(line) + (int)d.LineAt(line).end.size();
    }
    // The saved kind differs from the others beyond the first line, so a mix-up shows.
    EXPECT_NE(d.FromLogical(CoordLogicalWide, Pos{2, 1}), d.FromLogical(CoordLogical, Pos{2, 1}));
    EXPECT_NE(d.FromLogical(CoordView, Pos{2, 1}), d.FromLogical(CoordLogical, Pos{2, 1}));
    EXPECT_EQ(d.OffsetToLogical(Pos{0, 9}), (Pos{0, 8})); // between CR and LF: the line end
    EXPECT_EQ(d.OffsetToLogical(Pos{0, 9999}), d.DocEnd());
    EXPECT_EQ(d.OffsetToLogical(Pos{0, -5}), (Pos{0, 0}));
}

// Caret commands from a start (with an optional selection anchor) to an expected caret.
// Text: "abcdefghij" (wrap 4: rows 0-2), "xy", "", "klmnopq" (rows 5-6).
TEST(HostsimDocumentCommands, CaretCommands) {
    const Pos none{-1, -1};
    struct Case {
        int command;
        Pos anchor, caret;       // anchor none = no selection
        Pos wantAnchor, wantCaret;
    } cases[] = {
        {IdCharLeft, {0, 2}, {1, 1}, {0, 2}, {0, 2}},   // selection collapses to its start
        {IdCharRight, {1, 1}, {0, 2}, {1, 1}, {1, 1}},  // ... or its end
        {IdCharLeft, none, {1, 0}, {0, 10}, {0, 10}},   // across the line end
        {IdCharRight, none, {0, 10}, {1, 0}, {1, 0}},
        {IdCharLeft, none, {0, 0}, {0, 0}, {0, 0}},
        {IdCharRight, none, {3, 7}, {3, 7}, {3, 7}},
        {IdLineStart, none, {0, 9}, {0, 0}, {0, 0}},    // the logical line, though wrapped
        {IdLineEnd, none, {0, 1}, {0, 10}, {0, 10}},
        {IdDocStart, {1, 1}, {2, 0}, {0, 0}, {0, 0}},
        {IdDocEnd, none, {0, 1}, {3, 7}, {3, 7}},
        {IdSelectCharLeft, none, {1, 0}, {1, 0}, {0, 10}},
        {IdSelectCharRight, {0, 8}, {0, 10}, {0, 8}, {1, 0}},
        {IdSelectToLineEnd, none, {0, 3}, {0, 3}, {0, 10}},
        {IdSelectToLineEnd, {0, 1}, {1, 0}, {0, 1}, {1, 2}},
        {IdEditSelectAll, none, {1, 1}, {0, 0}, {3, 7}},
        {IdEndSearch, {0, 1}, {0, 4}, {0, 1}, {0, 4}},
        {IdRowDown, none, {0, 1}, {0, 5}, {0, 5}},      // one view row: still line 0
        {IdNextLogicalLine, none, {0, 1}, {1, 1}, {1, 1}},     // one logical line
        {IdRowDown, none, {0, 9}, {1, 1}, {1, 1}},
        {IdRowDown, none, {0, 7}, {0, 10}, {0, 10}},    // the last row is shorter
        {IdRowUp, none, {1, 1}, {0, 9}, {0, 9}},
        {IdRowUp, none, {3, 6}, {3, 2}, {3, 2}},
        {IdRowDown, none, {0, 3}, {0, 7}, {0, 7}},
        {IdRowUp, none, {3, 10}, {3, 3}, {3, 3}},       // kept column clamped to the row
        {IdNextLogicalLine, none, {0, 9}, {1, 2}, {1, 2}},     // column clamped to the line
        {IdPrevLogicalLine, none, {3, 5}, {2, 0}, {2, 0}},
        {IdPrevLogicalLine, none, {0, 6}, {0, 6}, {0, 6}},       // first line: stays
        {IdNextLogicalLine, none, {3, 4}, {3, 4}, {3, 4}},     // last line: stays
        {IdRowDown, none, {3, 6}, {3, 6}, {3, 6}},      // last row: stays
    };
    for (const Case &c : cases) {
        Document d = DocOf(L"abcdefghij\r\nxy\n\rklmnopq", 4);
        if (c.anchor == none)
            d.SetCaret(c.caret);
        else
            d.Select(c.anchor, c.caret);
        bool changed = true;
        EXPECT_TRUE(d.Exec(c.command, &changed)) << c.command;
        EXPECT_FALSE(changed) << c.command;
        EXPECT_EQ(d.Anchor(), c.wantAnchor) << c.command << " from " << c.caret.line << "," << c.caret.col;
        EXPECT_EQ(d.Caret(), c.wantCaret) << c.command << " from " << c.caret.line << "," << c.caret.col;
        EXPECT_FALSE(d.Modified());
    }
}

TEST(HostsimDocumentCommands, VerticalMovesKeepTheFirstColumn) {
    Document d = DocOf(L"abcdefgh\r\nx\r\n\r\nabcdefgh");
    d.SetCaret(Pos{0, 6});
    const Pos want[] = {{1, 1}, {2, 0}, {3, 6}};
    for (const Pos &w : want) {
        d.Exec(IdNextLogicalLine, nullptr);
        EXPECT_EQ(d.Caret(), w);
    }
    d.SetWrap(3); // row moves keep the view column: "abc|def|gh", "x", "", "abc|def|gh"
    d.SetCaret(Pos{0, 2});
    const Pos rows[] = {{0, 5}, {0, 8}, {1, 1}, {2, 0}, {3, 2}};
    for (const Pos &w : rows) {
        d.Exec(IdRowDown, nullptr);
        EXPECT_EQ(d.Caret(), w);
    }
    d.Exec(IdCharLeft, nullptr); // any other move forgets the column
    d.Exec(IdRowUp, nullptr);
    EXPECT_EQ(d.Caret(), (Pos{2, 0}));
    d.Exec(IdRowUp, nullptr);
    EXPECT_EQ(d.Caret(), (Pos{1, 1}));
    d.Exec(IdRowUp, nullptr); // the column taken after the left move, 1, not the earlier 2
    EXPECT_EQ(d.Caret(), (Pos{0, 7}));
}

TEST(HostsimDocumentCommands, Delete) {
    struct Case {
        int command;
        Pos anchor, caret;
        bool changed;
        const wchar_t *text;
        Pos wantCaret;
    } cases[] = {
        {IdEditDelete, {0, 1}, {0, 1}, true, L"表\r\n\r\nソ\n能", {0, 1}},
        {IdEditDelete, {0, 2}, {0, 2}, true, L"表ソ\r\nソ\n能", {0, 2}},   // the CR LF, as one
        {IdEditDelete, {1, 0}, {1, 0}, true, L"表ソ\r\nソ\n能", {1, 0}},
        {IdEditDelete, {2, 1}, {2, 1}, true, L"表ソ\r\n\r\nソ能", {2, 1}}, // an LF end
        {IdEditDelete, {3, 1}, {3, 1}, false, L"表ソ\r\n\r\nソ\n能", {3, 1}}, // document end
        {IdEditDelete, {0, 1}, {2, 1}, true, L"表\n能", {0, 1}},
    };
    for (const Case &c : cases) {
        Document d = DocOf(L"表ソ\r\n\r\nソ\n能");
        d.Select(c.anchor, c.caret);
        bool changed = !c.changed;
        EXPECT_TRUE(d.Exec(c.command, &changed));
        EXPECT_EQ(changed, c.changed) << c.command << " at " << c.caret.line << "," << c.caret.col;
        EXPECT_EQ(d.Modified(), c.changed);
        EXPECT_EQ(d.Text(), c.text) << c.command << " at " << c.caret.line << "," << c.caret.col;
        EXPECT_EQ(d.Caret(), c.wantCaret);
        EXPECT_FALSE(d.HasSelection());
    }
}

// Command 4126 is the host's Cut: what it removes is on the clipboard afterwards.
TEST(HostsimDocumentCommands, CutPutsWhatItRemovesOnTheClipboard) {
    struct Case {
        Pos anchor, caret;
        bool changed;
        const wchar_t *text, *clipboard;
        Pos wantCaret;
    } cases[] = {
        {{2, 0}, {0, 2}, true, L"表ソソ\n能", L"\r\n\r\n", {0, 2}},         // a selection
        {{2, 1}, {2, 1}, true, L"表ソ\r\n\r\n能", L"ソ\n", {2, 0}},          // nothing selected: the line
        {{3, 0}, {3, 0}, true, L"表ソ\r\n\r\nソ\n", L"能", {3, 0}},            // the last line, no end
        {{1, 0}, {1, 0}, true, L"表ソ\r\nソ\n能", L"\r\n", {1, 0}},            // an empty line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.caret.line << "," << c.caret.col);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        Document d = DocOf(L"表ソ\r\n\r\nソ\n能");
        d.Select(c.anchor, c.caret);
        bool changed = !c.changed;
        EXPECT_TRUE(d.Exec(IdEditCut, &changed));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(d.Text(), c.text);
        EXPECT_EQ(d.Caret(), c.wantCaret);
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        std::wstring clip = data ? (const wchar_t *)GlobalLock(data) : L"(none)";
        if (data) GlobalUnlock(data);
        CloseClipboard();
        EXPECT_EQ(clip, c.clipboard);
    }
    // An empty last line has nothing to cut: document and clipboard stay.
    Document d = DocOf(L"表\r\n");
    d.SetCaret(Pos{1, 0});
    bool changed = true;
    EXPECT_TRUE(d.Exec(IdEditCut, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(d.Text(), L"表\r\n");
}

TEST(HostsimDocumentCommands, UnknownCommandsAndSaveAreLeftToTheWindow) {
    Document d = DocOf(L"ab\r\ncd");
    d.SetCaret(Pos{1, 1});
    bool changed = true;
    for (int command : {0, (int)IdFileSave, 4100, 99999}) {
        EXPECT_FALSE(d.Exec(command, &changed)) << command;
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(d.Caret(), (Pos{1, 1}));
}
