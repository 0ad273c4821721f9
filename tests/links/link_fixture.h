// What the link tests share: a base folder under a path with blanks and Japanese names, the
// plug-in's record cleared, hosts started by a command caught by a child script that dumps
// and quits, and stamps masked so texts with new stamps compare.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "base/plugin_state.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "harness/harness.h"

namespace linktest {

// Every stamp-shaped text becomes "#", collected in order when `stamps` is given.
inline std::string MaskStamps(const std::string &text, std::vector<std::string> *stamps = nullptr)
{
    return harness::MaskStamps(text, nullptr, stamps);
}

// The same over UTF-16 text (what the plug-in hands over and the document holds now).
inline std::wstring MaskStamps(const std::wstring &text, std::vector<std::wstring> *stamps = nullptr)
{
    return harness::MaskStamps(text, nullptr, stamps);
}

// What TransferSize says for a text in the block: its UTF-16 units and the NUL, in bytes.
inline LONG BlockSize(const std::wstring &text) { return (LONG)((text.size() + 1) * sizeof(wchar_t)); }

// What a file the plug-in creates empty holds: the UTF-8 byte order mark alone.
const char Utf8Bom[] = "\xEF\xBB\xBF";

// A dump's UTF-8 value in the ANSI code page.
inline std::string FromUtf8(const std::string &utf8)
{
    std::wstring wide(utf8.size() + 1, L'\0');
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], (int)wide.size());
    wide.resize(units > 0 ? units - 1 : 0);
    return harness::Ansi(wide);
}

// A script argument holding an ANSI text, quoted for a script (UTF-8).
inline std::string Arg(const std::string &ansi)
{
    std::string out = "\"";
    for (char c : harness::Utf8(harness::Wide(ansi))) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::ResetSettings();
        PluginState.ModuleHandle = GetModuleHandleA(NULL);
        PluginState.SettingsSnapshot = SettingsSnapshotFlags();
        base_ = temp_.File("base 表ソ");
        ASSERT_TRUE(CreateDirectoryA(base_.c_str(), NULL));
        harness::SetSettingText("BaseDir", base_);
        // Outside the test's own folder, so that a host started late still finds its script
        // when the folder is gone, and quits.
        std::string child = harness::TempRoot() + "\\links child";
        CreateDirectoryA(child.c_str(), NULL);
        childDump_ = child + "\\dump";
        DeleteFileA((childDump_ + "\\state.txt").c_str());
        DeleteFileA((childDump_ + "\\text").c_str());
        std::string script = child + "\\child.script";
        FILE *file = fopen(script.c_str(), "wb");
        ASSERT_TRUE(file != NULL);
        std::string verbs = "dump " + Arg(childDump_) + "\nquit\n";
        fwrite(verbs.data(), 1, verbs.size(), file);
        fclose(file);
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", script.c_str());
        SharedHandover.PendingAction = 0;
        SharedHandover.JumpKind = 0;
        SharedHandover.TransferSize = 0;
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("HOSTSIM_CHILD_SCRIPT", NULL);
        SetEnvironmentVariableA("HOSTSIM_START_EVENT", NULL);
        SharedHandover.PendingAction = 0;
        harness::ResetSettings();
    }

    std::string IndexPath() const { return base_ + "\\index.stk"; }

    // The command line of the host a command started, "" when none came within `ms`.
    std::string Started(int ms = 30000)
    {
        for (int waited = 0; waited <= ms; waited += 100) {
            harness::Dump dump = harness::ReadDump(childDump_);
            if (!dump.Get("windows").empty()) {
                std::string line = FromUtf8(dump.Get("cmdline"));
                DeleteFileA((childDump_ + "\\state.txt").c_str());
                DeleteFileA((childDump_ + "\\text").c_str());
                return line;
            }
            Sleep(100);
        }
        return "";
    }

    // The text the block holds now (TransferSize as the record says), every unit.
    std::wstring Handed() const
    {
        wchar_t text[2048] = L"";
        ReadTransfer(SharedHandover.TransferSize, text, sizeof text / sizeof text[0]);
        return text;
    }

    harness::TempDir temp_;
    std::string base_;
    std::string childDump_;
};

} // namespace linktest
