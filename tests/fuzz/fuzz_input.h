// The fuzzers' reading of their input: each byte below 0xF0 is one unit from a small alphabet
// of what matters to the plug-in's text (line breaks, the card mark, TAB, quotes, digits and
// a stamp's signs, Japanese of one and two bytes, a character the code page cannot hold, both
// halves of a surrogate pair, a lone half, NUL); a byte from 0xF0 up takes the next two bytes
// as any unit, low byte first. So short inputs reach the shapes, and every unit stays possible.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

#include "base/text_types.h"

namespace fuzz {

inline const std::u16string &Alphabet()
{
    static const char16_t halves[] = {0xD83D, 0xDE00, 0xD842, 0xDFB7, 0xD800, 0xDC00, 0};
    static const std::u16string units = u"@\r\n\t\"/():0123456789anc=pitx \\%ORVELPATH:C"
                                        u"表ソ能ｱé丂\u2028" + std::u16string(halves, 7);
    return units;
}

inline std::u16string Decode(const uint8_t *data, size_t size)
{
    const std::u16string &alphabet = Alphabet();
    std::u16string out;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0xF0) {
            out += alphabet[data[i] % alphabet.size()];
        } else if (i + 2 < size) {
            out += (char16_t)(data[i + 1] | (data[i + 2] << 8));
            i += 2;
        }
    }
    return out;
}

// Stops the run with the property that failed: libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            abort();                                                                           \
        }                                                                                      \
    } while (0)

} // namespace fuzz
