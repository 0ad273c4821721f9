#include "shelf/shelf_decode.h"

#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum : size_t { LargestFile = 256u << 20 };

inline bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// ASCII runs from in[*i] on into out[*o], eight bytes a step (most of a notebook's stamps,
// marks and paths), up to the first eight that hold a byte above 0x7F.
inline void CopyAsciiRun(const unsigned char *in, size_t size, TextUnit *out, size_t *i, size_t *o)
{
    while (*i + 8 <= size) {
        uint64_t word;
        memcpy(&word, in + *i, 8);
        if (word & 0x8080808080808080ull)
            return;
        for (int k = 0; k < 8; ++k)
            out[*o + k] = in[*i + k];
        *i += 8;
        *o += 8;
    }
}

// Strict UTF-8 into `out` (room for `size` units: UTF-8 never takes more units than bytes).
// 0 on the first ill-formed sequence (overlong forms, encoded surrogates and anything past
// U+10FFFF among them); *multi tells whether any multi-byte sequence was seen.
int DecodeStrictUtf8(const unsigned char *in, size_t size, TextUnit *out, size_t *units, int *multi)
{
    size_t i = 0, o = 0;
    int sawMulti = 0;
    while (i < size) {
        CopyAsciiRun(in, size, out, &i, &o);
        if (i >= size)
            break;
        unsigned char b = in[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        sawMulti = 1;
        unsigned lo = 0x80, hi = 0xBF;
        size_t need;
        uint32_t code;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            code = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            code = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return 0;
        }
        if (size - i - 1 < need)
            return 0;
        unsigned char c = in[i + 1];
        if (c < lo || c > hi)
            return 0;
        code = (code << 6) | (c & 0x3F);
        for (size_t k = 2; k <= need; ++k) {
            c = in[i + k];
            if (c < 0x80 || c > 0xBF)
                return 0;
            code = (code << 6) | (c & 0x3F);
        }
        i += need + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out[o++] = (TextUnit)(0xD800 + (code >> 10));
            out[o++] = (TextUnit)(0xDC00 + (code & 0x3FF));
        } else {
            out[o++] = (TextUnit)code;
        }
    }
    *units = o;
    *multi = sawMulti;
    return 1;
}

// Code page 932 as the system reads it, made once: each single byte and each pair of a lead
// byte and a trail byte the code page maps; NoUnit where it maps none, which leaves a file to
// the system's own conversion (its default character).
const TextUnit NoUnit = 0xFFFF;
struct Cp932Table {
    TextUnit single[256];
    unsigned char rowOf[256]; // the row of a lead byte
    TextUnit rows[60][256];
    int asciiSame; // 0x00-0x7F read as themselves
};
// Made by the first thread that needs it, on the heap (a table in the module would take room
// in the file); freed with the shelf.
Cp932Table *volatile Cp932;

const Cp932Table *Cp932Once()
{
    Cp932Table *ready = Cp932;
    if (ready)
        return ready;
    Cp932Table *table = (Cp932Table *)malloc(sizeof(Cp932Table));
    if (!table)
        return NULL;
    unsigned char row = 0;
    for (int b = 0; b < 256; ++b) {
        char byte = (char)b;
        TextUnit unit = NoUnit;
        table->rowOf[b] = 0;
        if (IsCp932Lead((unsigned char)b)) {
            table->rowOf[b] = row;
            for (int t = 0; t < 256; ++t) {
                char pair[2] = {byte, (char)t};
                TextUnit two[2];
                table->rows[row][t] = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, two, 2) == 1 ? two[0] : NoUnit;
            }
            ++row;
        } else if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, &byte, 1, &unit, 1) != 1) {
            unit = NoUnit;
        }
        table->single[b] = unit;
    }
    table->asciiSame = 1;
    for (int b = 0; b < 0x80; ++b)
        table->asciiSame &= table->single[b] == b;
    ready = (Cp932Table *)InterlockedCompareExchangePointer((PVOID volatile *)&Cp932, table, NULL);
    if (ready) {
        free(table); // another thread made it first
        return ready;
    }
    return table;
}

