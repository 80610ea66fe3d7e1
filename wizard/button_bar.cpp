#include "wizard/button_bar.h"

#include "package/format.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/wizard_state.h"
#include "wizard/colours.h"
#include "wizard/control_factory.h"
#include "wizard/layout_scale.h"
#include "wizard/page_image.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_notify.h"

static HWND Button(int id) { return g_wizard.buttonBar ? GetDlgItem((HWND)g_wizard.buttonBar, id) : NULL; }

void EnableButtons(unsigned mask) {
  g_wizard.buttonMask = mask;
  EnableWindow(Button(IdBack), (mask & ButtonMask::Back) != 0);
  EnableWindow(Button(IdNext), (mask & ButtonMask::Next) != 0);
  EnableWindow(Button(IdCancel), (mask & ButtonMask::Cancel) != 0);
}

void SetButtonText(int button, TextSlot caption) {
  int id = button == ButtonMask::Back ? IdBack : button == ButtonMask::Next ? IdNext
           : button == ButtonMask::Cancel ? IdCancel : 0;
  if (id) SetWindowTextA(Button(id), GetText(caption));
}

void ResetButtonCaptions() {
  SetButtonText(ButtonMask::Back, Text::ButtonBack);
  SetButtonText(ButtonMask::Next, Text::ButtonNext);
  SetButtonText(ButtonMask::Cancel, Text::ButtonExit);
}

// Pages enable and disable single buttons without changing the mask, so the button's own state
// decides; the mask stands in for a button the bar does not have.
static bool ButtonEnabled(int id, unsigned maskBit) {
  HWND button = Button(id);
  return button ? IsWindowEnabled(button) != FALSE : (g_wizard.buttonMask & maskBit) != 0;
}

static void OnCancel() {
  if (g_wizard.buttonMask & ButtonMask::CancelWithoutAsking) {
    SetWizardCommand(ResultCancel);
  } else if (AskThenInform(Text::CancelWizardQuestion, Text::NotCompleted)) {
    g_wizard.userCancelled = true;
    SetWizardCommand(ResultCancel);
  }
}

// The page has the command first. The bar acts on Next, Back and Cancel only while that button is
// enabled: a command for a disabled button (forwarded by the frame, or from a key) must not skip
// a page that holds the user back, nor end a running installation.
static void OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND page = (HWND)g_wizard.pageWindow;
  if (page && SendMessageA(page, WM_COMMAND, wParam, lParam)) return;
  switch (LOWORD(wParam)) {
    case IdNext:
      if (ButtonEnabled(IdNext, ButtonMask::Next)) SetWizardCommand(ResultNext);
      break;
    case IdBack:
      if (ButtonEnabled(IdBack, ButtonMask::Back)) SetWizardCommand(ResultBack);
      break;
    case IdCancel:
      if (ButtonEnabled(IdCancel, ButtonMask::Cancel)) OnCancel();
      break;
    default: break;
  }
}

static void OnInitDialog(HWND bar) {
  const LayoutRecord* layout = g_package.layout;
  g_wizard.buttonBar = bar;
  if (layout->barColour != ColourNotGiven) g_wizard.barBrush = CreateSolidBrush(layout->barColour);
  const ControlTemplate* controls = (const ControlTemplate*)((const uint8_t*)layout + layout->barControlOffset);
  CreateControls(bar, layout->barControlCount, controls, layout->barColour, ColourNotGiven);
  ResetButtonCaptions();
  PlaceScaled(bar, 0, layout->frameHeight - layout->barHeight, layout->frameWidth, layout->frameHeight);
}

// An etched line along the top of the bar.
static void OnPaint(HWND bar) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(bar, &paint);
  if (g_package.layout->frameFlags & FrameFlags::BarSeparator) {
    RECT line;
    GetClientRect(bar, &line);
    line.bottom = line.top + ScaledLine(2);
    DrawPageImage(dc, nullptr, nullptr, &line, g_package.layout->barColour, false);
  }
  EndPaint(bar, &paint);
}

INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(bar); return TRUE;
    case WM_PAINT: OnPaint(bar); return TRUE;
    case WM_COMMAND: OnCommand(wParam, lParam); return TRUE;
    case WM_NCDESTROY:
      DeleteBrush(&g_wizard.barBrush);
      g_wizard.buttonBar = nullptr;
      break;
    default:
      if (IsColourMessage(message) && g_package.layout->barColour != ColourNotGiven)
        return AnswerColours((HDC)wParam, ColourNotGiven, g_package.layout->barColour, g_wizard.barBrush);
      break;
  }
  return HandleRichTextNotify(bar, message, wParam, lParam);
}

void CancelAsTheButtonDoes() {
  if (g_wizard.buttonBar)
    PostMessageA((HWND)g_wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
  else
    SetWizardCommand(ResultCancel);
}

void HoldButtonBar(bool held) {
  if (g_wizard.buttonBar) EnableWindow((HWND)g_wizard.buttonBar, !held);
}
