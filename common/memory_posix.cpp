#include "common/memory.h"

#include <stdlib.h>

// Tests can make the next allocations fail to reach the out-of-memory paths.
int g_failAllocations = 0;

void* AllocateMemory(uint32_t size) {
  if (g_failAllocations > 0) {
    --g_failAllocations;
    return nullptr;
  }
  return calloc(1, size ? size : 1);
}

void FreeMemory(void* block) { free(block); }
