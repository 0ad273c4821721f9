// hostsim.exe driven by scripts: the command line, script parsing, the dump, and hosts
// started from a host running their child scripts.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "handover/shared_record.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/script.h"

TEST(HostsimScript, LinesSplitAtBlanksWithQuotedEscapes)
{
    struct Case {
        const char *line;
        std::vector<std::wstring> args;
    } cases[] = {
        {"caret 3 4", {L"caret", L"3", L"4"}},
        {"  # a comment", {}},
        {"", {}},
        {"type \"a b\\r\\n\\t\\\\\\\"\"", {L"type", L"a b\r\n\t\\\""}},
        {"type \"\\x41\\xE8\\xA1\\xA8\"", {L"type", L"A表"}}, // UTF-8 bytes of 表
        {u8"open \"C:\\\\表 ソ\\\\能.stk\"", {L"open", L"C:\\表 ソ\\能.stk"}},
        {"reg set IsJumpTop dword 1\r", {L"reg", L"set", L"IsJumpTop", L"dword", L"1"}},
    };
    for (const Case &c : cases) EXPECT_EQ(hostsim::SplitScriptLine(c.line), c.args) << c.line;
}

namespace {

std::string Utf8Of(const std::string &ansi) { return harness::Utf8(harness::Wide(ansi)); }

std::string Arg(const std::string &ansi) { return harness::ScriptArg(ansi); }

struct ChildScript {
    explicit ChildScript(const std::string &path) { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", path.c_str()); }
    ~ChildScript() { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", nullptr); }
};

} // namespace

// The whole road: a host opens a CP932 file, edits and saves it, starts a second host on it
// the way the plug-in does, waits for that host's child script, and both dumps tell.
TEST(HostsimScript, EditSaveLaunchAndWaitForTheChild)
{
    harness::TempDir dir;
    const std::string file = dir.File("表ソ 能.stk");
    dir.Write("表ソ 能.stk", "表\r\nソ\n能");
    // The child takes its time, so a parent that did not wait would find no child dump.
    dir.Write("child.txt", "sleep 1500\ndump " + Arg(dir.File("child")) + "\nquit\n");
    ChildScript child(dir.File("child.txt"));
    std::string script = "caret 1 1\n"
                         "type \"x\\ny\"\n"
                         "save\n"
                         "launch " + Arg(file) + "\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("parent")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {file}, 60), 0);

    // Enter gives the break of the line it is typed into (LF here).
    const std::string saved = "表\r\nソx\ny\n能";
    EXPECT_EQ(dir.Read("表ソ 能.stk"), saved);
    harness::Dump parent = harness::ReadDump(dir.File("parent"));
    EXPECT_EQ(parent.text, saved);
    EXPECT_EQ(parent.Get("path"), Utf8Of(file));
    EXPECT_EQ(parent.Get("config"), "STK");
    EXPECT_EQ(parent.Get("modified"), "0");
    EXPECT_EQ(parent.Get("caret.logical"), "2,1");
    EXPECT_EQ(parent.Get("selection"), "none");
    EXPECT_EQ(parent.Get("wait-children"), "done");
    EXPECT_EQ(parent.Get("events").substr(0, 20), "0x400,0x8000,0x2000,");
    EXPECT_EQ(parent.All("error").size(), 0u);
    EXPECT_EQ(parent.Get("plugin"), Utf8Of(harness::BuildDir() + "\\QiroOrvel.dll"));

    harness::Dump second = harness::ReadDump(dir.File("child"));
    EXPECT_EQ(second.text, saved);
    EXPECT_EQ(second.Get("path"), Utf8Of(file));
    EXPECT_EQ(second.Get("events"), "0x400,0x8000,0x2000");
    EXPECT_NE(second.Get("cmdline").find("\"" + Utf8Of(file) + "\""), std::string::npos) << second.Get("cmdline");
}

TEST(HostsimScript, DumpRecordsKeysBoxesSelectionAndAMissingFile)
{
    harness::TempDir dir;
    const std::string file = dir.File("new.txt");
    std::string script = "type \"abc\"\n"
                         "select 0 1 0 3\n"
                         "key Ctrl+Shift+Up\n"
                         "key F12\n"
                         "config STK\n"
                         "dump " + Arg(dir.File("d")) + "\n"
                         "dump " + Arg(dir.File("nested\\d")) + "\n" // folders made as needed
                         "quit 3\n";
    ASSERT_EQ(harness::RunHostsim(script, {"--wrap", "2", file}, 60), 3);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.text, "abc");
    EXPECT_EQ(d.Get("path"), Utf8Of(file));
    EXPECT_EQ(d.Get("modified"), "1");
    EXPECT_EQ(d.Get("selection"), "0,1-0,3");
    EXPECT_EQ(d.Get("caret.view"), "1,1");
    EXPECT_EQ(d.Get("redraw"), "on");
    EXPECT_EQ(d.Get("config"), "STK");
    EXPECT_EQ(d.Get("keys"), "Ctrl+Shift+Up,F12");
    EXPECT_EQ(d.Get("events"), "0x400,0x8000,0x2000,0x40,0x100");
    EXPECT_EQ(harness::ReadDump(dir.File("nested\\d")).text, "abc");
}

namespace {

const char SettingsKey[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";

// The value's type and data under the plug-in's key; type 0 when it is missing.
DWORD ReadSetting(const char *name, std::string *data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    char buf[512] = "";
    DWORD type = 0, size = sizeof buf;
    if (RegQueryValueExA(key, name, nullptr, &type, (BYTE *)buf, &size) != ERROR_SUCCESS) type = 0;
    RegCloseKey(key);
    data->assign(buf, type == REG_DWORD ? 4 : (size ? size - 1 : 0));
    return type;
}

DWORD SettingDword(const char *name)
{
    std::string data;
    DWORD v = 0;
    if (ReadSetting(name, &data) == REG_DWORD) memcpy(&v, data.data(), 4);
    return v;
}

} // namespace

TEST(HostsimScript, RegVerbsWriteThePluginsKey)
{
    harness::ResetSettings();
    std::string script = "reg set IsJumpTop dword 010\n"
                         "reg set IsAutoSave dword 0x10\n"
                         "reg set IsEnvUse dword 1\n"
                         u8"reg set BaseDir sz \"C:\\\\表ソ\\\\能\"\n"
                         "reg delete IsEnvUse\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    EXPECT_EQ(SettingDword("IsJumpTop"), 10u);
    EXPECT_EQ(SettingDword("IsAutoSave"), 16u);
    std::string data;
    EXPECT_EQ(ReadSetting("IsEnvUse", &data), 0u);
    EXPECT_EQ(ReadSetting("BaseDir", &data), (DWORD)REG_SZ);
    EXPECT_EQ(data, "C:\\表ソ\\能");

    // The dump shows every value of the key, sorted by name, in one line each.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const BYTE bytes[] = {0x01, 0x5C, 0xFF};
    RegSetValueExA(key, "Bin", 0, REG_BINARY, bytes, sizeof bytes);
    RegCloseKey(key);
    harness::TempDir dir;
    ASSERT_EQ(harness::RunHostsim(u8"reg set Text sz \"表|ソ\\r\\n\"\n"
                                  "reg set IsJumpTop dword -5\n"
                                  "properties\n"
                                  "dlg click 2\n" // the settings dialog it opens, cancelled
                                  "dump " + Arg(dir.File("d")) + "\nquit\n",
                                  {}, 60),
              0);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.All("reg"), (std::vector<std::string>{u8"BaseDir|sz|C:\\表ソ\\能", "Bin|3|015CFF",
                                                      "IsAutoSave|dword|16", "IsJumpTop|dword|-5",
                                                      u8"Text|sz|表|ソ\\r\\n"}));
    // The host's plug-in settings query, answered after the plug-in is done with it.
    EXPECT_EQ(d.Get("properties"), "1");

