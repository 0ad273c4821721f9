// The hand-over record: what the next receiving window is to do, kept in the named block of
// this build (transfer_block.h) at a fixed place, so that only processes of the user's logon
// session and integrity level reach it. The same layout in the 32-bit and the 64-bit build.
#pragma once
#include <windows.h>

struct SharedHandoverRecord {
    volatile LONG PendingAction;    // 0: the code the next receiving window runs
    volatile LONG JumpKind;         // 4: the line kind of an index jump
    volatile LONG TransferSize;     // 8: the stored text's size in bytes, NUL included
    volatile LONG Writes;           // 12: texts stored so far, counted once each is whole
    volatile LONGLONG TextTicket;   // 16: the random ticket written behind the last text stored
    // 24: the block's owner: FreeBlock; a writer's token | StateWriting; a passed card's ticket
    // | StatePending or | StateTaking. A ticket's two low bits are always 0.
    volatile LONGLONG State;
    volatile LONG SenderProcess;    // 32: the process that cut the pending card
    volatile LONG TakerProcess;     // 36: the process that takes it (0 until it has said so)
    volatile LONGLONG SenderStart;  // 40: the sender's creation time (a reused id is no sender)
    volatile LONGLONG TakerStart;   // 48
    volatile LONG WriterProcess;    // 56: the process whose writer holds the block
    LONG Reserved;                  // 60
    volatile LONGLONG WriterStart;  // 64
};
static_assert(sizeof(SharedHandoverRecord) == 72, "the same record in both builds");

const LONGLONG FreeBlock = 0;
const LONGLONG StateMask = 3;
const LONGLONG StatePending = 1;
const LONGLONG StateTaking = 2;
const LONGLONG StateWriting = 3;

// The record of this process's block; a private stand-in (which no other process sees, so
// no hand-over leaves this process) when the block cannot be had.
SharedHandoverRecord &HandoverRecord();
#define SharedHandover (HandoverRecord())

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
