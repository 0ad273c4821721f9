#include "handover/shared_handover.h"

LONG TakePendingAction()
{
    // One exchange: of two processes that see the same code, only one gets it.
    return InterlockedExchange(&SharedHandover.PendingAction, 0);
}

void GiveBackPendingAction(LONG action)
{
    InterlockedCompareExchange(&SharedHandover.PendingAction, action, ActionNone);
}
