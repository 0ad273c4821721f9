// The shipped DLL's exports as the host sees them: names, ordinals and the query answers.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>

#include "harness/harness.h"

namespace {

using harness::ProcOf;

// Loads the built DLL afresh for each test and calls it only through addresses looked up by name
// or ordinal, as a host would. The fixture keeps the module and its PlugInProc, and Query sends a
// numbered question through that with no window. The tests then pin down the export table, the
// constant answers, the numeric queries and the string queries with their buffer limits. These
// signatures must match the exported functions in calling convention and arguments, since nothing
// checks them at compile time.
typedef LRESULT(WINAPI *PlugInProcFn)(HWND, UINT, WPARAM, LPARAM);
typedef UINT(WINAPI *IdFn)();
typedef BOOL(WINAPI *QueryStatusFn)(HWND, LPBOOL);

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryA(harness::BuiltDll().c_str());
        ASSERT_TRUE(module_ != NULL) << harness::BuiltDll();
        proc_ = ProcOf<PlugInProcFn>(module_, "PlugInProc");
        ASSERT_TRUE(proc_ != NULL);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed assertion in SetUp, so the module may
        // still be null here.
        if (module_)
            FreeLibrary(module_);
    }
    LRESULT Query(UINT query, WPARAM wParam = 0, LPARAM lParam = 0) { return proc_(NULL, query, wParam, lParam); }

    HMODULE module_ = NULL;
    PlugInProcFn proc_ = NULL;
};

TEST_F(Exports, ExportsPlainNamesAtFixedOrdinals)
{
    struct Case { const char *name; int ordinal; const char *decorated; } cases[] = {
        {"OnCommand", 1, "OnCommand@4"},       {"QueryStatus", 2, "QueryStatus@8"},
        {"OnEvents", 3, "OnEvents@12"},        {"GetMenuTextID", 4, "GetMenuTextID@0"},
        {"GetStatusMessageID", 5, "GetStatusMessageID@0"}, {"GetBitmapID", 6, "GetBitmapID@0"},
        {"PlugInProc", 7, "PlugInProc@16"},
    };
    for (const Case &c : cases) {
        FARPROC byName = GetProcAddress(module_, c.name);
        EXPECT_TRUE(byName != NULL) << c.name;
        EXPECT_EQ(byName, GetProcAddress(module_, MAKEINTRESOURCEA(c.ordinal))) << c.name;
        EXPECT_TRUE(GetProcAddress(module_, c.decorated) == NULL) << c.decorated;
        std::string underscored = std::string("_") + c.decorated;
        EXPECT_TRUE(GetProcAddress(module_, underscored.c_str()) == NULL) << underscored;
    }
    EXPECT_TRUE(GetProcAddress(module_, MAKEINTRESOURCEA(8)) == NULL);
}

TEST_F(Exports, FixedAnswers)
{
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetMenuTextID"))(), 1u);
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetStatusMessageID"))(), 2u);
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetBitmapID"))(), 101u);
    QueryStatusFn status = ProcOf<QueryStatusFn>(module_, "QueryStatus");
    BOOL checked = 7;
    EXPECT_EQ(status(NULL, &checked), TRUE);
    EXPECT_EQ(checked, FALSE); // the host reads it: no command is ever checked
    EXPECT_EQ(status(GetDesktopWindow(), NULL), TRUE);
}

