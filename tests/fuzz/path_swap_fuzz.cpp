// The path variable's swap with any base folder and path. Both always end the path within its
// PathUnits buffer; a refusal leaves it untouched; a contracted path starts with the variable
// and expands back to the path it was (exactly when its folder was written as the base folder
// is, else as file names compare); an expanded path starts with the base folder and contracts
// back whenever the base folder's name ends there.
#include <string.h>
#include <string>
#include <vector>

#include "base/text_core.h"
#include "fuzz_input.h"
#include "native_code_page.h"
#include "settings/path_variable.h"

namespace {

typedef int (*Swap)(TextUnit *, const TextUnit *, SamePathPrefix);

// The swap run in a heap block of exactly PathUnits units; `out` gets the result.
int RunSwap(Swap swap, const std::u16string &path, const TextUnit *base, std::u16string *out)
{
    std::vector<TextUnit> buffer(PathUnits, 0);
    memcpy(buffer.data(), path.c_str(), (path.size() + 1) * sizeof(TextUnit));
    int result = swap(buffer.data(), base, SamePrefixIgnoringCase);
    size_t length = TextLength(buffer.data(), PathUnits);
    FUZZ_CHECK(length < PathUnits);
    *out = std::u16string(buffer.data(), length);
    if (!result)
        FUZZ_CHECK(*out == path);
    return result;
}

std::u16string Folded(const std::u16string &text)
{
    std::u16string out = text;
    for (char16_t &c : out)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - u'a' + u'A');
    return out;
}

bool EndsAtName(const std::u16string &base, const std::u16string &rest)
{
    return (!base.empty() && base.back() == u'\\') || rest.empty() || rest[0] == u'\\';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input's units: the base folder, a NUL, then the path.
    std::u16string units = fuzz::Decode(data, size);
    size_t cut = units.find(u'\0');
    std::u16string base = units.substr(0, cut == std::u16string::npos ? units.size() : cut);
    std::u16string path = cut == std::u16string::npos ? u"" : units.substr(cut + 1);
    path = path.substr(0, path.find(u'\0'));
    if (base.size() >= PathUnits || path.size() >= PathUnits)
        return 0; // neither is ever longer than its buffer
    std::vector<TextUnit> baseBlock(base.begin(), base.end());
    baseBlock.push_back(0);
    const TextUnit *b = baseBlock.data();
    const std::u16string variable = PathVariable;

    std::u16string contracted;
    if (RunSwap(ContractPathVariable, path, b, &contracted)) {
        FUZZ_CHECK(!base.empty() && Folded(path.substr(0, base.size())) == Folded(base));
        FUZZ_CHECK(EndsAtName(base, path.substr(base.size())));
        FUZZ_CHECK(contracted == variable + path.substr(base.size()));
        // Expanded, it is as long as the path was, so it always fits.
        std::u16string back;
        FUZZ_CHECK(RunSwap(ExpandPathVariable, contracted, b, &back));
        if (path.compare(0, base.size(), base) == 0)
            FUZZ_CHECK(back == path);
        else
            FUZZ_CHECK(Folded(back) == Folded(path));
    }

    std::u16string expanded;
    if (RunSwap(ExpandPathVariable, path, b, &expanded)) {
        FUZZ_CHECK(Folded(path.substr(0, variable.size())) == Folded(variable));
        std::u16string rest = path.substr(variable.size());
        FUZZ_CHECK(expanded == base + rest);
        std::u16string again;
        int contractedBack = RunSwap(ContractPathVariable, expanded, b, &again);
        if (!base.empty() && EndsAtName(base, rest) && variable.size() + rest.size() < PathUnits)
            FUZZ_CHECK(contractedBack && again == variable + rest);
    } else if (Folded(path.substr(0, variable.size())) == Folded(variable)) {
        // Refused only when the result would not fit.
        FUZZ_CHECK(base.size() + path.size() - variable.size() > PathUnits - 1);
    }
    return 0;
}
