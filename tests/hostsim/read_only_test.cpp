// Read-only documents in the stand-in: made by the file's attribute, the --read-only option or
// the read-only verb; EiGetReadOnly answers 1 for them; no insertion, delete, cut, key or
// typing changes their text, while the caret still moves.
#include <gtest/gtest.h>
#include <windows.h>

#include "harness/harness.h"
#include "hostsim/clipboard.h"
#include "hostsim/host.h"
#include "hostsim/program.h"
#include "hostsim/sdk.h"

using namespace hostsim;

namespace {

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

} // namespace

// Every way the plug-in or the user could change the text is refused (the clipboard stays as
// it was after a cut); once writable again the same insertion goes in.
TEST(HostsimReadOnly, NoMessageKeyOrTypingChangesTheText)
{
    const std::wstring text = L"表ソ😀\r\n能é", kept = L"元 😀", inserted = L"x😀";
    harness::TestEditor ed(text);
    HWND w = ed.Window();
    ASSERT_TRUE(PutClipboardText(kept));
    EXPECT_EQ(Send(w, EeInfo, EiGetReadOnly), 0);
    ed.Editor().SetReadOnly(true);
    EXPECT_EQ(Send(w, EeInfo, EiGetReadOnly), 1);

    ed.Select(0, 0, 0, 2);
    EXPECT_EQ(Send(w, EeInsertStringW, 1, (LPARAM)inserted.c_str()), 0);
    EXPECT_EQ(SendMessageA(w, EeInsertString, 0, (LPARAM)"x"), 0);
    EXPECT_EQ(Send(w, EeExecCommand, IdEditDelete), 0);
    EXPECT_EQ(Send(w, EeExecCommand, IdEditCut), 0);
    harness::PressKey(w, "Delete");
    ed.SetCaret(0, 1);
    EXPECT_EQ(Send(w, EeExecCommand, IdEditCut), 0); // nothing selected: the whole line
    PostTyping(w, L"y😀\r");
    harness::PumpMessages();
    harness::PressKey(w, "Backspace");
    harness::PressKey(w, "Enter");
    EXPECT_EQ(ed.WideText(), text);
    EXPECT_FALSE(ed.Editor().Doc().Modified());
    std::wstring clipboard;
    EXPECT_TRUE(ReadClipboardText(&clipboard));
    EXPECT_EQ(clipboard, kept);
    EXPECT_EQ(Send(w, EeExecCommand, IdDocEnd), 1);
    EXPECT_EQ(ed.Caret().y, 1);
    EXPECT_EQ(ed.Caret().x, 2);

    ed.Editor().SetReadOnly(false);
    EXPECT_EQ(Send(w, EeInfo, EiGetReadOnly), 0);
    EXPECT_EQ(Send(w, EeInsertStringW, 1, (LPARAM)inserted.c_str()), 1);
    EXPECT_EQ(ed.WideText(), text + inserted);
}

// Through hostsim.exe under both profiles: the attribute, the option and the verb each open a
// document that typing, Enter, Delete and Backspace leave byte for byte, and the dump says
// readonly=1; `read-only off` makes it writable.
TEST(HostsimReadOnly, AttributeOptionAndVerbMakeADocumentThatKeysLeaveAlone)
{
    struct Case {
        const char *name;
        bool attribute;
        std::vector<std::string> options;
        const char *verbs;
    } const cases[] = {
        {"attribute", true, {}, ""},
        {"option", false, {"--read-only"}, ""},
        {"verb", false, {}, "read-only on\n"},
    };
    const std::string bytes = "\xEF\xBB\xBF" + harness::Utf8(L"表😀\nソ能\n");
    for (const std::string &profile : harness::HostProfiles) {
        harness::HostsimProfile guard(profile);
        for (const Case &c : cases) {
            SCOPED_TRACE(profile + " " + c.name);
            harness::TempDir dir;
            dir.Write("表 ソ.stk", bytes);
            if (c.attribute) {
                ASSERT_TRUE(SetFileAttributesA(dir.File("表 ソ.stk").c_str(), FILE_ATTRIBUTE_READONLY));
            }
            std::string script = std::string(c.verbs) +
                                 u8"caret 0 1\ntype \"x😀\"\nkey Enter\nkey Delete\nkey Backspace\n"
                                 "select 1 0 1 1\nkey Delete\n"
                                 "dump " + harness::ScriptArg(dir.File("locked")) + "\n"
                                 "read-only off\ntype z\ndump " + harness::ScriptArg(dir.File("open")) + "\nquit\n";
            std::vector<std::string> args = c.options;
            args.push_back(dir.File("表 ソ.stk"));
            ASSERT_EQ(harness::RunHostsim(script, args, 60), 0);

            harness::Dump locked = harness::ReadDump(dir.File("locked"));
            EXPECT_EQ(locked.Get("readonly"), "1");
            EXPECT_EQ(locked.text, bytes);
            EXPECT_EQ(locked.Get("modified"), "0");
            EXPECT_EQ(locked.Get("selection"), "1,0-1,1");
            harness::Dump open = harness::ReadDump(dir.File("open"));
            EXPECT_EQ(open.Get("readonly"), "0");
            const std::wstring typed = L"表😀\nz能\n";
            EXPECT_EQ(open.wideText, typed);
            EXPECT_EQ(open.All("error"), std::vector<std::string>{});
            EXPECT_EQ(dir.Read("表 ソ.stk"), bytes);
        }
    }
}
