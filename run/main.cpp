#include "common/program_entry.h"
#include "run/run_flow.h"

int ProgramMain(HINSTANCE instance, const char* arguments, int showCommand) {
  return RunSetup(instance, arguments, showCommand);
}
