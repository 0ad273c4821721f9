// Placeholder bodies until this room's operations land; the owner replaces the whole file.
#include "handover/host_launch.h"

void LaunchHostOn(const char *) {}
