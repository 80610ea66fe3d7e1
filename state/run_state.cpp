#include "state/run_state.h"

RunState g_run;
