// The allocation rule: a failed allocation is tried once more after compacting the heap.
// Callers test the result; ReleaseMemory clears the caller's reference.
#pragma once
#include <stdint.h>

// Zero-filled block of size bytes, or null.
void* AllocateMemory(uint32_t size);

// How tests reach the out-of-memory paths: when not negative, that many allocations succeed and
// the next one fails; the hook is then negative (off) again.
extern int g_allocationsBeforeFailure;
// True when the hook makes this allocation fail (and turns itself off).
bool AllocationFailsNow();
void FreeMemory(void* block);

template <typename T>
inline void ReleaseMemory(T*& block) {
  FreeMemory((void*)block);
  block = nullptr;
}
