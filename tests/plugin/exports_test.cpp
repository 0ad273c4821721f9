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

class ShippedPlugin : public ::testing::Test {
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

TEST_F(ShippedPlugin, ExportsPlainNamesAtFixedOrdinals)
{
    // The decorated forms are what 32-bit stdcall functions are called without an explicit export
    // name: the number after the @ is the size of the arguments, 16 bytes for the four of
    // PlugInProc. They must be absent, with and without the leading underscore.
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
    // The ordinals end at 7.
    EXPECT_TRUE(GetProcAddress(module_, MAKEINTRESOURCEA(8)) == NULL);
}

TEST_F(ShippedPlugin, FixedAnswers)
{
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetMenuTextID"))(), 1u);
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetStatusMessageID"))(), 2u);
    EXPECT_EQ((ProcOf<IdFn>(module_, "GetBitmapID"))(), 101u);
    QueryStatusFn status = ProcOf<QueryStatusFn>(module_, "QueryStatus");
    // 7 is neither TRUE nor FALSE, so a write of either value would show.
    BOOL checked = 7;
    EXPECT_EQ(status(NULL, &checked), TRUE);
    EXPECT_EQ(checked, 7); // nothing is reported through the second argument
    EXPECT_EQ(status(GetDesktopWindow(), NULL), TRUE);
}

TEST_F(ShippedPlugin, QueryTable)
{
    // For 2312 the answer is 101 plus the two additions: 0x11 gives 101 + 2 + 1 = 104, while
    // 0xFFFFFFEE has both bits clear and stays at 101. 2306 and 2308 take a buffer and have their
    // own test.
    struct Case { UINT query; WPARAM wParam; LRESULT expected; } cases[] = {
        {2304, 0, 1}, {2305, 0, 1}, {2307, 0, 0}, {2309, 0, 0}, {2310, 0, 1},
        // bitmap: +2 for 24 x 24 (bit 0x1), +1 for 256 colours (bit 0x10); other bits ignored
        {2312, 0x0, 101}, {2312, 0x10, 102}, {2312, 0x1, 103}, {2312, 0x11, 104},
        {2312, 0x2, 101}, {2312, 0xFFFFFFEE, 101}, {2312, 0xFFFFFFFF, 104}, {2312, 0x100 | 0x10, 102},
        // transparent colour follows the colour depth only
        {2313, 0x0, 0xC0C0C0}, {2313, 0x1, 0xC0C0C0}, {2313, 0x10, 0xFF00FF}, {2313, 0x11, 0xFF00FF},
        {2313, 0xFFFFFFEF, 0xC0C0C0},
        // numbers outside the table
        {0, 0, 0}, {1, 0, 0}, {2303, 0, 0}, {2314, 0, 0}, {0xFFFF, 0, 0}, {0xFFFFFFFF, 0, 0},
    };
    // 2305 opens the settings dialog; it is cancelled and still answers 1.
    harness::DialogAnswerer dialogs({});
    for (const Case &c : cases)
        EXPECT_EQ(Query(c.query, c.wParam), c.expected) << c.query << " wParam " << std::hex << c.wParam;
    // Exactly one dialog for the whole table, so no query but 2305 opens one.
    EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(ShippedPlugin, StringQueriesAnswerFullLengthPlusOne)
{
    // The byte counts below hold only when the system's ANSI code page is 932.
    ASSERT_EQ(GetACP(), 932u);
    const std::string name = "メモツール";          // 10 bytes in Shift-JIS
    const std::string version = "Ver 1.05 by Ulmet"; // 17 bytes
    ASSERT_EQ(name.size(), 10u);
    // The size includes the closing NUL. A size of 10 leaves 9 bytes for text; four characters
    // take 8 and a fifth would need 10, so four are copied. The answer stays 11, which tells the
    // caller how large a buffer the full text needs.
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
        // Bytes after the NUL must keep their filler even inside the stated size: with size 80 and
        // the 10-byte name, everything from byte 11 on is untouched.
        for (size_t i = c.copied.size() + 1; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << c.query << "/" << c.size << " wrote byte " << i;
    }
    // Size questions: no buffer, nothing written, same answer.
    EXPECT_EQ(Query(2306, 0, 0), 11);
    EXPECT_EQ(Query(2306, 80, 0), 11);
    EXPECT_EQ(Query(2308, 0, 0), 18);
    char untouched[4] = "abc";
    // With size 0 there is no room even for the NUL, so a valid buffer is left as it was.
    EXPECT_EQ(Query(2306, 0, (LPARAM)untouched), 11);
    EXPECT_STREQ(untouched, "abc");
}

} // namespace