    ASSERT_EQ(harness::RunHostsim("reg clear\nquit\n", {}, 60), 0);
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key) RegCloseKey(key);
    harness::ResetSettings();
}

// Each window opened reports created, new frame and activated; activate brings back the first.
TEST(HostsimScript, OpenAndActivateReportEachWindowInTurn)
{
    harness::TempDir dir;
    dir.Write("a.txt", "表\r\n");
    dir.Write("b.STK", "ソ");
    std::string script = "open " + Arg(dir.File("b.STK")) + "\n"
                         "dump " + Arg(dir.File("b")) + "\n"
                         "activate 1\n"
                         "activate 3\n" // no such window: an error, nothing changes
                         "dump " + Arg(dir.File("a")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {dir.File("a.txt")}, 60), 0);
    harness::Dump b = harness::ReadDump(dir.File("b"));
    EXPECT_EQ(b.text, "ソ");
    EXPECT_EQ(b.Get("config"), "STK");
    EXPECT_EQ(b.Get("window"), "2");
    EXPECT_EQ(b.Get("windows"), "2");
    harness::Dump a = harness::ReadDump(dir.File("a"));
    EXPECT_EQ(a.text, "表\r\n");
    EXPECT_EQ(a.Get("path"), Utf8Of(dir.File("a.txt")));
    EXPECT_EQ(a.Get("window"), "1");
    EXPECT_EQ(a.Get("events"), "0x400,0x8000,0x2000,0x400,0x8000,0x2000,0x2000");
    EXPECT_EQ(a.Get("events.window"), "1,1,1,2,2,2,1");
    EXPECT_EQ(a.All("error").size(), 1u);
}

