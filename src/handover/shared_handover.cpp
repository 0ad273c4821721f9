#include "handover/shared_handover.h"

// One copy for every process that loads the module: the section is marked shared, and the
// record starts 0 when the first process loads it.
#if defined(_MSC_VER)
#pragma data_seg(".shared")
SharedHandoverRecord SharedHandover = {0, 0, 0};
#pragma data_seg()
#pragma comment(linker, "/SECTION:.shared,RWS")
#else
SharedHandoverRecord SharedHandover __attribute__((section(".shared"), shared)) = {0, 0, 0};
#endif

LONG TakePendingAction()
{
    // One exchange: of two processes that see the same code, only one gets it.
    return InterlockedExchange(&SharedHandover.PendingAction, 0);
}

void GiveBackPendingAction(LONG action)
{
    InterlockedCompareExchange(&SharedHandover.PendingAction, action, ActionNone);
}
