// The allocation rule: a failed allocation is tried once more after compacting the heap.
// Callers test the result; ReleaseMemory clears the caller's reference.
#pragma once
#include <stdint.h>

// Zero-filled block of size bytes, or null.
void* AllocateMemory(uint32_t size);
void FreeMemory(void* block);

template <typename T>
inline void ReleaseMemory(T*& block) {
  FreeMemory((void*)block);
  block = nullptr;
}
