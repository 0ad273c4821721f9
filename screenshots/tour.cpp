// The screenshot tour: a stand-in editor on a small notebook with the plug-in loaded. Each
// window the README shows is opened the way a user opens it (the command menu, then the item
// by its access keys), announced for its picture, and closed once the picture is taken.
//
//   screenshot_tour.exe PLUGIN SIGNAL-FOLDER
//
// The notebook and the settings live in the base folder C:\カード of the pictures' prefix.
// For every picture NAME the tour writes SIGNAL-FOLDER\NAME.ready holding "left top right
// bottom" (screen pixels) and waits for NAME.done, which the capturing side writes after it
// took the picture. A window that does not open (a command not built yet) is left out and
// named in SIGNAL-FOLDER\skipped.txt.
#include <windows.h>
#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/program.h"

namespace {

const UINT OpenCommandMenu = WM_APP + 1;
const UINT EndTour = WM_APP + 2;
const char KeyPath[] = "Software\\EmSoft\\EmEditorPlugIns\\Qiro\\QiroOrvel";
const char NeutralBaseFolder[] = "C:\\カード";

// A notebook of a few cards, Shift-JIS as the plug-in reads it.
const char Notebook[] =
    "@\r\n2026/12/01(09:00:00)\r\n買い物メモ\r\n牛乳、パン、表計算ソフトの本\r\n"
    "@\r\n2026/12/02(10:30:00)\r\n会議の議事録\r\n来週までに能登の資料をまとめる\r\n"
    "@\r\n2026/12/03(14:15:00)\r\n読書ノート\r\n『ソフトウェア作法』第3章\r\n"
    "@\r\n2026/12/05(08:45:00)\r\n旅行の計画\r\n京都、奈良、大阪\r\n"
    "@\r\n2026/12/10(19:20:00)\r\nアイデア帳\r\nカードを並べ替えて考える\r\n";

std::string signalDir;
DWORD uiThread;
HWND editorWindow;
HMODULE pluginModule;
std::vector<std::string> skipped;

void WriteFile(const std::string &path, const std::string &bytes)
{
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

void SetText(HKEY key, const char *name, const std::string &text)
{
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text.c_str(), (DWORD)text.size());
}

void SetDword(HKEY key, const char *name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&value, sizeof value);
}

// Settings a user of some weeks would have: a base folder, two options, four favourites.
void SeedSettings(const std::string &folder)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return;
    SetText(key, "BaseDir", folder);
    SetDword(key, "IsJumpTitle", 1);
    SetDword(key, "IsEnvUse", 1);
    const char *favorites[] = {"ノート.stk", "tavimemo.stk", "ToDo.stk", "表計算の覚え書き.stk"};
    for (int i = 0; i < 4; ++i) {
        char name[16];
        wsprintfA(name, "frtfile%02d", i);
        SetText(key, name, folder + "\\" + favorites[i]);
    }
    RegCloseKey(key);
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

template <class Found> bool Wait(Found found, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (found())
            return true;
        Sleep(50);
    }
    return false;
}

// Announces `area` as picture `name` and waits until it has been taken.
void Picture(const std::string &name, RECT area)
{
    char line[128];
    wsprintfA(line, "%d %d %d %d\n", (int)area.left, (int)area.top, (int)area.right, (int)area.bottom);
    std::string ready = signalDir + "\\" + name + ".ready";
    WriteFile(ready + ".part", line);
    MoveFileA((ready + ".part").c_str(), ready.c_str()); // whole, never half written
    if (!Wait([&] { return Exists(signalDir + "\\" + name + ".done"); }, 60000))
        fprintf(stderr, "tour: no picture taken of %s\n", name.c_str());
}

RECT Around(HWND window, int margin)
{
    RECT r;
    GetWindowRect(window, &r);
    InflateRect(&r, margin, margin);
    return r;
}

HWND OpenDialog()
{
    for (HWND w : hostsim::ThreadWindows(uiThread, "#32770"))
        if (!hostsim::IsMessageBox(w) && IsWindowVisible(w))
            return w;
    return NULL;
}

