// Test harness implementation; see harness.h.
#include "harness/harness.h"
