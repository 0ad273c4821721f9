// The record shared by every process that loads the plug-in (a shared data section).
#pragma once
#include <windows.h>

struct SharedHandoverRecord {
    volatile LONG PendingAction;
    volatile LONG JumpKind;
    volatile LONG TransferSize;
};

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
#endif
};

// Reads PendingAction and leaves 0, in one atomic exchange.
LONG TakePendingAction();
