// Two things other processes and the system can do behind the plug-in's back: the open-file
// dialog changing the host's current folder, and another host writing a setting while this
// one reads it.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string>

#include "base/plugin_state.h"
#include "harness/harness.h"
#include "memo/memo_files.h"
#include "settings/settings_store.h"

using namespace harness;

// The host's current folder stays where it was, whatever folder the user picks the file in: a
// relative path anywhere in the host would otherwise wander with the choice.
TEST(OpenFileAndRereadDialog, TheHostsCurrentFolderStays)
{
    ResetSettings();
    TempDir temp;
    ASSERT_TRUE(CreateDirectoryA(temp.File("here").c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(temp.File("there 表").c_str(), NULL));
    temp.Write("there 表\\ソ.stk", "");
    wchar_t previous[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(temp.File("here").c_str()));
    TestEditor editor("text");
    wchar_t chosen[PathUnits] = L"";
    int result;
    {
        DialogAnswerer dialogs({{{{0x47C, temp.File("there 表\\ソ.stk")}}, IDOK}});
        result = ChooseStkFile(editor.Window(), chosen);
        EXPECT_EQ(dialogs.Shown().size(), 1u);
    }
    wchar_t after[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, after);
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Ansi(chosen), temp.File("there 表\\ソ.stk"));
    EXPECT_EQ(Ansi(after), temp.File("here"));
}

namespace {

// Another host rewriting a value in turns short and long, as fast as it can.
struct Rewriter {
    volatile LONG stop = 0;
    HANDLE thread = NULL;
    static DWORD WINAPI Run(void *self)
    {
        Rewriter *rewriter = (Rewriter *)self;
        HKEY key = OpenSettingsKey();
        std::wstring shortText = L"C:\\短い", longText = L"C:\\" + std::wstring(400, L'長');
        for (unsigned i = 0; !rewriter->stop && key; ++i)
            WriteSettingText(key, L"frtfile00", (i % 2 ? longText : shortText).c_str());
        if (key)
            RegCloseKey(key);
        return 0;
    }
};

} // namespace

// A value that grew between the size query and the read (another host just wrote it) is read
// again: never taken for a missing value, never cut.
TEST(OpenFileAndRereadSettings, AValueThatGrowsMeanwhileIsReadAgain)
{
    ResetSettings();
    {
        HKEY key = OpenSettingsKey();
        ASSERT_TRUE(key);
        WriteSettingText(key, L"frtfile00", L"C:\\短い");
        RegCloseKey(key);
    }
    Rewriter rewriter;
    rewriter.thread = CreateThread(NULL, 0, Rewriter::Run, &rewriter, 0, NULL);
    ASSERT_TRUE(rewriter.thread);
    HKEY key = OpenSettingsKey();
    ASSERT_TRUE(key);
    int missing = 0, broken = 0;
    const int reads = 3000;
    for (int i = 0; i < reads; ++i) {
        DWORD type = 0, size = 0;
        void *data = NULL;
        if (!ReadSettingData(key, L"frtfile00", &type, &data, &size)) {
            ++missing;
            continue;
        }
        std::wstring text((const wchar_t *)data, size / sizeof(wchar_t));
        if (!text.empty() && text.back() == 0)
            text.pop_back();
        if (type != REG_SZ || !(text == L"C:\\短い" || text == L"C:\\" + std::wstring(400, L'長')))
            ++broken;
        free(data);
    }
    InterlockedExchange(&rewriter.stop, 1);
    WaitForSingleObject(rewriter.thread, 10000);
    CloseHandle(rewriter.thread);
    RegCloseKey(key);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(broken, 0);
    ResetSettings();
}
