#include "wizard/information_page.h"

#include "package/format.h"
#include "package/texts.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/page_base.h"

// Text (1, 3): when not empty, the Next button's caption on this page.
static const int NextCaptionIndex = 3;

static INT_PTR OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  const char* caption = GetText(PageInformation, NextCaptionIndex);
  if (caption[0] && g_wizard.buttonBar) SetDlgItemTextA((HWND)g_wizard.buttonBar, IdNext, caption);
  FocusBarButton(IdNext);
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PageBaseProc(page, message, wParam, lParam);
    return OnInitDialog(page);
  }
  return PageBaseProc(page, message, wParam, lParam);
}
