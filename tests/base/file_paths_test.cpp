// File names compared as the file system compares them (base/file_paths).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/file_paths.h"
#include "harness/harness.h"

// Names compared as the file system compares them: letter case folded, nothing else. Pairs
// that a comparison through code page 1252 would take for one name stay two.
TEST(FilePaths, SameFilePathComparesOrdinalWithoutCase)
{
    struct Case {
        const wchar_t *a, *b;
        int same;
    } const cases[] = {
        {L"C:\\メモ\\ア.stk", L"C:\\メモ\\ヂ.stk", 0},
        {L"C:\\メモ\\安.stk", L"C:\\メモ\\謂.stk", 0},
        {L"C:\\メモ\\魁.stk", L"C:\\メモ\\咫.stk", 0},
        {L"C:\\メモ\\😀.stk", L"C:\\メモ\\😁.stk", 0},
        {L"C:\\Memo\\Note.STK", L"c:\\memo\\note.stk", 1},
        {L"C:\\memo\\é.stk", L"C:\\MEMO\\É.stk", 1},
        {L"C:\\memo\\.\\a.stk", L"C:\\memo\\sub\\..\\a.stk", 1},
        {L"", L"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(harness::Utf8(std::wstring(c.a) + L" | " + c.b));
        EXPECT_EQ(SameFilePath(c.a, c.b), c.same);
    }
}
