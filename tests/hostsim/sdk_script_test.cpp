// hostsim.exe --profile sdk driven by scripts: started hosts handing their file to the
// running host of their run, the process models, focus events around menus, boxes and
// dialogs, and the Save As of a never-saved document.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "harness/harness.h"

namespace {

std::string Utf8Of(const std::string &ansi) { return harness::Utf8(harness::Wide(ansi)); }

std::string Arg(const std::string &ansi) { return harness::ScriptArg(ansi); }

struct ChildScript {
    explicit ChildScript(const std::string &path) { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", path.c_str()); }
    ~ChildScript() { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", nullptr); }
};

// The reports of one window, from a dump's events= and events.window= lines.
std::vector<std::string> EventsOf(const harness::Dump &d, const std::string &window)
{
    auto split = [](const std::string &s) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= s.size() && !s.empty()) {
            size_t comma = s.find(',', start);
            parts.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return parts;
    };
    std::vector<std::string> bits = split(d.Get("events")), windows = split(d.Get("events.window")), out;
    for (size_t i = 0; i < bits.size() && i < windows.size(); ++i)
        if (windows[i] == window) out.push_back(bits[i]);
    return out;
}

// Clears an inherited variable for a test's scope (a run under HOSTSIM_PROFILE=sdk has it).
struct Unset {
    explicit Unset(const char *name) : name_(name)
    {
        char value[MAX_PATH] = "";
        DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        had_ = n > 0 && n < sizeof value;
        if (had_) value_ = value;
        SetEnvironmentVariableA(name, nullptr);
    }
    ~Unset() { SetEnvironmentVariableA(name_, had_ ? value_.c_str() : nullptr); }
    const char *name_;
    bool had_;
    std::string value_;
};

} // namespace

// The hand-over's file opens as a tab of the running host and the started process's child
// script runs there, on that tab; a file already open only becomes the current tab again.
TEST(HostsimSdkScript, StartedHostHandsItsFileToTheRunningHost)
{
    harness::TempDir dir;
    dir.Write("表a.stk", "A");
    dir.Write("ソb.stk", "B");
    // The child takes its time, so a parent that did not wait for it would find no C typed.
    dir.Write("child.txt", "sleep 1000\ntype \"C\"\ndump " + Arg(dir.File("c-{file}")) + "\n");
    ChildScript child(dir.File("child.txt"));
    std::string script = "launch " + Arg(dir.File("ソb.stk")) + "\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("p1")) + "\n"
                         "launch " + Arg(dir.File("表a.stk")) + "\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("p2")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {"--profile", "sdk", dir.File("表a.stk")}, 60), 0);

    harness::Dump p1 = harness::ReadDump(dir.File("p1"));
    EXPECT_EQ(p1.Get("profile"), "sdk");
    EXPECT_EQ(p1.Get("windows"), "2");
    EXPECT_EQ(p1.Get("window"), "2");
    EXPECT_EQ(p1.text, "CB");
    EXPECT_EQ(p1.Get("wait-children"), "done");
    EXPECT_EQ(EventsOf(p1, "1"), (std::vector<std::string>{"0x400", "0x8000", "0x2000"}));
    // A new tab: the file opened and the document switched, in one report; the view kept
    // the focus, so no 0x2000.
    std::vector<std::string> second = EventsOf(p1, "2");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], "0x48000");
    EXPECT_EQ(std::count(second.begin(), second.end(), "0x2000"), 0);
    EXPECT_EQ(p1.All("error").size(), 0u);

    harness::Dump cb = harness::ReadDump(dir.File("c-ソb.stk"));
    EXPECT_EQ(cb.Get("path"), Utf8Of(dir.File("ソb.stk")));
    EXPECT_EQ(cb.Get("cmdline"), p1.Get("cmdline")); // run by the running host itself
    EXPECT_EQ(cb.Get("windows"), "2");

    harness::Dump p2 = harness::ReadDump(dir.File("p2"));
    EXPECT_EQ(p2.Get("windows"), "2"); // the open file got no second tab
    EXPECT_EQ(p2.Get("window"), "1");
    EXPECT_EQ(p2.text, "CA");
    std::vector<std::string> first = EventsOf(p2, "1");
    EXPECT_EQ(std::count(first.begin(), first.end(), "0x40000"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "0x8000"), 1);
    EXPECT_EQ(p2.All("child").size(), 2u); // both started hosts are logged
    EXPECT_EQ(harness::ReadDump(dir.File("c-表a.stk")).Get("cmdline"), p1.Get("cmdline"));
}

