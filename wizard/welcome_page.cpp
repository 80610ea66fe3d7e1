/*
 * Hands the page's messages to the shared base procedure and adds button setup and focus at
 * WM_INITDIALOG.
 */
#include "wizard/welcome_page.h"

#include "package/format.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/page_base.h"

static INT_PTR OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  FocusBarButton(IdNext);
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The base runs first; its result is dropped so that FALSE reaches the dialog manager.
    PageBaseProc(page, message, wParam, lParam);
    return OnInitDialog(page);
  }
  return PageBaseProc(page, message, wParam, lParam);
}
