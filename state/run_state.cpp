#include "state/run_state.h"

// The start of a run, and of every test that resets it: no buffers, no facts, the launch switch
// on (/N clears it).
static constexpr RunState StartState = [] {
  RunState state{};
  state.launchSwitch = true;
  return state;
}();

RunState g_run = StartState;

void ResetRunState() { g_run = StartState; }
