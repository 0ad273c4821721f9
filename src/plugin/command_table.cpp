// The one command table: every command number of the menu and the shortcuts with its handler,
// and whether it changes the current document.
#include "plugin/command_table.h"

#include <stddef.h>

#include "cards/card_commands.h"
#include "cards/card_locator.h"
#include "base/plugin_state.h"
#include "host/host_editor.h"
#include "links/link_follow.h"
#include "links/link_register.h"
#include "lists/card_list.h"
#include "lists/favorites.h"
#include "shelf/shelf_window.h"
#include "memo/capture.h"
#include "memo/card_pass.h"
#include "memo/memo_files.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "resources/resource.h"

namespace {

// `window` only owns the dialogs a handler opens; the handlers act on EditorWindow.
typedef void (*CommandHandler)(HWND window);

// The settings dialog; after a confirmed OK this process works with the new values as soon as
// the command has ended: the snapshot and the shortcut rule follow, as every refresh asked
// while a command runs.
int CmdSettings(HWND window)
{
    if (ShowSettingsDialog(window) != IDOK)
        return 0;
    PluginState.HeldBack.SettingsChanged = 1;
    return 1;
}

enum Edits { ReadsOnly = 0, ChangesDocument = 1 };

struct CommandRow {
    int id;
    CommandHandler run;
    int edits; // ChangesDocument: refused in a read-only document before anything happens
};

const CommandRow Commands[] = {
    {IDM_SHOW_LIST, [](HWND window) { CmdShowList(window); }, ReadsOnly},
    {IDM_INSERT_CARD_ABOVE, [](HWND) { CmdInsertCardAbove(); }, ChangesDocument},
    {IDM_INSERT_CARD_AT_TOP, [](HWND) { CmdInsertCardAtTop(); }, ChangesDocument},
    {IDM_MOVE_CARD_TO_TOP, [](HWND) { CmdMoveCardToTop(); }, ChangesDocument},
    {IDM_MOVE_CARD_UP, [](HWND) { CmdMoveCardUp(); }, ChangesDocument},
    {IDM_MOVE_CARD_DOWN, [](HWND) { CmdMoveCardDown(); }, ChangesDocument},
    {IDM_PREV_CARD, [](HWND) { CmdPrevCard(); }, ReadsOnly},
    {IDM_NEXT_CARD, [](HWND) { CmdNextCard(); }, ReadsOnly},
    {IDM_INSERT_CARD_BELOW, [](HWND) { CmdInsertCardBelow(); }, ChangesDocument},
    {IDM_SELECT_CARD, [](HWND) { CmdSelectCard(); }, ReadsOnly},
    {IDM_DELETE_CARD, [](HWND) { CmdDeleteCard(); }, ChangesDocument},
    {IDM_OPEN_MEMO, [](HWND) { CmdOpenMemo(); }, ReadsOnly},
    {IDM_STK_LIST_JUMP, [](HWND window) { CmdStkListJump(window); }, ReadsOnly},
    {IDM_PASS_CARD, [](HWND) { CmdPassCard(); }, ChangesDocument},
    {IDM_RESTAMP, [](HWND) { CmdRestamp(); }, ChangesDocument},
    {IDM_SETTINGS, [](HWND window) { CmdSettings(window); }, ReadsOnly},
    {IDM_MEMO_FROM_SELECTION, [](HWND) { CmdMemoFromSelection(); }, ReadsOnly},
    {IDM_MEMO_FROM_CLIPBOARD, [](HWND) { CmdMemoFromClipboard(); }, ReadsOnly},
    {IDM_OPEN_STK, [](HWND) { CmdOpenStk(); }, ReadsOnly},
    {IDM_FAVORITES, [](HWND window) { CmdFavorites(window); }, ReadsOnly},
    {IDM_TODAY_SCHEDULE, [](HWND) { CmdTodaySchedule(); }, ReadsOnly},
    {IDM_TODO_LIST, [](HWND) { CmdTodoList(); }, ReadsOnly},
    {IDM_MOVE_TO_DONE, [](HWND) { CmdMoveToDone(); }, ChangesDocument},
    {IDM_HELP, [](HWND) { CmdHelp(); }, ReadsOnly},
    {IDM_CLIPBOARD_CARD, [](HWND) { CmdClipboardCard(); }, ChangesDocument},
    {IDM_REGISTER_INDEX, [](HWND) { CmdRegisterIndex(); }, ReadsOnly},
    {IDM_INDEX_JUMP, [](HWND) { CmdIndexJump(); }, ReadsOnly},
    {IDM_ANCHOR_CARD, [](HWND) { CmdAnchorCard(); }, ReadsOnly},
    {IDM_SET_ANCHOR, [](HWND) { CmdSetAnchor(); }, ChangesDocument},
    {IDM_CYCLE_PINS, [](HWND) { CmdCyclePins(); }, ReadsOnly},
    {IDM_SET_PIN, [](HWND) { CmdSetPin(); }, ChangesDocument},
    {IDM_SEARCH_SHELF, [](HWND window) { CmdSearchShelf(window); }, ReadsOnly},
    {IDM_SHOW_BACKLINKS, [](HWND window) { CmdShowBacklinks(window); }, ReadsOnly},
    {IDM_CHECK_LINKS, [](HWND window) { CmdCheckLinks(window); }, ReadsOnly},
};

static_assert(sizeof Commands / sizeof Commands[0] == CmdLast - CmdFirst + 1,
              "one row per command number");

} // namespace

int DispatchCommand(HWND window, int commandId)
{
    for (const CommandRow &row : Commands) {
        if (row.id == commandId) {
            if (row.edits != ChangesDocument || !RefuseReadOnly())
                row.run(window);
            break;
        }
    }
    return 1;
}
