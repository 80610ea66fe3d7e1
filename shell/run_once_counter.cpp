#include "shell/components.h"

// No RunOnce name looked at yet.
static const int StartState = 0;

int g_runOnceCounter = StartState;

void ResetRunOnceCounter() { g_runOnceCounter = StartState; }
