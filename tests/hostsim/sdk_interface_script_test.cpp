// hostsim.exe as a user meets the SDK's facts: documents opened read-only (by the option, the
// file's attribute, the verb, a hand-over), and what the host asked the shipped DLL once it
// had loaded it, in the dump and through --about.
#include <gtest/gtest.h>

#include <thread>

#include "harness/harness.h"

namespace {

std::string Arg(const std::string &ansi) { return harness::ScriptArg(ansi); }

struct ChildScript {
    explicit ChildScript(const std::string &path) { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", path.c_str()); }
    ~ChildScript() { SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", nullptr); }
};

// hostsim.exe with these arguments and the shipped DLL; what it wrote on stdout, CR removed.
std::string OutputOf(const std::vector<std::string> &args, DWORD *code)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return "(no pipe)";
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    std::string build = harness::BuildDir();
    std::string line = "\"" + build + "\\hostsim.exe\" --plugin \"" + build + "\\QiroOrvel.dll\"";
    for (const std::string &a : args) line += " \"" + a + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write;
    si.hStdError = write;
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, build.c_str(), &si, &pi);
    CloseHandle(write);
    if (!started) {
        CloseHandle(read);
        return "(not started)";
    }
    // The output is one line, well inside the pipe's buffer: read it once the process ended.
    *code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, code);
    else TerminateProcess(pi.hProcess, 1);
    std::string out;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
    CloseHandle(read);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string plain;
    for (char c : out)
        if (c != '\r') plain += c;
    return plain;
}

} // namespace

// A document opens read-only with --read-only or when its file has the read-only attribute;
// the verb switches it either way. While read-only, typing changes nothing.
TEST(HostsimSdkInterfaceScriptReadOnly, OptionAttributeAndVerb)
{
    struct Case {
        const char *what;
        bool option, attribute, file;
        const char *openedReadOnly;
        const char *toggle; // the verb's argument after the first typing
        const char *typed, *toggled; // the text after typing while opened and after toggling
    } cases[] = {
        {"--read-only", true, false, true, "1", "off", "表", "y表"},
        {"the read-only attribute", false, true, true, "1", "off", "表", "y表"},
        {"a writable file", false, false, true, "0", "on", "x表", "x表"},
        {"--read-only without a file", true, false, false, "1", "off", "", "y"},
    };
    for (const std::string &profile : harness::HostProfiles) {
        for (const Case &c : cases) {
            SCOPED_TRACE(profile + ": " + c.what);
            harness::TempDir dir;
            const std::string file = dir.File("ソ.txt");
            dir.Write("ソ.txt", "表");
            if (c.attribute) {
                ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
            }
            std::string script = "dump " + Arg(dir.File("opened")) + "\n"
                                 "type \"x\"\n"
                                 "dump " + Arg(dir.File("typed")) + "\n"
                                 "read-only " + c.toggle + "\n"
                                 "caret 0 0\n"
                                 "type \"y\"\n"
                                 "dump " + Arg(dir.File("toggled")) + "\n"
                                 "read-only maybe\n"
                                 "dump " + Arg(dir.File("end")) + "\n"
                                 "quit\n";
            std::vector<std::string> args = {"--profile", profile};
            if (c.option) args.push_back("--read-only");
            if (c.file) args.push_back(file);
            int code = harness::RunHostsim(script, args, 60);
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            ASSERT_EQ(code, 0);
            harness::Dump opened = harness::ReadDump(dir.File("opened")), typed = harness::ReadDump(dir.File("typed")),
                          toggled = harness::ReadDump(dir.File("toggled")), end = harness::ReadDump(dir.File("end"));
            EXPECT_EQ(opened.Get("readonly"), c.openedReadOnly);
            EXPECT_EQ(harness::Utf8(typed.wideText), harness::Utf8(harness::Wide(c.typed)));
            EXPECT_EQ(typed.Get("modified"), std::string(c.openedReadOnly) == "1" ? "0" : "1");
            EXPECT_EQ(toggled.Get("readonly"), std::string(c.toggle) == "on" ? "1" : "0");
            EXPECT_EQ(harness::Utf8(toggled.wideText), harness::Utf8(harness::Wide(c.toggled)));
            EXPECT_EQ(end.Get("readonly"), toggled.Get("readonly")); // a wrong argument changes nothing
            EXPECT_EQ(end.All("error"), std::vector<std::string>{"read-only: on or off, not maybe"});
            EXPECT_EQ(dir.Read("ソ.txt"), "表"); // nothing saved
        }
    }
}

