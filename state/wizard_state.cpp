#include "state/wizard_state.h"

// The start of a run, and of every test that resets it: no windows, no page, no result.
static constexpr WizardState StartState = [] {
  WizardState state{};
  state.currentPageKind = -1;
  return state;
}();

WizardState g_wizard = StartState;

void ResetWizardState() { g_wizard = StartState; }
