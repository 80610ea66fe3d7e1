#include "wizard/page_procedures.h"

#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/closing_page.h"
#include "wizard/confirmation_page.h"
#include "wizard/information_page.h"
#include "wizard/licence_page.h"
#include "wizard/page_base.h"
#include "wizard/progress_page.h"
#include "wizard/welcome_page.h"

// The common page: its controls and texts, Back, Next and Cancel, the focus on Next. Every kind
// shows it until the kind has a procedure of its own, so that the whole sequence can be walked.
static INT_PTR CALLBACK CommonPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = PageBaseProc(page, message, wParam, lParam);
  if (message != WM_INITDIALOG) return result;
  SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  FocusBarButton(IdNext);
  return FALSE;  // the focus is set
}

const DLGPROC PageProcedures[PageKindCount] = {
    WelcomePageProc,  // 0 welcome
    InformationPageProc,  // 1 information
    LicencePageProc,  // 2 licence
    CommonPageProc,  // 3 directory
    ConfirmationPageProc,  // 4 confirmation
    ProgressPageProc,  // 5 progress
    CommonPageProc,  // 6 end
    nullptr,         // 7 to 9: no page
    nullptr,
    nullptr,
    ClosingPageProc,  // 10 closing
};
