// The handler frame on x86: a record of the thread's handler chain at fs:0, on the stack.
#include "tests/win/shell_fixtures/shell_handled.h"

struct HandlerFrame {
  HandlerFrame* next;
  void* handler;
};

static EXCEPTION_DISPOSITION __cdecl FrameHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  return ContinueAfterOwnException(record);
}

void RaiseInOwnHandlerFrame() {
  volatile HandlerFrame frame;
  HandlerFrame* previous;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(previous));
  frame.next = previous;
  frame.handler = (void*)FrameHandler;
  __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  RaiseOwnException();
  __asm__ volatile("movl %0, %%fs:0" : : "r"(previous) : "memory");
}