// Code page 932 into `out` (room for `size` units); a lead byte with nothing behind it at the
// very end is left out, as the host does when it reads such a file.
size_t DecodeCp932(const unsigned char *in, size_t size, TextUnit *out)
{
    const Cp932Table *table = Cp932Once();
    size_t i = 0, o = 0;
    int mapped = table != NULL;
    while (mapped && i < size) {
        if (table->asciiSame) {
            CopyAsciiRun(in, size, out, &i, &o);
            if (i >= size)
                break;
        }
        unsigned char b = in[i];
        TextUnit unit;
        if (IsCp932Lead(b)) {
            if (i + 1 == size)
                return o; // the lone lead byte at the end
            unit = table->rows[table->rowOf[b]][in[i + 1]];
            i += 2;
        } else {
            unit = table->single[b];
            ++i;
        }
        if (unit == NoUnit) {
            mapped = 0;
            break;
        }
        out[o++] = unit;
    }
    if (mapped)
        return o;
    // A byte the code page maps to no character: the whole file as the system reads it.
    i = 0;
    while (i < size)
        i += IsCp932Lead(in[i]) ? 2 : 1;
    if (i > size)
        --size;
    if (size == 0)
        return 0;
    int n = MultiByteToWideChar(932, 0, (const char *)in, (int)size, out, (int)size);
    return n > 0 ? (size_t)n : 0;
}
} // namespace

int DecodeShelfFile(const unsigned char *bytes, size_t size, TextUnit **text, size_t *units)
{
    *text = NULL;
    *units = 0;
    if (size > LargestFile)
        return 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        size_t n = (size - 2) / 2;
        TextUnit *out = (TextUnit *)malloc((n + 1) * sizeof(TextUnit));
        if (!out)
            return 0;
        memcpy(out, bytes + 2, n * sizeof(TextUnit));
        out[n] = 0;
        *text = out;
        *units = n;
        return 1;
    }
    TextUnit *out = (TextUnit *)malloc((size + 1) * sizeof(TextUnit));
    if (!out)
        return 0;
    size_t n = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // Marked as UTF-8: taken as such whatever it holds (an ill-formed byte becomes U+FFFD,
        // as the system converts it).
        int multi = 0;
        if (!DecodeStrictUtf8(bytes + 3, size - 3, out, &n, &multi)) {
            int got = MultiByteToWideChar(CP_UTF8, 0, (const char *)bytes + 3, (int)(size - 3), out, (int)size);
            n = got > 0 ? (size_t)got : 0;
        }
    } else {
        int multi = 0;
        // Well-formed UTF-8 holding no multi-byte sequence is ASCII, which code page 932 reads
        // alike unit for unit: what the strict decoding wrote stands.
        if (!DecodeStrictUtf8(bytes, size, out, &n, &multi))
            n = DecodeCp932(bytes, size, out);
    }
    out[n] = 0;
    *text = out; // the index gives back the room left over
    *units = n;
    return 1;
}

int ReadShelfFile(const TextUnit *path, unsigned char **buffer, size_t *room, size_t *size)
{
    *size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER length;
    int ok = GetFileSizeEx(file, &length) && length.QuadPart >= 0 && (uint64_t)length.QuadPart <= LargestFile;
    size_t bytes = ok ? (size_t)length.QuadPart : 0;
    // Grown to the file's size exactly: the largest notebook sets the thread's buffer.
    if (ok && bytes + 1 > *room) {
        unsigned char *grown = (unsigned char *)realloc(*buffer, bytes + 1);
        if (grown) {
            *buffer = grown;
            *room = bytes + 1;
        } else {
            ok = 0;
        }
    }
    size_t got = 0;
    while (ok && got < bytes) {
        DWORD read = 0;
        if (!ReadFile(file, *buffer + got, (DWORD)(bytes - got), &read, NULL))
            ok = 0;
        else if (read == 0)
            break; // the file grew shorter since its size was asked: what is there is taken
        got += read;
    }
    CloseHandle(file);
    *size = got;
    return ok;
}

void ReleaseShelfDecoding()
{
    free(Cp932); // no reading thread is left to use it
    Cp932 = NULL;
}
