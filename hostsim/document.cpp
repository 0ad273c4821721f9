#include "hostsim/document.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string.h>
#include <tuple>

#include "hostsim/find_pattern.h"
#include "hostsim/profile.h"
#include "hostsim/sdk.h"

namespace hostsim {

namespace {

const int MatchCaseFlag = 0x2; // Find: match case, where the host ignores case without it

// Compiled patterns kept (one thread's): a plug-in searches with the same few patterns again and
// again, and compiling a regular expression costs far more than running it over a short
// document. Kept as compiled, also the ones that do not compile.
const FindPattern &CompiledPattern(const std::wstring &pattern, bool regex, bool ignoreCase) {
    static thread_local std::map<std::tuple<std::wstring, bool, bool>, FindPattern> compiled;
    if (compiled.size() >= 256) compiled.clear();
    auto key = std::make_tuple(pattern, regex, ignoreCase);
    auto found = compiled.find(key);
    if (found == compiled.end()) {
        found = compiled.emplace(key, FindPattern()).first;
        found->second.Compile(pattern, regex, ignoreCase);
    }
    return found->second;
}

// Splits at CR LF, CR and LF; each line keeps the end it had (the last line none).
std::vector<Line> SplitKeepingEnds(const std::wstring &text) {
    std::vector<Line> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                lines.back().end = L"\r\n";
                ++i;
            } else {
                lines.back().end = std::wstring(1, c);
            }
            lines.emplace_back();
        } else {
            lines.back().text += c;
        }
    }
    return lines;
}

// std::regex backtracks by recursion, about one call per character a repetition consumes: a
// long line would overflow an ordinary thread's stack, so such searches run on a thread with
// room for lines far longer than any card.
const int kShortLine = 2000;
const SIZE_T kSearchStack = 256u << 20;

DWORD WINAPI RunSearch(LPVOID work) {
    (*static_cast<std::function<void()> *>(work))();
    return 0;
}

