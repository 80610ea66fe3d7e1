#include <windows.h>

#include "run/run_flow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  return RunSetup(instance, commandLine, showCommand);
}
