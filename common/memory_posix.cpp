#include "common/memory.h"

#include <stdlib.h>

void* AllocateMemory(uint32_t size) {
  if (AllocationFailsNow()) return nullptr;
  return calloc(1, size ? size : 1);
}

void FreeMemory(void* block) { free(block); }