void RunOnLargeStack(std::function<void()> &work) {
    HANDLE thread = CreateThread(nullptr, kSearchStack, RunSearch, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) { // no room for the stack: search here, as before
        work();
        return;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// Bytes one character takes in the ANSI code page (a surrogate pair counted as one character).
int AnsiBytes(const wchar_t *text, int units) {
    if (units <= 0) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    return n > 0 ? n : units;
}

} // namespace

int UnitsOfCharAt(const std::wstring &text, size_t i) {
    bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000;
    return pair ? 2 : 1;
}

int AnsiColumn(const std::wstring &line, int col) {
    col = std::max(0, std::min(col, (int)line.size()));
    return AnsiBytes(line.data(), col);
}

int ColumnOfAnsi(const std::wstring &line, int bytes) {
    int at = 0, sum = 0;
    while (at < (int)line.size()) {
        int units = UnitsOfCharAt(line, at);
        int b = AnsiBytes(line.data() + at, units);
        if (sum + b > bytes) break; // inside a double-byte character: its start
        sum += b;
        at += units;
    }
    return at;
}

namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";
const char Utf16Bom[] = "\xFF\xFE";

std::wstring FromCodePage(UINT cp, const char *bytes, size_t size) {
    std::wstring wide;
    if (size == 0) return wide;
    int n = MultiByteToWideChar(cp, 0, bytes, (int)size, nullptr, 0);
    wide.resize(n > 0 ? n : 0);
    if (n > 0) MultiByteToWideChar(cp, 0, bytes, (int)size, &wide[0], n);
    return wide;
}

std::string ToCodePage(UINT cp, const std::wstring &wide) {
    std::string out;
    if (wide.empty()) return out;
    int n = WideCharToMultiByte(cp, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    out.resize(n > 0 ? n : 0);
    if (n > 0) WideCharToMultiByte(cp, 0, wide.data(), (int)wide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

} // namespace

const char *EncodingName(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf8: return "utf-8";
    case FileEncoding::Utf16: return "utf-16le";
    case FileEncoding::Ansi: break;
    }
    return "ansi";
}

FileEncoding DecodeFile(const std::string &bytes, std::wstring *text) {
    if (bytes.compare(0, 3, Utf8Bom) == 0) {
        *text = FromCodePage(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
        return FileEncoding::Utf8;
    }
    if (bytes.compare(0, 2, Utf16Bom) == 0) {
        size_t units = (bytes.size() - 2) / 2;
        text->assign(units, L'\0');
        if (units) memcpy(&(*text)[0], bytes.data() + 2, units * 2);
        if ((bytes.size() - 2) % 2) *text += L'\xFFFD'; // half a unit at the end
        return FileEncoding::Utf16;
    }
    *text = FromCodePage(CP_ACP, bytes.data(), bytes.size());
    return FileEncoding::Ansi;
}

bool EncodeFile(const std::wstring &text, FileEncoding encoding, std::string *bytes) {
    if (encoding == FileEncoding::Utf16) {
        bytes->assign(Utf16Bom, 2);
        bytes->append((const char *)text.data(), text.size() * 2);
        return true;
    }
    UINT cp = encoding == FileEncoding::Utf8 ? CP_UTF8 : CP_ACP;
    std::string body = ToCodePage(cp, text);
    // What does not come back the same (a ?, a look-alike, U+FFFD) is a character lost.
    bool whole = FromCodePage(cp, body.data(), body.size()) == text;
    *bytes = (encoding == FileEncoding::Utf8 ? std::string(Utf8Bom) : std::string()) + body;
    return whole;
}

bool IsEmptyFileWithBom(const std::string &bytes, FileEncoding *encoding) {
    if (bytes == Utf8Bom) *encoding = FileEncoding::Utf8;
    else if (bytes == std::string(Utf16Bom, 2)) *encoding = FileEncoding::Utf16;
    else return false;
    return true;
}

Document::Document() : lines_(1) {}

void Document::SetText(const std::wstring &text) {
    lines_ = SplitKeepingEnds(text);
    caret_ = anchor_ = Pos{};
    goalCol_ = -1;
    modified_ = false;
}

std::wstring Document::Text() const {
    std::wstring out;
    for (const Line &l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

void Document::LoadBytes(const std::string &bytes, unsigned codePage) {
    UINT cp = codePage ? codePage : CP_ACP;
    std::wstring wide;
    if (!bytes.empty()) {
        int n = MultiByteToWideChar(cp, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
        wide.resize(n > 0 ? n : 0);
        if (n > 0) MultiByteToWideChar(cp, 0, bytes.data(), (int)bytes.size(), &wide[0], n);
    }
    SetText(wide);
}

std::string Document::SaveBytes(unsigned codePage) const {
    UINT cp = codePage ? codePage : CP_ACP;
    std::wstring wide = Text();
    std::string out;
    if (!wide.empty()) {
        int n = WideCharToMultiByte(cp, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
        out.resize(n > 0 ? n : 0);
        if (n > 0) WideCharToMultiByte(cp, 0, wide.data(), (int)wide.size(), &out[0], n, nullptr, nullptr);
    }
    return out;
}

// ---- positions ----

Pos Document::Clamp(Pos p) const {
    if (p.line < 0) return Pos{0, 0};
    if (p.line >= LineCount()) return DocEnd();
    p.col = std::max(0, std::min(p.col, LineLength(p.line)));
    return p;
}

int Document::RowsOf(int line) const {
    int len = LineLength(line);
    if (wrap_ <= 0 || len == 0) return 1;
    return (len + wrap_ - 1) / wrap_;
}

int Document::ViewRowCount() const {
    if (wrap_ <= 0) return LineCount();
    int rows = 0;
    for (int i = 0; i < LineCount(); ++i) rows += RowsOf(i);
    return rows;
}

Pos Document::LogicalToView(Pos logical) const {
    Pos p = Clamp(logical);
    if (wrap_ <= 0) return p;
    int row = 0;
    for (int i = 0; i < p.line; ++i) row += RowsOf(i);
    int r = std::min(p.col / wrap_, RowsOf(p.line) - 1); // the line end stays on the last row
    return Pos{row + r, p.col - r * wrap_};
}

Pos Document::ViewToLogical(Pos view) const {
    if (wrap_ <= 0) return Clamp(view);
    if (view.line < 0) return Pos{0, 0};
    int row = 0;
    for (int i = 0; i < LineCount(); ++i) {
        int rows = RowsOf(i);
        if (view.line < row + rows) {
            int r = view.line - row;
            int rowLen = std::min(wrap_, LineLength(i) - r * wrap_);
            return Pos{i, r * wrap_ + std::max(0, std::min(view.col, rowLen))};
        }
        row += rows;
    }
    return DocEnd();
}

Pos Document::LogicalToOffset(Pos logical) const {
    Pos p = Clamp(logical);
    int offset = 0;
    for (int i = 0; i < p.line; ++i) offset += LineLength(i) + (int)lines_[i].end.size();
    return Pos{0, offset + p.col};
}

Pos Document::OffsetToLogical(Pos offset) const {
    int left = std::max(0, offset.col);
    for (int i = 0; i < LineCount(); ++i) {
        int len = LineLength(i);
        if (left <= len) return Pos{i, left};
        int full = len + (int)lines_[i].end.size();
        if (left < full) return Pos{i, len}; // inside a CR LF: the line end
        left -= full;
    }
    return DocEnd();
}

Pos Document::ToLogical(int kind, Pos p) const {
    if (kind == CoordView) return ViewToLogical(p);
    if (ActiveProfile().ansiColumns) {
        // Kind 1 counts x in ANSI bytes, kind 2 in UTF-16 units, both on the logical line.
        if (kind != CoordLogical) return Clamp(p);
        Pos line = Clamp(Pos{p.line, 0});
        if (p.line >= LineCount()) return DocEnd();
        return Pos{line.line, ColumnOfAnsi(lines_[line.line].text, std::max(0, p.col))};
    }
    if (kind == CoordLogicalWide) return OffsetToLogical(p);
    return Clamp(p);
}

Pos Document::FromLogical(int kind, Pos logical) const {
    if (kind == CoordView) return LogicalToView(logical);
    if (ActiveProfile().ansiColumns) {
        Pos p = Clamp(logical);
        if (kind == CoordLogical) p.col = AnsiColumn(lines_[p.line].text, p.col);
        return p;
    }
    if (kind == CoordLogicalWide) return LogicalToOffset(logical);
    return Clamp(logical);
}

bool Document::LineText(bool logical, size_t y, std::wstring *text) const {
    if (logical) {
        if (y >= lines_.size()) return false;
        *text = lines_[y].text;
        return true;
    }
    if (y >= (size_t)ViewRowCount()) return false;
    Pos start = ViewToLogical(Pos{(int)y, 0});
    const std::wstring &line = lines_[start.line].text;
    size_t length = wrap_ > 0 ? std::min((size_t)wrap_, line.size() - start.col) : line.size();
    *text = line.substr(start.col, length);
    return true;
}

// ---- caret and selection ----

void Document::SetCaret(Pos logical) {
    caret_ = anchor_ = Clamp(logical);
    goalCol_ = -1;
    keyboardSelection_ = false;
}

void Document::Select(Pos anchor, Pos caret) {
    anchor_ = Clamp(anchor);
    caret_ = Clamp(caret);
    goalCol_ = -1;
    keyboardSelection_ = false;
}

int Document::SelectionType() const {
    if (!HasSelection()) return 0;
    return keyboardSelection_ && ActiveProfile().keyboardSelectionBit ? 0x11 : 0x1;
}

std::wstring Document::SelectedText() const {
    Pos a = SelStart(), b = SelEnd();
    if (a.line == b.line) return lines_[a.line].text.substr(a.col, b.col - a.col);
    std::wstring out = lines_[a.line].text.substr(a.col) + lines_[a.line].end;
    for (int i = a.line + 1; i < b.line; ++i) out += lines_[i].text + lines_[i].end;
    out += lines_[b.line].text.substr(0, b.col);
    return out;
}

// ---- edits ----

void Document::DeleteRange(Pos from, Pos to) {
    Line &first = lines_[from.line];
    std::wstring tail = lines_[to.line].text.substr(to.col);
    std::wstring end = lines_[to.line].end;
    first.text.resize(from.col);
    first.text += tail;
    first.end = end;
    lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
}

std::wstring Document::BreakAt(Pos at) const {
    for (int line = std::min(std::max(at.line, 0), LineCount() - 1); line >= 0; --line)
        if (!lines_[line].end.empty()) return lines_[line].end;
    return L"\r\n";
}

Pos Document::InsertAt(Pos at, const std::wstring &text, InsertedBreaks breaks) {
    std::vector<Line> pieces = SplitKeepingEnds(text);
    // Taken before the line is split: the break of the line the text goes into.
    std::wstring stored = breaks == InsertedBreaks::AsDestination ? BreakAt(at) : std::wstring(L"\r\n");
    Line &here = lines_[at.line];
    std::wstring tail = here.text.substr(at.col);
    std::wstring tailEnd = here.end;
    here.text.resize(at.col);
    here.text += pieces[0].text;
    if (pieces.size() == 1) {
        here.text += tail;
        return Pos{at.line, at.col + (int)pieces[0].text.size()};
    }
    bool keep = breaks == InsertedBreaks::AsGiven;
    here.end = keep ? pieces[0].end : stored;
    std::vector<Line> added(pieces.begin() + 1, pieces.end());
    for (size_t i = 0; i + 1 < added.size(); ++i)
        if (!keep) added[i].end = stored;
    Pos end{at.line + (int)added.size(), (int)added.back().text.size()};
    added.back().text += tail;
    added.back().end = tailEnd;
    lines_.insert(lines_.begin() + at.line + 1, added.begin(), added.end());
    return end;
}

bool Document::DeleteSelection() {
    if (!HasSelection()) return false;
    Pos a = SelStart(), b = SelEnd();
    DeleteRange(a, b);
    caret_ = anchor_ = a;
    goalCol_ = -1;
    Touch();
    return true;
}

bool Document::InsertAtCaret(const std::wstring &text, InsertedBreaks breaks, bool overwrite) {
    bool changed = DeleteSelection();
    if (!text.empty()) {
        if (overwrite && !changed) OverwriteAhead(text);
        caret_ = anchor_ = InsertAt(caret_, text, breaks);
        Touch();
        changed = true;
    }
    goalCol_ = -1;
    return changed;
}

// Overwrite mode: the characters of `text` take the places of as many characters after the
// caret on its line; a line break in `text` is inserted, never written over the line's end,
// so the rest of the line moves behind it and is overwritten by the text that follows.
void Document::OverwriteAhead(const std::wstring &text) {
    std::vector<Line> pieces = SplitKeepingEnds(text);
    Pos at = caret_;
    int covered = 0; // of the caret line's remaining text, in order across the pieces
    for (const Line &piece : pieces) covered += (int)piece.text.size();
    int left = LineLength(at.line) - at.col;
    int drop = std::min(covered, left);
    if (drop > 0) lines_[at.line].text.erase(at.col, drop);
}

// The host's Cut (command 4126): the selection, or with nothing selected the whole current
// line with its line end, goes to the clipboard as text and out of the document.
bool Document::Cut() {
    if (!HasSelection()) {
        Pos lineStart{caret_.line, 0};
        Pos next = caret_.line + 1 < LineCount() ? Pos{caret_.line + 1, 0} : DocEnd();
        if (next == lineStart) return false; // an empty last line: nothing to cut
        anchor_ = lineStart;
        caret_ = next;
    }
    std::wstring text = SelectedText();
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (block) {
            memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        }
        CloseClipboard();
    }
    return DeleteSelection();
}

bool Document::DeleteForward() {
    if (HasSelection()) return DeleteSelection();
    Pos next = StepRight(caret_);
    if (next == caret_) return false; // at the document end
    DeleteRange(caret_, next);
    anchor_ = caret_;
    goalCol_ = -1;
    Touch();
    return true;
}

// ---- caret commands ----

Pos Document::StepRight(Pos p) const {
    if (p.col < LineLength(p.line)) return Pos{p.line, p.col + 1};
    if (p.line + 1 < LineCount()) return Pos{p.line + 1, 0};
    return p;
}

Pos Document::StepLeft(Pos p) const {
    if (p.col > 0) return Pos{p.line, p.col - 1};
    if (p.line > 0) return Pos{p.line - 1, LineLength(p.line - 1)};
    return p;
}

// One view row, keeping the view column of the first move of a series.
void Document::MoveRow(int delta) {
    Pos v = LogicalToView(caret_);
    if (goalCol_ < 0 || !goalIsView_) {
        goalCol_ = v.col;
        goalIsView_ = true;
    }
    int goal = goalCol_;
    int target = v.line + delta;
    if (target >= 0 && target < ViewRowCount()) {
        Pos start = ViewToLogical(Pos{target, 0});
        // On a row that continues on the next one, the row's end is the next row's start.
        bool continues = wrap_ > 0 && LogicalToView(start).line == target &&
                         (start.col / wrap_) + 1 < RowsOf(start.line);
        int col = goal;
        if (continues) col = std::min(col, wrap_ - 1);
        caret_ = ViewToLogical(Pos{target, col});
    }
    anchor_ = caret_;
}

// One logical line, keeping the column of the first move of a series; stays on the first/last line.
void Document::MoveLine(int delta) {
    if (goalCol_ < 0 || goalIsView_) {
        goalCol_ = caret_.col;
        goalIsView_ = false;
    }
    int target = caret_.line + delta;
    int col = ActiveProfile().lineMovesToStart ? 0 : goalCol_;
    if (target >= 0 && target < LineCount()) caret_ = Pos{target, std::min(col, LineLength(target))};
    anchor_ = caret_;
}

bool Document::Exec(int command, bool *changed) {
    bool didChange = false;
    bool vertical = false;
    switch (command) {
    case IdCharLeft:
        caret_ = HasSelection() ? SelStart() : StepLeft(caret_);
        anchor_ = caret_;
        break;
    case IdCharRight:
        caret_ = HasSelection() ? SelEnd() : StepRight(caret_);
        anchor_ = caret_;
        break;
    case IdLineStart:
        caret_ = anchor_ = Pos{caret_.line, 0};
        break;
    case IdLineEnd:
        caret_ = anchor_ = Pos{caret_.line, LineLength(caret_.line)};
        break;
    case IdDocStart:
        caret_ = anchor_ = Pos{0, 0};
        break;
    case IdDocEnd:
        caret_ = anchor_ = DocEnd();
        break;
    case IdSelectCharLeft:
        caret_ = StepLeft(caret_);
        keyboardSelection_ = true;
        break;
    case IdSelectCharRight:
        caret_ = StepRight(caret_);
        keyboardSelection_ = true;
        break;
    case IdSelectToLineEnd:
        caret_ = Pos{caret_.line, LineLength(caret_.line)};
        keyboardSelection_ = true;
        break;
    case IdEditSelectAll:
        anchor_ = Pos{0, 0};
        caret_ = DocEnd();
        keyboardSelection_ = true;
        break;
    case IdEditDelete:
        didChange = DeleteForward();
        break;
    case IdEditCut:
        didChange = Cut();
        break;
    case IdRowUp:
        MoveRow(-1);
        vertical = true;
        break;
    case IdRowDown:
        MoveRow(1);
        vertical = true;
        break;
    case IdPrevLogicalLine:
        MoveLine(-1);
        vertical = true;
        break;
    case IdNextLogicalLine:
        MoveLine(1);
        vertical = true;
        break;
    case IdEndSearch: // only the highlighting ends; caret and selection stay
        vertical = goalCol_ >= 0;
        break;
    default:
        if (changed) *changed = false;
        return false;
    }
    if (!vertical) goalCol_ = -1;
    if (changed) *changed = didChange;
    return true;
}

// ---- search ----

bool Document::Find(int flags, const std::wstring &pattern) {
    bool ignoreCase = ActiveProfile().findIgnoresCase && !(flags & MatchCaseFlag);
    const FindPattern &fp = CompiledPattern(pattern, (flags & SearchRegex) != 0, ignoreCase);
    if (!fp.Valid()) return false;
    bool forward = (flags & SearchForward) != 0;
    bool wrap = (flags & SearchWrap) != 0;
    int foundLine = -1, foundCol = 0, foundLen = 0;

    // The first match in `line` starting at or after `from` (an empty match at `skipEmptyAt`
    // passed over).
    auto firstFrom = [&](int line, int from, int skipEmptyAt) {
        const std::wstring &text = lines_[line].text;
        int s, n;
        while (from <= (int)text.size() && fp.SearchFrom(text, from, &s, &n)) {
            if (!(n == 0 && s == skipEmptyAt)) {
                foundLine = line, foundCol = s, foundLen = n;
                return true;
            }
            from = s + 1;
        }
        return false;
    };
    // The match in `line` with the latest start before `limit`.
    auto lastBefore = [&](int line, int limit) {
        const std::wstring &text = lines_[line].text;
        int from = 0, s, n;
        bool any = false;
        while (from < limit && from <= (int)text.size() && fp.SearchFrom(text, from, &s, &n) && s < limit) {
            foundLine = line, foundCol = s, foundLen = n;
            any = true;
            from = s + 1;
        }
        return any;
    };

    bool found = false;
    std::function<void()> search = [&] {
        if (forward) {
            for (int i = caret_.line; i < LineCount() && !found; ++i)
                found = i == caret_.line ? firstFrom(i, caret_.col, caret_.col) : firstFrom(i, 0, -1);
            for (int i = 0; wrap && i <= caret_.line && !found; ++i)
                found = firstFrom(i, 0, i == caret_.line ? caret_.col : -1);
        } else {
            for (int i = caret_.line; i >= 0 && !found; --i)
                found = lastBefore(i, i == caret_.line ? caret_.col : LineLength(i) + 1);
            for (int i = LineCount() - 1; wrap && i >= caret_.line && !found; --i)
                found = lastBefore(i, LineLength(i) + 1);
        }
    };
    int longest = 0;
    for (const Line &l : lines_) longest = std::max(longest, (int)l.text.size());
    if (longest > kShortLine)
        RunOnLargeStack(search);
    else
        search();
    if (!found) return false;
    anchor_ = Pos{foundLine, foundCol};
    caret_ = Pos{foundLine, foundCol + foundLen};
    goalCol_ = -1;
    keyboardSelection_ = false;
    return true;
}

} // namespace hostsim
