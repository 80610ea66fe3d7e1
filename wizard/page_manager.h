// The page manager: walks the page sequence, shows one page at a time in the wizard frame, and
// owns the wizard's one message loop, which also drives a running installation one entry per turn.
#pragma once
#include <windows.h>

#include "package/format.h"

// The hooks by which the layers below reach this loop and its windows (state/wizard_hooks.h):
// messages pumped at once or now and then while package data is read, the owner of message
// boxes, the button bar held while a started program is waited for. Set once for the whole run,
// since every mode pumps through this loop, they stay until the process ends (ResetWizardHooks
// clears them for a test).
void SetWizardHooks();

// Walks the page sequence of the current language set (in preview mode the preview page alone)
// and returns when the wizard has ended: the current page kind is then -1 (the preview page kind
// in preview mode).
void RunWizard();

// The first page of kind shows next: the page index moves to the one before it and the result is
// Next. A kind that the sequence does not hold changes nothing.
void GoToPage(int kind);
// Sets the wizard result (Back 1045, Next 1, Cancel 2), which ends the page. Every Cancel goes
// through here, so that a run in progress is cancelled with it (CancelRun) whoever ended the
// page: the progress page's confirmed Cancel, the quit message, a close without a button bar.
void SetWizardCommand(int command);

// Shows the page of the current page kind with its page procedure until something sets the
// wizard result; gives that result (1, 2 or 1045). 2 when the page window cannot be created.
int ShowPage(DLGPROC procedure);

// wait: block until at least one message has arrived. Handles every pending message, each
// offered to the wizard's dialogs first, and returns when the queue is empty or the wizard
// result is set.
void PumpMessages(bool wait);

// Handles every message until the quit message, which the background window posts when it is
// destroyed.
void DispatchUntilQuit();

// True when Back from the current page index can lead to another page: the first page of the
// sequence, and one after entries that cannot be shown, has no Back.
bool HasPageBefore();

// The template of the current page kind, or null.
const PageTemplate* CurrentPageTemplate();
