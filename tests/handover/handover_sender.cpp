// A sending editor of this build, as a program of its own, for the hand-over between a 32-bit
// and a 64-bit editor (the test program of one build cannot load the other build's DLL).
// Usage: handover_sender PLAN, where PLAN holds ANSI lines: the text to hand over, then one host
// command line per line. It writes its build's block and record as a sender does, with the
// test build's insert code, runs each host in turn until it quits, and exits with the code
// still pending in the record (0 = taken).
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "handover/shared_record.h"
#include "handover/transfer_block.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 200;
    std::string plan;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 201;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, NULL) && got > 0)
        plan.append(chunk, got);
    CloseHandle(file);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < plan.size()) {
        size_t end = plan.find('\n', start);
        if (end == std::string::npos)
            end = plan.size();
        std::string line = plan.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty())
        return 202;

    BlockRecord record;
    SharedHandoverRecord *shared = record.Get();
    if (!shared)
        return 203;
    // The plan's text is ANSI; the block carries it as the plug-in does, in UTF-16.
    std::wstring text(lines[0].size() + 1, L'\0');
    text.resize((size_t)MultiByteToWideChar(CP_ACP, 0, lines[0].data(), (int)lines[0].size(), &text[0],
                                            (int)text.size()));
    shared->TransferSize = PutTextToTransfer(text.c_str());
    shared->PendingAction = TestInsertCode;

    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<char> line(lines[i].begin(), lines[i].end());
        line.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION host = {};
        if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &host)) {
            fprintf(stderr, "handover_sender: cannot start %s (error %lu)\n", lines[i].c_str(),
                    GetLastError());
            return 204;
        }
        DWORD waited = WaitForSingleObject(host.hProcess, 60000);
        CloseHandle(host.hThread);
        CloseHandle(host.hProcess);
        if (waited != WAIT_OBJECT_0)
            return 205;
    }
    return (int)shared->PendingAction;
}
