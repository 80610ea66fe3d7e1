#include "wizard/confirmation_page.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "package/format.h"
#include "package/messages.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/bar_focus.h"
#include "wizard/button_bar.h"
#include "wizard/page_base.h"
#include "wizard/rich_text_markup.h"

// Text (4, 3): the directory line, one %s for the install directory.
static const int DirectoryFormatIndex = 3;
static const int DirectoryTextCapacity = 1024;

static INT_PTR OnInitDialog(HWND page) {
  SetupPage(page, ButtonMask::Back | ButtonMask::Next | ButtonMask::Cancel);
  char directory[PathCapacity];
  CopyText(directory, sizeof directory, g_run.installDirectory);
  RemoveBackslash(directory);  // a drive root keeps its backslash
  char text[DirectoryTextCapacity];
  FormatWithText(text, sizeof text, GetText(PageConfirmation, DirectoryFormatIndex), directory);
  RenderMarkup(GetDlgItem(page, IdText1), text);
  SetButtonText(ButtonMask::Next, Text::ButtonStart);
  FocusBarButton(IdNext);
  return FALSE;  // the focus is set
}

// Read-only files in the way are overwritten only when the user agrees; No keeps the page.
static INT_PTR OnNext(HWND page) {
  if (g_engine.readOnlyFound && GetText(Text::OverwriteReadOnlyQuestion)[0] &&
      !AskThenInform(Text::OverwriteReadOnlyQuestion, Text::None))
    return ConsumeCommand(page);
  return FALSE;
}

INT_PTR CALLBACK ConfirmationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PageBaseProc(page, message, wParam, lParam);
      return OnInitDialog(page);
    case WM_COMMAND:
      if (LOWORD(wParam) == IdNext) return OnNext(page);
      break;
    default: break;
  }
  return PageBaseProc(page, message, wParam, lParam);
}
