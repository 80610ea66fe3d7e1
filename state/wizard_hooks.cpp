#include "state/wizard_hooks.h"

WizardHooks g_wizardHooks;

void ResetWizardHooks() { g_wizardHooks = WizardHooks{}; }

void PumpWizardMessages(bool wait) {
  if (g_wizardHooks.pumpMessages) g_wizardHooks.pumpMessages(wait);
}

void PumpWhileReading() {
  if (g_wizardHooks.pumpWhileReading) g_wizardHooks.pumpWhileReading();
}

void* MessageOwnerWindow() { return g_wizardHooks.messageOwner ? g_wizardHooks.messageOwner() : nullptr; }

void ShowProgressPercentage(int percent) {
  if (g_wizardHooks.showPercentage) g_wizardHooks.showPercentage(percent);
}

void ShowProgressFile(const char* path) {
  if (g_wizardHooks.showCurrentFile) g_wizardHooks.showCurrentFile(path);
}

void HoldWizardInput(bool held) {
  if (g_wizardHooks.holdInput) g_wizardHooks.holdInput(held);
}
