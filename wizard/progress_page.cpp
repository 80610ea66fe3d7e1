#include "wizard/progress_page.h"

#include <commctrl.h>

#include "common/seams.h"
#include "common/text.h"
#include "engine/run_driver.h"
#include "package/format.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"
#include "state/wizard_state.h"
#include "wizard/button_bar.h"
#include "wizard/page_base.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_markup.h"
#include "wizard/shorten_path.h"

static const size_t ShownPathLength = 30;

// The display: its windows, null before the page opens and after it has gone, and the percentage
// shown (rendering only on a change keeps a run of small files fast). Every page starts from the
// start state: the program's, or the one its predecessor left when it went.
struct ProgressDisplay {
  HWND page;
  HWND bar;
  int shownPercent;
};

static const ProgressDisplay StartState = {NULL, NULL, -1};
static ProgressDisplay s_display = StartState;

// percent of the file list done; above 100 shows 100. Nothing before the page has opened.
static void SetProgressPercent(int percent) {
  if (percent > 100) percent = 100;
  if (percent == s_display.shownPercent) return;
  s_display.shownPercent = percent;
  if (s_display.page) {
    char text[16];
    FormatWithNumber(text, sizeof text, "%d%%", percent);
    RenderMarkup(GetDlgItem(s_display.page, IdPercentage), text);
  }
  if (s_display.bar) SendMessageA(s_display.bar, PBM_SETPOS, (WPARAM)percent, 0);
}

// The destination being written, shortened for the page; path stays unchanged.
static void SetProgressFile(const char* path) {
  if (!s_display.page) return;
  char shown[DestinationCapacity];
  CopyText(shown, sizeof shown, path);
  ShortenPath(shown, ShownPathLength);
  RenderMarkup(GetDlgItem(s_display.page, IdCurrentFile), shown);
}

// Remembers the page and its bar (range 0 to 100) and hands the engine the two above.
static void SetProgressPage(HWND page) {
  s_display.page = page;
  s_display.bar = GetDlgItem(page, IdProgressBar);
  SendMessageA(s_display.bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  g_wizardHooks.showPercentage = SetProgressPercent;
  g_wizardHooks.showCurrentFile = SetProgressFile;
}

static BOOL OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Cancel);
  SetProgressPage(page);
  SetButtonText(ButtonMask::Cancel, Text::ButtonCancel);
  SetFocus(GetDlgItem((HWND)g_wizard.buttonBar, IdCancel));
  if (g_package.previewMode) return FALSE;
  // A run that cannot start goes straight to the end page, which tells why.
  if (!PrepareRun()) SetWizardCommand(ResultNext);
  return FALSE;
}

// True when the user confirmed the cancel. The passive mode answers every other question by
// itself; this one a person watching asked for, so a person answers it.
static bool UserConfirmsCancel() {
  int (*answering)(void*, const char*, const char*, unsigned) = g_seams.messageBox;
  if (g_run.personMessageBox) g_seams.messageBox = g_run.personMessageBox;
  bool confirmed = AskThenInform(Text::CancelInstallQuestion, Text::NotCompleted);
  g_seams.messageBox = answering;
  return confirmed;
}

static void OnCancel() {
  if (!UserConfirmsCancel()) return;
  g_wizard.userCancelled = true;
  SetWizardCommand(ResultCancel);  // a run in progress is cancelled with it
}

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PageBaseProc(page, message, wParam, lParam);
      return OnInitDialog(page);
    case WM_COMMAND:
      // In preview mode nothing runs: the button bar ends the page without asking.
      if (LOWORD(wParam) != IdCancel || g_package.previewMode) break;
      OnCancel();
      return ConsumeCommand(page);
    case WM_NCDESTROY:
      s_display = StartState;
      g_wizardHooks.showPercentage = nullptr;
      g_wizardHooks.showCurrentFile = nullptr;
      break;
    default: break;
  }
  return PageBaseProc(page, message, wParam, lParam);
}
