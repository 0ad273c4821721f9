// hostsim's state dump: DIR/text, DIR/text.utf8 and DIR/state.txt, one key=value a line, of
// the current document, the host, the plug-in and what the script recorded.
#include "hostsim/script.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "hostsim/box_watch.h"
#include "hostsim/clipboard.h"
#include "hostsim/host.h"
#include "hostsim/latency_probe.h"
#include "hostsim/plugin_imports.h"
#include "hostsim/plugin_objects.h"
#include "hostsim/plugin_queries.h"
#include "hostsim/profile.h"
#include "hostsim/program.h"
#include "hostsim/whole_file.h"

namespace hostsim {

namespace {

// state.txt keeps one value a line: line breaks in a value are written as \r and \n.
std::string StateValue(const std::wstring &text)
{
    std::string out;
    // Scanning the UTF-8 bytes is enough, since bytes 0x0D and 0x0A never occur inside a
    // multi-byte sequence.
    for (char c : WideToUtf8(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// ANSI text goes by way of UTF-16, so that state.txt is UTF-8 throughout whatever the code page.
std::string StateValueAnsi(const std::string &ansi) { return StateValue(AnsiToWide(ansi)); }

std::string PosText(Pos p)
{
    // Two ints of at most 11 characters each, the comma and the terminator need 24 bytes.
    char buf[32];
    snprintf(buf, sizeof buf, "%d,%d", p.line, p.col);
    return buf;
}

// The name of a document's file without its folder, for {file} in dump folders.
std::wstring FileNameOf(const std::wstring &path)
{
    // Also the answer when there is no editor at all, so {file} still gives a usable folder name.
    if (path.empty()) return L"untitled";
    // Either kind of slash ends the folder part: C:\a/b.txt gives b.txt, and a path without one is
    // returned whole.
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// One line per value of the plug-in's settings key, sorted by name: NAME|dword|SIGNED,
// NAME|sz|TEXT, or NAME|TYPE|HEX BYTES (as an ANSI reader gets them).
std::vector<std::string> SettingsLines()
{
    std::vector<std::string> lines;
    HKEY key = nullptr;
    // Without the key the list is empty, and the dump then has no reg lines.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, PluginSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        // The first call asks only for the type and the data size, to size the buffer; running out
        // of values is the normal way out of the loop.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        // The spare two bytes keep the buffer from being empty when a value has no data.
        std::vector<BYTE> data(size + sizeof(wchar_t), 0);
        // The call above replaced the capacity with the length of the name it found, so it is set
        // back before the same value is read again.
        nameLength = 256;
        DWORD got = size;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) break;
        std::string line = WideToUtf8(name) + "|";
        // A REG_DWORD whose data is not exactly four bytes falls through to the hex form below.
        if (type == REG_DWORD && got == 4) {
            // Read as signed: stored FF FF FF FF is listed as -1.
            LONG v;
            memcpy(&v, data.data(), 4);
            line += "dword|" + std::to_string(v);
        } else if (type == REG_SZ) {
            // Registry strings are stored with or without their terminator, so the length comes
            // from the byte count and trailing nulls are then dropped.
            std::wstring text((const wchar_t *)data.data(), got / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0') text.pop_back();
            line += "sz|" + StateValue(text);
        } else {
            std::string ansiName = WideToAnsi(name);
            // The ANSI call converts string types such as REG_MULTI_SZ to the code page, which
            // changes their length, so the size is asked anew instead of reusing the one from the
            // enumeration. A REG_BINARY value (type 3) holding the bytes 01 FF ends up as
            // NAME|3|01FF.
            DWORD ansiSize = 0;
            RegQueryValueExA(key, ansiName.c_str(), nullptr, nullptr, nullptr, &ansiSize);
            std::vector<BYTE> bytes(ansiSize + 1, 0);
            RegQueryValueExA(key, ansiName.c_str(), nullptr, nullptr, bytes.data(), &ansiSize);
            line += std::to_string(type) + "|";
            for (DWORD b = 0; b < ansiSize; ++b) {
                char hex[4];
                snprintf(hex, sizeof hex, "%02X", bytes[b]);
                line += hex;
            }
        }
        lines.push_back(line);
    }
    RegCloseKey(key);
    // The registry promises no order of enumeration; sorting on the part before the first bar,
    // ignoring case, makes two dumps comparable.
    std::sort(lines.begin(), lines.end(), [](const std::string &x, const std::string &y) {
        return lstrcmpiA(x.substr(0, x.find('|')).c_str(), y.substr(0, y.find('|')).c_str()) < 0;
    });
    return lines;
}

std::string ClipboardState()
{
    std::wstring text;
    return ReadClipboardText(&text) ? StateValue(text) : std::string("none");
}

} // namespace

std::wstring Script::DumpFolder(const std::wstring &dir) const
{
    Editor *e = Host::Instance().Current();
    std::wstring name = FileNameOf(e ? e->PathW() : std::wstring());
    std::wstring out = dir;
    // The search goes on behind the inserted name: a document whose own name contains {file} would
    // otherwise be replaced again without end.
    for (size_t at = out.find(L"{file}"); at != std::wstring::npos; at = out.find(L"{file}", at + name.size()))
        out.replace(at, 6, name);
    return out;
}

bool Script::Dump(const std::wstring &folder)
{
    Host &host = Host::Instance();
    Editor *e = host.Current();
    std::wstring dir = DumpFolder(folder);
    MakeFolders(dir);
    std::string state;
    // Appends in call order without escaping, so free text has to pass through StateValue first. A
    // key may come more than once, one line for each entry, as find, reg and error do.
    auto put = [&](const std::string &key, const std::string &value) { state += key + "=" + value + "\n"; };
    if (e) {
        const Document &d = e->Doc();
        std::string bytes;
        EncodeFile(d.Text(), e->SaveEncoding(), &bytes); // what cannot be held as the encoding substitutes it
        WriteWholeFile(dir + L"\\text", bytes);
        // Keeps the characters that the save encoding had to substitute in the other copy.
        WriteWholeFile(dir + L"\\text.utf8", WideToUtf8(d.Text()));
        put("path", StateValue(e->PathW()));
        put("encoding", EncodingName(e->SaveEncoding()));
        put("config", StateValueAnsi(e->Config()));
        put("modified", d.Modified() ? "1" : "0");
        put("readonly", e->ReadOnly() ? "1" : "0");
        put("caret.logical", PosText(d.Caret()));
        put("caret.view", PosText(d.LogicalToView(d.Caret())));
        put("selection", d.HasSelection() ? PosText(d.SelStart()) + "-" + PosText(d.SelEnd()) : "none");
        char buf[32];
        // Vertical before horizontal, matching the line,column order of the positions above.
        snprintf(buf, sizeof buf, "%ld,%ld", e->Scroll().y, e->Scroll().x);
        put("scroll", buf);
        put("redraw", e->Redraw() ? "on" : "off");
        put("status", StateValue(e->Status()));
        std::string keys, commands;
        for (const std::string &k : e->KeyNames()) keys += (keys.empty() ? "" : ",") + k;
        for (int c : e->Commands()) commands += (commands.empty() ? "" : ",") + std::to_string(c);
        put("keys", keys);
        put("commands", commands);
        for (const auto &f : e->Finds()) put("find", std::to_string(f.first) + " " + StateValue(f.second));
    } else {
        // Empty files overwrite those of an earlier dump into the same folder, which would
        // otherwise pass for the current text.
        WriteWholeFile(dir + L"\\text", "");
        WriteWholeFile(dir + L"\\text.utf8", "");
    }
    put("cmdline", StateValue(GetCommandLineW()));
    char plugin[MAX_PATH] = "";
    // With a null module the call would return the host's own path, so the value stays empty when
    // no plug-in is loaded.
    if (host.Plugin().module) GetModuleFileNameA(host.Plugin().module, plugin, sizeof plugin);
    put("plugin", StateValueAnsi(plugin));
    const PluginFacts &facts = LastPluginFacts();
    // Facts not obtained leave their keys out altogether, which tells them apart from empty
    // answers.
    if (facts.asked) {
        put("plugin.name", StateValue(facts.name));
        put("plugin.version", StateValue(facts.version));
        if (facts.unicode) {
            put("plugin.menu", StateValue(facts.menuText));
            put("plugin.status", StateValue(facts.statusMessage));
            for (const auto &f : facts.info) put("plugin.info", std::to_string(f.first) + "|" + std::to_string((long long)f.second));
            put("plugin.querystatus", std::to_string(facts.queryStatus) + "|" + std::to_string(facts.checked));
        }
    }
    put("window", std::to_string(host.IndexOf(e)));
    put("windows", std::to_string(host.Editors().size()));
    // The three event lists run in parallel: the nth entries of events, events.window and
    // events.lparam describe the same event.
    std::string events, windows;
    for (const EventRecord &r : host.EventLog()) {
        char buf[16];
        snprintf(buf, sizeof buf, "0x%X", r.bits);
        events += (events.empty() ? "" : ",") + std::string(buf);
        windows += (windows.empty() ? "" : ",") + std::to_string(r.editor);
    }
    std::string lparams;
    for (const EventRecord &r : host.EventLog())
        lparams += (lparams.empty() ? "" : ",") + std::to_string((long long)r.lParam);
    put("events", events);
    put("events.window", windows);
    put("events.lparam", lparams);
    put("profile", ActiveProfile().name);
    put("tabs", ActiveProfile().tabs ? "1" : "0");
    // An empty path in the log stands for a cancelled dialog.
    for (const std::wstring &s : host.SaveAsLog()) put("saveas", s.empty() ? "cancel" : StateValue(s));
    for (const SaveError &s : host.SaveErrors()) put("saveerror", StateValue(s.path) + "|" + EncodingName(s.encoding));
    // The second and third numbers change places on output: a record of 5, 1, 9 is written as
    // 5,9,1.
    LONG shared[3];
    if (ReadSharedRecord(shared))
        put("handover", std::to_string(shared[0]) + "," + std::to_string(shared[2]) + "," + std::to_string(shared[1]));
    else
        put("handover", "none");
    put("clipboard", ClipboardState());
    for (const std::string &line : SettingsLines()) put("reg", line);
    for (const std::wstring &line : StartedProcesses()) put("child", StateValue(line));
    for (const ObjectCount &c : PluginObjects()) put("open", c.kind + "|" + std::to_string(c.Open()));
    // The watcher is set by Start, so a dump needs a started script. It is shared by the thread's
    // scripts, so boxes met while another script ran can be listed too.
    for (const SeenBox &b : boxes_->Seen()) {
        char style[16];
        snprintf(style, sizeof style, "0x%X", b.style);
        put("box", StateValueAnsi(b.caption) + "|" + StateValueAnsi(b.text) + "|" + style + "|" + b.ownerName);
    }
    LatencyReport latency = CurrentLatency();
    if (latency.used) {
        char ms[32];
        snprintf(ms, sizeof ms, "%.1f", latency.maxMs);
        put("latency", std::string("max|") + ms);
        put("latency", "probes|" + std::to_string(latency.probes));
        put("latency", "posted|" + std::to_string(latency.posted));
        snprintf(ms, sizeof ms, "%.1f", latency.spanMs);
        put("latency", std::string("span|") + ms);
        put("latency", std::string("running|") + (latency.running ? "1" : "0"));
    }
    // Neither list is cleared, so a later dump repeats earlier records and errors and adds the new
    // ones.
    for (const auto &r : records_) put(r.first, r.second);
    for (const std::string &err : errors_) put("error", StateValueAnsi(err));
    // Written aside and moved into place, so that a reader polling for state.txt never sees
    // half of it.
    std::wstring part = dir + L"\\state.txt.part";
    // The part file lies in the same folder, which makes the move a plain rename; it is not tried
    // when the write failed.
    if (!WriteWholeFile(part, state) ||
        !MoveFileExW(part.c_str(), (dir + L"\\state.txt").c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // This error can no longer reach the state just built; it goes to stderr and into the next
        // dump.
        Fail("dump: cannot write " + WideToAnsi(dir));
        return false;
    }
    return true;
}

} // namespace hostsim
