#include "common/memory.h"

int g_allocationsBeforeFailure = -1;

bool AllocationFailsNow() {
  if (g_allocationsBeforeFailure < 0) return false;
  return g_allocationsBeforeFailure-- == 0;
}
