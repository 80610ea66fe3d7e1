#include "engine/engine_state.h"

// As long as the destination buffer, so that a temporary name beside any destination fits.
static char s_tempName[520];

static const EngineState StartState = {nullptr,      -1,        s_tempName, INVALID_FILE, RunSucceeded,
                                       NoRestart,    false,     false,      false,        false};

EngineState g_engine = StartState;

void ResetEngineState() {
  g_engine = StartState;
  s_tempName[0] = '\0';
}
