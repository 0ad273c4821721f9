#include "links/link_lines.h"

#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"
#include "host/held_text.h"
#include "host/host_editor.h"

namespace {

// Every character of a line from its start: the match is the whole logical line.
const wchar_t WholeLinePattern[] = L"^[^\\r\\n]+";

HostPoint LinePosition(long line)
{
    HostPoint position = {0, line};
    return position;
}

// The stamp at index `at` of the line's text into a LineUnits buffer.
int CopyStamp(const HeldText &text, size_t at, wchar_t *stamp)
{
    memcpy(stamp, text.Text() + at, StampLength * sizeof(wchar_t));
    stamp[StampLength] = 0;
    return 1;
}

} // namespace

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

int ReadLinkLine(long line, HeldText &text)
{
    text.Release();
    // An empty line has no match of its own: the one found is further down and does not count.
    if (!MatchesOnLine(line, WholeLinePattern) || NothingSelected())
        return 0;
    size_t size = GetSelectedText(NULL, 0); // NUL included
    wchar_t *units = size >= 2 && size - 1 <= HeldTextMaxUnits ? text.Allocate(size - 1) : NULL;
    if (!units)
        return 0;
    // The host writes at most `size` units, NUL included; the unit behind them stays 0.
    GetSelectedText(units, size);
    SetCaret(PosLogical, GetSelEnd(PosLogical));
    return 1;
}

int SelectLinkLine(long line)
{
    return MatchesOnLine(line, WholeLinePattern) && !NothingSelected();
}

int LinkLineHasShape(long line, int kind)
{
    HeldText text;
    return ReadLinkLine(line, text) && HasLinkShape(text.Text(), text.Length(), kind);
}

int ReadStampOnLine(long line, wchar_t *stamp)
{
    stamp[0] = 0;
    HeldText text;
    size_t at = 0;
    return ReadLinkLine(line, text) && FindStamp(text.Text(), text.Length(), 0, &at) &&
           CopyStamp(text, at, stamp);
}

int ReadQuotedStamp(long line, wchar_t *stamp)
{
    stamp[0] = 0;
    HeldText text;
    size_t at = 0;
    return ReadLinkLine(line, text) && FindLastQuotedStamp(text.Text(), text.Length(), &at) &&
           CopyStamp(text, at, stamp);
}

int ClassifyLinkLine()
{
    long line = CaretToLineStart();
    HeldText text;
    int kind = ReadLinkLine(line, text) ? ClassifyLinkText(text.Text(), text.Length()) : LineOther;
    SetCaret(PosLogical, LinePosition(line));
    return kind;
}
