#include "state/wizard_state.h"

WizardState g_wizard;
