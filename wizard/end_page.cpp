#include "wizard/end_page.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/run_actions.h"
#include "engine/run_outcome.h"
#include "engine/run_report.h"
#include "package/format.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/page_base.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_markup.h"

// The page's own texts (section 6).
static const int OfferText = 3;         // (6, 3): empty lets the check box take the view button's place
static const int RunOfferText = 4;      // (6, 4): shown in 1001 when it does
static const int FailureFormat = 5;     // (6, 5): one %s, the reason
static const int ViewCaption = 6;       // (6, 6)
static const int RunCaption = 7;        // (6, 7)

static const int ReasonCapacity = 1024;

static HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

static RECT PlaceInPage(HWND page, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(NULL, page, (POINT*)&rect, 2);
  return rect;
}

static unsigned SettingsFlagsOf() { return g_language.set->settings->settingsFlags; }

// Shows the button with the caption when the caption is not empty.
static bool OfferButton(HWND button, const char* caption) {
  if (!button || !caption[0]) return false;
  SetWindowTextA(button, caption);
  ShowWindow(button, SW_SHOW);
  return true;
}

static void ShowSuccess(HWND page) {
  unsigned flags = SettingsFlagsOf();
  bool viewShown = (flags & SettingsFlags::ShowViewButton) &&
                   OfferButton(Item(page, IdViewButton), GetText(PageEnd, ViewCaption));
  // After a restart the programs would start before the system is complete.
  HWND checkBox = Item(page, IdRunCheckBox);
  if (g_engine.restartNeeded == NoRestart && (flags & SettingsFlags::ShowRunCheckBox) &&
      OfferButton(checkBox, GetText(PageEnd, RunCaption)) && !viewShown && !GetText(PageEnd, OfferText)[0]) {
    HWND view = Item(page, IdViewButton);
    if (view) {
      RECT box = PlaceInPage(page, checkBox);
      RECT place = PlaceInPage(page, view);
      SetWindowPos(checkBox, NULL, box.left, place.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    RenderMarkup(Item(page, IdText1), GetText(PageEnd, RunOfferText));
    RenderMarkup(Item(page, IdText2), "");
  }
  RenderMarkup(Item(page, IdText3), "");
  RunActions(EndPageShown, EveryEntry, 1);
}

// The reason of a failure: for damaged data the file, the message and the stream layer's code.
static void FormatReason(char* reason) {
  RunResult code = g_engine.runResultCode;
  reason[0] = 0;
  if (code == RunInvalidData) {
    AppendText(reason, ReasonCapacity, g_run.errorFileName);
    if (reason[0]) AppendText(reason, ReasonCapacity, ": ");
  }
  size_t length = TextLength(reason);
  FormatMessageText(reason + length, (unsigned)(ReasonCapacity - length), code);
  if (code == RunInvalidData && g_stream.lastStreamErrorCode != 0) {
    char error[32];
    FormatArg arg = UnsignedArg(g_stream.lastStreamErrorCode);
    FormatText(error, sizeof error, " (error %4.4X)", &arg, 1);
    AppendText(reason, ReasonCapacity, error);
  }
}

// The first text takes the room of the three; a cancelled run says only that.
static void ShowFailure(HWND page) {
  HWND text = Item(page, IdText0);
  HWND lowest = Item(page, IdText2);
  if (text && lowest) {
    RECT top = PlaceInPage(page, text);
    RECT bottom = PlaceInPage(page, lowest);
    SetWindowPos(text, NULL, 0, 0, top.right - top.left, bottom.bottom - top.top, SWP_NOZORDER | SWP_NOMOVE);
  }
  ShowWindow(Item(page, IdText1), SW_HIDE);
  ShowWindow(lowest, SW_HIDE);
  if (g_engine.runResultCode == RunCancelled) {
    RenderMarkup(text, GetText(Text::NotCompleted));
    return;
  }
  char reason[ReasonCapacity];
  FormatReason(reason);
  char message[ReasonCapacity];
  FormatWithText(message, sizeof message, GetText(PageEnd, FailureFormat), reason);
  RenderMarkup(text, message);
}

static INT_PTR OnInitDialog(HWND page, WPARAM wParam, LPARAM lParam) {
  bool succeeded = SettleRunOutcome();
  if (!succeeded) g_wizard.userCancelled = true;
  PageBaseProc(page, WM_INITDIALOG, wParam, lParam);
  SetupPage(page, ButtonMask::Next | ButtonMask::CancelWithoutAsking);
  RenderMarkup(Item(page, IdText3), "");
  ShowWindow(Item(page, IdViewButton), SW_HIDE);
  HWND checkBox = Item(page, IdRunCheckBox);
  CheckDlgButton(page, IdRunCheckBox, g_run.launchSwitch ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(checkBox, SW_HIDE);
  if (succeeded)
    ShowSuccess(page);
  else
    ShowFailure(page);
  FocusBarButton(IdNext);
  return FALSE;
}

static INT_PTR OnCommand(HWND page, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IdNext:
    case IdCancel:
      // Whichever way the page is left, the closing page follows.
      SetWizardCommand(ResultCancel);
      return ConsumeCommand(page);
    case IdViewButton:
      if (HIWORD(wParam) == BN_CLICKED) RunActions(OnRequest, DocumentsOnly, 1);
      return ConsumeCommand(page);
    case IdRunCheckBox:
      g_run.launchSwitch = IsDlgButtonChecked(page, IdRunCheckBox) == BST_CHECKED;
      return ConsumeCommand(page);
  }
  return PageBaseProc(page, WM_COMMAND, wParam, lParam);
}

INT_PTR CALLBACK EndPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(page, wParam, lParam);
    case WM_COMMAND: return OnCommand(page, wParam, lParam);
  }
  return PageBaseProc(page, message, wParam, lParam);
}
