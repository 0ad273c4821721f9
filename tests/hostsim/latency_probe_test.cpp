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

// The figures every probe run must agree with, whatever the machine's load: every probe posted
// was handled by the end, and never more than one a 10-ms slot of the time it ran (not a
// burst); no delay is longer than that time (a delay, not a counter's garbage).
void ExpectConsistent(const harness::Dump &after)
{
    double span = LatencyValue(after, "span");
    EXPECT_GT(span, 0.0);
    EXPECT_EQ(LatencyValue(after, "probes"), LatencyValue(after, "posted"));
    EXPECT_LE(LatencyValue(after, "posted"), span / 10 + 1);
    EXPECT_GE(LatencyValue(after, "max"), 0.0);
    EXPECT_LE(LatencyValue(after, "max"), span);
    EXPECT_EQ(LatencyValue(after, "running"), 0.0);
}

} // namespace

// The editor's thread kept from its messages for a second, in its own loop and inside a modal
// dialog's loop, once the probe is posting: the probes posted meanwhile wait, and the longest
// wait is reported (at least half the second: a probe thread held up by other work on the
// machine posts its first probe of the second late, never after it). Inside the dialog the
// figures are read while it is still open, so they were handled by its loop.
TEST(HostsimLatencyProbe, BusyThreadShowsAsTheLongestDelay)
{
    struct Case {
        const char *name;
        const char *busy; // script lines that keep the thread busy, the dump named D inside
        const char *inside; // the dump taken while the thread is still inside (or "")
    } cases[] = {
        {"own loop", "sleep 1000\n", ""},
        {"dialog", "test-dialog form\nsleep 1000\ndlg dump D_INSIDE\ndlg key Esc\n", "inside"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        harness::TempDir dir;
        std::string busy = c.busy;
        size_t at = busy.find("D_INSIDE");
        if (at != std::string::npos) busy.replace(at, 8, harness::ScriptArg(dir.File("inside")));
        std::string script = "latency on\nlatency wait 1\n" + busy + "latency off\ndump " +
                             harness::ScriptArg(dir.File("after")) + "\nquit\n";
        ASSERT_EQ(harness::RunHostsim(script, {}, 60), 0);
        harness::Dump after = harness::ReadDump(dir.File("after"));
        EXPECT_TRUE(after.All("error").empty()) << after.Get("error");
        EXPECT_EQ(after.Get("latency-wait"), "done");
        EXPECT_GE(LatencyValue(after, "max"), 500.0);
        EXPECT_GE(LatencyValue(after, "probes"), 2.0); // the one waited for, and one of the second
        ExpectConsistent(after);
        if (*c.inside) {
            harness::Dump inside = harness::ReadDump(dir.File(c.inside));
            EXPECT_GE(LatencyValue(inside, "max"), 500.0);
            EXPECT_EQ(LatencyValue(inside, "running"), 1.0);
            EXPECT_TRUE(inside.Get("test-dialog").empty()) << "the dialog had closed: " << inside.Get("test-dialog");
            EXPECT_NE(after.Get("test-dialog").find("|cancel|"), std::string::npos) << after.Get("test-dialog");
        }
    }
}

// An idle editor handles each probe as it comes: counted to 100 probes, the probes flowed at
// their pace and the longest wait is a small part of the time they took (a probe measured from
// the start, not from its posting, would have waited about all of it). A dump without the
// probe ever switched on has no figures at all; a wait for probes that never come ends at its
// time.
TEST(HostsimLatencyProbe, IdleThreadHandlesEveryProbeQuickly)
{
    harness::TempDir dir;
    std::string script = "dump " + harness::ScriptArg(dir.File("before")) +
                         "\nlatency on\n"
                         "latency wait 100 60\n"
                         "latency off\ndump " + harness::ScriptArg(dir.File("after")) +
                         "\nlatency wait 1000000 1\ndump " + harness::ScriptArg(dir.File("none")) +
                         "\nlatency sideways\ndump " + harness::ScriptArg(dir.File("bad")) + "\nquit\n";
    ASSERT_EQ(harness::RunHostsim(script, {}, 90), 0);
    EXPECT_TRUE(harness::ReadDump(dir.File("before")).All("latency").empty());
    harness::Dump after = harness::ReadDump(dir.File("after"));
    EXPECT_EQ(after.Get("latency-wait"), "done");
    EXPECT_GE(LatencyValue(after, "probes"), 100.0);
    ExpectConsistent(after);
    EXPECT_LT(LatencyValue(after, "max"), LatencyValue(after, "span") / 2);
    // Off, nothing more comes: a wait for more runs out at its time.
    EXPECT_EQ(harness::ReadDump(dir.File("none")).All("latency-wait"), (std::vector<std::string>{"done", "timeout"}));
    harness::Dump bad = harness::ReadDump(dir.File("bad"));
    // The wait's own timeout is the first error; the word the verb does not know, the second.
    EXPECT_EQ(bad.All("error"),
              (std::vector<std::string>{"latency-wait timeout", "latency: neither on, off nor wait N: sideways"}));
}
