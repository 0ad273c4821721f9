// Links as a user follows them: the shipped DLL in hostsim.exe on index.stk, the index line
// chosen from the menu, a new host started on the named file landing on the card, the anchor
// card or the pin; also after the base folder has moved, through %ORVELPATH%.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

#include "harness/harness.h"
#include "links/link_fixture.h"

using namespace harness;
using namespace linktest;

namespace {

const char TargetText[] =
    "@\r\n2024/01/01(00:00:00)\r\n前の札\r\n"                 // 0-2
    "@\r\n2024/01/02(03:04:05)\r\n表の札\r\n"                 // 3-5
    "anc=錨\"2024/02/02(02:02:02)\"\r\n"                       // 6
    "pin=ピン\"2024/03/03(03:03:03)\"\r\n"                     // 7
    "@\r\n2024/02/02(02:02:02)\r\nanc=錨\r\n\r\n";             // 8-11

class LinkScenario : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(CreateDirectoryA((base_ + "\\sub 表").c_str(), NULL));
        temp_.Write("base 表ソ\\sub 表\\札 能.stk", TargetText);
    }

    // Runs a host on index.stk that follows line `line` from the menu; returns the dump of the
    // host started on the target ("" path when none came) and the index host's status.
    Dump Follow(int line, std::string *status)
    {
        std::string dump = temp_.File("index dump");
        std::string script = "caret " + std::to_string(line) + " 4\nmenu 40047\nwait-children 30\ndump " +
                             Arg(dump) + "\nquit\n";
        EXPECT_EQ(RunHostsim(script, {IndexPath()}), 0);
        Dump index = ReadDump(dump);
        EXPECT_EQ(index.Get("wait-children"), "done");
        *status = FromUtf8(index.Get("status"));
        Dump arrived = ReadDump(childDump_);
        DeleteFileA((childDump_ + "\\state.txt").c_str());
        DeleteFileA((childDump_ + "\\text").c_str());
        return arrived;
    }
};

} // namespace

TEST_F(LinkScenario, IndexLinesLeadToTheCardTheAnchorCardAndThePinAlsoAfterTheBaseFolderMoved)
{
    std::string target = base_ + "\\sub 表\\札 能.stk";
    temp_.Write("base 表ソ\\index.stk",
                "@\r\n9999/99/99(99:99:99)\r\n//未整理情報\r\n"
                "題\t%ORVELPATH%\\sub 表\\札 能.stk\"2024/01/02(03:04:05)\"\r\n"       // 3
                "anc=錨\t" + target + "\"2024/02/02(02:02:02)\"\r\n"                    // 4
                "pin=ピン\t%orvelpath%\\sub 表\\札 能.stk\"2024/03/03(03:03:03)\"\r\n"  // 5
                "\r\n");
    struct Case {
        int line;
        const char *caret;
    } cases[] = {{3, "5,0"}, {4, "10,0"}, {5, "7,0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string status;
        Dump arrived = Follow(c.line, &status);
        EXPECT_EQ(FromUtf8(arrived.Get("path")), target);
        EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
        EXPECT_EQ(arrived.Get("status"), "");
        EXPECT_EQ(status, "");
    }

    // The folder moves and BaseDir follows it: the lines with the variable still lead there;
    // the anchor's full path names the old place, which is gone.
    std::string moved = temp_.File("moved 能 ソ");
    ASSERT_TRUE(MoveFileA(base_.c_str(), moved.c_str()));
    base_ = moved;
    SetSettingText("BaseDir", moved);
    for (const Case &c : cases) {
        SCOPED_TRACE("moved " + std::to_string(c.line));
        std::string status;
        Dump arrived = Follow(c.line, &status);
        if (c.line == 4) {
            EXPECT_EQ(arrived.Get("path"), "");
            EXPECT_EQ(status, "【QiroOrvel】ファイルがありません。");
        } else {
            EXPECT_EQ(FromUtf8(arrived.Get("path")), moved + "\\sub 表\\札 能.stk");
            EXPECT_EQ(arrived.Get("caret.logical"), c.caret);
            EXPECT_EQ(status, "");
        }
    }
}
