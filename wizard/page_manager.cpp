#include "wizard/page_manager.h"

#include "engine/engine_state.h"
#include "engine/file_loop.h"
#include "engine/run_driver.h"
#include "package/store.h"
#include "package/texts.h"
#include "resources/resource_ids.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"
#include "state/wizard_state.h"
#include "wizard/background_window.h"
#include "wizard/button_bar.h"
#include "wizard/link_registry.h"
#include "wizard/page_procedures.h"
#include "wizard/panes.h"

static const int SequenceLength = sizeof(SettingsRecord::pageSequence);
static const int WizardEnded = -1;

// The entry at index; the end of the sequence outside it.
static int SequenceEntry(int index) {
  if (index < 0 || index >= SequenceLength) return PageSequenceEnd;
  return g_language.set->settings->pageSequence[index];
}

// A sequence entry is shown only when its kind has a page procedure and a template; every other
// entry is passed over in the direction of travel.
static bool CanShow(int kind) { return kind < PageKindCount && PageProcedures[kind] && g_package.pageTemplates[kind]; }

const PageTemplate* CurrentPageTemplate() {
  int kind = g_wizard.currentPageKind;
  return kind >= 0 && kind < PageKindCount ? g_package.pageTemplates[kind] : nullptr;
}

// The first index from index on that can be shown; WizardEnded at the end of the sequence.
static int ShowableFrom(int index) {
  for (; SequenceEntry(index) != PageSequenceEnd; ++index)
    if (CanShow(SequenceEntry(index))) return index;
  return WizardEnded;
}

// The nearest index before index that can be shown; WizardEnded when there is none.
static int ShowableBefore(int index) {
  while (--index >= 0)
    if (CanShow(SequenceEntry(index))) return index;
  return WizardEnded;
}

bool HasPageBefore() { return !g_package.previewMode && ShowableBefore(g_wizard.pageIndex) != WizardEnded; }

// The first page of kind from index on, the entry at index itself included; WizardEnded when
// the sequence has none.
static int FirstOfKindFrom(int kind, int index) {
  for (; SequenceEntry(index) != PageSequenceEnd; ++index)
    if (SequenceEntry(index) == kind) return index;
  return WizardEnded;
}

void GoToPage(int kind) {
  int index = FirstOfKindFrom(kind, 0);
  if (index == WizardEnded) return;
  g_wizard.pageIndex = index - 1;
  SetWizardCommand(ResultNext);
}

void SetWizardCommand(int command) {
  g_wizard.wizardResult = command;
  if (command == ResultCancel && g_engine.runFlag) CancelRun();
}

// What follows a run that has come to its end, by the engine's report: a cancel that reached the
// run is the user's (the engine's disk prompt asked them), and unless the page was cancelled
// meanwhile the end page follows, which reports the outcome.
static void FollowFinishedRun() {
  if (g_engine.cancelledByUser) g_wizard.userCancelled = true;
  if (g_package.previewMode || g_wizard.wizardResult == ResultCancel) return;
  GoToPage(PageEnd);
  // The passive mode's progress page is its only page: the run's end ends it, also when the
  // sequence has no end page to go to, since nobody is there to close it.
  if (g_run.passiveMode) SetWizardCommand(ResultNext);
}

// Moving from the page of kind left to the end page installs everything at once when the
// package asks for no progress page; the end page then reports the outcome.
static int AfterNext(int left) {
  int index = ShowableFrom(g_wizard.pageIndex + 1);
  bool withoutProgressPage =
      (g_language.set->settings->moreSettingsFlags & MoreSettingsFlags::InstallWithoutProgressPage) != 0;
  if (index != WizardEnded && SequenceEntry(index) == PageEnd && left != PageProgress && withoutProgressPage &&
      g_engine.runResultCode == RunSucceeded) {
    RunInstall();
    FollowFinishedRun();  // its move to the end page is the one made here
  }
  return index;
}

// Where the page that ended with result leads. The page index may have been moved by the run's
// end (GoToPage) while the page was shown, so it is read afresh.
static int FollowingIndex(int left, int result) {
  int current = g_wizard.pageIndex < 0 ? 0 : g_wizard.pageIndex;
  switch (result) {
    case ResultNext: return AfterNext(left);
    case ResultBack: {
      int index = ShowableBefore(current);
      return index != WizardEnded ? index : ShowableFrom(current);  // the first page shows again
    }
    default:  // Cancel, or a page that failed
      return left == PageClosing ? WizardEnded : FirstOfKindFrom(PageClosing, current);
  }
}

// The stream layer offers to handle messages every 4 KiB read. A few dozen times a second keep
// the wizard's page responsive (its Cancel, its repainting) and the quiet run's hidden window
// answering other runs; every 4 KiB would cost a large install a quarter of its speed.
static const DWORD PumpIntervalMs = 25;
static const DWORD NeverPumped = 0;
static DWORD s_lastPump = NeverPumped;

static void PumpNowAndThen() {
  DWORD now = GetTickCount();
  if (now - s_lastPump < PumpIntervalMs) return;
  s_lastPump = now;
  PumpMessages(false);
}

void SetWizardHooks() {
  s_lastPump = NeverPumped;
  g_wizardHooks.pumpMessages = PumpMessages;
  g_wizardHooks.pumpWhileReading = PumpNowAndThen;
  g_wizardHooks.messageOwner = WizardMessageOwner;
  g_wizardHooks.holdInput = HoldButtonBar;
}

void RunWizard() {
  // The background is shown after the frame it owns; the frame must be above it (Wine otherwise
  // leaves it behind the background until it is activated).
  BringWindowToTop((HWND)g_wizard.wizardFrame);
  g_wizard.pageIndex = 0;
  if (g_package.previewMode) {
    int kind = g_package.previewPage;
    g_wizard.currentPageKind = kind;
    if (CanShow(kind)) ShowPage(PageProcedures[kind]);
    return;
  }
  for (int index = ShowableFrom(0); index != WizardEnded;) {
    int kind = SequenceEntry(index);
    g_wizard.pageIndex = index;
    g_wizard.currentPageKind = kind;
    index = FollowingIndex(kind, ShowPage(PageProcedures[kind]));
  }
  g_wizard.currentPageKind = -1;
}

int ShowPage(DLGPROC procedure) {
  // The links of the last page go before the header's texts are rendered, so that the header
  // keeps its own links beside the page's.
  ClearLinks();
  ShowPanes(CurrentPageTemplate());
  g_wizard.wizardResult = ResultNone;
  HWND page = CreateDialogParamA((HINSTANCE)g_run.instance, MAKEINTRESOURCEA(TemplateChildDialog),
                                 (HWND)g_wizard.wizardFrame, procedure, 0);
  if (!page) return ResultCancel;
  bool redrawn = false;
  while (g_wizard.wizardResult == ResultNone) {
    // While a run is in progress the loop does not wait: each turn handles what is pending and
    // then installs one entry.
    PumpMessages(!g_engine.runFlag);
    if (g_wizard.wizardResult != ResultNone) break;
    if (!g_engine.runFlag) continue;
    if (!redrawn) {
      // The page is complete on screen before the work begins.
      RedrawWindow(page, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
      redrawn = true;
    }
    if (InstallNextEntry() == 0) {
      FinishRun();
      FollowFinishedRun();
    }
  }
  DestroyWindow(page);
  return g_wizard.wizardResult;
}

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
      SetWizardCommand(ResultCancel);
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
