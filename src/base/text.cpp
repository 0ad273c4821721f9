// The system's ANSI code page for the bounded text helpers.
#include "base/text.h"

#include <windows.h>

namespace {

size_t SystemBytesOf(const TextUnit *text, size_t units)
{
    if (units == 0 || units > 0x7FFFFFFF)
        return 0;
    // No best fit: a look-alike would not give the character back, so it counts as not held.
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, (int)units, NULL, 0, NULL,
                                &usedDefault);
    return n <= 0 || usedDefault ? 0 : (size_t)n;
}

bool SystemIsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

} // namespace

const CodePage SystemCodePage = {SystemBytesOf, SystemIsLeadByte};
