// The path variable's swap under the sanitizers, with the base folder handed in.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "native_code_page.h"
#include "settings/path_variable.h"

TEST(NativePathVariable, SwapsTheBaseFolderOnlyWhereItsNameEnds)
{
    const std::u16string longRest = u"\\" + std::u16string(240, u'x');
    struct Case {
        bool expand;
        std::u16string base, path;
        int result;
        std::u16string after;
    } cases[] = {
        {false, u"C:\\memo", u"C:\\memo\\a.stk", 1, u"%ORVELPATH%\\a.stk"},
        {false, u"C:\\memo", u"c:\\MEMO\\a.stk", 1, u"%ORVELPATH%\\a.stk"}, // names ignore case
        {false, u"C:\\memo", u"C:\\memo2\\a.stk", 0, u"C:\\memo2\\a.stk"},
        {false, u"C:\\memo", u"C:\\memo", 1, u"%ORVELPATH%"},
        {false, u"C:\\", u"C:\\a.stk", 1, u"%ORVELPATH%a.stk"},           // a drive root
        {false, u"", u"C:\\a.stk", 0, u"C:\\a.stk"},
        {true, u"D:\\base", u"%ORVELPATH%\\a.stk", 1, u"D:\\base\\a.stk"},
        {true, u"D:\\base", u"%orvelpath%\\a.stk", 1, u"D:\\base\\a.stk"},
        {true, u"D:\\base", u"x%ORVELPATH%\\a.stk", 0, u"x%ORVELPATH%\\a.stk"},
        // past the system's limit only after the expansion: refused whole
        {true, u"D:\\" + std::u16string(20, u'b'), u"%ORVELPATH%" + longRest, 0, u"%ORVELPATH%" + longRest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.expand ? "expand, " : "contract, ") + std::to_string(c.path.size()));
        std::vector<char16_t> path(PathUnits, u'x'); // the buffer as the plug-in holds it
        std::copy(c.path.begin(), c.path.end(), path.begin());
        path[c.path.size()] = 0;
        int result = c.expand ? ExpandPathVariable(path.data(), c.base.c_str(), SamePrefixIgnoringCase)
                              : ContractPathVariable(path.data(), c.base.c_str(), SamePrefixIgnoringCase);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::u16string(path.data()), c.after);
    }
}
