// The record shared by every process that loads the plug-in (a shared data section).
#pragma once
#include <windows.h>

struct SharedHandoverRecord {
    volatile LONG PendingAction;
    volatile LONG JumpKind;
    volatile LONG TransferSize;
};

// The same 12 bytes in the 32-bit and the 64-bit build (LONG stays 32 bits on both).
static_assert(sizeof(SharedHandoverRecord) == 12, "three 32-bit integers");

extern SharedHandoverRecord SharedHandover;

enum PendingActionCode {
    ActionNone = 0,
    ActionPasteCard = 1,
    ActionMemoArrival = 2,
    ActionTodaySchedule = 3,
    ActionIndexNewFile = 4,
    ActionIndexAppend = 5,
    ActionJump = 6,
#ifdef QIRO_TEST_ARRIVAL
    ActionTestInsert = 99, // test build only: insert the block's text on arrival
    ActionTestLaunch = 98, // test build only: start a host on the path the block holds
    ActionTestPass = 97,   // test build only: hand the caret's card to the path the block holds
#endif
};

// Reads PendingAction and leaves 0, in one atomic exchange.
LONG TakePendingAction();

// An arrival handler that took `action` in a window the action is not meant for gives it
// back, unless a newer hand-over has set a code meanwhile (compare-exchange 0 -> action), so
// the target's own window takes it when it becomes active.
void GiveBackPendingAction(LONG action);
