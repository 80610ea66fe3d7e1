// The passive mode shows what the quiet mode does: the progress page is the only page, every
// question takes its default answer (run control puts the quiet message box in place), and the
// end page's rules apply without the page.
#include "run/passive_mode.h"

#include <windows.h>

#include "engine/engine_state.h"
#include "engine/run_report.h"
#include "package/format.h"
#include "package/store.h"
#include "run/quiet_mode.h"
#include "state/run_log.h"
#include "state/wizard_state.h"
#include "wizard/page_manager.h"
#include "wizard/progress_page.h"

void RunPassiveInstall() {
  // A preview package shows its one page and installs nothing: here there is no page to show.
  if (g_package.previewMode) {
    LogLine("Preview package: nothing is installed");
    return;
  }
  ChooseUnattendedInstallDirectory();
  g_engine.directoryAccepted = false;
  BringWindowToTop((HWND)g_wizard.wizardFrame);
  g_wizard.pageIndex = 0;
  g_wizard.currentPageKind = PageProgress;
  // The page prepares and drives the run; the move to the end page ends it.
  ShowPage(ProgressPageProc);
  g_wizard.currentPageKind = -1;
  ApplyEndPageRules();
  LogRunResult();
}
