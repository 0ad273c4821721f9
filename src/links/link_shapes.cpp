#include "links/link_shapes.h"

#include "base/text_core.h"

namespace {

const TextUnit StampLinePrefix[] = UNIT_TEXT("^\\Q");
const TextUnit StampLineSuffix[] = UNIT_TEXT("\\E");
const TextUnit PinTargetPrefix[] = UNIT_TEXT("^pin=.*?\"\\Q");
const TextUnit AnchorTargetPrefix[] = UNIT_TEXT("^anc=.*?\"\\Q");
const TextUnit ClosingSuffix[] = UNIT_TEXT("\\E\"");

// Each kind's shape: the letters it starts with, then each separator behind at least one
// character; `trailing` asks for at least one character more behind the last one.
const struct {
    int kind;
    const TextUnit *prefix;
    const char *separators;
    bool trailing;
} Shapes[] = {
    {LineAnchorIndex, AnchorPrefix, "\t\"\"", false},
    {LineAnchor, AnchorPrefix, "\"\"", false},
    {LineAnchorCard, AnchorPrefix, "", true},
    {LinePinIndex, PinPrefix, "\t\"\"", false},
    {LinePin, PinPrefix, "\"\"", false},
    {LinePlainIndex, UNIT_TEXT(""), "\t\"\"", false},
};

bool IsLineBreak(TextUnit c) { return c == '\r' || c == '\n'; }

// Units of the line: up to its first line break.
size_t LineUnitsOf(const TextUnit *line, size_t units)
{
    size_t n = 0;
    while (n < units && !IsLineBreak(line[n]))
        ++n;
    return n;
}

// Index of the first `ch` at or after `from`, or `units` when there is none.
size_t FindUnit(const TextUnit *line, size_t units, size_t from, TextUnit ch)
{
    while (from < units && line[from] != ch)
        ++from;
    return from;
}

bool StartsWith(const TextUnit *line, size_t units, const TextUnit *prefix, size_t *length)
{
    size_t n = TextLength(prefix);
    if (n > units)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (line[i] != prefix[i])
            return false;
    *length = n;
    return true;
}

void BuildTarget(TextUnit *buffer, size_t capacity, const TextUnit *prefix, const TextUnit *stamp,
                 const TextUnit *suffix)
{
    TextCopy(buffer, capacity, prefix);
    TextAppend(buffer, capacity, stamp);
    TextAppend(buffer, capacity, suffix);
}

bool SameText(const TextUnit *a, const TextUnit *b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// `text` begins with `prefix` and, right behind a stamp, ends with `suffix`.
int HasTargetShape(const TextUnit *text, const TextUnit *prefix, const TextUnit *suffix)
{
    size_t p = TextLength(prefix), s = TextLength(suffix);
    return TextLength(text) == p + StampLength + s && SameText(text, prefix, p) &&
           IsStampShape(text + p, StampLength) && SameText(text + p + StampLength, suffix, s + 1);
}

} // namespace

int HasLinkShape(const TextUnit *line, size_t units, int kind)
{
    units = LineUnitsOf(line, units);
    for (const auto &shape : Shapes) {
        if (shape.kind != kind)
            continue;
        size_t at = 0;
        if (!StartsWith(line, units, shape.prefix, &at))
            return 0;
        // The earliest separator behind at least one character leaves the most room for the
        // rest, so it matches whenever any choice does.
        for (const char *sep = shape.separators; *sep; ++sep) {
            at = FindUnit(line, units, at + 1, (TextUnit)*sep);
            if (at >= units)
                return 0;
            ++at;
        }
        return !shape.trailing || at < units;
    }
    return 0;
}

int ClassifyLinkText(const TextUnit *line, size_t units)
{
    for (const auto &shape : Shapes)
        if (HasLinkShape(line, units, shape.kind))
            return shape.kind;
    return LineOther;
}

int IsIndexLineKind(int kind) { return kind == LineAnchorIndex || kind == LinePinIndex || kind == LinePlainIndex; }

int FindLastQuotedStamp(const TextUnit *line, size_t units, size_t *at)
{
    units = LineUnitsOf(line, units);
    size_t last = units;
    while (last > 0 && line[last - 1] != '"')
        --last;
    // `last` is one past the closing quote; the opening one stands a stamp's length before it.
    if (last < StampLength + 2 || line[last - StampLength - 2] != '"')
        return 0;
    size_t stamp = last - StampLength - 1;
    if (!IsStampShape(line + stamp, StampLength))
        return 0;
    *at = stamp;
    return 1;
}

int FindStamp(const TextUnit *line, size_t units, size_t from, size_t *at)
{
    units = LineUnitsOf(line, units);
    for (size_t i = from; i + StampLength <= units; ++i) {
        if (IsStampShape(line + i, StampLength)) {
            *at = i;
            return 1;
        }
    }
    return 0;
}

int SplitIndexLine(const TextUnit *line, size_t units, IndexLineFields *parts)
{
    units = LineUnitsOf(line, units);
    size_t tab = FindUnit(line, units, 0, '\t');
    if (tab >= units)
        return 0;
    size_t quote = FindUnit(line, units, tab + 2, '"');
    if (quote >= units)
        return 0;
    parts->tab = tab;
    parts->path = tab + 1;
    parts->pathUnits = quote - parts->path;
    parts->stamp = 0;
    parts->hasStamp = FindStamp(line, units, quote, &parts->stamp);
    return 1;
}

void BuildStampLineTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp)
{
    BuildTarget(buffer, capacity, StampLinePrefix, stamp, StampLineSuffix);
}

void BuildPinTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp)
{
    BuildTarget(buffer, capacity, PinTargetPrefix, stamp, ClosingSuffix);
}

void BuildAnchorTarget(TextUnit *buffer, size_t capacity, const TextUnit *stamp)
{
    BuildTarget(buffer, capacity, AnchorTargetPrefix, stamp, ClosingSuffix);
}

int IsJumpTarget(const TextUnit *pattern, int *pinForm)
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

int BuildIndexLine(const CodePage &codePage, TextUnit *buffer, size_t capacity, const TextUnit *prefix,
                   const TextUnit *title, const TextUnit *path, const TextUnit *stamp)
{
    buffer[0] = 0;
    // prefix, TAB, path, two quotes, stamp and the NUL must fit whole, in units and in ANSI
    // bytes; the title gets the rest.
    size_t fixedUnits = TextLength(prefix) + 1 + TextLength(path) + 2 + TextLength(stamp) + 1;
    size_t fixedBytes = TextAnsiWidth(codePage, prefix, TextLength(prefix)) + 1 +
                        TextAnsiWidth(codePage, path, TextLength(path)) + 2 +
                        TextAnsiWidth(codePage, stamp, TextLength(stamp)) + 1;
    if (fixedUnits + 1 > capacity || fixedBytes + 1 > IndexLineBytes)
        return 0;
    size_t titleBytes = IndexLineBytes - fixedBytes;
    size_t titleUnits = TextFitLength(codePage, title, titleBytes);
    if (titleUnits > capacity - fixedUnits)
        titleUnits = TextWholeUnits(title, titleUnits, capacity - fixedUnits);
    // A line without a character before its TAB is of no link kind: it could not be followed.
    if (titleUnits == 0 && title[0] != 0)
        return 0;
    TextCopy(buffer, capacity, prefix);
    size_t used = TextLength(buffer);
    TextCopyN(buffer + used, capacity - used, title, titleUnits);
    TextAppend(buffer, capacity, UNIT_TEXT("\t"));
    TextAppend(buffer, capacity, path);
    TextAppend(buffer, capacity, UNIT_TEXT("\""));
    TextAppend(buffer, capacity, stamp);
    return TextAppend(buffer, capacity, UNIT_TEXT("\""));
}

void KeepFirstLine(const CodePage &codePage, TextUnit *text, size_t maxBytes)
{
    size_t end = 0;
    while (text[end] != 0 && !IsLineBreak(text[end]))
        ++end;
    text[end] = 0;
    // A TAB would end the title where an index line's path begins; a blank is as wide.
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\t')
            text[i] = ' ';
    text[TextFitLength(codePage, text, maxBytes)] = 0;
}
