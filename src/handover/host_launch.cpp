#include "handover/host_launch.h"

#include <windows.h>

#include "base/text.h"
#include "plugin/plugin_state.h"

enum { CommandLineBytes = 780, InputIdleWaitMs = 10000 };

int LaunchHostExecutable(const char *exe, const char *argument)
{
    // Both parts quoted, so that blanks in the host's folder or in the path can neither make
    // Windows try a shorter program name nor split the path into several arguments. A switch
    // such as "/i" stays bare.
    char line[CommandLineBytes] = "";
    bool quoteArgument = argument[0] != '/';
    int whole = TextCopy(line, "\"") && TextAppend(line, exe) && TextAppend(line, "\" ") &&
                TextAppend(line, quoteArgument ? "\"" : "") && TextAppend(line, argument) &&
                TextAppend(line, quoteArgument ? "\"" : "");
    if (!whole)
        return 0; // a cut path would open another file

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(exe, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return 0;
    WaitForInputIdle(process.hProcess, InputIdleWaitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}

void LaunchHostOn(const char *argument)
{
    // A buffer of its own: callers build the file's path in the state's path buffer and hand
    // that very buffer over, so the executable's name must not overwrite it.
    char exe[PathBytes] = "";
    DWORD length = GetModuleFileNameA(NULL, exe, sizeof exe);
    if (length == 0 || length >= PathBytes)
        return; // no name, or a cut one that would start another program
    // Not reported: a pending code waits for the next editor window that becomes active.
    LaunchHostExecutable(exe, argument);
}
