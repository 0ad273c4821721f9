#include "hostsim/text_convert.h"

#include <windows.h>

#include "hostsim/document.h" // UnitsOfCharAt

namespace hostsim {

std::wstring AnsiToWide(const std::string &ansi)
{
    if (ansi.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
    return wide;
}

std::string WideToAnsi(const std::wstring &wide)
{
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::string WideToUtf8(const std::wstring &wide)
{
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        unsigned c = wide[i];
        if (UnitsOfCharAt(wide, i) == 2) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) { // a lone surrogate too
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string &utf8)
{
    std::wstring out;
    const unsigned char *p = (const unsigned char *)utf8.data();
    size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        unsigned lead = p[i];
        size_t more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
        unsigned c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        bool whole = more <= 3;
        for (size_t k = 1; whole && k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) whole = false;
            else c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Shortest forms only; a lone surrogate's own three bytes are taken as that unit.
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (!whole || c < least[more] || c > 0x10FFFF) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += (wchar_t)(0xD800 + ((c - 0x10000) >> 10));
            out += (wchar_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += (wchar_t)c;
        }
        i += more + 1;
    }
    return out;
}

} // namespace hostsim
