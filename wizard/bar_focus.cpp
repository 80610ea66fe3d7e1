#include "wizard/bar_focus.h"

#include <windows.h>

#include "state/wizard_state.h"

void FocusBarButton(int id) {
  HWND bar = (HWND)g_wizard.buttonBar;
  if (!bar) return;
  HWND button = GetDlgItem(bar, id);
  // The dialog manager's own move of the focus: it makes the button the default one as well.
  if (button) SendMessageA(bar, WM_NEXTDLGCTL, (WPARAM)button, TRUE);
}