TEST(HostsimScript, LaunchWithTheClipboardSwitchOpensANeverSavedDocument)
{
    harness::TempDir dir;
    dir.Write("child.txt", "dump " + Arg(dir.File("child")) + "\nquit\n");
    ChildScript child(dir.File("child.txt"));
    std::string script = u8"clipboard \"表ソ\\r\\n能\"\n"
                         "launch /i\n"
                         "wait-children 30\n"
                         "quit\n";
    // The started host loads the plug-in its parent was given, not the one beside the exe.
    ASSERT_EQ(harness::RunHostsim(script, {}, 60, "QiroOrvelTest.dll"), 0);
    harness::Dump d = harness::ReadDump(dir.File("child"));
    EXPECT_EQ(d.Get("plugin"), Utf8Of(harness::BuildDir() + "\\QiroOrvelTest.dll"));
    EXPECT_EQ(d.text, "表ソ\r\n能");
    EXPECT_EQ(d.Get("path"), "");
    EXPECT_EQ(d.Get("config"), "Text");
    EXPECT_EQ(d.Get("modified"), "0");
    EXPECT_NE(d.Get("cmdline").find(" /i"), std::string::npos) << d.Get("cmdline");
}

// The plug-in starts "the running host's executable"; when that is this test program it
// must play the host, not run the suite again.
TEST(HostsimScript, TestProgramStartedWithAHostCommandLineActsAsTheHost)
{
    harness::TempDir dir;
    dir.Write("a.txt", "表\r\n");
    dir.Write("child.txt", "dump " + Arg(dir.File("child")) + "\nquit 7\n");
    ChildScript child(dir.File("child.txt"));
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string line = std::string("\"") + exe + "\" \"" + dir.File("a.txt") + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(exe, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 7u);
    harness::Dump d = harness::ReadDump(dir.File("child"));
    EXPECT_EQ(d.text, "表\r\n");
    EXPECT_EQ(d.Get("events"), "0x400,0x8000,0x2000");
}

