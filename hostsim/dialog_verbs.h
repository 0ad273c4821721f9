// Dialogs of the host's thread as a script sees them: which one is on top, how windows are
// named in a dump, and the `dlg` verbs that act inside them (table in dialog_verbs.cpp).
#pragma once
#include <windows.h>
#include <string>

namespace hostsim {

class Script;
struct VerbArgs;

// A window in the dumps' words: `editor:N` (editor window N), `dialog:CAPTION`,
// `control:ID` (a control of a dialog or window, named by the child directly under it),
// `window:CLASS` for any other top-level window, `none` for no window.
std::string DescribeWindow(HWND window);

// IsMessageBox (hostsim/box_watch.h) tells a message box from a dialog.
// The topmost enabled dialog (a #32770 window that is not a message box) of this thread.
HWND TopDialog();
// Whether this thread shows any dialog at all, enabled or not.
bool AnyDialogOpen();

// Ends this thread's open menu and cancels its dialogs (IDCANCEL; `hard` also WM_CLOSE) and
// message boxes: what a script does when a verb ran out of time.
void CancelThreadModals(bool hard);

// `test-dialog form|open [FOLDER]|browse`: hostsim's own dialogs for testing the dialog verbs
// (hostsim/test_dialogs.cpp).
void ShowTestDialog(Script &script, const VerbArgs &args);

} // namespace hostsim
