// What the layers below the wizard ask of its windows: handling the window messages that wait,
// and the window that owns a message box. The wizard sets these when its windows exist; with a
// hook unset (a quiet run, a test) nothing is pumped and message boxes have no owner.
#pragma once

struct WizardHooks {
  void (*pumpMessages)(bool wait);  // wait: block until at least one message has arrived
  void* (*messageOwner)();
};

extern WizardHooks g_wizardHooks;

void ResetWizardHooks();  // no hook set

void PumpWizardMessages(bool wait);
void* MessageOwnerWindow();