// The plug-in's menu chosen by access keys and its shortcut seen through the host's own loop.
TEST(HostsimScript, MenuAndShortcutReachThePlugin)
{
    const std::string cards = "@\r\n2026/01/01(00:00:00)\r\nT1\r\nbody\r\n@\r\n2026/01/02(00:00:00)\r\nT2\r\n";
    struct Case {
        const char *name;
        DWORD ownShortcuts; // read by the plug-in when the window opens
        const char *steps;
        const char *selection;
        const char *keys;
    } cases[] = {
        {"menu", 0, "menu 40030\n", "0,0-4,0", ""},
        {"shortcut on", 1, "key Ctrl+B\n", "0,0-4,0", ""},
        {"shortcut off", 0, "key Ctrl+B\n", "none", "Ctrl+B"},
    };
    for (const Case &c : cases) {
        harness::TempDir dir;
        dir.Write("a.stk", cards);
        harness::ResetSettings();
        harness::SetSettingDword("IsDefaultOn", c.ownShortcuts);
        std::string script = std::string("caret 2 1\n") + c.steps + "dump " + Arg(dir.File("d")) + "\nquit\n";
        int code = harness::RunHostsim(script, {dir.File("a.stk")}, 60);
        harness::ResetSettings();
        ASSERT_EQ(code, 0) << c.name;
        harness::Dump d = harness::ReadDump(dir.File("d"));
        EXPECT_EQ(d.Get("selection"), c.selection) << c.name;
        EXPECT_EQ(d.Get("keys"), c.keys) << c.name;
        EXPECT_EQ(d.Get("redraw"), "on") << c.name;
        EXPECT_EQ(d.text, cards) << c.name;
    }
}

TEST(HostsimScript, NextVerbWaitsForABoxOpenedByAShortcut)
{
    // F7 asks before deleting; the box runs its own loop inside the plug-in's hook. The dump
    // that follows must see the answered, finished command.
    const std::string cards = "@\r\n2026/01/01(00:00:00)\r\nT1\r\n@\r\n2026/01/02(00:00:00)\r\nT2\r\n";
    harness::TempDir dir;
    dir.Write("a.stk", cards);
    harness::ResetSettings();
    harness::SetSettingDword("IsDefaultOn", 1);
    std::string script = "caret 1 0\nbox yes\nkey F7\ndump " + Arg(dir.File("d")) + "\nquit\n";
    int code = harness::RunHostsim(script, {dir.File("a.stk")}, 60);
    harness::ResetSettings();
    ASSERT_EQ(code, 0);
    harness::Dump d = harness::ReadDump(dir.File("d"));
    EXPECT_EQ(d.text, "@\r\n2026/01/02(00:00:00)\r\nT2\r\n");
    ASSERT_EQ(d.All("box").size(), 1u);
    EXPECT_EQ(d.Get("box").substr(d.Get("box").rfind('|')), "|editor:1");
    EXPECT_EQ(d.Get("redraw"), "on");
}

namespace {

// The lines of a text that look like stamps, "YYYY/MM/DD(HH:MM:SS)", in order.
std::vector<std::string> StampLines(const std::string &text)
{
    std::vector<std::string> stamps;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.size() == 20 && line[4] == '/' && line[7] == '/' && line[10] == '(' && line[19] == ')')
            stamps.push_back(line);
        start = end + 2;
    }
    return stamps;
}

} // namespace

// The plug-in reads the clock given to the host, and so do the hosts it starts: the first
// stamp is that time, the next one a second later by the plug-in's own rule.
TEST(HostsimScript, FrozenClockStampsCardsHereAndInStartedHosts)
{
    harness::TempDir dir;
    dir.Write("a.stk", "@\r\n2020/01/01(00:00:01)\r\nA\r\n");
    dir.Write("b.stk", "@\r\n2020/01/01(00:00:01)\r\nB\r\n");
    dir.Write("child.txt", "caret 0 0\nmenu 40022\ndump " + Arg(dir.File("child")) + "\nquit\n");
    ChildScript child(dir.File("child.txt"));
    std::string script = "caret 0 0\n"
                         "menu 40022\n"
                         "menu 40022\n"
                         "launch " + Arg(dir.File("b.stk")) + "\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("parent")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {"--clock", "2024/02/29 23:59:59", dir.File("a.stk")}, 60), 0);
    EXPECT_EQ(StampLines(harness::ReadDump(dir.File("parent")).text),
              (std::vector<std::string>{"2024/03/01(00:00:00)", "2024/02/29(23:59:59)", "2020/01/01(00:00:01)"}));
    EXPECT_EQ(StampLines(harness::ReadDump(dir.File("child")).text),
              (std::vector<std::string>{"2024/02/29(23:59:59)", "2020/01/01(00:00:01)"}));

    for (const char *bad : {"2024/02/30 12:00:00", "2024-03-01 12:00:00", "2024/03/01"})
        EXPECT_EQ(harness::RunHostsim("quit\n", {"--clock", bad}, 60), 2) << bad;
}

