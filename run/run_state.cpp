#include "run/run_state.h"

RunState g_run;
