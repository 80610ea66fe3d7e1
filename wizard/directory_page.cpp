#include "wizard/directory_page.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/run_driver.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/disk_space_display.h"
#include "wizard/folder_browser.h"
#include "wizard/page_base.h"
#include "wizard/rich_text_markup.h"

// The page's own texts (section 3): the labels of the two figures and the texts that "Checking..."
// stands in for while the space is estimated.
static const int NeededLabelText = 6;
static const int AvailableLabelText = 7;
static const int FirstBodyText = 3;  // (3, 3) to (3, 5) belong in 1001 to 1003

static unsigned SettingsFlagsOf() { return g_language.set->settings->settingsFlags; }

static HWND Edit(HWND page) { return GetDlgItem(page, IdDirectoryEdit); }

// The stored directory keeps its trailing backslash; the box shows it only at a drive root.
static void ShowInstallDirectory(HWND page) {
  char shown[PathCapacity];
  CopyText(shown, sizeof shown, g_run.installDirectory);
  RemoveBackslash(shown);
  SetWindowTextA(Edit(page), shown);
}

static void ReadEditBox(HWND page, char* text) {
  text[0] = 0;
  GetWindowTextA(Edit(page), text, PathCapacity);
}

static INT_PTR OnInitDialog(HWND page, WPARAM wParam, LPARAM lParam) {
  PageBaseProc(page, WM_INITDIALOG, wParam, lParam);
  SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  SendMessageA(Edit(page), EM_LIMITTEXT, PathCapacity - 1, 0);
  ShowInstallDirectory(page);
  g_engine.directoryAccepted = false;
  RenderMarkup(GetDlgItem(page, IdSpaceNeededLabel), GetText(PageDirectory, NeededLabelText));
  RenderMarkup(GetDlgItem(page, IdSpaceAvailableLabel), GetText(PageDirectory, AvailableLabelText));
  ShowDiskSpace(page);
  SetDlgItemTextA(page, IdBrowse, "...");
  if (!(SettingsFlagsOf() & SettingsFlags::DirectoryEditable)) {
    SendMessageA(Edit(page), EM_SETREADONLY, TRUE, 0);
    EnableWindow(GetDlgItem(page, IdBrowse), FALSE);
    FocusBarButton(IdNext);
  } else if (g_run.installDirectory[0]) {
    FocusBarButton(IdNext);
  } else {
    SetFocus(Edit(page));
  }
  return FALSE;
}

// "Checking..." in place of the page's texts while the estimate looks up every destination.
static bool SpaceTooSmallWhileChecking(HWND page) {
  RenderMarkup(GetDlgItem(page, IdText1), GetText(Text::Checking));
  RenderMarkup(GetDlgItem(page, IdText2), "");
  RenderMarkup(GetDlgItem(page, IdText3), "");
  RedrawWindow(page, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
  bool tooSmall = EstimateSpace();
  for (int k = 0; k < 3; k++)
    RenderMarkup(GetDlgItem(page, IdText1 + k), GetText(PageDirectory, FirstBodyText + k));
  return tooSmall;
}

// The page stays unless the directory is usable and, when space is short, the user goes on.
static INT_PTR OnNext(HWND page, WPARAM wParam, LPARAM lParam) {
  ReadEditBox(page, g_run.installDirectory);
  RunResult check = CheckInstallDirectory();
  if (check != RunSucceeded) {
    if (check != RunFolderDeclined) ShowMessage(GetText(SectionMessages, check), MessageInformation);
    return ConsumeCommand(page);
  }
  if (SpaceTooSmallWhileChecking(page) && !AskThenInform(Text::ShortOfSpaceQuestion, Text::None))
    return ConsumeCommand(page);
  g_engine.directoryAccepted = true;
  return PageBaseProc(page, WM_COMMAND, wParam, lParam);
}

// Typing changes the directory at once; a change of letter case alone is the same folder, and so
// is the box as the page filled it (without the stored trailing backslash).
static void OnEditChanged(HWND page) {
  char typed[PathCapacity];
  ReadEditBox(page, typed);
  char stored[PathCapacity];
  CopyText(stored, sizeof stored, g_run.installDirectory);
  RemoveBackslash(stored);
  if (TextsEqualNoCase(typed, stored)) return;
  CopyText(g_run.installDirectory, PathCapacity, typed);
  ShowDiskSpace(page);
}

// A chosen folder gets the product's folder name unless it already ends with it.
static void AppendProductName(char* directory) {
  const char* name = g_language.set->texts[TextDisplayName];
  if (!(SettingsFlagsOf() & SettingsFlags::AppendNameOnBrowse) || !name || !name[0]) return;
  if (EndsWithNoCase(directory, name)) return;
  AddBackslash(directory, PathCapacity);
  AppendText(directory, PathCapacity, name);
}

static void OnBrowse(HWND page) {
  ReadEditBox(page, g_run.installDirectory);
  char chosen[PathCapacity];
  CopyText(chosen, sizeof chosen, g_run.installDirectory);
  if (!BrowseForFolder((HWND)g_wizard.wizardFrame, chosen)) return;
  RemoveBackslash(chosen);
  AppendProductName(chosen);
  CopyText(g_run.installDirectory, PathCapacity, chosen);
  SetWindowTextA(Edit(page), chosen);
  ShowDiskSpace(page);
}

static INT_PTR OnCommand(HWND page, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IdDirectoryEdit: OnEditChanged(page); return ConsumeCommand(page);
    case IdBrowse:
      if (HIWORD(wParam) == BN_CLICKED) OnBrowse(page);
      return ConsumeCommand(page);
    case IdNext:
      // A preview shows the page and checks nothing.
      if (!g_package.previewMode) return OnNext(page, wParam, lParam);
      break;
  }
  return PageBaseProc(page, WM_COMMAND, wParam, lParam);
}

INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(page, wParam, lParam);
    case WM_COMMAND: return OnCommand(page, wParam, lParam);
  }
  return PageBaseProc(page, message, wParam, lParam);
}