// The dump tells what the block's record holds, what the clipboard holds, and every host
// started from this one, by the plug-in or by `launch`; {file} keeps their dumps apart.
TEST(HostsimScript, DumpShowsHandoverClipboardAndStartedHosts)
{
    harness::TempDir dir;
    dir.Write("a.stk", "A\r\n");
    dir.Write("b.stk", "B\r\n");
    dir.Write("child.txt", "dump " + Arg(dir.File("dumps\\{file}")) + "\nquit\n");
    ChildScript child(dir.File("child.txt"));
    // The test build of the plug-in starts a host on the block's path when it becomes active.
    BlockRecord block;
    SharedHandoverRecord *shared = block.Get();
    ASSERT_TRUE(shared);
    shared->JumpKind = 7;
    shared->TransferSize = PutTextToTransfer(harness::Wide(dir.File("b.stk")).c_str());
    const LONG size = shared->TransferSize;
    shared->PendingAction = TestLaunchCode;
    std::string script = u8"clipboard \"表ソ\"\n"
                         "dump " + Arg(dir.File("first")) + "\n"
                         "launch /i\n"
                         "launch " + Arg(dir.File("a.stk")) + "\n"
                         "wait-children 30\n"
                         "clipboard-bitmap\n"
                         "dump " + Arg(dir.File("bitmap")) + "\n"
                         "clipboard-empty\n"
                         "dump " + Arg(dir.File("empty")) + "\n"
                         "quit\n";
    int code = harness::RunHostsim(script, {}, 90, "QiroOrvelTest.dll");
    shared->PendingAction = shared->JumpKind = shared->TransferSize = 0;
    ASSERT_EQ(code, 0);

    const std::string exe = "\"" + harness::BuildDir() + "\\hostsim.exe\" ";
    harness::Dump first = harness::ReadDump(dir.File("first"));
    EXPECT_EQ(first.Get("handover"), "0," + std::to_string(size) + ",7");
    EXPECT_EQ(first.Get("clipboard"), u8"表ソ");
    EXPECT_EQ(first.All("child"), (std::vector<std::string>{Utf8Of(exe + "\"" + dir.File("b.stk") + "\"")}));
    harness::Dump bitmap = harness::ReadDump(dir.File("bitmap"));
    EXPECT_EQ(bitmap.Get("clipboard"), "none");
    EXPECT_EQ(bitmap.All("child"), (std::vector<std::string>{Utf8Of(exe + "\"" + dir.File("b.stk") + "\""),
                                                             Utf8Of(exe + "/i"),
                                                             Utf8Of(exe + "\"" + dir.File("a.stk") + "\"")}));
    EXPECT_EQ(harness::ReadDump(dir.File("empty")).Get("clipboard"), "none");

    EXPECT_EQ(harness::ReadDump(dir.File("dumps\\b.stk")).text, "B\r\n");
    EXPECT_EQ(harness::ReadDump(dir.File("dumps\\a.stk")).text, "A\r\n");
    harness::Dump untitled = harness::ReadDump(dir.File("dumps\\untitled"));
    EXPECT_EQ(untitled.text, "表ソ");
    EXPECT_EQ(untitled.Get("path"), "");
}

// wait-status waits until the status bar shows the text (here the plug-in's refusal in a
// read-only document); one that never shows ends at its limit as an error, and the script goes on.
TEST(HostsimScript, WaitStatusWaitsForTheTextOrEndsAtItsLimit)
{
    harness::TempDir dir;
    std::string script = "read-only on\nmenu 40022\n"
                         "wait-status " + Arg("【QiroOrvel】読み取り専用のため変更できません。") + " 30\n"
                         "wait-status never 1\n"
                         "dump " + Arg(dir.File("after")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("wait-status"), (std::vector<std::string>{"done", "timeout"}));
    EXPECT_EQ(after.All("error"), std::vector<std::string>{"wait-status timeout"});
}

