// hostsim's document model: UTF-16 lines, each with its own line end, a caret, a selection,
// soft-wrapped view rows and the host's regular-expression search. No windows here.
//
// Positions (Pos{line, col}, col in UTF-16 units):
// - logical (kind 1): line counted by line breaks, col within that line.
// - view (kind 0): with wrap N > 0 a logical line of length L takes max(1, ceil(L / N)) rows;
//   Pos{line = view row, col = column within the row}. A caret exactly at a wrap boundary
//   (col a multiple of N, 0 < col < L) belongs to the START of the following row (x = 0), as
//   the caret is drawn in front of the character there. Only at the line end (col == L, L a
//   multiple of N) does it stay at the end of the last row (x = N). A view position past its
//   row's end is clamped to that end; x = N on a row that is not the line's last names the
//   same place as x = 0 on the next row.
// - saved (kind 2): Pos{line = 0, col = offset}, the offset in UTF-16 units from the document
//   start, each line end counted with its stored length (CR LF = 2).
// Every conversion clamps into the document.
#pragma once
#include <string>
#include <vector>

namespace hostsim {

struct Pos {
    int line = 0; // logical line
    int col = 0;  // UTF-16 units
    bool operator==(const Pos &o) const { return line == o.line && col == o.col; }
    bool operator!=(const Pos &o) const { return !(*this == o); }
    bool operator<(const Pos &o) const { return line < o.line || (line == o.line && col < o.col); }
};

// How the line breaks of an inserted text are stored: all as CR LF, as the text has them, or
// in the form of the line the text goes into (the host's KeepDestReturnType).
enum class InsertedBreaks { CrLf, AsGiven, AsDestination };

struct Line {
    std::wstring text;
    std::wstring end; // L"\r\n", L"\r", L"\n", or L"" for the last line
};

class Document {
public:
    Document(); // one empty line

    // Loading and saving, byte for byte in the given code page (CP_ACP by default).
    // Loading resets the caret, the selection and the modified flag.
    void LoadBytes(const std::string &bytes, unsigned codePage = 0);
    std::string SaveBytes(unsigned codePage = 0) const;
    void SetText(const std::wstring &text); // splits at CR LF, CR and LF, keeping each end
    std::wstring Text() const;              // all lines with their ends

    int LineCount() const { return (int)lines_.size(); }
    const Line &LineAt(int line) const { return lines_[line]; }
    int LineLength(int line) const { return (int)lines_[line].text.size(); }
    Pos DocEnd() const { return Pos{LineCount() - 1, LineLength(LineCount() - 1)}; }
    // The text of logical line y, or of view row y (its part of a wrapped line), without the
    // line end; false when there is no such line or row.
    bool LineText(bool logical, size_t y, std::wstring *text) const;

    // Soft wrap: rows of at most `wrap` units per logical line (0 = no wrap).
    void SetWrap(int wrap) { wrap_ = wrap < 0 ? 0 : wrap; }
    int Wrap() const { return wrap_; }
    int ViewRowCount() const;
    Pos LogicalToView(Pos logical) const; // {view row, column within the row} as line/col
    Pos ViewToLogical(Pos view) const;    // clamped into the document
    // Kind 2: a character offset from the document start (x = offset, y = 0).
    Pos LogicalToOffset(Pos logical) const;
    Pos OffsetToLogical(Pos offset) const;
    Pos Clamp(Pos logical) const;
    // Any kind (0 view, 1 logical, 2 saved) to and from logical.
    Pos ToLogical(int kind, Pos p) const;
    Pos FromLogical(int kind, Pos logical) const;

    // Caret and selection (logical). An empty selection is anchor == caret.
    Pos Caret() const { return caret_; }
    Pos Anchor() const { return anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }
    Pos SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    Pos SelEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    void SetCaret(Pos logical);                // clears the selection
    void Select(Pos anchor, Pos caret);        // caret at `caret`
    std::wstring SelectedText() const;         // with line ends as stored
    // GetSelectionType's answer: 0 none, 1 characters, plus 0x10 (where the profile has it)
    // when the selection was made by the selecting commands (Shift+arrows and the like).
    int SelectionType() const;