// Which process a started host's child script runs in, by the profile and --own-process; the
// profile and the option are inherited by every host started.
TEST(HostsimSdkScript, ProcessModelsOfTheProfiles)
{
    struct Case {
        std::vector<std::string> options;
        bool handedOver;
        const char *profile;
        const char *tabs;
    } cases[] = {
        {{"--profile", "sdk"}, true, "sdk", "1"},
        {{"--profile", "sdk", "--own-process"}, false, "sdk", "0"},
        {{"--profile", "classic"}, false, "classic", "0"},
        {{}, false, "classic", "0"}, // the default
    };
    Unset profile("HOSTSIM_PROFILE"), ownProcess("HOSTSIM_OWN_PROCESS");
    for (const Case &c : cases) {
        harness::TempDir dir;
        dir.Write("b.txt", "B");
        dir.Write("child.txt", "dump " + Arg(dir.File("child")) + "\nquit\n");
        ChildScript child(dir.File("child.txt"));
        std::string script = "launch " + Arg(dir.File("b.txt")) + "\n"
                             "wait-children 30\n"
                             "dump " + Arg(dir.File("parent")) + "\n"
                             "quit\n";
        std::vector<std::string> args = c.options;
        args.push_back(dir.File("a.txt"));
        ASSERT_EQ(harness::RunHostsim(script, args, 60), 0) << c.profile << " " << c.tabs;
        harness::Dump parent = harness::ReadDump(dir.File("parent"));
        harness::Dump started = harness::ReadDump(dir.File("child"));
        EXPECT_EQ(parent.Get("wait-children"), "done");
        EXPECT_EQ(started.text, "B");
        EXPECT_EQ(started.Get("profile"), c.profile);
        EXPECT_EQ(started.Get("tabs"), c.tabs);
        EXPECT_EQ(started.Get("cmdline") == parent.Get("cmdline"), c.handedOver) << started.Get("cmdline");
        // Handed over, the child's quit closed the tab it opened; the running host stays.
        EXPECT_EQ(parent.Get("windows"), "1");
        EXPECT_EQ(started.Get("windows"), c.handedOver ? "2" : "1");
    }
    // Only the two names, as written.
    for (const char *name : {"Classic", "SDK", "none"})
        EXPECT_EQ(harness::RunHostsim("quit\n", {"--profile", name}, 60), 2) << name;
}

// --wrap and --lines reach every started host as the profile does, in each process model: a
// started host of its own process wraps and pages as the one that started it.
TEST(HostsimSdkScript, StartedHostsWrapAndPageAsTheirStarter)
{
    const std::vector<std::string> models[] = {
        {"--profile", "classic"},
        {"--profile", "sdk", "--own-process"},
        {"--profile", "sdk"},
    };
    Unset profile("HOSTSIM_PROFILE"), ownProcess("HOSTSIM_OWN_PROCESS"), wrap("HOSTSIM_WRAP"), lines("HOSTSIM_LINES");
    for (const std::vector<std::string> &options : models) {
        SCOPED_TRACE(options[1] + (options.size() > 2 ? " own-process" : ""));
        harness::TempDir dir;
        // Line 0 is 10 units long, 3 rows at wrap 4; lines 1 to 20 one row each.
        std::string text = "0123456789";
        for (int i = 1; i <= 20; ++i) text += "\r\nx";
        dir.Write("b.txt", text);
        dir.Write("child.txt", "caret 0 9\n"
                               "dump " + Arg(dir.File("end")) + "\n"
                               "caret 20 0\n"
                               "dump " + Arg(dir.File("down")) + "\n"
                               "quit\n");
        ChildScript child(dir.File("child.txt"));
        std::string script = "launch " + Arg(dir.File("b.txt")) + "\n"
                             "wait-children 30\n"
                             "dump " + Arg(dir.File("parent")) + "\n"
                             "quit\n";
        std::vector<std::string> args = options;
        for (const char *option : {"--wrap", "4", "--lines", "5"}) args.push_back(option);
        args.push_back(dir.File("a.txt"));
        ASSERT_EQ(harness::RunHostsim(script, args, 90), 0);
        EXPECT_EQ(harness::ReadDump(dir.File("parent")).Get("wait-children"), "done");
        harness::Dump end = harness::ReadDump(dir.File("end"));
        EXPECT_EQ(end.Get("path"), Utf8Of(dir.File("b.txt")));
        // Wrapped at 4: column 9 of line 0 is on its third row, column 1.
        EXPECT_EQ(end.Get("caret.view"), "2,1");
        // Line 20 is view row 22; five rows shown put the top at 18.
        harness::Dump down = harness::ReadDump(dir.File("down"));
        EXPECT_EQ(down.Get("caret.view"), "22,0");
        EXPECT_EQ(down.Get("scroll"), "18,0");
    }
}

