// The stand-in's two behaviours, chosen once at start-up: `classic`, the host with one window
// and one process per document, and `sdk`, the host as its SDK documents it (docs/hostsim.md,
// "Profiles").
// Each switch is read where its behaviour lives.
#pragma once
#include <string>

namespace hostsim {

struct Profile {
    const char *name;
    // Windows and processes.
    bool tabs;          // documents are tabs of one frame sharing one view window
    bool shareProcess;  // a started host hands its file to the running host of its session
    // Events.
    bool sdkEvents;     // 0x400/0x800 once, 0x40 on a flip of the modified state (at once),
                        // 0x200 and noise bits after a change, focus and tab-switch bits
    // Text and positions.
    bool findIgnoresCase;       // Find matches case only with flag 0x2
    bool ansiColumns;           // kind 1 counts x in ANSI bytes; kind 2 is logical in UTF-16
    bool emptySelectionIsNul;   // GetSelectedText(W) with nothing selected answers 1
    bool keyboardSelectionBit;  // GetSelectionType adds 0x10 for a keyboard selection
    bool insertKeepsBreaks;     // InsertText keeps the text's own line breaks
    bool overwriteMode;         // the Insert key toggles overwrite; InsertText wParam 0 obeys it
    bool lineMovesToStart;      // 4268/4269 put the caret at the start of the next/previous line
    bool saveAsForUntitled;     // Save (4099) on a never-saved document opens Save As
    // The interface of today's host.
    bool documentIndex;         // EeInfo, EeGetLines and EeGetLineW name other documents by index or handle
    bool unicodeQueries;        // the plug-in is asked its name, version, menu and status in UTF-16, and EpGetInfo
};

const Profile &ActiveProfile();
// "classic" or "sdk"; false (and nothing changed) for any other name. `ownProcess` turns tabs and
// the shared process off, as the host's "do not share process between documents" option does.
bool SelectProfile(const std::string &name, bool ownProcess = false);

// The plug-in's command id that the host reports in LOWORD(lParam) of 0x400 (hostsim's choice).
enum { PluginCommandId = 5376 };

// Tests: the profile for one scope, the one before restored afterwards.
class ProfileScope {
public:
    explicit ProfileScope(const std::string &name, bool ownProcess = false);
    ~ProfileScope();
    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;

private:
    Profile saved_;
};

} // namespace hostsim