TEST_F(Exports, QueryTable)
{
    struct Case { UINT query; WPARAM wParam; LRESULT expected; } cases[] = {
        {2304, 0, 1}, {2305, 0, 1}, {2310, 0, 1},
        // what the plug-in says of itself: same window group, Professional edition, several
        // instances yes; host versions, Standard edition, custom bar and unknown flags no
        {2314, 1, 1}, {2314, 4, 1}, {2314, 6, 1},
        {2314, 0, 0}, {2314, 2, 0}, {2314, 3, 0}, {2314, 5, 0}, {2314, 7, 0}, {2314, 8, 0}, {2314, 0x10004, 0},
        // bitmap: +2 for 24 x 24 (bit 0x1), +1 for 256 colours (bit 0x10); other bits ignored
        {2312, 0x0, 101}, {2312, 0x10, 102}, {2312, 0x1, 103}, {2312, 0x11, 104},
        {2312, 0x2, 101}, {2312, 0xFFFFFFEE, 101}, {2312, 0xFFFFFFFF, 104}, {2312, 0x100 | 0x10, 102},
        // transparent colour follows the colour depth only
        {2313, 0x0, 0xC0C0C0}, {2313, 0x1, 0xC0C0C0}, {2313, 0x10, 0xFF00FF}, {2313, 0x11, 0xFF00FF},
        {2313, 0xFFFFFFEF, 0xC0C0C0},
        // numbers outside the table
        {0, 0, 0}, {1, 0, 0}, {2303, 0, 0}, {2315, 0, 0}, {2316, 0, 0}, {2319, 0, 0}, {0xFFFF, 0, 0},
        {0xFFFFFFFF, 0, 0},
    };
    // 2305 opens the settings dialog; it is cancelled and still answers 1.
    harness::DialogAnswerer dialogs({});
    for (const Case &c : cases)
        EXPECT_EQ(Query(c.query, c.wParam), c.expected) << c.query << " wParam " << std::hex << c.wParam;
    EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(Exports, StringQueriesAnswerFullLengthPlusOne)
{
    ASSERT_EQ(GetACP(), 932u);
    const std::string name = "メモツール";          // 10 bytes in Shift-JIS
    const std::string version = "Ver 1.05 by Ulmet"; // 17 bytes
    ASSERT_EQ(name.size(), 10u);
    struct Case { UINT query; WPARAM size; std::string copied; LRESULT answer; } cases[] = {
        {2306, 80, name, 11},
        {2306, 11, name, 11},
        {2306, 10, "メモツー", 11},     // cut whole characters only
        {2306, 5, "メモ", 11},
        {2306, 4, "メ", 11},            // 3 bytes would end inside モ
        {2306, 1, "", 11},
        {2308, 80, version, 18},
        {2308, 5, "Ver ", 18},
        {2308, 18, version, 18},
        {2308, 17, "Ver 1.05 by Ulme", 18},
    };
    for (const Case &c : cases) {
        char buffer[96];
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(Query(c.query, c.size, (LPARAM)buffer), c.answer) << c.query << "/" << c.size;
        EXPECT_EQ(std::string(buffer), c.copied) << c.query << "/" << c.size;
        for (size_t i = c.copied.size() + 1; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << c.query << "/" << c.size << " wrote byte " << i;
    }
    // Size questions: no buffer, nothing written, same answer.
    EXPECT_EQ(Query(2306, 0, 0), 11);
    EXPECT_EQ(Query(2306, 80, 0), 11);
    EXPECT_EQ(Query(2308, 0, 0), 18);
    char untouched[4] = "abc";
    EXPECT_EQ(Query(2306, 0, (LPARAM)untouched), 11);
    EXPECT_STREQ(untouched, "abc");
}

// A Unicode host asks the name, version, menu text and status message in UTF-16: the size in
// WCHARs first, then a buffer; a short buffer gets whole characters and a NUL, nothing beyond.
TEST_F(Exports, UnicodeStringQueriesAnswerFullLengthPlusOne)
{
    const std::wstring name = L"メモツール", version = L"Ver 1.05 by Ulmet";
    const std::wstring status = L"メモツール\nメモツール";
    struct Case { UINT query; WPARAM size; std::wstring copied; LRESULT answer; } cases[] = {
        {2307, 80, name, 6},           {2307, 6, name, 6},
        {2307, 5, L"メモツー", 6},     {2307, 1, L"", 6},
        {2309, 80, version, 18},       {2309, 4, L"Ver", 18},
        {2317, 80, name, 6},           {2317, 3, L"メモ", 6},
        {2318, 80, status, 12},        {2318, 7, L"メモツール\n", 12},
    };
    for (const Case &c : cases) {
        wchar_t buffer[96];
        wmemset(buffer, L'#', 96);
        EXPECT_EQ(Query(c.query, c.size, (LPARAM)buffer), c.answer) << c.query << "/" << c.size;
        EXPECT_TRUE(std::wstring(buffer) == c.copied) << c.query << "/" << c.size;
        for (size_t i = c.copied.size() + 1; i < 96; ++i)
            ASSERT_EQ(buffer[i], L'#') << c.query << "/" << c.size << " wrote unit " << i;
    }
    for (UINT query : {2307u, 2309u, 2317u, 2318u}) {
        wchar_t untouched[4] = L"abc";
        EXPECT_EQ(Query(query, 0, (LPARAM)untouched), query == 2309 ? 18 : query == 2318 ? 12 : 6) << query;
        EXPECT_TRUE(std::wstring(untouched) == L"abc") << query;
        EXPECT_EQ(Query(query, 0, 0), query == 2309 ? 18 : query == 2318 ? 12 : 6) << query;
    }
}

} // namespace