    // Edits. Each returns true when the text changed.
    // Replaces a selection; the inserted line breaks stored as `breaks` says; with `overwrite`
    // and nothing selected the text takes the place of the characters after the caret.
    bool InsertAtCaret(const std::wstring &text, InsertedBreaks breaks = InsertedBreaks::CrLf,
                       bool overwrite = false);
    // The line break the document holds where text goes in at `at`: that line's own end, else
    // (the last line has none) the nearest end above it, else CR LF.
    std::wstring BreakAt(Pos at) const;
    bool DeleteSelection();
    bool DeleteForward(); // the Del key: selection, else the character or line end right of the caret
    bool Cut(); // command 4126: the selection, else the current line with its end, to the clipboard

    // Host commands that move the caret (hostsim/sdk.h); return false for unknown ones
    // (IdFileSave among them: saving is the window's job). Editing commands (delete, remove
    // selection) report a change through `changed`, which may be null.
    bool Exec(int command, bool *changed);

    // The host's search. flags: 0x1 forward (else backward), 0x2 match case (where the
    // profile ignores case without it), 0x80 wrap, 0x100 regex.
    // On a match: the match is selected with the caret at its end; returns true.
    // An empty match at the caret itself is passed over by a forward search, so that repeated
    // searches always advance.
    bool Find(int flags, const std::wstring &pattern);

    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }
    int Edits() const { return edits_; } // counts every change of the text

private:
    int RowsOf(int line) const;
    Pos StepRight(Pos p) const; // one unit, a line end counting as one step
    Pos StepLeft(Pos p) const;
    void DeleteRange(Pos from, Pos to);
    Pos InsertAt(Pos at, const std::wstring &text, InsertedBreaks breaks); // returns the end of the inserted text
    void OverwriteAhead(const std::wstring &text);
    void Touch() { modified_ = true; ++edits_; }
    void MoveRow(int delta);
    void MoveLine(int delta);

    std::vector<Line> lines_;
    Pos caret_, anchor_;
    int wrap_ = 0;
    int goalCol_ = -1; // column kept over vertical moves (view x for row moves, logical col for line moves)
    bool goalIsView_ = false;
    bool modified_ = false;
    bool keyboardSelection_ = false;
    int edits_ = 0;
};

// A file's encoding as the host keeps it: the ANSI code page (932 here) without a BOM, or
// UTF-8 or UTF-16LE, each with its BOM.
enum class FileEncoding { Ansi, Utf8, Utf16 };
const char *EncodingName(FileEncoding encoding); // "ansi", "utf-8", "utf-16le"

// A file's bytes as text: the encoding its BOM names (the BOM taken off), else the ANSI code
// page. UTF-16LE gives every unit as stored, NUL characters and lone surrogates too.
FileEncoding DecodeFile(const std::string &bytes, std::wstring *text);
// The text as a file's bytes in `encoding`, its BOM first. False when the encoding cannot hold
// every character (the code page most of Unicode, UTF-8 a lone surrogate); `bytes` then has the
// encoding's substitute in its place.
bool EncodeFile(const std::wstring &text, FileEncoding encoding, std::string *bytes);
// True when the file's bytes are a BOM and nothing else (a file someone created empty in that
// encoding), with the encoding it names.
bool IsEmptyFileWithBom(const std::string &bytes, FileEncoding *encoding);

// UTF-16 units of the character at i: 2 for a surrogate pair, else 1 (a lone surrogate too).
int UnitsOfCharAt(const std::wstring &text, size_t i);

// Columns of a line in ANSI bytes (code page of the process) and back; a byte inside a
// double-byte character names that character's start.
int AnsiColumn(const std::wstring &line, int col);
int ColumnOfAnsi(const std::wstring &line, int bytes);

} // namespace hostsim
