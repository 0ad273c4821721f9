// The bounded string helpers with any text and any capacity, each writing into a heap block of
// exactly its capacity (a write past it is a sanitizer report): the result is always ended by
// a NUL within the capacity, is the start of the source, is cut on a whole character (never
// between the halves of a surrogate pair, never behind the lead byte of a CP932 double-byte
// character), is no shorter than the capacity asks, and the helper says whether it was cut.
// The ANSI width measures and cuts agree with each character's own width.
#include <string.h>
#include <string>
#include <vector>

#include "base/text_core.h"
#include "fuzz_input.h"
#include "native_code_page.h"

namespace {

size_t CharUnitsAt(const std::u16string &text, size_t i)
{
    return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

// The UTF-16 copy's rules for `result` from `source` (NUL-free) in `capacity` units.
void CheckCut(const std::u16string &source, const TextUnit *result, size_t capacity, int whole)
{
    size_t kept = TextLength(result, capacity);
    FUZZ_CHECK(kept < capacity);
    FUZZ_CHECK(source.compare(0, kept, std::u16string(result, kept)) == 0);
    FUZZ_CHECK((whole == 1) == (kept == source.size()));
    if (kept < source.size()) {
        FUZZ_CHECK(!(kept > 0 && IsHighSurrogate(source[kept - 1]) && IsLowSurrogate(source[kept])));
        FUZZ_CHECK(kept + CharUnitsAt(source, kept) > capacity - 1);
    }
}

void CheckUnits(const std::u16string &source, size_t capacity, size_t count, const std::u16string &head)
{
    // TextCopy and TextCopyN.
    std::vector<TextUnit> buffer(capacity, u'x');
    if (capacity == 0) {
        FUZZ_CHECK(TextCopy(buffer.data(), 0, source.c_str()) == 0);
        return;
    }
    CheckCut(source, buffer.data(), capacity, TextCopy(buffer.data(), capacity, source.c_str()));
    std::u16string limited = source.substr(0, count);
    CheckCut(limited, buffer.data(), capacity, TextCopyN(buffer.data(), capacity, source.c_str(), count));

    // TextAppend behind a head that itself was cut to fit.
    std::fill(buffer.begin(), buffer.end(), u'x');
    TextCopy(buffer.data(), capacity, head.c_str());
    size_t used = TextLength(buffer.data(), capacity);
    std::u16string before(buffer.data(), used);
    int whole = TextAppend(buffer.data(), capacity, source.c_str());
    FUZZ_CHECK(std::u16string(buffer.data(), used) == before);
    CheckCut(source, buffer.data() + used, capacity - used, whole);
}

void CheckWidths(const std::u16string &text, size_t maxBytes)
{
    const CodePage &cp = Cp932();
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = CharUnitsAt(text, i);
        size_t w = cp.bytesOf(text.data() + i, n);
        width += text[i] < 0x80 ? 1 : (w ? w : 2 * n);
        i += n;
    }
    FUZZ_CHECK(TextAnsiWidth(cp, text.data(), text.size()) == width);

    size_t fit = TextFitUnits(cp, text.data(), text.size(), maxBytes);
    FUZZ_CHECK(fit <= text.size());
    FUZZ_CHECK(TextAnsiWidth(cp, text.data(), fit) <= maxBytes);
    if (fit < text.size()) {
        FUZZ_CHECK(!(fit > 0 && IsHighSurrogate(text[fit - 1]) && IsLowSurrogate(text[fit])));
        FUZZ_CHECK(TextAnsiWidth(cp, text.data(), fit + CharUnitsAt(text, fit)) > maxBytes);
    }
}

// The ANSI helpers over CP932 bytes.
void CheckAnsi(const std::string &source, size_t capacity, char ch)
{
    const CodePage &cp = Cp932();
    std::vector<char> buffer(capacity ? capacity : 1, 'x');
    int whole = TextCopy(cp, buffer.data(), capacity, source.c_str());
    if (capacity == 0) {
        FUZZ_CHECK(whole == 0);
        return;
    }
    size_t kept = strnlen(buffer.data(), capacity);
    FUZZ_CHECK(kept < capacity);
    FUZZ_CHECK(source.compare(0, kept, std::string(buffer.data(), kept)) == 0);
    FUZZ_CHECK((whole == 1) == (kept == source.size()));
    FUZZ_CHECK(TextIsCharStart(cp, source.c_str(), kept));
    FUZZ_CHECK(TextFitLength(cp, source.c_str(), capacity - 1) == kept);
    if (kept < source.size()) {
        size_t next = cp.isLeadByte((unsigned char)source[kept]) && kept + 1 < source.size() ? 2 : 1;
        FUZZ_CHECK(kept + next > capacity - 1);
    }
    size_t after = TextAfterLast(cp, source.c_str(), ch);
    if (after) {
        FUZZ_CHECK(source[after - 1] == ch && TextIsCharStart(cp, source.c_str(), after - 1));
        for (size_t i = after; i < source.size(); ++i)
            FUZZ_CHECK(source[i] != ch || !TextIsCharStart(cp, source.c_str(), i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    size_t capacity = data[0] % 64;
    size_t count = data[1] % 80;
    size_t maxBytes = data[2];
    std::u16string text = fuzz::Decode(data + 3, size - 3);
    std::u16string source = text.substr(0, text.find(u'\0'));
    std::u16string head = source.substr(0, count / 2);
    CheckUnits(source, capacity, count, head);
    CheckWidths(text, maxBytes);

    std::string bytes((const char *)data + 3, size - 3);
    bytes = bytes.substr(0, bytes.find('\0'));
    CheckAnsi(bytes, capacity, (char)(data[1] & 0x7F ? data[1] & 0x7F : '\\'));
    return 0;
}