// set-event sets a barrier that a wait-event of the same host (or any other) then finds set;
// ticks-ahead takes a time of 1 ms or more, anything else is an error that changes nothing.
TEST(HostsimScript, SetEventReleasesAWaitAndTicksAheadWantsATime)
{
    harness::TempDir dir;
    const std::string barrier = "Local\\hostsim-script-" + std::to_string(GetCurrentProcessId());
    std::string script = "set-event " + Arg(barrier) + "\nwait-event " + Arg(barrier) + " 30\n"
                         "ticks-ahead 0\nticks-ahead -5\nticks-ahead 1000\n"
                         "dump " + Arg(dir.File("after")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.All("wait-event"), std::vector<std::string>{"set"});
    EXPECT_EQ(after.All("error"), (std::vector<std::string>{"ticks-ahead: no time 0", "ticks-ahead: no time -5"}));
}

namespace {

// A block of `name` made as its first holder makes it, its record unit committed and holding
// `values` (PendingAction, JumpKind, TransferSize); closed by the caller.
HANDLE MakeRecordBlock(const wchar_t *name, const LONG values[3])
{
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                                      (DWORD)BlockReservedBytes, name);
    LONG *unit = block ? (LONG *)MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, (DWORD)BlockRecordOffset,
                                               BlockRecordUnitBytes)
                       : NULL;
    if (unit && VirtualAlloc(unit, BlockRecordUnitBytes, MEM_COMMIT, PAGE_READWRITE))
        memcpy(unit, values, 3 * sizeof(LONG));
    if (unit)
        UnmapViewOfFile(unit);
    return block;
}

// An inherited environment variable set for a scope.
struct InheritedVariable {
    InheritedVariable(const char *name, const std::string &value) : name_(name)
    {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~InheritedVariable() { SetEnvironmentVariableA(name_, nullptr); }
    const char *name_;
};

} // namespace

// handover= reads the record of the block of hostsim's own build, found by its name: never the
// other build's block nor the one name both builds once shared. A block whose record no holder
// has committed yet reads as zeros; what a holder wrote in its own view reads as written, in
// this process and in a hostsim.exe of this build.
TEST(HostsimScript, HandoverRecordIsReadFromTheBlockOfItsOwnBuild)
{
    LONG values[3] = {-1, -1, -1};
    EXPECT_FALSE(hostsim::ReadSharedRecord(values));
    const LONG written[3] = {5, 6, 7};
#ifdef _WIN64
    const wchar_t *otherBuilds = L"QIROORVELMMF.x86";
#else
    const wchar_t *otherBuilds = L"QIROORVELMMF.x64";
#endif
    for (const wchar_t *name : {otherBuilds, L"QIROORVELMMF"}) {
        HANDLE block = MakeRecordBlock(name, written);
        ASSERT_TRUE(block);
        EXPECT_FALSE(hostsim::ReadSharedRecord(values)) << harness::Utf8(name);
        CloseHandle(block);
    }

    HANDLE reserved = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE | SEC_RESERVE, 0,
                                         (DWORD)BlockReservedBytes, BlockNameOfThisBuild);
    ASSERT_TRUE(reserved);
    ASSERT_TRUE(hostsim::ReadSharedRecord(values));
    EXPECT_EQ(std::vector<LONG>(values, values + 3), (std::vector<LONG>{0, 0, 0}));

    BlockRecord block;
    ASSERT_TRUE(block.Get());
    block.Get()->PendingAction = 3;
    block.Get()->JumpKind = 7;
    block.Get()->TransferSize = 12345;
    ASSERT_TRUE(hostsim::ReadSharedRecord(values));
    EXPECT_EQ(std::vector<LONG>(values, values + 3), (std::vector<LONG>{3, 7, 12345}));

    // Nothing pending, so that no plug-in acts on it.
    block.Get()->PendingAction = 0;
    harness::TempDir dir;
    ASSERT_EQ(harness::RunHostsim("dump " + Arg(dir.File("dump")) + "\nquit\n", {}, 60), 0);
    EXPECT_EQ(harness::ReadDump(dir.File("dump")).Get("handover"), "0,12345,7");
    CloseHandle(reserved);
}

