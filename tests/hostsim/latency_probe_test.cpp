// The latency probe of hostsim.exe: the `latency` verb and the figures in the dump.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "harness/harness.h"

namespace {

double LatencyValue(const harness::Dump &dump, const std::string &name)
{
    for (const std::string &v : dump.All("latency"))
        if (v.compare(0, name.size() + 1, name + "|") == 0) return strtod(v.c_str() + name.size() + 1, nullptr);
    return -1;
}

} // namespace

// The editor's thread kept from its messages for 300 ms, in its own loop and inside a modal
// dialog's loop: the probes posted meanwhile wait, and the longest wait is reported. Inside
// the dialog the figures are read while it is still open, so they were handled by its loop.
TEST(HostsimLatency, BusyThreadShowsAsTheLongestDelay)
{
    struct Case {
        const char *name;
        const char *busy; // script lines that keep the thread busy, the dump named D inside
        const char *inside; // the dump taken while the thread is still inside (or "")
    } cases[] = {
        {"own loop", "sleep 300\n", ""},
        {"dialog", "test-dialog form\nsleep 300\ndlg dump D_INSIDE\ndlg key Esc\n", "inside"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        std::string busy = c.busy;
        size_t at = busy.find("D_INSIDE");
        if (at != std::string::npos) busy.replace(at, 8, harness::ScriptArg(dir.File("inside")));
        std::string script = "latency on\n" + busy + "latency off\ndump " + harness::ScriptArg(dir.File("after")) +
                             "\nquit\n";
        ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
        harness::Dump after = harness::ReadDump(dir.File("after"));
        EXPECT_TRUE(after.All("error").empty()) << after.Get("error");
        EXPECT_GE(LatencyValue(after, "max"), 250.0);
        EXPECT_LE(LatencyValue(after, "max"), 2000.0); // a delay, not a counter's garbage
        EXPECT_GE(LatencyValue(after, "probes"), 20.0); // 30 posted while the thread slept
        EXPECT_EQ(LatencyValue(after, "running"), 0.0);
        if (*c.inside) {
            harness::Dump inside = harness::ReadDump(dir.File(c.inside));
            EXPECT_GE(LatencyValue(inside, "max"), 250.0);
            EXPECT_EQ(LatencyValue(inside, "running"), 1.0);
            EXPECT_TRUE(inside.Get("test-dialog").empty()) << "the dialog had closed: " << inside.Get("test-dialog");
            EXPECT_NE(after.Get("test-dialog").find("|cancel|"), std::string::npos) << after.Get("test-dialog");
        }
    }
}

// An idle editor handles each probe as it comes: the probes flow at their pace and none waits
// long. A dump without the probe ever switched on has no figures at all.
TEST(HostsimLatency, IdleThreadHandlesEveryProbeQuickly)
{
    harness::TempDir dir;
    std::string script = "dump " + harness::ScriptArg(dir.File("before")) +
                         "\nlatency on\n"
                         "wait-event QiroLatencyIdleNeverSet 1\n"
                         "latency off\ndump " + harness::ScriptArg(dir.File("after")) +
                         "\nlatency sideways\ndump " + harness::ScriptArg(dir.File("bad")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
    EXPECT_TRUE(harness::ReadDump(dir.File("before")).All("latency").empty());
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.Get("wait-event"), "timeout");
    EXPECT_GE(LatencyValue(after, "probes"), 50.0); // about 100 in the second idled
    EXPECT_LE(LatencyValue(after, "probes"), 130.0); // one every 10 ms, not a burst
    EXPECT_GE(LatencyValue(after, "max"), 0.0);
    EXPECT_LT(LatencyValue(after, "max"), 50.0);
    harness::Dump bad = harness::ReadDump(dir.File("bad"));
    // The idle wait's own timeout is the first error; the word the verb does not know, the second.
    EXPECT_EQ(bad.All("error"), (std::vector<std::string>{"wait-event timeout", "latency: neither on nor off: sideways"}));
}
