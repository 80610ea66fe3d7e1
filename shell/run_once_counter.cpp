/*
 * Defines the shared counter from which DeferRegistration takes its RunOnce name numbers.
 */
#include "shell/components.h"

int g_runOnceCounter = 0;