namespace {

// Scripts whose hosts start others, under each profile.
class HostsimScriptStarts : public ::testing::TestWithParam<std::string> {
protected:
    harness::HostsimProfile profile_{GetParam()};
    harness::TempDir dir_;
};

} // namespace

// crash ends the process where it stands, with its code (an access violation's without one):
// no verb after it runs. A child script's crash ends the process that runs it: the started
// host (classic), or the running host it was handed to (sdk), whose own script stops there.
TEST_P(HostsimScriptStarts, CrashEndsTheProcessThatRunsItAtOnce)
{
    dir_.Write("b.stk", "B\r\n");
    dir_.Write("child.txt", "dump " + Arg(dir_.File("child")) + "\ncrash 9\ndump " + Arg(dir_.File("child-after")) +
                                "\nquit\n");
    ChildScript child(dir_.File("child.txt"));
    std::string script = "launch " + Arg(dir_.File("b.stk")) + "\nwait-children 30\n"
                         "dump " + Arg(dir_.File("parent")) + "\ncrash 7\n"
                         "dump " + Arg(dir_.File("parent-after")) + "\nquit 1\n";
    int code = harness::RunHostsim(script, {}, 60);
    EXPECT_EQ(harness::ReadDump(dir_.File("child")).Get("path"), Utf8Of(dir_.File("b.stk")));
    EXPECT_EQ(harness::ReadDump(dir_.File("child-after")).Get("windows"), "");
    EXPECT_EQ(harness::ReadDump(dir_.File("parent-after")).Get("windows"), "");
    if (profile_.Tabs()) {
        EXPECT_EQ(code, 9);
        EXPECT_EQ(harness::ReadDump(dir_.File("parent")).Get("windows"), "");
    } else {
        EXPECT_EQ(code, 7);
        EXPECT_EQ(harness::ReadDump(dir_.File("parent")).Get("wait-children"), "done");
    }
    EXPECT_EQ(harness::RunHostsim("crash\nquit\n", {}, 60), (int)0xC0000005);
}

// A started host held by HOSTSIM_START_EVENT waits for the event alone: it comes up once the
// event is set, though its starter ended meanwhile (sdk: as the running host of its run, the
// one it would have handed over to being gone).
TEST_P(HostsimScriptStarts, StartedHostComesUpOnItsEventAfterItsStarterHasEnded)
{
    dir_.Write("b.stk", "B\r\n");
    dir_.Write("child.txt", "dump " + Arg(dir_.File("child")) + "\nquit\n");
    ChildScript child(dir_.File("child.txt"));
    const std::string barrier = "Local\\hostsim-start-" + std::to_string(GetCurrentProcessId());
    HANDLE start = CreateEventA(NULL, TRUE, FALSE, barrier.c_str());
    ASSERT_TRUE(start);
    InheritedVariable held("HOSTSIM_START_EVENT", barrier);
    ASSERT_EQ(harness::RunHostsim("launch " + Arg(dir_.File("b.stk")) + "\ndump " + Arg(dir_.File("starter")) +
                                      "\nquit\n",
                                  {}, 60),
              0);
    std::vector<std::string> started = harness::ReadDump(dir_.File("starter")).All("child");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(harness::ReadDump(dir_.File("child")).Get("windows"), ""); // still held

    SetEvent(start);
    harness::Dump up;
    for (int waited = 0; waited < 60000 && up.Get("windows").empty(); waited += 50) {
        Sleep(50);
        up = harness::ReadDump(dir_.File("child"));
    }
    EXPECT_EQ(up.Get("path"), Utf8Of(dir_.File("b.stk")));
    EXPECT_EQ(up.text, "B\r\n");
    EXPECT_EQ(up.Get("cmdline"), started[0]); // its own process
    CloseHandle(start);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HostsimScriptStarts, ::testing::ValuesIn(harness::HostProfiles),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
