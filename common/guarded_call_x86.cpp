#include "common/guarded_call.h"

#include <windows.h>

// A handler frame of our own in the thread's handler chain (fs:0) is reached only when the
// library does not handle the fault itself; it jumps back to the call, and the chain is restored
// to what it was before the call.
struct HandlerFrame {
  HandlerFrame* next;
  void* handler;
};
static void* g_recoveryPoint[5];

static HandlerFrame* ReadHandlerChain() {
  HandlerFrame* frame;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(frame));
  return frame;
}
static void WriteHandlerChain(HandlerFrame* frame) { __asm__ volatile("movl %0, %%fs:0" : : "r"(frame) : "memory"); }

static EXCEPTION_DISPOSITION __cdecl LeaveFaultingEntry(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  __builtin_longjmp(g_recoveryPoint, 1);
}

bool __attribute__((noinline)) CallGuarded(GuardedEntry entry) {
  volatile HandlerFrame frame = {ReadHandlerChain(), (void*)LeaveFaultingEntry};
  volatile bool completed = false;
  if (__builtin_setjmp(g_recoveryPoint) == 0) {
    WriteHandlerChain((HandlerFrame*)&frame);
    entry();
    completed = true;
  }
  WriteHandlerChain(frame.next);
  return completed;
}
