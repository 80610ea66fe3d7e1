// The handler frame on x64: a function whose unwind information names FrameHandler as its
// exception handler, calling RaiseOwnException.
#include "tests/win/shell_fixtures/shell_handled.h"

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION FrameHandler(EXCEPTION_RECORD* record, void*, CONTEXT*,
                                                                    void*) {
  return ContinueAfterOwnException(record);
}

extern "C" void CallInHandlerFrame(void (*function)());

__asm__(
    ".text\n"
    ".globl CallInHandlerFrame\n"
    ".def CallInHandlerFrame; .scl 2; .type 32; .endef\n"
    ".seh_proc CallInHandlerFrame\n"
    "CallInHandlerFrame:\n"
    "  subq $40, %rsp\n"
    "  .seh_stackalloc 40\n"
    "  .seh_endprologue\n"
    "  .seh_handler FrameHandler, @except\n"
    "  call *%rcx\n"
    "  nop\n"
    "  addq $40, %rsp\n"
    "  ret\n"
    ".seh_endproc\n");

void RaiseInOwnHandlerFrame() { CallInHandlerFrame(RaiseOwnException); }
