// The page manager: walks the page sequence, shows one page at a time in the wizard frame, and
// owns the wizard's one message loop, which also drives a running installation one entry per turn.
#pragma once
#include <windows.h>

#include "package/format.h"

// Walks the page sequence of the current language set (in preview mode the preview page alone)
// and returns when the wizard has ended: the current page kind is then -1 (the preview page kind
// in preview mode). Sets the wizard hooks first, so that lower layers pump through this loop.
void RunWizard();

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

void DestroyChildren(HWND window);

// True when Back from the current page index can lead to another page: the first page of the
// sequence, and one after entries that cannot be shown, has no Back.
bool HasPageBefore();

// The template of the current page kind, or null.
const PageTemplate* CurrentPageTemplate();
