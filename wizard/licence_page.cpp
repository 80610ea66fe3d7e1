#include "wizard/licence_page.h"

#include "package/format.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/page_base.h"

static void EnableNext(bool enable) {
  if (g_wizard.buttonBar) EnableWindow(GetDlgItem((HWND)g_wizard.buttonBar, IdNext), enable);
}

static INT_PTR OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Back | ButtonMask::Cancel);
  CheckRadioButton(page, IdLicenceAgree, IdLicenceDisagree, IdLicenceDisagree);
  FocusBarButton(IdCancel);
  return FALSE;  // the focus is set
}

// Whatever the notification (a click, an arrow key within the pair), Next follows the choice
// that is selected now.
static void OnChoice(HWND page) { EnableNext(IsDlgButtonChecked(page, IdLicenceAgree) == BST_CHECKED); }

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PageBaseProc(page, message, wParam, lParam);
      return OnInitDialog(page);
    case WM_COMMAND:
      if (LOWORD(wParam) == IdLicenceAgree || LOWORD(wParam) == IdLicenceDisagree) {
        OnChoice(page);
        return FALSE;
      }
      break;
    default: break;
  }
  return PageBaseProc(page, message, wParam, lParam);
}
