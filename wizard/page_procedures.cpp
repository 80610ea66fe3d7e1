#include "wizard/page_procedures.h"

#include "state/wizard_state.h"
#include "wizard/page_base.h"
#include "wizard/progress_page.h"

// The common page: its controls and texts, Back, Next and Cancel. Every kind shows it until the
// kind has a procedure of its own, so that the whole sequence can be walked.
static INT_PTR CALLBACK CommonPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = PageBaseProc(page, message, wParam, lParam);
  if (message == WM_INITDIALOG) SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  return result;
}

const DLGPROC PageProcedures[PageKindCount] = {
    CommonPageProc,  // 0 welcome
    CommonPageProc,  // 1 information
    CommonPageProc,  // 2 licence
    CommonPageProc,  // 3 directory
    CommonPageProc,  // 4 confirmation
    ProgressPageProc,  // 5 progress
    CommonPageProc,  // 6 end
    nullptr,         // 7 to 9: no page
    nullptr,
    nullptr,
    CommonPageProc,  // 10 closing
};
