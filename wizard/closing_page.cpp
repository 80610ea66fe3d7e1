#include "wizard/closing_page.h"

#include "package/format.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/closing_message.h"
#include "wizard/page_base.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_markup.h"

// Only Cancel shows, and it is the default button: Enter and Escape both end the wizard.
static void LeaveOnlyCancel() {
  HWND bar = (HWND)g_wizard.buttonBar;
  if (!bar) return;
  ShowWindow(GetDlgItem(bar, IdBack), SW_HIDE);
  HWND next = GetDlgItem(bar, IdNext);
  ShowWindow(next, SW_HIDE);
  SendMessageA(next, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(GetDlgItem(bar, IdCancel), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendMessageA(bar, DM_SETDEFID, IdCancel, 0);
}

static INT_PTR OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Cancel | ButtonMask::CancelWithoutAsking);
  LeaveOnlyCancel();
  char message[ClosingMessageCapacity];
  GetClosingMessage(message);
  RenderMarkup(GetDlgItem(page, IdClosingMessage), message);
  FocusBarButton(IdCancel);
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK ClosingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PageBaseProc(page, message, wParam, lParam);
      return OnInitDialog(page);
    case WM_COMMAND:
      // Next or Cancel, from whatever source (a button, a key, the frame), ends the wizard.
      if (LOWORD(wParam) == IdNext || LOWORD(wParam) == IdCancel) {
        SetWizardCommand(ResultCancel);
        return ConsumeCommand(page);
      }
      break;
    default: break;
  }
  return PageBaseProc(page, message, wParam, lParam);
}
