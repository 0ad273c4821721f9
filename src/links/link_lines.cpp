#include "links/link_lines.h"

#include <ctype.h>
#include <string.h>

#include "base/plugin_state.h"
#include "base/text.h"
#include "host/host_editor.h"

namespace {

const char StampLinePrefix[] = "^\\Q";
const char StampLineSuffix[] = "\\E";
const char PinTargetPrefix[] = "^pin=.*?\"\\Q";
const char AnchorTargetPrefix[] = "^anc=.*?\"\\Q";
const char ClosingSuffix[] = "\\E\"";

// The line's last double-quoted field when it is a stamp: the opening quote, the stamp, the
// closing quote and nothing but unquoted text up to the line end. A title that itself holds a
// stamp stands further left and is not taken for the line's own.
const char LastQuotedStampPattern[] =
    "\"\\d\\d\\d\\d/\\d\\d/\\d\\d\\(\\d\\d:\\d\\d:\\d\\d\\)\"[^\"\\r\\n]*$";

void BuildTarget(char *buffer, size_t capacity, const char *prefix, const char *stamp,
                 const char *suffix)
{
    TextCopy(buffer, capacity, prefix);
    TextAppend(buffer, capacity, stamp);
    TextAppend(buffer, capacity, suffix);
}

// `text` begins with `prefix` and, right behind a stamp, ends with `suffix`.
int HasTargetShape(const char *text, const char *prefix, const char *suffix)
{
    size_t p = strlen(prefix), s = strlen(suffix);
    return strlen(text) == p + StampLength + s && strncmp(text, prefix, p) == 0 &&
           IsStampShape(text + p, StampLength) && strcmp(text + p + StampLength, suffix) == 0;
}

POINT LinePosition(long line)
{
    POINT position = {0, line};
    return position;
}

} // namespace

int IsStampShape(const char *text, size_t length)
{
    const char shape[] = "dddd/dd/dd(dd:dd:dd)";
    if (length != StampLength)
        return 0;
    for (size_t i = 0; i < StampLength; ++i) {
        if (shape[i] == 'd' ? !isdigit((unsigned char)text[i]) : text[i] != shape[i])
            return 0;
    }
    return 1;
}

void BuildStampLineTarget(char *buffer, size_t capacity, const char *stamp)
{
    BuildTarget(buffer, capacity, StampLinePrefix, stamp, StampLineSuffix);
}

void BuildPinTarget(char *buffer, size_t capacity, const char *stamp)
{
    BuildTarget(buffer, capacity, PinTargetPrefix, stamp, ClosingSuffix);
}

void BuildAnchorTarget(char *buffer, size_t capacity, const char *stamp)
{
    BuildTarget(buffer, capacity, AnchorTargetPrefix, stamp, ClosingSuffix);
}

int IsJumpTarget(const char *pattern, int *pinForm)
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

int BuildIndexLine(char *buffer, size_t capacity, const char *prefix, const char *title,
                   const char *path, const char *stamp)
{
    buffer[0] = '\0';
    // prefix, TAB, path, two quotes, stamp and the NUL must fit whole; the title gets the rest.
    size_t fixed = strlen(prefix) + 1 + strlen(path) + 2 + strlen(stamp) + 1;
    if (fixed + 1 > capacity)
        return 0;
    TextCopy(buffer, capacity, prefix);
    TextCopyN(buffer + strlen(buffer), capacity - strlen(buffer), title,
              TextFitLength(title, capacity - fixed));
    TextAppend(buffer, capacity, "\t");
    TextAppend(buffer, capacity, path);
    TextAppend(buffer, capacity, "\"");
    TextAppend(buffer, capacity, stamp);
    return TextAppend(buffer, capacity, "\"");
}

void KeepFirstLine(char *text, size_t maxBytes)
{
    // CR and LF are never the second byte of a double-byte character, so a plain search finds
    // only real line ends.
    text[strcspn(text, "\r\n")] = '\0';
    size_t length = TextFitLength(text, maxBytes);
    // A text read into a full buffer may end on a lead byte whose trail byte was left out.
    if (length > 0 && IsDBCSLeadByte((BYTE)text[length - 1]) && TextIsCharStart(text, length - 1))
        --length;
    text[length] = '\0';
}

long CaretToLineStart()
{
    long line = GetCaret(PosLogical).y;
    SetCaret(PosLogical, LinePosition(line));
    return line;
}

int FindOnLine(long line, const char *pattern)
{
    return Find(FindForward, pattern) && GetCaret(PosLogical).y == line;
}

int MatchesOnLine(long line, const char *pattern)
{
    SetCaret(PosLogical, LinePosition(line));
    return FindOnLine(line, pattern);
}

int ReadWholeSelection(char *buffer, size_t capacity)
{
    buffer[0] = '\0';
    if (NothingSelected())
        return 0;
    int size = GetSelectedText(NULL, 0); // NUL included
    if ((size_t)size > capacity)
        return 0;
    GetSelectedText(buffer, size);
    buffer[size - 1] = '\0';
    return buffer[0] != '\0';
}

int ReadStampOnLine(long line, char *stamp)
{
    stamp[0] = '\0';
    if (!FindOnLine(line, StampPattern) || !ReadWholeSelection(stamp, LineBytes))
        return 0;
    return IsStampShape(stamp, strlen(stamp));
}

int ReadQuotedStamp(long line, char *stamp)
{
    stamp[0] = '\0';
    if (!MatchesOnLine(line, LastQuotedStampPattern))
        return 0;
    // From the field's opening quote, the first stamp is the field itself.
    SetCaret(PosLogical, GetSelStart(PosLogical));
    return ReadStampOnLine(line, stamp);
}

int ClassifyLinkLine()
{
    static const struct {
        const char *pattern;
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
