// Acts inside this thread's modal dialogs from another thread, the way a user would: each
// step waits for the dialog it is meant for (visible, enabled, not a message box, holding a
// given control) and then runs. Message boxes are left to BoxAnswerer.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace harness {

struct DialogStep {
    int marker;                        // a control id only the wanted dialog has
    std::function<void(HWND dialog)> act;
};

class DialogDriver {
public:
    explicit DialogDriver(std::vector<DialogStep> steps);
    ~DialogDriver(); // waits for the steps; a dialog still open after them is cancelled
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;
    // Lets the step that is running end, stops, and says how many steps found their dialog.
    int Finish();
private:
    struct Impl;
    Impl *impl_;
};

// Controls of a dialog of another thread, driven through sent messages (they return once the
// dialog has handled them), except PressLater, for a button that opens a modal window.
void Press(HWND dialog, int id);
void PressLater(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::string &ansi);
std::string TextOf(HWND dialog, int id);
void SetCheck(HWND dialog, int id, bool on); // clicks the box when its state differs
bool IsChecked(HWND dialog, int id);
void PostKeyTo(HWND control, WPARAM key);   // a key without modifiers, down and up
void WaitClosed(HWND dialog);   // until the dialog is gone (at most 10 s)
void WaitDisabled(HWND dialog); // until a window it owns has opened in front of it

// Opens the dialog's context menu as a right click on `control` does, notes where the menu
// appeared and types the access keys into it; an empty `keys` dismisses it with Esc. Returns
// once the menu has closed; {-1, -1} when none opened.
POINT ChooseFromContextMenu(HWND dialog, HWND control, const std::string &keys);

// Polls `done` until it holds (true) or `ms` have passed (false).
bool WaitFor(const std::function<bool()> &done, int ms = 10000);

// The folder browser (SHBrowseForFolderA) of this thread: its tree control's id.
enum { BrowserTreeId = 0x3741, BrowserTitleId = 0x3742 };
// Selects `ansiPath` in the browser's tree and presses OK; false when the tree did not show it.
bool BrowseTo(HWND browser, const std::string &ansiPath);

} // namespace harness
