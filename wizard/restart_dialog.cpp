#include "wizard/restart_dialog.h"

#include "package/text_slots.h"
#include "resources/resource_ids.h"
#include "state/wizard_state.h"
#include "wizard/rich_text_markup.h"
#include "wizard/rich_text_notify.h"

namespace {

// The wizard frame's font, so that the dialog reads like the pages it follows; the template's
// own font when there is no frame.
HFONT DialogFont(HWND dialog) {
  if (g_wizard.frameFont) return (HFONT)g_wizard.frameFont;
  return (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
}

void GiveChildrenFont(HWND dialog, HFONT font) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageA(child, WM_SETFONT, (WPARAM)font, TRUE);
}

// The question goes through the markup so that its tags are removed; control 1000 is a plain
// static control, so no formatting shows.
INT_PTR OnInitDialog(HWND dialog) {
  GiveChildrenFont(dialog, DialogFont(dialog));
  SetWindowTextA(dialog, GetText(Text::Caption));
  SetDlgItemTextA(dialog, RestartButtonRestart, GetText(Text::ButtonRestart));
  SetDlgItemTextA(dialog, RestartButtonExit, GetText(Text::ButtonExit));
  RenderMarkup(GetDlgItem(dialog, RestartText), GetText(Text::RestartQuestion));
  return TRUE;  // the focus goes to the first button, so that Enter restarts
}

// Escape and the close box arrive as IDCANCEL, which is the Exit button's id; Enter as the
// default button's, which is Restart's.
INT_PTR OnCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  if (id != RestartButtonRestart && id != RestartButtonExit)
    return HandleRichTextNotify(dialog, WM_COMMAND, wParam, lParam);
  EndDialog(dialog, id);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK RestartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, wParam, lParam);
    default:
      return HandleRichTextNotify(dialog, message, wParam, lParam);
  }
}
