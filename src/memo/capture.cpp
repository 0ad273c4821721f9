#include "memo/capture.h"

#include <string.h>

#include "base/file_paths.h"
#include "base/plugin_state.h"
#include "cards/card_commands.h"
#include "cards/card_locator.h"
#include "host/held_text.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "host/host_editor.h"
#include "memo/memo_files.h"
#include "settings/base_folder.h"

namespace {

void InsertCardHead()
{
    wchar_t stamp[LineUnits];
    MakeTimestamp(stamp);
    InsertText(L"@");
    InsertText(L"\r\n");
    InsertText(stamp);
    InsertText(L"\r\n");
}

// A memo card at the top of the current document: "@", a new stamp, the title and body
// templates (an empty line for each that is missing), the captured text and a line break.
// The text is in this process's memory.
void AddMemoCardWith(HWND window, const HeldText &held)
{
    ExecCommand(HostDocStart);
    InsertHeld(held);
    InsertText(L"\r\n");

    ExecCommand(HostDocStart);
    InsertCardHead();
    HostPoint afterStamp = GetCaret(PosLogical);
    if (!InsertTemplate(window, TitleTemplateName))
        InsertText(L"\r\n");
    if (!InsertTemplate(window, BodyTemplateName))
        InsertText(L"\r\n");
    // A body template without a final line break runs on into the captured text's first
    // line, and two empty templates leave that line right below the stamp: when it is a card
    // mark, the captured card would merge into the new one, or the new card have no title.
    HostPoint caret = GetCaret(PosLogical);
    bool nothingAfterStamp = caret.x == afterStamp.x && caret.y == afterStamp.y;
    if ((caret.x != 0 || nothingAfterStamp) && RestOfLineIsMark())
        InsertText(L"\r\n");

    ExecCommand(HostDocStart);
    ExecCommand(HostLineDown);
    ExecCommand(HostLineDown);
    ExecCommand(HostLineEnd); // at the end of the title line, ready for a title
}

// The selection (or the clipboard) as a memo card: at once when the current document is the
// memo file, else handed over to a new host on the memo file.
int CaptureMemo(bool fromSelection)
{
    ShowStatus(L""); // no stale refusal text, as a pass
    if (fromSelection && !HasSelection())
        return 0;
    wchar_t current[PathUnits];
    GetFilePath(current); // a name too long to read is no memo file of the base folder
    wchar_t memo[PathUnits];
    if (!BaseFolderFile(memo, FixedFileNames[MemoFileIndex], 1))
        return 0; // the base-folder box has been shown
    CreateFileIfMissing(memo);

    if (SameFile(memo, current)) {
        if (RefuseReadOnly())
            return 0;
        // Within one window the text needs no block: a card on its way to another host stays.
        HeldText held;
        if (!fromSelection)
            HoldClipboard(held); // none to be had: an empty memo text, as in another window
        else if (!HoldSelection(held, 0))
            return 0;
        AddMemoCardWith(PluginState.EditorWindow, held);
        return 1;
    }

    int size = 0;
    if (fromSelection) {
        size = PutSelectionToTransfer(0, memo);
        if (size == 0)
            return 0; // the selection could not be stored: no memo card of nothing
    } else {
        // No clipboard text makes a memo card with an empty text; a text that could not be
        // stored makes none.
        HeldText clipboard;
        HoldClipboard(clipboard);
        if (!clipboard.Empty() && (size = PutTextToTransfer(clipboard.Text(), memo)) == 0)
            return 0;
    }
    InterlockedExchange(&SharedHandover.TransferSize, size);
    return HandOverTo(memo, ActionMemoArrival);
}

} // namespace

void AddMemoCard(HWND window)
{
    // Meant for the memo file's own window: another window that became active first gives
    // the code back rather than get a memo card on top of an unrelated document.
    if (!IsFixedFileWindow(window, MemoFileIndex)) {
        GiveBackPendingAction(ActionMemoArrival);
        return;
    }
    // The captured text is still where it was taken from: nothing is lost.
    if (RefuseReadOnly(window))
        return;
    // The text is checked and held before anything is inserted: a hand-over that is not a
    // host's own makes no memo card. No clipboard text made one with an empty text.
    wchar_t path[PathUnits];
    HeldText held;
    if (SharedHandover.TransferSize > 0 &&
        (GetFilePath(path, window) != PathRead || !HoldTransfer(SharedHandover.TransferSize, path, held)))
        return;
    AddMemoCardWith(window, held);
}

int CmdMemoFromSelection() { return CaptureMemo(true); }
int CmdMemoFromClipboard() { return CaptureMemo(false); }

int CmdClipboardCard()
{
    HeldText held;
    HoldClipboard(held);
    // Over a selection the card goes in front of it, nothing deleted; inside a line the card
    // mark must start a line of its own, and the rest of the line follows the clipboard text.
    if (HasSelection())
        SetCaret(PosView, GetSelStart(PosView));
    if (GetCaret(PosLogical).x != 0)
        InsertText(L"\r\n");

    HostPoint kept = GetCaret(PosView);
    InsertHeld(held);
    InsertText(L"\r\n");
    SetCaret(PosView, kept);
    InsertCardHead(); // the caret ends on the clipboard text's first line, the title line
    // A copied card on the clipboard puts its "@" right below the new stamp: the new card
    // would have no title line, and the title typed next would join that "@".
    if (RestOfLineIsMark()) {
        HostPoint title = GetCaret(PosLogical);
        InsertText(L"\r\n");
        SetCaret(PosLogical, title);
    }
    return 1;
}
