#include <windows.h>

#include "wizard/message_pump.h"
#include "state/wizard_state.h"

// The windows that IsDialogMessageA is offered each message, in this order, so that keyboard
// navigation works in every dialog of the wizard.
static bool OfferToDialogs(MSG* message) {
  HWND dialogs[5] = {(HWND)g_wizard.wizardFrame, (HWND)g_wizard.pageWindow, (HWND)g_wizard.buttonBar,
                     (HWND)g_wizard.headerPane, (HWND)g_wizard.sidePane};
  for (HWND dialog : dialogs)
    if (dialog && IsDialogMessageA(dialog, message)) return true;
  return false;
}

void PumpMessages(bool wait) {
  MSG message;
  while (wait || PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE)) {
    if (!GetMessageA(&message, NULL, 0, 0)) {
      g_wizard.wizardResult = ResultCancel;
      wait = false;
    } else {
      if (!OfferToDialogs(&message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (g_wizard.wizardResult != ResultNone) wait = false;
    }
    if (!PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE)) return;
  }
}

void DispatchUntilQuit() {
  MSG message;
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
