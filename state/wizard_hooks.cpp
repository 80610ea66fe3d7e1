#include "state/wizard_hooks.h"

WizardHooks g_wizardHooks;

void ResetWizardHooks() { g_wizardHooks = WizardHooks{}; }

void PumpWizardMessages(bool wait) {
  if (g_wizardHooks.pumpMessages) g_wizardHooks.pumpMessages(wait);
}

void* MessageOwnerWindow() { return g_wizardHooks.messageOwner ? g_wizardHooks.messageOwner() : nullptr; }

void ShowProgressPercentage(int percent) {
  if (g_wizardHooks.showPercentage) g_wizardHooks.showPercentage(percent);
}
