// The one command table: every command number of the menu and the shortcuts with its handler.
// Rows of commands whose rooms have not landed yet have no handler and do nothing.
#include "plugin/command_table.h"

#include <stddef.h>

#include "cards/card_commands.h"
#include "cards/card_locator.h"
#include "base/plugin_state.h"
#include "links/link_follow.h"
#include "links/link_register.h"
#include "lists/card_list.h"
#include "lists/favorites.h"
#include "lists/shelf_window.h"
#include "memo/capture.h"
#include "memo/card_pass.h"
#include "memo/memo_files.h"
#include "memo/settings_dialog.h"
#include "memo/settings_store.h"
#include "plugin/window_events.h"
#include "resources/resource.h"

namespace {

// `window` only owns the dialogs a handler opens; the handlers act on EditorWindow.
typedef void (*CommandHandler)(HWND window);

// The settings dialog; after a confirmed OK this process works with the new values at once:
// the own-shortcut flag and the shortcut rule on the editor window first, then the others.
void CmdSettings(HWND window)
{
    if (ShowSettingsDialog(window) != IDOK)
        return;
    SettingsSnapshotFlags &flags = PluginState.SettingsSnapshot;
    flags.OwnShortcuts = GetFlag(ValueIsDefaultOn);
    if (IsWindow(PluginState.EditorWindow))
        UpdateShortcuts(PluginState.EditorWindow);
    flags.AutoSave = GetFlag(ValueIsAutoSave);
    flags.JumpSelectsTitle = GetFlag(ValueIsJumpTitle);
    flags.JumpScrollsToTop = GetFlag(ValueIsJumpTop);
    flags.UsePathVariable = GetFlag(ValueIsEnvUse);
}

struct CommandRow {
    int id;
    CommandHandler run; // NULL: nothing to run yet
};

const CommandRow Commands[] = {
    {IDM_SHOW_LIST, [](HWND window) { CmdShowList(window); }},
    {IDM_INSERT_CARD_ABOVE, [](HWND) { CmdInsertCardAbove(); }},
    {IDM_INSERT_CARD_AT_TOP, [](HWND) { CmdInsertCardAtTop(); }},
    {IDM_MOVE_CARD_TO_TOP, [](HWND) { CmdMoveCardToTop(); }},
    {IDM_MOVE_CARD_UP, [](HWND) { CmdMoveCardUp(); }},
    {IDM_MOVE_CARD_DOWN, [](HWND) { CmdMoveCardDown(); }},
    {IDM_PREV_CARD, [](HWND) { CmdPrevCard(); }},
    {IDM_NEXT_CARD, [](HWND) { CmdNextCard(); }},
    {IDM_INSERT_CARD_BELOW, [](HWND) { CmdInsertCardBelow(); }},
    {IDM_SELECT_CARD, [](HWND) { CmdSelectCard(); }},
    {IDM_DELETE_CARD, [](HWND) { CmdDeleteCard(); }},
    {IDM_OPEN_MEMO, [](HWND) { CmdOpenMemo(); }},
    {IDM_STK_LIST_JUMP, [](HWND window) { CmdStkListJump(window); }},
    {IDM_PASS_CARD, [](HWND) { CmdPassCard(); }},
    {IDM_RESTAMP, [](HWND) { CmdRestamp(); }},
    {IDM_SETTINGS, CmdSettings},
    {IDM_MEMO_FROM_SELECTION, [](HWND) { CmdMemoFromSelection(); }},
    {IDM_MEMO_FROM_CLIPBOARD, [](HWND) { CmdMemoFromClipboard(); }},
    {IDM_OPEN_STK, [](HWND) { CmdOpenStk(); }},
    {IDM_FAVORITES, [](HWND window) { CmdFavorites(window); }},
    {IDM_TODAY_SCHEDULE, [](HWND) { CmdTodaySchedule(); }},
    {IDM_TODO_LIST, [](HWND) { CmdTodoList(); }},
    {IDM_MOVE_TO_DONE, [](HWND) { CmdMoveToDone(); }},
    {IDM_HELP, [](HWND) { CmdHelp(); }},
    {IDM_CLIPBOARD_CARD, [](HWND) { CmdClipboardCard(); }},
    {IDM_REGISTER_INDEX, [](HWND) { CmdRegisterIndex(); }},
    {IDM_INDEX_JUMP, [](HWND) { CmdIndexJump(); }},
    {IDM_ANCHOR_CARD, [](HWND) { CmdAnchorCard(); }},
    {IDM_SET_ANCHOR, [](HWND) { CmdSetAnchor(); }},
    {IDM_CYCLE_PINS, [](HWND) { CmdCyclePins(); }},
    {IDM_SET_PIN, [](HWND) { CmdSetPin(); }},
    {IDM_SEARCH_SHELF, [](HWND window) { CmdSearchShelf(window); }},
    {IDM_SHOW_BACKLINKS, [](HWND window) { CmdShowBacklinks(window); }},
    {IDM_CHECK_LINKS, [](HWND window) { CmdCheckLinks(window); }},
};

static_assert(sizeof Commands / sizeof Commands[0] == CmdLast - CmdFirst + 1,
              "one row per command number");

} // namespace

int DispatchCommand(HWND window, int commandId)
{
    BusyScope busy; // events reported by the command's own edits and dialogs wait for its end
    for (const CommandRow &row : Commands) {
        if (row.id == commandId) {
            if (row.run)
                row.run(window);
            break;
        }
    }
    StartPassWatch(); // a card just passed is watched until it has arrived or gone back
    return 1;
}
