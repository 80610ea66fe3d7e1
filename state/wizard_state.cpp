/*
 * Defines the wizard state; resetting zeroes everything except currentPageKind, which becomes -1.
 */
#include "state/wizard_state.h"

WizardState g_wizard;

void ResetWizardState() {
  g_wizard = WizardState{};
  g_wizard.currentPageKind = -1;
}
