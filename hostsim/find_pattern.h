// The host's search patterns: a regular expression (ECMAScript with \Q...\E quoting) or literal
// text, matched inside one line at a time, `^` and `$` at the line's start and end only.
#pragma once
#include <regex>
#include <string>

namespace hostsim {

class FindPattern {
public:
    // False when a regular expression does not compile; such a pattern then finds nothing.
    // With `ignoreCase` letters match in either case (as CharLowerW folds them).
    bool Compile(const std::wstring &pattern, bool regex, bool ignoreCase = false);
    // The first match starting at or after `from` in `line`: its start and length.
    bool SearchFrom(const std::wstring &line, int from, int *start, int *length) const;
    bool Valid() const { return valid_; }

private:
    std::wregex regex_;
    std::wstring literal_;
    bool isRegex_ = false;
    bool ignoreCase_ = false;
    bool valid_ = false;
};

// \Q...\E spans turned into escaped literal text (an unclosed \Q runs to the pattern's end).
std::wstring RewriteQuotes(const std::wstring &pattern);

} // namespace hostsim
