/*
 * Defines the one wizard state that the wizard's windows share.
 */
#include "wizard/wizard_state.h"

WizardState g_wizard;
