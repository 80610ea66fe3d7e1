#include "common/guarded_call.h"

#include <windows.h>

// On x64 the system finds handlers through the unwind tables of the functions on the stack. The
// program images are built without unwind tables, so the call is made from a small function of
// its own that carries them, with LeaveFaultingEntry as its handler. The dispatcher reaches it
// only when the library's own frames have not handled the exception; the handler then unwinds
// the library's frames and resumes this function at GuardedCallFaulted with 0 as its result.
// The handler is named only by the assembly below, which the link-time optimiser does not read:
// it must neither drop the function nor make its name local to one of its output files.
extern "C" long CallWithHandler(GuardedEntry entry);
extern "C" char GuardedCallFaulted[];

extern "C" __attribute__((used, externally_visible)) EXCEPTION_DISPOSITION LeaveFaultingEntry(EXCEPTION_RECORD* record,
                                                                          void* establisherFrame, CONTEXT*,
                                                                          DISPATCHER_CONTEXT* dispatch) {
  if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
  RtlUnwindEx(establisherFrame, GuardedCallFaulted, record, nullptr, dispatch->ContextRecord,
              dispatch->HistoryTable);
  return ExceptionContinueSearch;  // not reached: the unwind resumes at GuardedCallFaulted
}

// 40 bytes of stack: the callee's 32-byte home area, and 8 that keep the call 16-byte aligned.
__asm__(
    ".text\n"
    ".globl CallWithHandler\n"
    ".def CallWithHandler; .scl 2; .type 32; .endef\n"
    ".seh_proc CallWithHandler\n"
    "CallWithHandler:\n"
    "  subq $40, %rsp\n"
    "  .seh_stackalloc 40\n"
    "  .seh_endprologue\n"
    "  .seh_handler LeaveFaultingEntry, @except\n"
    "  call *%rcx\n"
    "  movl $1, %eax\n"
    ".globl GuardedCallFaulted\n"
    "GuardedCallFaulted:\n"
    "  addq $40, %rsp\n"
    "  ret\n"
    ".seh_endproc\n");

bool CallGuarded(GuardedEntry entry) { return CallWithHandler(entry) != 0; }
