#include "base/path_shapes.h"

#include "base/text_core.h"

int EndsInBackslash(const TextUnit *path)
{
    size_t length = TextLength(path);
    return length > 0 && path[length - 1] == '\\';
}

int IsFullPath(const TextUnit *path)
{
    if (path[0] == '\\' && path[1] == '\\')
        return path[2] != 0;
    // Short-circuiting stops at the NUL of a short path.
    return path[0] && path[1] == ':' && path[2] == '\\';
}

namespace {

bool IsSeparator(TextUnit c) { return c == '\\' || c == '/'; }

TextUnit Upper(TextUnit c) { return c >= 'a' && c <= 'z' ? (TextUnit)(c - 'a' + 'A') : c; }

// 1 when the `count` units at `text` are `word` (upper case ASCII), ignoring case.
bool SameWord(const TextUnit *text, size_t count, const char *word)
{
    size_t i = 0;
    for (; i < count && word[i]; ++i)
        if (Upper(text[i]) != (TextUnit)word[i])
            return false;
    return i == count && !word[i];
}

// The digits Windows takes after COM and LPT: 1-9 and the superscripts ¹ ² ³.
bool IsPortDigit(TextUnit c) { return (c >= '1' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// 1 when the last component of `path` is a reserved device name as Windows reads it: the
// name before its first dot or colon, trailing blanks dropped.
bool NamesReservedDevice(const TextUnit *path)
{
    const TextUnit *name = path;
    for (const TextUnit *p = path; *p; ++p)
        if (IsSeparator(*p) || (*p == ':' && p == path + 1))
            name = p + 1; // a drive's "C:" is no part of the name
    size_t end = 0;
    while (name[end] && name[end] != '.' && name[end] != ':')
        ++end;
    while (end > 0 && name[end - 1] == ' ')
        --end;
    if (end == 3)
        return SameWord(name, 3, "CON") || SameWord(name, 3, "PRN") || SameWord(name, 3, "AUX") ||
               SameWord(name, 3, "NUL");
    if (end == 4)
        return (SameWord(name, 3, "COM") || SameWord(name, 3, "LPT")) && IsPortDigit(name[3]);
    return (end == 6 && SameWord(name, 6, "CONIN$")) || (end == 7 && SameWord(name, 7, "CONOUT$"));
}

bool IsDriveRoot(const TextUnit *path)
{
    return Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z' && path[1] == ':' && IsSeparator(path[2]);
}

} // namespace

PathReach ReachOf(const TextUnit *path)
{
    if (path[0] == '\\' && path[1] == '?' && path[2] == '?' && path[3] == '\\')
        return PathDevice; // the object manager's own name space
    if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        if ((path[2] == '?' || path[2] == '.') && (IsSeparator(path[3]) || !path[3])) {
            const TextUnit *rest = path + 4;
            if (path[2] == '?' && path[3]) {
                if (SameWord(rest, 3, "UNC") && IsSeparator(rest[3]))
                    return PathNetwork;
                if (IsDriveRoot(rest))
                    return NamesReservedDevice(rest) ? PathDevice : PathLocal;
            }
            return PathDevice;
        }
        return PathNetwork;
    }
    return path[0] && NamesReservedDevice(path) ? PathDevice : PathLocal;
}
