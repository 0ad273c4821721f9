/*
 * Lets the hosts of one session share a process through a mailslot: a starting host either writes
 * its request to the existing slot or creates the slot and becomes the receiver. HandToRunningHost
 * settles which. TakeHandOvers then moves messages from the slot into a queue and, when allowed
 * to, opens them in order of arrival; a request that names a script also starts it, and the script
 * is kept here until EndHostedScripts.
 */
#include "hostsim/clipboard.h"
#include "hostsim/session.h"

#include <windows.h>
#include <stdio.h>

#include <deque>
#include <memory>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/script.h"

namespace hostsim {

namespace {

// Stays invalid in a process that did not create the slot, and TakeHandOvers then has nothing to
// read.
HANDLE mailslot = INVALID_HANDLE_VALUE;
std::deque<HandOver> arrived;
struct Hosted {
    std::unique_ptr<Script> script;
    unsigned serial;
};
std::vector<Hosted> hosted;
// Starts at 1, so that the 0 used for a null asker in UnfinishedHostedScripts lies below every
// run.
unsigned nextSerial = 1;

// A newly made id is put into the environment, so that processes started from here inherit it and
// reach the same slot. A value too long for the buffer is replaced like a missing one.
std::string SessionId()
{
    char id[64] = "";
    DWORD n = GetEnvironmentVariableA("HOSTSIM_SESSION", id, sizeof id);
    if (n > 0 && n < sizeof id) return id;
    snprintf(id, sizeof id, "%lu-%lu", GetCurrentProcessId(), GetTickCount());
    SetEnvironmentVariableA("HOSTSIM_SESSION", id);
    return id;
}

std::string SlotName() { return "\\\\.\\mailslot\\hostsim\\" + SessionId(); }

// One message a hand-over: target, clipboard flag, script and read-only flag, one a line, in
// UTF-8.
std::string Encode(const HandOver &h)
{
    return WideToUtf8(h.target) + "\n" + (h.clipboard ? "1" : "0") + "\n" + WideToUtf8(h.script) + "\n" +
           (h.readOnly ? "1" : "0") + "\n";
}

// "a.txt\n1\n\n0\n" has breaks at 5, 7 and 8: target a.txt, clipboard on, no script, not
// read-only. The first two breaks are required; without the third the script runs to the end and
// read-only is off.
bool Decode(const std::string &text, HandOver *h)
{
    size_t a = text.find('\n'), b = a == std::string::npos ? a : text.find('\n', a + 1);
    if (b == std::string::npos) return false;
    size_t c = text.find('\n', b + 1);
    h->target = Utf8ToWide(text.substr(0, a));
    h->clipboard = text.substr(a + 1, b - a - 1) == "1";
    h->script = Utf8ToWide(text.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1));
    h->readOnly = c != std::string::npos && text.compare(c + 1, 1, "1") == 0;
    return true;
}

void Open(const HandOver &h)
{
    Host &host = Host::Instance();
    Editor *tab = h.target.empty() ? nullptr : host.FindByPath(h.target);
    bool opened = tab == nullptr;
    if (tab) {
        host.Activate(tab); // 0x40000 only when another tab was current
    } else if (h.clipboard) {
        std::wstring text;
        ReadClipboardText(&text);
        tab = host.OpenText(text, true, h.readOnly);
    } else if (h.target.empty()) {
        tab = host.OpenText(L"", true, h.readOnly);
    } else {
        tab = host.Open(h.target, true, h.readOnly);
    }
    if (h.script.empty()) return;
    Hosted run{std::unique_ptr<Script>(new Script), nextSerial++};
    if (!run.script->Load(h.script)) {
        fprintf(stderr, "hostsim: cannot read script %s\n", WideToUtf8(h.script).c_str());
        return;
    }
    // The script gets the tab only if this request opened it, and null if the document was already
    // there.
    run.script->StartHosted(opened ? tab : nullptr, run.serial);
    hosted.push_back(std::move(run));
}

} // namespace

bool HandToRunningHost(const HandOver &request)
{
    std::string name = SlotName();
    // Two hosts may start at once: whichever fails to make the slot hands over after all.
    for (int attempt = 0; attempt < 20; ++attempt) {
        HANDLE slot = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (slot != INVALID_HANDLE_VALUE) {
            std::string message = Encode(request);
            DWORD put = 0;
            BOOL ok = WriteFile(slot, message.data(), (DWORD)message.size(), &put, nullptr);
            CloseHandle(slot);
            if (ok && put == message.size()) return true;
        }
        // Creation fails while another process holds the name, so success makes this process the
        // receiver.
        mailslot = CreateMailslotA(name.c_str(), 0, 0, nullptr);
        if (mailslot != INVALID_HANDLE_VALUE) return false;
        Sleep(10);
    }
    return false; // neither: run as a host of its own
}

void TakeHandOvers(bool open)
{
    if (mailslot != INVALID_HANDLE_VALUE) {
        for (;;) {
            DWORD next = 0, count = 0;
            if (!GetMailslotInfo(mailslot, nullptr, &next, &count, nullptr) || next == MAILSLOT_NO_MESSAGE) break;
            std::string text(next, '\0');
            DWORD got = 0;
            if (!ReadFile(mailslot, &text[0], next, &got, nullptr)) break;
            text.resize(got);
            HandOver h;
            if (Decode(text, &h)) arrived.push_back(h);
        }
    }
    while (open && !arrived.empty()) {
        HandOver h = arrived.front();
        // Removed before Open, so the queue no longer holds a request being opened.
        arrived.pop_front();
        Open(h);
    }
}

void EndHostedScripts()
{
    hosted.clear();
    arrived.clear();
}

int UnfinishedHostedScripts(const Script *asking)
{
    TakeHandOvers(false); // a host that handed over and exited has its request waiting here
    // A hosted script counts only later runs: serial 2 waits for 3 but not for 1, so two scripts
    // never count each other.
    unsigned after = asking ? asking->HostedSerial() : 0;
    int n = 0;
    for (const HandOver &h : arrived)
        if (!h.script.empty()) ++n;
    for (const Hosted &run : hosted)
        if (run.serial > after && !run.script->Done()) ++n;
    return n;
}

} // namespace hostsim
