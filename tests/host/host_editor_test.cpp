// What the plug-in reads from the host: the document's file name however the host writes it.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "base/file_paths.h"
#include "base/text.h"
#include "base/plugin_state.h"
#include "harness/harness.h"
#include "host/host_editor.h"
#include "host/host_numbers.h"
#include "links/link_register.h"

namespace {

// A host that writes a file name of `units` units through 2106/280 with no size given, as the
// host does, and records the status text.
struct NamingHost {
    size_t units = 0;
    std::wstring status;
    int dialogs = 0;
};
NamingHost *Naming;

LRESULT CALLBACK NamingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MsgInfo:
        if (wParam == InfoFileNameW && lParam) {
            wchar_t *out = (wchar_t *)lParam;
            for (size_t i = 0; i < Naming->units; ++i)
                out[i] = i % 40 == 2 ? L'\\' : i % 3 ? L'表' : L'a';
            if (Naming->units >= 2)
                out[1] = L':';
            out[Naming->units] = 0;
        }
        return 1;
    case MsgShowStatusW:
        Naming->status = lParam ? (const wchar_t *)lParam : L"";
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class HostEditorFileName : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW cls = {};
        cls.lpfnWndProc = NamingProc;
        cls.hInstance = GetModuleHandleW(NULL);
        cls.lpszClassName = L"QiroNamingHost";
        RegisterClassW(&cls);
        window_ = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 1, 1, NULL, NULL, cls.hInstance, NULL);
        ASSERT_TRUE(window_);
        before_ = PluginState.EditorWindow;
        PluginState.EditorWindow = window_;
        Naming = &host_;
    }
    void TearDown() override
    {
        PluginState.EditorWindow = before_;
        DestroyWindow(window_);
        Naming = NULL;
    }
    HWND window_ = NULL, before_ = NULL;
    NamingHost host_;
};

} // namespace

// The host gives no size: a name of MAX_PATH - 1 units may be one it cut, and a longer one ran
// past the buffer it was given. Both are "too long", never a cut name and never "unsaved".
TEST_F(HostEditorFileName, ANameTooLongToReadIsAResultOfItsOwn)
{
    struct Case {
        size_t units;
        int result;
    } const cases[] = {
        {0, PathNeverSaved}, {10, PathRead}, {MAX_PATH - 2, PathRead},
        {MAX_PATH - 1, PathTooLong}, {MAX_PATH, PathTooLong}, {700, PathTooLong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        host_.units = c.units;
        wchar_t guarded[MAX_PATH + 64];
        for (wchar_t &unit : guarded)
            unit = L'x';
        EXPECT_EQ(GetFilePath(guarded), c.result);
        for (size_t i = MAX_PATH; i < MAX_PATH + 64; ++i)
            ASSERT_EQ(guarded[i], L'x') << "wrote past the buffer at " << i;
        EXPECT_EQ(TextLength(guarded, MAX_PATH), c.result == PathRead ? c.units : 0);
    }
}

// A command that needs the document's path refuses a name too long to read whole, with its
// own status text, before it asks anything of the user.
TEST_F(HostEditorFileName, ACommandRefusesANameTooLongToRead)
{
    host_.units = 400;
    harness::DialogAnswerer dialogs({});
    EXPECT_EQ(CmdRegisterIndex(), 0);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(host_.status == L"【QiroOrvel】ファイル名が長すぎます。");
    host_.units = 0;
    host_.status.clear();
    EXPECT_EQ(CmdRegisterIndex(), 0);
    EXPECT_TRUE(host_.status == L"【QiroOrvel】ファイルが1度も保存されていません。");
}
