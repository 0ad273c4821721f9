// A notebook's file as the shelf reads it: each encoding by its mark or its bytes, and code
// page 932 exactly as the system reads it.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "shelf/shelf_decode.h"

namespace {

std::wstring Decoded(const std::string &bytes, int *ok = nullptr)
{
    TextUnit *text = nullptr;
    size_t units = 99;
    int result = DecodeShelfFile((const unsigned char *)bytes.data(), bytes.size(), &text, &units);
    if (ok)
        *ok = result;
    std::wstring out = text ? std::wstring(text, units) : std::wstring(L"(null)");
    if (text && text[units] != 0)
        out += L"(no NUL)";
    free(text);
    return out;
}

std::string Utf16Bytes(const std::wstring &text) { return std::string((const char *)text.data(), text.size() * 2); }

// The system's own reading of bytes in code page 932: what a file that is no UTF-8 must give.
std::wstring SystemCp932(const std::string &bytes)
{
    std::wstring out(bytes.size(), L'\0');
    int n = MultiByteToWideChar(932, 0, bytes.data(), (int)bytes.size(), &out[0], (int)out.size());
    out.resize(n > 0 ? n : 0);
    return out;
}

} // namespace

TEST(ShelfDecode, EachEncodingGivesTheTextItHolds)
{
    const std::wstring japanese = L"@\r\n2024/01/02(03:04:05)\r\n表ソ能 😀𠮷é\r\n";
    struct Case {
        const char *name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + harness::Utf8(japanese), japanese},
        {"UTF-16LE with BOM", "\xFF\xFE" + Utf16Bytes(japanese), japanese},
        {"UTF-16LE, odd last byte left out", "\xFF\xFE" + Utf16Bytes(L"表ソ") + "x", L"表ソ"},
        {"UTF-8 without BOM", harness::Utf8(japanese), japanese},
        // ASCII read as code page 932 is the same text, the backslash and tilde included
        {"ASCII", "C:\\memo\\a~b.stk\t\"x\"", L"C:\\memo\\a~b.stk\t\"x\""},
        // narrow literals here are code page 932: the second byte of each is 0x5C
        {"CP932 with 0x5C second bytes", "表ソ能\\", L"表ソ能\\"},
        {"CP932 lead byte at the end left out", std::string("表") + "\x95", L"表"},
        {"CP932 lone lead byte", "\x95", L""},
        // a well-formed sequence first, then a half-width katakana byte: all of it is CP932
        {"invalid UTF-8 after a valid sequence", "\xC3\xA9\xB1", L"\xFF83\xFF69\xFF71"},
        {"empty", "", L""},
        {"BOM alone (UTF-8)", "\xEF\xBB\xBF", L""},
        {"BOM alone (UTF-16LE)", "\xFF\xFE", L""},
        // the edges of well-formed UTF-8
        {"U+0080", "a\xC2\x80", L"a\x0080"},
        {"U+07FF U+0800", "\xDF\xBF\xE0\xA0\x80", L"\x07FF\x0800"},
        {"U+D7FF U+E000", "\xED\x9F\xBF\xEE\x80\x80", L"\xD7FF\xE000"},
        {"U+FFFF U+10000", "\xEF\xBF\xBF\xF0\x90\x80\x80", L"\xFFFF\xD800\xDC00"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
        {"NUL is text", std::string("\0\xE8\xA1\xA8", 4), std::wstring(L"\0表", 2)},
    };
    for (const Case &c : cases) {
        int ok = 0;
        EXPECT_EQ(Decoded(c.bytes, &ok), c.expected) << c.name;
        EXPECT_EQ(ok, 1) << c.name;
    }
}

TEST(ShelfDecode, IllFormedUtf8IsReadAsCp932)
{
    // Each would decode to some character in a lax decoder; none is UTF-8.
    const char *const bytes[] = {
        "ab\xC0\xAF",             // overlong "/"
        "ab\xC1\xBF",             // overlong
        "\xE0\x80\xAF",           // overlong in three bytes
        "\xF0\x80\x80\xAF",       // overlong in four bytes
        "\xED\xA0\x80",           // an encoded surrogate
        "\xED\xBF\xBF",           // an encoded surrogate
        "\xF4\x90\x80\x80",       // past U+10FFFF
        "\xF5\x80\x80\x80",       // no such lead byte
        "\xE8\xA1",               // cut short at the end
        "\xE8\xA1\xA8\x80",       // a lone continuation byte
        "\xE8\x41\xA8",           // a continuation byte missing in the middle
    };
    for (const char *b : bytes) {
        std::string s(b);
        std::wstring expected = SystemCp932(s);
        EXPECT_EQ(Decoded(s), expected) << "bytes " << s.size();
        EXPECT_NE(expected.size(), 0u);
    }
    // the lead byte left at the end after a whole double-byte character
    EXPECT_EQ(Decoded("\xE8\xA1\xE8"), SystemCp932("\xE8\xA1"));
}

TEST(ShelfDecode, Cp932IsReadAsTheSystemReadsIt)
{
    // every pair and single byte the code page maps, with the bytes that look like ASCII in
    // second place (0x5C, 0x7E) among them, then the same with one pair it maps to nothing
    std::string mapped;
    for (int b = 0; b < 256; ++b) {
        char one = (char)b;
        wchar_t unit[2];
        if (b >= 0x80 && !IsDBCSLeadByteEx(932, (BYTE)b) &&
            MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, &one, 1, unit, 2) == 1)
            mapped += one;
        if (!IsDBCSLeadByteEx(932, (BYTE)b))
            continue;
        for (int t = 0x40; t < 256; ++t) {
            char pair[2] = {one, (char)t};
            if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, unit, 2) == 1)
                mapped += std::string(pair, 2) + "a";
        }
    }
    ASSERT_GT(mapped.size(), 20000u);
    EXPECT_EQ(Decoded(mapped), SystemCp932(mapped));
    for (const std::string &unmapped : {mapped + "\x85\x40" + "b", "\x81\x20" + mapped, mapped + "\x81\x20\x81"}) {
        std::string whole = unmapped;
        if (IsDBCSLeadByteEx(932, (BYTE)whole.back()))
            whole.pop_back(); // the system has no rule for a lead byte at the end: it is left out
        EXPECT_EQ(Decoded(unmapped), SystemCp932(whole)) << unmapped.size();
    }
}
