/*
 * Defines the run state; resetting zeroes it, then turns launchSwitch on.
 */
#include "state/run_state.h"

RunState g_run;

void ResetRunState() {
  g_run = RunState{};
  g_run.launchSwitch = true;
}
