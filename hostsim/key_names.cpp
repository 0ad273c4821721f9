/*
 * Turns a virtual key with its modifiers into text and such text back into a key, both through one
 * table of named keys. Function keys, letters and digits are computed instead of listed. Writing
 * puts modifiers in the order Ctrl, Shift, Alt; reading takes them in any order and ignores case.
 */
#include "hostsim/key_names.h"

#include <stdio.h>
#include <stdlib.h>

namespace hostsim {

namespace {

struct KeyNameEntry {
    WPARAM vk;
    const char *name;
};
const KeyNameEntry KeyNames[] = {
    {VK_UP, "Up"},         {VK_DOWN, "Down"},     {VK_LEFT, "Left"},    {VK_RIGHT, "Right"},
    {VK_HOME, "Home"},     {VK_END, "End"},       {VK_PRIOR, "PageUp"}, {VK_NEXT, "PageDown"},
    {VK_RETURN, "Enter"},  {VK_ESCAPE, "Esc"},    {VK_TAB, "Tab"},      {VK_BACK, "Backspace"},
    {VK_DELETE, "Delete"}, {VK_INSERT, "Insert"}, {VK_SPACE, "Space"},
};

} // namespace

std::string KeyName(WPARAM vk, bool ctrl, bool shift, bool alt)
{
    std::string name;
    if (ctrl) name += "Ctrl+";
    if (shift) name += "Shift+";
    if (alt) name += "Alt+";
    for (const KeyNameEntry &e : KeyNames)
        if (e.vk == vk) return name + e.name;
    char buf[16];
    if (vk >= VK_F1 && vk <= VK_F24) snprintf(buf, sizeof buf, "F%d", (int)(vk - VK_F1 + 1));
    else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) snprintf(buf, sizeof buf, "%c", (char)vk);
    else snprintf(buf, sizeof buf, "0x%02X", (unsigned)vk);
    return name + buf;
}

bool ParseKeyName(const std::string &text, WPARAM *vk, bool *ctrl, bool *shift, bool *alt)
{
    *ctrl = *shift = *alt = false;
    std::string rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        // A '+' at the very end is no separator, so "Ctrl++" leaves "+" as the key, which then
        // matches nothing.
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string mod = rest.substr(0, plus);
        if (lstrcmpiA(mod.c_str(), "Ctrl") == 0) *ctrl = true;
        else if (lstrcmpiA(mod.c_str(), "Shift") == 0) *shift = true;
        else if (lstrcmpiA(mod.c_str(), "Alt") == 0) *alt = true;
        else return false;
        rest = rest.substr(plus + 1);
    }
    for (const KeyNameEntry &e : KeyNames)
        if (lstrcmpiA(e.name, rest.c_str()) == 0) { *vk = e.vk; return true; }
    // The length test leaves a lone "F" to the letter branch below.
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() > 1) {
        int n = atoi(rest.c_str() + 1);
        // "F12" gives 0x70 + 12 - 1 = 0x7B.
        if (n >= 1 && n <= 24) { *vk = VK_F1 + n - 1; return true; }
    }
    if (rest.size() == 1) {
        char c = rest[0];
        // Virtual-key codes of letters equal their upper-case ASCII.
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) { *vk = (WPARAM)c; return true; }
    }
    return false;
}

} // namespace hostsim
