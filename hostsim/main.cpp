// Placeholder until the stand-in editor lands: loads the plug-in and prints its name/version.
#include <windows.h>
#include <stdio.h>
#include <string.h>
int main(int argc, char **argv)
{
    const char *plugin = "QiroOrvel.dll";
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--plugin") == 0) plugin = argv[i + 1];
    HMODULE m = LoadLibraryA(plugin);
    if (!m) { fprintf(stderr, "cannot load %s\n", plugin); return 1; }
    typedef LRESULT(WINAPI * Proc)(HWND, UINT, WPARAM, LPARAM);
    Proc proc = (Proc)(void *)GetProcAddress(m, "PlugInProc");
    char name[80] = "", version[80] = "";
    proc(NULL, 2306, sizeof name, (LPARAM)name);
    proc(NULL, 2308, sizeof version, (LPARAM)version);
    printf("%s %s\n", name, version);
    return 0;
}
