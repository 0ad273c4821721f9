#include "hostsim/find_pattern.h"

#include <windows.h>

namespace hostsim {

namespace {
std::wstring Folded(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], (DWORD)text.size());
    return text;
}

bool IsSyntaxChar(wchar_t c) { return c != 0 && std::wstring(L"^$\\.*+?()[]{}|").find(c) != std::wstring::npos; }
} // namespace

std::wstring RewriteQuotes(const std::wstring &pattern) {
    std::wstring out;
    size_t i = 0;
    while (i < pattern.size()) {
        wchar_t c = pattern[i];
        if (c != L'\\' || i + 1 >= pattern.size()) {
            out += c;
            ++i;
            continue;
        }
        if (pattern[i + 1] != L'Q') { // an ordinary escape, kept whole so "\\Q" stays literal
            out += c;
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        i += 2;
        while (i < pattern.size() && !(pattern[i] == L'\\' && i + 1 < pattern.size() && pattern[i + 1] == L'E')) {
            if (IsSyntaxChar(pattern[i])) out += L'\\';
            out += pattern[i];
            ++i;
        }
        if (i < pattern.size()) i += 2; // past \E
    }
    return out;
}

bool FindPattern::Compile(const std::wstring &pattern, bool regex, bool ignoreCase) {
    isRegex_ = regex;
    ignoreCase_ = ignoreCase;
    valid_ = false;
    if (!regex) {
        literal_ = ignoreCase ? Folded(pattern) : pattern;
        valid_ = !pattern.empty();
        return valid_;
    }
    if (pattern.empty()) return false; // an empty pattern would match everywhere
    try {
        auto syntax = std::regex_constants::ECMAScript;
        if (ignoreCase) syntax |= std::regex_constants::icase;
        regex_.assign(RewriteQuotes(pattern), syntax);
        valid_ = true;
    } catch (const std::regex_error &) {
        valid_ = false;
    }
    return valid_;
}

bool FindPattern::SearchFrom(const std::wstring &line, int from, int *start, int *length) const {
    if (!valid_ || from < 0 || from > (int)line.size()) return false;
    if (!isRegex_) {
        // Folding keeps every unit where it was, so positions in the folded line are the line's.
        size_t at = (ignoreCase_ ? Folded(line) : line).find(literal_, (size_t)from);
        if (at == std::wstring::npos) return false;
        *start = (int)at;
        *length = (int)literal_.size();
        return true;
    }
    // Starting inside the line: the text before stays visible to the matcher, so `^` does not
    // match there and \b sees the character in front.
    auto flags = from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    std::wsmatch m;
    try {
        if (!std::regex_search(line.begin() + from, line.end(), m, regex_, flags)) return false;
    } catch (const std::regex_error &) { // complexity or stack limits: no match
        return false;
    }
    *start = from + (int)m.position(0);
    *length = (int)m.length(0);
    return true;
}

} // namespace hostsim
