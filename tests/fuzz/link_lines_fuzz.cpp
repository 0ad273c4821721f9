// Link-line classification of any line. Each kind's shape agrees with the regular expression
// the host's search used for it (std::wregex as the oracle, "." standing for any unit of the
// line), and the classification is stable under a round trip: a line taken apart into its
// prefix, title, path and stamp and built again from them is of the same kind and gives the
// same parts. The index line built stays within 1023 ANSI bytes and cuts its title on a whole
// character; the title rule leaves one line without TAB within 511 bytes.
#include <regex>
#include <string.h>
#include <string>
#include <vector>

#include "base/text_core.h"
#include "fuzz_input.h"
#include "links/link_shapes.h"
#include "native_code_page.h"

namespace {

const struct {
    int kind;
    const wchar_t *pattern;
} Oracles[] = {
    {LineAnchorIndex, L"^anc=[\\s\\S]+?\\t[\\s\\S]+?\"[\\s\\S]+?\""},
    {LineAnchor, L"^anc=[\\s\\S]+?\"[\\s\\S]+?\""},
    {LineAnchorCard, L"^anc=[\\s\\S]+?"},
    {LinePinIndex, L"^pin=[\\s\\S]+?\\t[\\s\\S]+?\"[\\s\\S]+?\""},
    {LinePin, L"^pin=[\\s\\S]+?\"[\\s\\S]+?\""},
    {LinePlainIndex, L"^[\\s\\S]+?\\t[\\s\\S]+?\"[\\s\\S]+?\""},
};

const std::vector<std::wregex> &CompiledOracles()
{
    static std::vector<std::wregex> compiled;
    if (compiled.empty())
        for (const auto &oracle : Oracles)
            compiled.emplace_back(oracle.pattern, std::regex::ECMAScript);
    return compiled;
}

std::u16string Text(const TextUnit *text) { return std::u16string(text); }

const TextUnit *PrefixOf(int kind)
{
    switch (kind) {
    case LineAnchorIndex:
    case LineAnchor:
    case LineAnchorCard:
        return AnchorPrefix;
    case LinePinIndex:
    case LinePin:
        return PinPrefix;
    }
    return u"";
}

bool HoldsNul(const std::u16string &text) { return text.find(u'\0') != std::u16string::npos; }

// An index line of `kind` built from its own parts again.
void CheckIndexRoundTrip(const std::u16string &line, int kind)
{
    const CodePage &cp = Cp932();
    IndexLineFields parts;
    FUZZ_CHECK(SplitIndexLine(line.data(), line.size(), &parts) == 1);
    FUZZ_CHECK(parts.pathUnits >= 1 && line[parts.tab] == u'\t' && line[parts.path + parts.pathUnits] == u'"');
    if (!parts.hasStamp)
        return;
    FUZZ_CHECK(IsStampShape(line.data() + parts.stamp, StampLength));
    size_t prefixUnits = TextLength(PrefixOf(kind));
    if (parts.tab < prefixUnits)
        return; // the TAB stands inside the prefix: no title of its own
    std::u16string title = line.substr(prefixUnits, parts.tab - prefixUnits);
    std::u16string path = line.substr(parts.path, parts.pathUnits);
    std::u16string stamp = line.substr(parts.stamp, StampLength);
    if (HoldsNul(title) || HoldsNul(path))
        return; // such a line is read but never built
    // A line of an index kind needs a character before the TAB; with none, the TAB that made
    // it one stands in its path, which a built line holds none of (regression input
    // corpus/link_lines/empty-title).
    if (title.empty())
        return;
    std::vector<TextUnit> built(IndexLineBytes, u'x');
    if (!BuildIndexLine(cp, built.data(), built.size(), PrefixOf(kind), title.c_str(), path.c_str(), stamp.c_str()))
        return;
    std::u16string rebuilt = Text(built.data());
    FUZZ_CHECK(TextAnsiWidth(cp, rebuilt.data(), rebuilt.size()) <= IndexLineBytes - 1);
    std::u16string whole = Text(PrefixOf(kind)) + title + u"\t" + path + u"\"" + stamp + u"\"";
    if (rebuilt != whole) {
        // Only the title is cut, on a whole character.
        std::u16string tail = u"\t" + path + u"\"" + stamp + u"\"";
        FUZZ_CHECK(rebuilt.size() > tail.size() + prefixUnits && rebuilt.compare(rebuilt.size() - tail.size(), tail.size(), tail) == 0);
        size_t kept = rebuilt.size() - tail.size() - prefixUnits;
        FUZZ_CHECK(kept < title.size() && title.compare(0, kept, rebuilt, prefixUnits, kept) == 0);
        FUZZ_CHECK(!(kept > 0 && IsHighSurrogate(title[kept - 1]) && IsLowSurrogate(title[kept])));
        return;
    }
    FUZZ_CHECK(ClassifyLinkText(rebuilt.data(), rebuilt.size()) == kind);
    IndexLineFields again;
    FUZZ_CHECK(SplitIndexLine(rebuilt.data(), rebuilt.size(), &again) == 1 && again.hasStamp);
    FUZZ_CHECK(rebuilt.compare(again.path, again.pathUnits, path) == 0);
    FUZZ_CHECK(rebuilt.compare(again.stamp, StampLength, stamp) == 0);
}

// A pin or anchor line built again from its prefix, title and last quoted stamp.
void CheckMarkRoundTrip(const std::u16string &line, int kind)
{
    size_t at = 0;
    if (!FindLastQuotedStamp(line.data(), line.size(), &at))
        return;
    FUZZ_CHECK(at >= 5 && line[at - 1] == u'"' && line[at + StampLength] == u'"');
    std::u16string stamp = line.substr(at, StampLength);
    std::u16string rebuilt = line.substr(0, at - 1) + u"\"" + stamp + u"\"";
    FUZZ_CHECK(ClassifyLinkText(rebuilt.data(), rebuilt.size()) == kind);
    size_t again = 0;
    FUZZ_CHECK(FindLastQuotedStamp(rebuilt.data(), rebuilt.size(), &again) && again == at);

    // The targets built from the stamp are the ones a jump accepts, and no others.
    TextUnit target[LineUnits];
    int pinForm = -1;
    BuildStampLineTarget(target, LineUnits, stamp.c_str());
    FUZZ_CHECK(IsJumpTarget(target, &pinForm) && pinForm == 0);
    BuildPinTarget(target, LineUnits, stamp.c_str());
    FUZZ_CHECK(IsJumpTarget(target, &pinForm) && pinForm == 1);
    BuildAnchorTarget(target, LineUnits, stamp.c_str());
    FUZZ_CHECK(!IsJumpTarget(target, &pinForm));
}

void CheckTitleRule(const std::u16string &line)
{
    const CodePage &cp = Cp932();
    std::vector<TextUnit> title(line.begin(), line.end());
    title.push_back(0);
    KeepFirstLine(cp, title.data(), LineBytes - 1);
    size_t kept = TextLength(title.data());
    size_t first = 0;
    while (first < line.size() && line[first] != 0 && line[first] != u'\r' && line[first] != u'\n')
        ++first;
    FUZZ_CHECK(kept <= first);
    FUZZ_CHECK(TextAnsiWidth(cp, title.data(), kept) <= LineBytes - 1);
    for (size_t i = 0; i < kept; ++i)
        FUZZ_CHECK(title[i] == (line[i] == u'\t' ? u' ' : line[i]));
    if (kept < first) {
        FUZZ_CHECK(!(kept > 0 && IsHighSurrogate(line[kept - 1]) && IsLowSurrogate(line[kept])));
        size_t next = IsHighSurrogate(line[kept]) && kept + 1 < first && IsLowSurrogate(line[kept + 1]) ? 2 : 1;
        FUZZ_CHECK(TextAnsiWidth(cp, line.data(), kept + next) > LineBytes - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::u16string input = fuzz::Decode(data, size);
    CheckTitleRule(input);
    // The line as the host's search reads it: up to its first line break.
    std::u16string line = input.substr(0, input.find_first_of(u"\r\n"));
    std::vector<TextUnit> exact(line.begin(), line.end()); // a read past the line is reported
    const TextUnit *units = exact.empty() ? u"" : exact.data();

    std::wstring wide(line.begin(), line.end());
    for (size_t i = 0; i < sizeof Oracles / sizeof Oracles[0]; ++i) {
        bool matches = std::regex_search(wide, CompiledOracles()[i], std::regex_constants::match_continuous);
        FUZZ_CHECK(HasLinkShape(units, exact.size(), Oracles[i].kind) == (matches ? 1 : 0));
    }
    // What follows a line break is no part of the line.
    FUZZ_CHECK(ClassifyLinkText(input.data(), input.size()) == ClassifyLinkText(units, exact.size()));

    int kind = ClassifyLinkText(units, exact.size());
    if (kind == LineAnchorIndex || kind == LinePinIndex || kind == LinePlainIndex)
        CheckIndexRoundTrip(line, kind);
    if (kind == LineAnchor || kind == LinePin)
        CheckMarkRoundTrip(line, kind);
    return 0;
}