// Hosts find each other by their run's session: a host still running from another run is
// never handed a file.
TEST(HostsimSdkScript, HostOfAnotherRunIsNeverReached)
{
    harness::TempDir dir;
    dir.Write("b.txt", "B");
    // The other run's host is up before this run starts, and stays until it has ended.
    const std::string ended = "Local\\hostsim-run-ended-" + std::to_string(GetCurrentProcessId());
    HANDLE endedEvent = CreateEventA(nullptr, TRUE, FALSE, ended.c_str());
    ASSERT_NE(endedEvent, nullptr);
    std::thread other([&] {
        harness::RunHostsim("dump " + Arg(dir.File("up")) + "\nwait-event " + Arg(ended) + " 60\ndump " +
                                Arg(dir.File("other")) + "\nquit\n",
                            {"--profile", "sdk"}, 90);
    });
    for (int waited = 0; waited < 30000 && harness::ReadDump(dir.File("up")).Get("windows").empty(); waited += 50)
        Sleep(50);
    dir.Write("child.txt", "dump " + Arg(dir.File("child")) + "\n");
    ChildScript child(dir.File("child.txt"));
    std::string script = "launch " + Arg(dir.File("b.txt")) + "\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("mine")) + "\n"
                         "quit\n";
    int code = harness::RunHostsim(script, {"--profile", "sdk"}, 60);
    SetEvent(endedEvent);
    other.join();
    CloseHandle(endedEvent);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(harness::ReadDump(dir.File("up")).Get("windows"), "1");
    EXPECT_EQ(harness::ReadDump(dir.File("mine")).Get("windows"), "2");
    EXPECT_EQ(harness::ReadDump(dir.File("other")).Get("windows"), "1");
    EXPECT_EQ(harness::ReadDump(dir.File("other")).Get("wait-event"), "set");
    EXPECT_EQ(harness::ReadDump(dir.File("child")).Get("cmdline"), harness::ReadDump(dir.File("mine")).Get("cmdline"));
}

// The view loses the focus to the plug-in's menu and box and to a dialog, and reports it back
// each time; the host ends with one 0x800 for no window.
TEST(HostsimSdkScript, FocusEventsAroundMenusBoxesAndDialogs)
{
    harness::TempDir dir;
    dir.Write("a.stk", "@\r\nSa\r\n@\r\nSb\r\n");
    std::string script = "dump " + Arg(dir.File("start")) + "\n"
                         "caret 1 0\n"
                         "box no\n"
                         "menu 40031\n" // delete card: asks first
                         "dump " + Arg(dir.File("menu")) + "\n"
                         "test-dialog form\n"
                         "dlg click 2\n"
                         "dump " + Arg(dir.File("dialog")) + "\n"
                         "quit\n";
    ASSERT_EQ(harness::RunHostsim(script, {"--profile", "sdk", dir.File("a.stk")}, 60), 0);
    harness::Dump start = harness::ReadDump(dir.File("start"));
    EXPECT_EQ(start.Get("events"), "0x400,0x8000,0x2000");
    EXPECT_EQ(start.Get("events.lparam").substr(0, 5), "5376,");
    harness::Dump menu = harness::ReadDump(dir.File("menu"));
    EXPECT_EQ(menu.text, "@\r\nSa\r\n@\r\nSb\r\n");
    ASSERT_EQ(menu.All("box").size(), 1u);
    std::string afterStart = menu.Get("events").substr(start.Get("events").size());
    // Menu open and closed, box open and closed; the selection and caret moves of the
    // command between them as the host reports them.
    std::vector<std::string> focus;
    for (const std::string &bits : EventsOf(menu, "1"))
        if (bits == "0x1000" || bits == "0x2000") focus.push_back(bits);
    EXPECT_EQ(focus, (std::vector<std::string>{"0x2000", "0x1000", "0x2000", "0x1000", "0x2000"})) << afterStart;
    harness::Dump dialog = harness::ReadDump(dir.File("dialog"));
    std::vector<std::string> all = EventsOf(dialog, "1");
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "0x1000");
    EXPECT_EQ(all.back(), "0x2000");
    EXPECT_EQ(dialog.All("test-dialog").size(), 1u);
}

