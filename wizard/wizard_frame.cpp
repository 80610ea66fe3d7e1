#include "wizard/wizard_frame.h"

#include "package/store.h"
#include "resources/resource_ids.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/background_window.h"
#include "wizard/button_bar.h"
#include "wizard/layout_scale.h"
#include "wizard/panes.h"
#include "wizard/rich_text_notify.h"

// One axis of the full-screen placement: centred on the screen, kept inside the background
// window, never before its start.
static int CentredStart(int centre, int outer, int available) {
  int start = centre - outer / 2;
  int last = available - outer;
  if (last < start) start = last;
  return start < 0 ? 0 : start;
}

static void PlaceFrame(HWND frame, const LayoutRecord* layout) {
  if (!(layout->flags & LayoutFlags::FullScreen)) {
    PlaceScaled(frame, 0, 0, layout->frameWidth, layout->frameHeight);
    return;
  }
  RECT outer = {0, 0, Scaled(layout->frameWidth), Scaled(layout->frameHeight)};
  AdjustWindowRectEx(&outer, FullScreenFrameStyle, FALSE, 0);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  RECT background = {};
  GetWindowRect((HWND)g_wizard.backgroundWindow, &background);
  int x = CentredStart(g_screenCentre.x, width, background.right - background.left);
  int y = CentredStart(g_screenCentre.y, height, background.bottom - background.top);
  SetWindowPos(frame, NULL, x, y, width, height, SWP_NOZORDER);
}

static void OnInitDialog(HWND frame) {
  const LayoutRecord* layout = g_package.layout;
  HINSTANCE instance = (HINSTANCE)g_run.instance;
  g_wizard.wizardFrame = frame;
  PlaceFrame(frame, layout);
  g_wizard.frameFont = CreateScaledFont(&layout->frameFont);
  CreateDialogParamA(instance, MAKEINTRESOURCEA(TemplatePane), frame, HeaderPaneProc, 0);
  CreateDialogParamA(instance, MAKEINTRESOURCEA(TemplatePane), frame, SidePaneProc, 0);
  CreateDialogParamA(instance, MAKEINTRESOURCEA(TemplateChildDialog), frame, ButtonBarProc, 0);
  // The caption is drawn active from the start.
  PostMessageA(frame, WM_NCACTIVATE, TRUE, 0);
}

// Gives true when the command is answered here.
static bool OnSysCommand(HWND frame, WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      ShowWindow((HWND)g_wizard.backgroundWindow, SW_MINIMIZE);
      return false;
    case SC_CLOSE:
      CancelAsTheButtonDoes();
      SetWindowLongPtrA(frame, DWLP_MSGRESULT, 0);
      return true;
    default: return false;
  }
}

static void OnNcDestroy() {
  if (g_wizard.frameFont) DeleteObject((HGDIOBJ)g_wizard.frameFont);
  g_wizard.frameFont = nullptr;
}

INT_PTR CALLBACK WizardFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(frame); return TRUE;
    case WM_COMMAND:
      // Enter, Escape and every other command the dialog manager gives the frame go to the bar.
      if (g_wizard.buttonBar) PostMessageA((HWND)g_wizard.buttonBar, WM_COMMAND, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      if (OnSysCommand(frame, wParam)) return TRUE;
      break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    default: break;
  }
  return HandleRichTextNotify(frame, message, wParam, lParam);
}
