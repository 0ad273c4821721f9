/*
 * Checks that the ANSI code page is 932, on which Shift-JIS text comparisons through the system's
 * A functions depend.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, CodePageIsJapanese) { EXPECT_EQ(GetACP(), 932u); }
