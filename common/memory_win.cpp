#include "common/memory.h"

#include <windows.h>

void* AllocateMemory(uint32_t size) {
  if (AllocationFailsNow()) return nullptr;
  HANDLE heap = GetProcessHeap();
  void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
  if (!block) {
    HeapCompact(heap, 0);
    block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
  }
  return block;
}

void FreeMemory(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
