// The plug-in unloaded by the host while it is busiest, and loaded again: hostsim.exe sends the
// close event with no window and frees the module from its own loop while the shortcuts are on
// (a hook and a subclass of the editor window) and a memo's hand-over is pending; keys and
// characters then go through the loop that the hook sat in; the plug-in is loaded again and
// must take the hand-over and answer the shortcuts.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "handover/shared_record.h"
#include "harness/harness.h"

using namespace harness;

namespace {

const char Stack[] = "@\r\n2004/05/01(10:00:00)\r\nTa\r\nbody\r\n@\r\n2004/05/02(11:00:00)\r\nTb\r\n"
                     "@\r\n2004/05/03(12:00:00)\r\nTc\r\n";

bool Has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Unload : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ResetSettings();
        base_ = temp_.File("base");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        SetSettingText("BaseDir", base_);
        SetSettingDword("IsDefaultOn", 1);
        temp_.Write("a.stk", Stack);
    }
    void TearDown() override { ResetSettings(); }

    TempDir temp_;
    std::string base_;
    HostsimProfile profile_{GetParam()};
};

TEST_P(Unload, NothingPointsIntoTheFreedModuleAndTheReloadedPluginWorks)
{
    // The hand-over's record lives in the build's named block, which outlives the unload only
    // while another process holds it, as the host started to receive it does (its start is
    // only logged here).
    BlockRecord receiverSide;
    ASSERT_TRUE(receiverSide.Get() != nullptr);
    std::string memo = base_ + "\\tavimemo.stk";
    std::string script = "caret 0 0\n"
                         "key Ctrl+Down\n"
                         "clipboard \"札メモ\"\n"
                         "menu 40038\n"
                         "dump " + ScriptArg(temp_.File("before")) + "\n"
                         "unload\n"
                         "type \"x\"\n"
                         "key Ctrl+Down\n"
                         "dump " + ScriptArg(temp_.File("unloaded")) + "\n"
                         "load\n"
                         "open " + ScriptArg(memo) + "\n"
                         "dump " + ScriptArg(temp_.File("arrived")) + "\n"
                         "activate 1\n"
                         "key Ctrl+Down\n"
                         "dump " + ScriptArg(temp_.File("after")) + "\n"
                         "quit\n";
    ASSERT_EQ(RunHostsim(Utf8(Wide(script)), {"--log-starts", temp_.File("a.stk")}, 60), 0);

    Dump before = ReadDump(temp_.File("before"));
    EXPECT_EQ(before.Get("caret.logical"), "4,0"); // the shortcut moved to the next card
    EXPECT_TRUE(Has(before.All("open"), "hook|1"));
    EXPECT_TRUE(Has(before.All("open"), "subclass|1"));
    EXPECT_EQ(before.Get("handover").substr(0, 2), "2,"); // the memo's arrival is pending
    ASSERT_EQ(before.All("child").size(), 1u);             // its host start was logged, not made
    EXPECT_NE(before.Get("child").find("tavimemo.stk"), std::string::npos);

    Dump unloaded = ReadDump(temp_.File("unloaded"));
    std::vector<std::string> checks = unloaded.All("unload");
    for (const char *line : {"freed|1", "wndproc|0", "window|0", "subclass|0", "hook|0", "timer|0"})
        EXPECT_TRUE(Has(checks, line)) << line;
    EXPECT_NE(unloaded.Get("events").find("0x800"), std::string::npos);
    std::vector<std::string> open = unloaded.All("open");
    EXPECT_FALSE(open.empty());
    // Nothing stays open, the block's handle and its record's view included.
    for (const std::string &line : open)
        EXPECT_EQ(line, line.substr(0, line.find('|')) + "|0");
    // The key and the character went through the loop (the hook would have run) to the host.
    EXPECT_EQ(unloaded.Get("caret.logical"), "4,1");
    EXPECT_NE(unloaded.wideText.find(L"x"), std::wstring::npos);
    EXPECT_NE(unloaded.Get("keys").find("Ctrl+Down"), std::string::npos);

    // The reloaded plug-in takes the hand-over made before the unload in the memo's window ...
    Dump arrived = ReadDump(temp_.File("arrived"));
    EXPECT_NE(arrived.wideText.find(L"札メモ"), std::wstring::npos);
    EXPECT_EQ(arrived.Get("handover").substr(0, 2), "0,");

    // ... and answers the shortcuts in the first one again.
    Dump after = ReadDump(temp_.File("after"));
    EXPECT_EQ(after.Get("caret.logical"), "7,0");
    EXPECT_TRUE(Has(after.All("open"), "hook|1"));
    EXPECT_TRUE(Has(after.All("open"), "subclass|1"));
    EXPECT_TRUE(Has(after.All("open"), "accelerator|1"));
    EXPECT_TRUE(after.All("error").empty()) << after.Get("error");
}

INSTANTIATE_TEST_SUITE_P(Profiles, Unload, ::testing::ValuesIn(HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

} // namespace
