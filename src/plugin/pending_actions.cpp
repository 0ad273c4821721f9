// The arrival handlers of the hand-over codes: one row per code, the handler of the room that
// sends it.
#include "plugin/window_events.h"

#include "cards/card_locator.h"
#include "handover/host_launch.h"
#include "handover/shared_handover.h"
#include "handover/transfer_block.h"
#include "base/plugin_state.h"
#include "memo/capture.h"
#include "memo/card_pass.h"
#include "memo/memo_files.h"
#include "links/link_follow.h"
#include "links/link_register.h"

namespace {

typedef int (*ArrivalHandler)(HWND window, int action);

#ifdef QIRO_TEST_ARRIVAL
// Test build only: the hand-over's text is inserted at the caret of the arriving window.
int InsertHandedText(HWND, int)
{
    return InsertTransfer(SharedHandover.TransferSize);
}

// Test build only: a host is started on the path the block holds, read into the state's path
// buffer as the commands that open other files build theirs.
int LaunchOnHandedPath(HWND, int)
{
    if (!ReadTransfer(SharedHandover.TransferSize, PluginState.PathBuffer, PathUnits))
        return 0;
    LaunchHostOn(PluginState.PathBuffer);
    return 1;
}

// Test build only: the caret's card is handed over to the file whose path the block holds,
// the way a sender does it: cut into the block, TransferSize, then the code and the host.
int PassCaretCard(HWND, int)
{
    if (!ReadTransfer(SharedHandover.TransferSize, PluginState.PathBuffer, PathUnits))
        return 0;
    SelectCard(0);
    int size = PutSelectionToTransfer(1);
    if (!size)
        return 0;
    InterlockedExchange(&SharedHandover.TransferSize, size);
    return HandOverTo(PluginState.PathBuffer, ActionTestInsert);
}
#endif

struct ArrivalRow {
    int action;
    ArrivalHandler handler;
};

const ArrivalRow ArrivalRows[] = {
    {ActionPasteCard, [](HWND window, int) { ReceivePassedCard(window); return 1; }},
    {ActionMemoArrival, [](HWND window, int) { AddMemoCard(window); return 1; }},
    {ActionTodaySchedule, [](HWND window, int) { JumpToToday(window); return 1; }},
#ifdef QIRO_TEST_ARRIVAL
    {ActionTestInsert, InsertHandedText},
    {ActionTestLaunch, LaunchOnHandedPath},
    {ActionTestPass, PassCaretCard},
#endif
    {ActionIndexNewFile, FileIndexEntry},
    {ActionIndexAppend, FileIndexEntry},
    {ActionJump, [](HWND window, int) { return CompleteJump(window); }},
    {ActionNone, NULL}, // end of the table
};

} // namespace

int RunPendingAction(HWND window, int action)
{
    BusyScope busy; // as for a command: the arrival's own edits report meanwhile
    for (const ArrivalRow *row = ArrivalRows; row->handler; ++row) {
        if (row->action == action) {
            row->handler(window, action);
            break;
        }
    }
    if (!PassedCardWaiting())
        StopPassWatch(); // the card this process passed arrived here
    return 1;
}
