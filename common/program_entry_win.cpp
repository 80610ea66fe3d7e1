// The entry point of the programs (see program_entry.h). Linked with -nostartfiles and
// -e _ProgramEntry: the system calls it directly, before any other code of the program. Nothing
// here may rely on the C runtime's start-up; the system's own libraries (msvcrt's memory and
// text functions among them) initialise themselves when they are loaded.
#include "common/program_entry.h"

#include <windows.h>

// The stack is realigned once here, for code built on the compiler's alignment assumption.
extern "C" __attribute__((noreturn, force_align_arg_pointer)) void ProgramEntry() {
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  int showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  int code = ProgramMain(GetModuleHandleA(NULL), CommandLineArguments(GetCommandLineA()), showCommand);
  ExitProcess((UINT)code);
}
