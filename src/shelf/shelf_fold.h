// The shelf's folding and its scanners, inline: they are the hot loops of taking a notebook
// apart (shelf/shelf_index.cpp) and of searching it (shelf/shelf_answers.cpp). Folding makes
// letter case and the full-width and half-width forms one, unit for unit (FoldUnit in
// shelf/shelf_index.h tells which). The tables are built by the compiler, so two reading
// threads never set anything up. No Windows header.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/text_types.h"

// Eight units at a time with SSE2: always there on x64 (and for the native tests); the x86
// build targets processors without it, so there it is asked for at run time, and a plain
// loop does the work where it is missing.
#if defined(__SSE2__)
#include <emmintrin.h>
#define SHELF_SSE2 1
#define SHELF_VECTOR
#elif defined(__GNUC__) && defined(__i386__)
#include <emmintrin.h>
#define SHELF_SSE2 1
#define SHELF_VECTOR __attribute__((target("sse2")))
#endif

namespace shelf_fold {

// --- folding tables ----------------------------------------------------------------------

// Half-width katakana U+FF61-FF9F as their full-width forms, one for one.
constexpr uint16_t HalfWidthKana[0xFF9F - 0xFF61 + 1] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// Below U+0500: ASCII, Latin-1, Greek and Cyrillic capitals as lower case.
constexpr unsigned LowerOf(unsigned u)
{
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return u + 0x20;
    if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2)
        return u + 0x20;
    if (u == 0x386)
        return 0x3AC;
    if (u >= 0x388 && u <= 0x38A)
        return u + 0x25;
    if (u == 0x38C)
        return 0x3CC;
    if (u == 0x38E || u == 0x38F)
        return u + 0x3F;
    if (u >= 0x410 && u <= 0x42F)
        return u + 0x20;
    if (u >= 0x400 && u <= 0x40F)
        return u + 0x50;
    return u;
}

constexpr unsigned LowLimit = 0x500;
constexpr unsigned HighBase = 0xFF00;

// Built by the compiler: nothing to set up when two workers fold at once.
struct FoldTables {
    uint16_t low[LowLimit];
    uint16_t high[0x10000 - HighBase];
    constexpr FoldTables() : low(), high()
    {
        for (unsigned u = 0; u < LowLimit; ++u)
            low[u] = (uint16_t)LowerOf(u);
        for (unsigned u = HighBase; u < 0x10000; ++u) {
            unsigned folded = u;
            if (u >= 0xFF01 && u <= 0xFF5E)
                folded = LowerOf(u - 0xFEE0);
            else if (u >= 0xFF61 && u <= 0xFF9F)
                folded = HalfWidthKana[u - 0xFF61];
            high[u - HighBase] = (uint16_t)folded;
        }
    }
};
inline constexpr FoldTables Folds;

// Below 'A' and between the tables nothing folds but the full-width blank.
inline bool MayFold(unsigned u) { return (u - 'A') < (LowLimit - 'A') || u == 0x3000 || u >= HighBase; }

inline TextUnit Fold(TextUnit unit)
{
    unsigned u = (unsigned)unit;
    if (u < LowLimit)
        return (TextUnit)Folds.low[u];
    if (u >= HighBase)
        return (TextUnit)Folds.high[u - HighBase];
    return u == 0x3000 ? (TextUnit)' ' : unit;
}

// --- scanning ----------------------------------------------------------------------------

#if SHELF_SSE2
inline bool HasSse2()
{
#if defined(__SSE2__)
    return true;
#else
    return __builtin_cpu_supports("sse2");
#endif
}

#define SHELF_LOAD8(text) _mm_loadu_si128((const __m128i *)(text))
// The index of the first unit whose lane is set in `mask` (two bits a unit).
#define SHELF_FIRST_LANE(mask) ((size_t)__builtin_ctz((unsigned)(mask)) / 2)

// Each vector loop below stops at the block holding the first unit looked for (at that
// unit), or where fewer than eight units are left; the plain loop behind it goes on there.

SHELF_VECTOR inline size_t SkipPlainTextVector(const TextUnit *text, size_t from, size_t limit)
{
    const __m128i cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n'), quote = _mm_set1_epi16('"');
    const __m128i zero = _mm_setzero_si128();
    for (; from + 8 <= limit; from += 8) {
        __m128i x = SHELF_LOAD8(text + from);
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, cr), _mm_cmpeq_epi16(x, lf)),
                                   _mm_or_si128(_mm_cmpeq_epi16(x, quote), _mm_cmpeq_epi16(x, zero)));
        int mask = _mm_movemask_epi8(hit);
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}

SHELF_VECTOR inline size_t SkipUnfoldableVector(const TextUnit *text, size_t from, size_t limit)
{
    // Unsigned compares by saturating subtraction: a - b is 0 exactly when a <= b.
    const __m128i letterA = _mm_set1_epi16('A'), lowSpan = _mm_set1_epi16((short)(LowLimit - 1 - 'A'));
    const __m128i blank = _mm_set1_epi16(0x3000), high = _mm_set1_epi16((short)HighBase);
    const __m128i zero = _mm_setzero_si128();
    for (; from + 8 <= limit; from += 8) {
        __m128i x = SHELF_LOAD8(text + from);
        __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, letterA), lowSpan), zero);
        __m128i top = _mm_cmpeq_epi16(_mm_subs_epu16(high, x), zero);
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, top), _mm_cmpeq_epi16(x, blank)));
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}

SHELF_VECTOR inline size_t ScanUnitVector(const TextUnit *text, size_t from, size_t limit, TextUnit unit)
{
    const __m128i pattern = _mm_set1_epi16((short)unit);
    for (; from + 8 <= limit; from += 8) {
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(SHELF_LOAD8(text + from), pattern));
        if (mask)
            return from + SHELF_FIRST_LANE(mask);
    }
    return from;
}
#endif

// The first unit at or after `from` that ends a line, a field or may start a link (CR, LF,
// NUL, the double quote), or `limit`.
inline size_t SkipPlainText(const TextUnit *text, size_t from, size_t limit)
{
#if SHELF_SSE2
    if (HasSse2())
        from = SkipPlainTextVector(text, from, limit);
#endif
    for (; from < limit; ++from) {
        TextUnit c = text[from];
        if (c <= '"' && (c == '\r' || c == '\n' || c == '"' || c == 0))
            break;
    }
    return from;
}

// The first unit at or after `from` that folding may change, or `limit`.
inline size_t SkipUnfoldable(const TextUnit *text, size_t from, size_t limit)
{
#if SHELF_SSE2
    if (HasSse2())
        from = SkipUnfoldableVector(text, from, limit);
#endif
    while (from < limit && !MayFold((uint16_t)text[from]))
        ++from;
    return from;
}

// The first `unit` in [from, limit), or `limit`.
inline size_t ScanUnit(const TextUnit *text, size_t from, size_t limit, TextUnit unit)
{
    size_t p = from;
#if SHELF_SSE2
    if (HasSse2())
        p = ScanUnitVector(text, p, limit, unit);
#endif
    while (p < limit && text[p] != unit)
        ++p;
    return p;
}

} // namespace shelf_fold
