// Keeps a test slot's Wine desktop open (started by cmake/wine-slots.sh, ended with the slot's
// server). Wine closes a desktop a second after its last process has left, and the next test's
// first window starts the desktop process anew: that process inherits the test's output and
// holds it a second past the test's end, so ctest waits a second more for every test. A
// process that stays on the desktop, with a message-only window that no test enumerates,
// keeps the desktop up, started with no pipes attached.
//
// Run without arguments it starts its lasting copy and returns once that copy is on the
// desktop, so the slot is ready when the call returns.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const char stay[] = "--stay ";
    if (strncmp(commandLine, stay, sizeof stay - 1) != 0) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE ready = CreateEventA(&inherit, TRUE, FALSE, nullptr);
        char path[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, path, sizeof path);
        char line[MAX_PATH + 64];
        wsprintfA(line, "\"%s\" --stay %lu", path, (unsigned long)(ULONG_PTR)ready);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!ready || !CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 1;
        HANDLE both[2] = {ready, process.hProcess};
        DWORD which = WaitForMultipleObjects(2, both, FALSE, 30000);
        return which == WAIT_OBJECT_0 ? 0 : 1;
    }

    HWND window = CreateWindowExA(0, "STATIC", "slot keeper", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window)
        return 1;
    SetEvent((HANDLE)(ULONG_PTR)strtoul(commandLine + sizeof stay - 1, nullptr, 10));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