// Opens the command menu and, unless `command` is 0, chooses it by its access keys.
void Choose(UINT command)
{
    PostThreadMessageA(uiThread, OpenCommandMenu, 0, 0);
    std::vector<HWND> menus;
    Wait([&] { return !(menus = hostsim::ThreadWindows(uiThread, "#32768")).empty(); }, 10000);
    if (command == 0 || menus.empty())
        return;
    HMENU loaded = LoadMenuA(pluginModule, MAKEINTRESOURCEA(113));
    std::string keys = loaded ? hostsim::AccessKeysFor(GetSubMenu(loaded, 0), command) : "";
    if (loaded)
        DestroyMenu(loaded);
    hostsim::TypeMenuKeys(uiThread, keys);
}

// A dialog opened from the command menu: pictured, then cancelled.
void DialogPicture(const std::string &name, UINT command)
{
    Choose(command);
    HWND dialog = NULL;
    if (!Wait([&] { return (dialog = OpenDialog()) != NULL; }, 5000)) {
        skipped.push_back(name);
        return;
    }
    Sleep(700); // painted
    Picture(name, Around(dialog, 0));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Wait([&] { return OpenDialog() == NULL; }, 5000);
}

void Tour()
{
    Sleep(1500); // the editor window is shown and painted

    Choose(0);
    std::vector<HWND> menus = hostsim::ThreadWindows(uiThread, "#32768");
    if (!menus.empty()) {
        Sleep(700);
        RECT editor, menu, both;
        GetWindowRect(editorWindow, &editor);
        GetWindowRect(menus[0], &menu);
        UnionRect(&both, &editor, &menu);
        Picture("command_menu", both);
        PostMessageA(menus[0], WM_KEYDOWN, VK_ESCAPE, 1);
        Wait([&] { return hostsim::ThreadWindows(uiThread, "#32768").empty(); }, 5000);
    } else {
        skipped.push_back("command_menu");
    }

    DialogPicture("card_list", 40021);
    DialogPicture("favorites", 40040);
    DialogPicture("settings", 40036);
    DialogPicture("title_dialog", 40049);

    std::string list;
    for (const std::string &s : skipped)
        list += s + "\n";
    WriteFile(signalDir + "\\skipped.txt", list);
    PostThreadMessageA(uiThread, EndTour, 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: screenshot_tour PLUGIN SIGNAL-FOLDER\n");
        return 2;
    }
    signalDir = argv[2];
    uiThread = GetCurrentThreadId();
    // A base folder as a user would choose one, not the build's: its path shows in the title
    // bar, the settings dialog and the favourites.
    std::string base = NeutralBaseFolder;
    CreateDirectoryA(base.c_str(), NULL);
    std::string notebook = base + "\\ノート.stk";
    WriteFile(notebook, Notebook);
    SeedSettings(base);

    hostsim::PluginApi api;
    std::string plugin = argv[1];
    if (!hostsim::LoadPlugin(std::wstring(plugin.begin(), plugin.end()), &api)) {
        fprintf(stderr, "tour: cannot load %s\n", plugin.c_str());
        return 1;
    }
    pluginModule = GetModuleHandleA(plugin.c_str());
    hostsim::Host &host = hostsim::Host::Instance();
    host.SetPlugin(api);
    hostsim::Editor *editor = host.Open(notebook);
    editorWindow = editor->Window();
    MoveWindow(editorWindow, 10, 10, 700, 570, TRUE); // the command menu opens over it

    std::thread tour(Tour);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (msg.hwnd == NULL && msg.message == OpenCommandMenu) {
            SetCursorPos(150, 90); // the menu opens at the mouse pointer, over the editor
            api.OnCommand(editorWindow);
            continue;
        }
        if (msg.hwnd == NULL && msg.message == EndTour)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    tour.join();
    while (!host.Editors().empty())
        host.Close(host.Editors().back());
    return 0;
}
