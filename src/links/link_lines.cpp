#include "links/link_lines.h"

#include <wchar.h>

#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"

namespace {

const wchar_t StampLinePrefix[] = L"^\\Q";
const wchar_t StampLineSuffix[] = L"\\E";
const wchar_t PinTargetPrefix[] = L"^pin=.*?\"\\Q";
const wchar_t AnchorTargetPrefix[] = L"^anc=.*?\"\\Q";
const wchar_t ClosingSuffix[] = L"\\E\"";

// The line's last double-quoted field when it is a stamp: the opening quote, the stamp, the
// closing quote and nothing but unquoted text up to the line end. A title that itself holds a
// stamp stands further left and is not taken for the line's own.
const wchar_t LastQuotedStampPattern[] =
    L"\"\\d\\d\\d\\d/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)\"[^\"\\r\\n]*$";

void BuildTarget(wchar_t *buffer, size_t capacity, const wchar_t *prefix, const wchar_t *stamp,
                 const wchar_t *suffix)
{
    TextCopy(buffer, capacity, prefix);
    TextAppend(buffer, capacity, stamp);
    TextAppend(buffer, capacity, suffix);
}

// `text` begins with `prefix` and, right behind a stamp, ends with `suffix`.
int HasTargetShape(const wchar_t *text, const wchar_t *prefix, const wchar_t *suffix)
{
    size_t p = TextLength(prefix), s = TextLength(suffix);
    return TextLength(text) == p + StampLength + s && wcsncmp(text, prefix, p) == 0 &&
           IsStampShape(text + p, StampLength) && wcscmp(text + p + StampLength, suffix) == 0;
}

POINT LinePosition(long line)
{
    POINT position = {0, line};
    return position;
}

} // namespace

int IsStampShape(const wchar_t *text, size_t length)
{
    const char shape[] = "dddd/dd/dd(dd:dd:dd)";
    if (length != StampLength)
        return 0;
    for (size_t i = 0; i < StampLength; ++i) {
        bool digit = text[i] >= L'0' && text[i] <= L'9';
        if (shape[i] == 'd' ? !digit : text[i] != (wchar_t)shape[i])
            return 0;
    }
    return 1;
}

void BuildStampLineTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp)
{
    BuildTarget(buffer, capacity, StampLinePrefix, stamp, StampLineSuffix);
}

void BuildPinTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp)
{
    BuildTarget(buffer, capacity, PinTargetPrefix, stamp, ClosingSuffix);
}

void BuildAnchorTarget(wchar_t *buffer, size_t capacity, const wchar_t *stamp)
{
    BuildTarget(buffer, capacity, AnchorTargetPrefix, stamp, ClosingSuffix);
}

int IsJumpTarget(const wchar_t *pattern, int *pinForm)
{
    if (HasTargetShape(pattern, StampLinePrefix, StampLineSuffix)) {
        *pinForm = 0;
        return 1;
    }
    if (HasTargetShape(pattern, PinTargetPrefix, ClosingSuffix)) {
        *pinForm = 1;
        return 1;
    }
    return 0;
}

int BuildIndexLine(wchar_t *buffer, size_t capacity, const wchar_t *prefix, const wchar_t *title,
                   const wchar_t *path, const wchar_t *stamp)
{
    buffer[0] = 0;
    // prefix, TAB, path, two quotes, stamp and the NUL must fit whole, in units and in ANSI
    // bytes; the title gets the rest.
    size_t fixedUnits = TextLength(prefix) + 1 + TextLength(path) + 2 + TextLength(stamp) + 1;
    size_t fixedBytes = TextAnsiWidth(prefix, TextLength(prefix)) + 1 +
                        TextAnsiWidth(path, TextLength(path)) + 2 +
                        TextAnsiWidth(stamp, TextLength(stamp)) + 1;
    if (fixedUnits + 1 > capacity || fixedBytes + 1 > IndexLineBytes)
        return 0;
    size_t titleBytes = IndexLineBytes - fixedBytes;
    size_t titleUnits = TextFitLength(title, titleBytes);
    if (titleUnits > capacity - fixedUnits)
        titleUnits = TextWholeUnits(title, titleUnits, capacity - fixedUnits);
    TextCopy(buffer, capacity, prefix);
    size_t used = TextLength(buffer);
    TextCopyN(buffer + used, capacity - used, title, titleUnits);
    TextAppend(buffer, capacity, L"\t");
    TextAppend(buffer, capacity, path);
    TextAppend(buffer, capacity, L"\"");
    TextAppend(buffer, capacity, stamp);
    return TextAppend(buffer, capacity, L"\"");
}

void KeepFirstLine(wchar_t *text, size_t maxBytes)
{
    text[wcscspn(text, L"\r\n")] = 0;
    // A TAB would end the title where an index line's path begins; a blank is as wide.
    for (wchar_t *tab = wcschr(text, L'\t'); tab; tab = wcschr(tab + 1, L'\t'))
        *tab = L' ';
    text[TextFitLength(text, maxBytes)] = 0;
}

long CaretToLineStart()
{
    long line = GetCaret(PosLogical).y;
    SetCaret(PosLogical, LinePosition(line));
    return line;
}

int FindOnLine(long line, const wchar_t *pattern)
{
    return Find(FindForward, pattern) && GetCaret(PosLogical).y == line;
}

int MatchesOnLine(long line, const wchar_t *pattern)
{
    SetCaret(PosLogical, LinePosition(line));
    return FindOnLine(line, pattern);
}

int ReadWholeSelection(wchar_t *buffer, size_t capacity)
{
    buffer[0] = 0;
    if (capacity == 0 || NothingSelected())
        return 0;
    size_t length = ReadSelectionInto(buffer, capacity);
    if (length + 1 > capacity || TextLength(buffer, capacity) != length) {
        buffer[0] = 0; // cut, or a NUL character inside
        return 0;
    }
    return buffer[0] != 0;
}

int ReadStampOnLine(long line, wchar_t *stamp)
{
    stamp[0] = 0;
    if (!FindOnLine(line, StampPattern) || !ReadWholeSelection(stamp, LineUnits))
        return 0;
    return IsStampShape(stamp, TextLength(stamp));
}

int ReadQuotedStamp(long line, wchar_t *stamp)
{
    stamp[0] = 0;
    if (!MatchesOnLine(line, LastQuotedStampPattern))
        return 0;
    // From the field's opening quote, the first stamp is the field itself.
    SetCaret(PosLogical, GetSelStart(PosLogical));
    return ReadStampOnLine(line, stamp);
}

int ClassifyLinkLine()
{
    static const struct {
        const wchar_t *pattern;
        int kind;
    } Kinds[] = {
        {AnchorIndexLinePattern, LineAnchorIndex},
        {AnchorLinePattern, LineAnchor},
        {AnchorCardTitlePattern, LineAnchorCard},
        {PinIndexLinePattern, LinePinIndex},
        {PinLinePattern, LinePin},
        {PlainIndexLinePattern, LinePlainIndex},
    };
    long line = CaretToLineStart();
    int kind = LineOther;
    for (const auto &row : Kinds) {
        if (MatchesOnLine(line, row.pattern)) {
            kind = row.kind;
            break;
        }
    }
    SetCaret(PosLogical, LinePosition(line));
    return kind;
}
