// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "handover/shared_handover.h"

SharedHandoverRecord SharedHandover;
LONG TakePendingAction() { return 0; }
