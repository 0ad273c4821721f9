// Keyboard input as a user gives it: keys posted through the editor window's queue (so the
// plug-in's message hook sees them) and access keys typed into an open popup menu.
#include "hostsim/program.h"

#include <vector>

#include "hostsim/box_watch.h"
#include "hostsim/host.h"
#include "hostsim/key_names.h"

namespace hostsim {

bool PostKey(HWND window, const std::string &keys)
{
    WPARAM vk = 0;
    bool ctrl, shift, alt;
    if (!ParseKeyName(keys, &vk, &ctrl, &shift, &alt)) return false;
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
    SetKeyboardState(state);
    UINT scan = MapVirtualKeyA((UINT)vk, 0 /* MAPVK_VK_TO_VSC */);
    LPARAM down = 1 | ((LPARAM)scan << 16) | (alt ? (1 << 29) : 0);
    LPARAM up = down | (1 << 30) | (1u << 31);
    // F10 comes as a system key, with or without Alt, as the keyboard gives it.
    bool system = alt || vk == VK_F10;
    PostMessageA(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
    PostMessageA(window, system ? WM_SYSKEYUP : WM_KEYUP, vk, up);
    return true;
}

void PostTyping(HWND window, const std::wstring &text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t unit = text[i];
        if (unit == L'\n' || unit == L'\r') {
            if (unit == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            unit = L'\r';
        }
        PostMessageW(window, WM_CHAR, unit, 1);
    }
}

void TypeMenuKeys(DWORD thread, const std::string &keys)
{
    size_t levels = 0;
    for (char key : keys) {
        // Wait until the menu of this level is open before typing into it.
        std::vector<HWND> menus;
        for (int waited = 0; waited < 5000; waited += 10) {
            menus = ThreadWindows(thread, "#32768");
            if (menus.size() > levels) break;
            Sleep(10);
        }
        if (menus.empty()) return;
        Sleep(30);
        char lower = key >= 'A' && key <= 'Z' ? (char)(key - 'A' + 'a') : key;
        PostMessageA(menus.back(), WM_CHAR, (WPARAM)(BYTE)lower, 1);
        ++levels;
    }
}

static char AccessKey(HMENU menu, int index)
{
    char text[256] = "";
    GetMenuStringA(menu, (UINT)index, text, sizeof text, MF_BYPOSITION);
    for (int i = 0; text[i]; ++i) {
        if (IsDBCSLeadByte((BYTE)text[i]) && text[i + 1]) { ++i; continue; }
        if (text[i] == '&' && text[i + 1] && text[i + 1] != '&') return text[i + 1];
        if (text[i] == '&' && text[i + 1] == '&') ++i;
    }
    return 0;
}

std::string AccessKeysFor(HMENU menu, UINT command)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            std::string rest = AccessKeysFor(sub, command);
            char key = AccessKey(menu, i);
            if (!rest.empty() && key) return std::string(1, key) + rest;
        } else if (GetMenuItemID(menu, i) == command) {
            char key = AccessKey(menu, i);
            return key ? std::string(1, key) : std::string();
        }
    }
    return std::string();
}

} // namespace hostsim
