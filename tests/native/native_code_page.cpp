/*
 * Measures UTF-16 text in CP932 bytes and compares path prefixes without calling Windows. The
 * first use of Table() asks iconv once for the size of each 16-bit unit; after that, measuring is
 * one lookup per unit. Cp932() hands out the measuring and lead-byte functions together and builds
 * the table beforehand. The prefix comparison uses none of this, only the ASCII fold.
 */
#include "native_code_page.h"

#include <iconv.h>
#include <stdlib.h>

namespace {

// Bytes of each BMP unit in CP932; 0 where the code page has no such character.
struct Cp932Table {
    unsigned char bytes[0x10000];
    Cp932Table()
    {
        iconv_t convert = iconv_open("CP932", "UTF-16LE");
        if (convert == (iconv_t)-1)
            abort(); // glibc's converter is part of every Debian libc
        for (unsigned u = 0; u < 0x10000; ++u) {
            bytes[u] = 0;
            if (u < 0x80) {
                bytes[u] = 1;
                continue;
            }
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            char in[2] = {(char)(u & 0xFF), (char)(u >> 8)};
            char out[8];
            char *inp = in, *outp = out;
            size_t inLeft = 2, outLeft = sizeof out;
            // Puts the converter back in its initial state, so a unit that failed cannot affect
            // the next one.
            iconv(convert, NULL, NULL, NULL, NULL);
            // The size is the space used up: 表 leaves 6 of the 8 bytes, so its entry is 2.
            if (iconv(convert, &inp, &inLeft, &outp, &outLeft) != (size_t)-1 && inLeft == 0)
                bytes[u] = (unsigned char)(sizeof out - outLeft);
        }
        iconv_close(convert);
    }
};

const Cp932Table &Table()
{
    static const Cp932Table table;
    return table;
}

size_t Cp932BytesOf(const TextUnit *text, size_t units)
{
    const Cp932Table &table = Table();
    size_t total = 0;
    for (size_t i = 0; i < units; ++i) {
        // One unit without an entry, such as either half of a surrogate pair, makes the whole
        // result 0, not a partial sum.
        unsigned char n = table.bytes[(unsigned)text[i]];
        if (n == 0)
            return 0;
        total += n;
    }
    return total;
}

bool Cp932IsLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TextUnit FoldAscii(TextUnit c)
{
    return c >= 'a' && c <= 'z' ? (TextUnit)(c - 'a' + 'A') : c;
}

} // namespace

const CodePage &Cp932()
{
    static const CodePage codePage = {Cp932BytesOf, Cp932IsLeadByte};
    Table();
    return codePage;
}

int SamePrefixIgnoringCase(const TextUnit *path, const TextUnit *prefix, size_t count)
{
    if (count == 0)
        return 0;
    for (size_t i = 0; i < count; ++i) {
        if (path[i] == 0 || FoldAscii(path[i]) != FoldAscii(prefix[i]))
            return 0;
    }
    return 1;
}