// Save on a never-saved document opens Save As: a dialog verb answers it, else it is cancelled
// at once; profile `classic` leaves such a document alone.
TEST(HostsimSdkScript, SaveOfANeverSavedDocument)
{
    struct Case {
        const char *profile;
        bool answer;
        const char *saveas; // the dump's saveas= ("" none), {file} for the path given
        bool written;
    } cases[] = {
        {"sdk", true, "{file}", true},
        {"sdk", false, "cancel", false},
        {"classic", true, "", false},
    };
    for (const Case &c : cases) {
        harness::TempDir dir;
        const std::string file = dir.File("新.txt");
        std::string script = u8"type \"表\"\nsave\n";
        if (c.answer && std::string(c.profile) == "sdk") script += "dlg file " + Arg(file) + "\n";
        script += "dump " + Arg(dir.File("d")) + "\nquit\n";
        ASSERT_EQ(harness::RunHostsim(script, {"--profile", c.profile}, 60), 0) << c.profile;
        harness::Dump d = harness::ReadDump(dir.File("d"));
        std::string expected = c.saveas;
        if (expected == "{file}") expected = Utf8Of(file);
        EXPECT_EQ(d.Get("saveas"), expected) << c.profile << " " << c.answer;
        EXPECT_EQ(d.Get("path"), c.written ? Utf8Of(file) : "") << c.profile << " " << c.answer;
        EXPECT_EQ(d.Get("modified"), c.written ? "0" : "1") << c.profile << " " << c.answer;
        EXPECT_EQ(dir.Read("新.txt"), c.written ? "表" : "") << c.profile << " " << c.answer;
        std::vector<std::string> errors = d.All("error");
        // The save verb fails where nothing was saved; a cancelled Save As takes no time-out.
        EXPECT_EQ(errors, std::string(c.profile) == "classic" || !c.answer
                              ? std::vector<std::string>{"save: not saved"}
                              : std::vector<std::string>{})
            << c.profile << " " << c.answer;
    }
}

// A hand-over that arrives while a dialog's modal loop runs waits for the program's own loop:
// the tab opens once the dialog has closed. The test plays the started host: it starts
// hostsim.exe on b.txt in the running host's session while the dialog is open, and lets the
// dialog go on once that host has handed over and ended; the dialog's loop runs meanwhile.
TEST(HostsimSdkScript, HandOverWaitsWhileADialogIsOpen)
{
    harness::TempDir dir;
    dir.Write("b.txt", "B");
    dir.Write("child.txt", "dump " + Arg(dir.File("child")) + "\n");
    ChildScript child(dir.File("child.txt"));
    const std::string session = "test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    SetEnvironmentVariableA("HOSTSIM_SESSION", session.c_str());
    const std::string handed = "Local\\hostsim-handed-" + session;
    HANDLE handedEvent = CreateEventA(nullptr, TRUE, FALSE, handed.c_str());
    ASSERT_NE(handedEvent, nullptr);
    std::string script = "test-dialog form\n"
                         "dlg dump " + Arg(dir.File("open")) + "\n"
                         "wait-event " + Arg(handed) + " 60\n"
                         "dlg dump " + Arg(dir.File("before")) + "\n"
                         "dlg click 2\n"
                         "wait-children 30\n"
                         "dump " + Arg(dir.File("after")) + "\n"
                         "quit\n";
    DWORD handedCode = 99;
    std::thread starter([&] {
        for (int waited = 0; waited < 30000 && harness::ReadDump(dir.File("open")).Get("windows").empty(); waited += 50)
            Sleep(50);
        std::string line = "\"" + harness::BuildDir() + "\\hostsim.exe\" --profile sdk \"" + dir.File("b.txt") + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &handedCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // The dialog's loop runs on with the hand-over waiting (ten of its 50-ms turns and
        // more), then the dialog goes on: a rule broken shows as the tab opened by then.
        Sleep(500);
        SetEvent(handedEvent);
    });
    int code = harness::RunHostsim(script, {"--profile", "sdk"}, 90);
    starter.join();
    CloseHandle(handedEvent);
    SetEnvironmentVariableA("HOSTSIM_SESSION", nullptr);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(handedCode, 0u); // handed over and ended
    EXPECT_EQ(harness::ReadDump(dir.File("before")).Get("wait-event"), "set");
    EXPECT_EQ(harness::ReadDump(dir.File("before")).Get("windows"), "1");
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.Get("windows"), "2");
    EXPECT_EQ(after.Get("wait-children"), "done");
    EXPECT_EQ(harness::ReadDump(dir.File("child")).Get("cmdline"), after.Get("cmdline"));
    EXPECT_EQ(harness::ReadDump(dir.File("child")).text, "B");
}
