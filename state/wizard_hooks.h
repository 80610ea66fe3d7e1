// What the layers below the wizard ask of its windows: handling the window messages that wait
// (at once, or now and then while package data is read), the window that owns a message box,
// the progress display, and holding the wizard's input while a started program is waited for.
// The wizard sets these when its windows exist, each where it is cleared again; with a hook unset
// (a quiet run, a test) nothing is pumped or shown and message boxes have no owner.
#pragma once

struct WizardHooks {
  void (*pumpMessages)(bool wait);  // wait: block until at least one message has arrived
  void (*pumpWhileReading)();       // called often: handles messages a few dozen times a second
  void* (*messageOwner)();
  // The progress page's display, while that page is up.
  void (*showPercentage)(int percent);
  void (*showCurrentFile)(const char* path);
  void (*holdInput)(bool held);  // held: nobody may move on or cancel meanwhile
};

extern WizardHooks g_wizardHooks;

void ResetWizardHooks();  // no hook set

void PumpWizardMessages(bool wait);
void* MessageOwnerWindow();
void ShowProgressPercentage(int percent);

// Each called from one or two places: kept inline, as the checks they replace.
inline void PumpWhileReading() {
  if (g_wizardHooks.pumpWhileReading) g_wizardHooks.pumpWhileReading();
}
inline void ShowProgressFile(const char* path) {
  if (g_wizardHooks.showCurrentFile) g_wizardHooks.showCurrentFile(path);
}
inline void HoldWizardInput(bool held) {
  if (g_wizardHooks.holdInput) g_wizardHooks.holdInput(held);
}