// Profile `sdk`: a host started with --read-only hands the flag over with its file; the tab
// the running host opens is read-only, its own document is not.
TEST(HostsimSdkInterfaceScriptReadOnly, HandOverCarriesTheFlag)
{
    harness::TempDir dir;
    dir.Write("a.txt", "A");
    dir.Write("b.txt", "B");
    dir.Write("child.txt", "type \"x\"\ndump " + Arg(dir.File("child")) + "\n");
    ChildScript child(dir.File("child.txt"));
    const std::string session = "readonly-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    const std::string handed = "Local\\hostsim-handed-" + session;
    SetEnvironmentVariableA("HOSTSIM_SESSION", session.c_str());
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, handed.c_str());
    ASSERT_NE(event, nullptr);
    // The barrier waits longer than a verb's usual 20 s, for a slow start of the other host.
    std::string script = "limits 60000 10000\n"
                         "dump " + Arg(dir.File("up")) + "\n"
                         "wait-event " + Arg(handed) + " 60\n"
                         "wait-children 30\n"
                         "activate 1\n"
                         "type \"x\"\n"
                         "dump " + Arg(dir.File("own")) + "\n"
                         "quit\n";
    DWORD handedCode = 99;
    std::thread starter([&] {
        for (int waited = 0; waited < 30000 && harness::ReadDump(dir.File("up")).Get("windows").empty(); waited += 50)
            Sleep(50);
        std::string line = "\"" + harness::BuildDir() + "\\hostsim.exe\" --profile sdk --read-only \"" + dir.File("b.txt") + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            WaitForSingleObject(pi.hProcess, 20000);
            GetExitCodeProcess(pi.hProcess, &handedCode);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        SetEvent(event);
    });
    int code = harness::RunHostsim(script, {"--profile", "sdk", dir.File("a.txt")}, 90);
    starter.join();
    CloseHandle(event);
    SetEnvironmentVariableA("HOSTSIM_SESSION", nullptr);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(handedCode, 0u); // handed over and ended
    EXPECT_EQ(harness::ReadDump(dir.File("up")).Get("readonly"), "0");
    harness::Dump tab = harness::ReadDump(dir.File("child"));
    EXPECT_EQ(tab.Get("path"), harness::Utf8(harness::Wide(dir.File("b.txt"))));
    EXPECT_EQ(tab.Get("readonly"), "1");
    EXPECT_EQ(tab.text, "B");
    harness::Dump own = harness::ReadDump(dir.File("own"));
    EXPECT_EQ(own.Get("wait-children"), "done");
    EXPECT_EQ(own.Get("windows"), "2");
    EXPECT_EQ(own.Get("readonly"), "0");
    EXPECT_EQ(own.text, "xA");
}

// The shipped DLL loaded as a current Unicode host loads it: every question that host asks is
// answered, in UTF-16; `classic` asks only the ANSI name and version.
TEST(HostsimSdkInterfaceScriptPluginFacts, TheShippedDllAnswersAUnicodeHostsQueries)
{
    for (const std::string &profile : harness::HostProfiles) {
        SCOPED_TRACE(profile);
        harness::TempDir dir;
        ASSERT_EQ(harness::RunHostsim("dump " + Arg(dir.File("d")) + "\nquit\n", {"--profile", profile}, 60), 0);
        harness::Dump d = harness::ReadDump(dir.File("d"));
        EXPECT_EQ(d.Get("plugin.name"), u8"メモツール");
        EXPECT_EQ(d.Get("plugin.version"), "Ver 1.05 by Ulmet");
        if (profile == "classic") {
            for (const char *key : {"plugin.menu", "plugin.status", "plugin.info", "plugin.querystatus"})
                EXPECT_TRUE(d.All(key).empty()) << key;
            continue;
        }
        EXPECT_EQ(d.Get("plugin.menu"), u8"メモツール");
        EXPECT_EQ(d.Get("plugin.status"), u8"メモツール\\nメモツール"); // the dump writes a break as \n
        EXPECT_EQ(d.All("plugin.info"), (std::vector<std::string>{"1|1", "2|0", "3|0", "4|1", "5|0", "6|1", "7|0"}));
        EXPECT_EQ(d.Get("plugin.querystatus"), "1|0"); // TRUE, and *pbChecked set to FALSE
    }
}

// --about prints the name and version as the profile's host asked them, in UTF-8.
TEST(HostsimSdkInterfaceScriptPluginFacts, AboutUnderBothProfiles)
{
    for (const std::string &profile : harness::HostProfiles) {
        DWORD code = 99;
        EXPECT_EQ(OutputOf({"--profile", profile, "--about"}, &code), u8"メモツール Ver 1.05 by Ulmet\n") << profile;
        EXPECT_EQ(code, 0u) << profile;
    }
}
