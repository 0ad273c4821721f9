// Key names as the script's `key` verb and the key records write them: "Ctrl+B", "Shift+F9",
// "Ctrl+Shift+Up", "Enter".
#pragma once
#include <windows.h>
#include <string>

namespace hostsim {

// The name of a virtual key with its modifiers, as the script's `key` verb writes it.
std::string KeyName(WPARAM vk, bool ctrl, bool shift, bool alt);
// Parses "Ctrl+Shift+Up" and the like; false for an unknown key name.
bool ParseKeyName(const std::string &text, WPARAM *vk, bool *ctrl, bool *shift, bool *alt);

} // namespace hostsim
