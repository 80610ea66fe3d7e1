#include "wizard/background_window.h"

#include <windows.h>

#include "common/failure_reason.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "resources/resource_ids.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/background_paint.h"
#include "wizard/button_bar.h"
#include "wizard/layout_scale.h"
#include "wizard/wizard_frame.h"

// Nothing recorded before the background window exists.
static const ScreenCentre StartState = {0, 0};

ScreenCentre g_screenCentre = StartState;

void ResetScreenCentre() { g_screenCentre = StartState; }

uint16_t RegisterBackgroundClass() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = BackgroundWindowProc;
  windowClass.hInstance = (HINSTANCE)g_run.instance;
  windowClass.hIcon = LoadIconA((HINSTANCE)g_run.instance, MAKEINTRESOURCEA(ResourceIcon));
  windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
  // The window paints all of itself, so it is never erased first.
  windowClass.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
  windowClass.lpszClassName = BackgroundClassName;
  return RegisterClassA(&windowClass);
}

constexpr DWORD WindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Full screen: the whole screen. Windowed: a captioned window whose client area is exactly the
// wizard's size, centred on the screen.
static void ChooseFrame(const LayoutRecord* layout, DWORD* style, RECT* rect, int* frameTemplate) {
  if (layout->flags & LayoutFlags::FullScreen) {
    *style = (layout->flags & LayoutFlags::FramedFullScreen) ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    *style |= WS_CLIPCHILDREN;
    if (layout->flags & LayoutFlags::Maximized) *style |= WS_MAXIMIZE;
    SetRect(rect, 0, 0, g_run.screenWidth, g_run.screenHeight);
    *frameTemplate = TemplateFullScreenFrame;
    return;
  }
  *style = WindowedStyle;
  SetRect(rect, 0, 0, Scaled(layout->frameWidth), Scaled(layout->frameHeight));
  AdjustWindowRectEx(rect, *style, FALSE, 0);
  int dx = (g_run.screenWidth - (rect->right - rect->left)) / 2;
  int dy = (g_run.screenHeight - (rect->bottom - rect->top)) / 2;
  OffsetRect(rect, dx > 0 ? dx : 0, dy > 0 ? dy : 0);
  *frameTemplate = TemplateChildDialog;
}

int CreateBackgroundWindow() {
  DWORD style;
  RECT rect;
  int frameTemplate;
  bool fullScreen = (g_package.layout->flags & LayoutFlags::FullScreen) != 0;
  FitScaleToWorkArea(g_package.layout, fullScreen ? FullScreenFrameStyle : WindowedStyle);
  ChooseFrame(g_package.layout, &style, &rect, &frameTemplate);
  HWND background = CreateWindowExA(0, BackgroundClassName, GetText(Text::Caption), style, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, NULL, NULL,
                                    (HINSTANCE)g_run.instance, NULL);
  if (!background) {
    SetFailureReasonWithNumber("the background window cannot be created (error %u)", GetLastError());
    return 0;
  }
  g_wizard.backgroundWindow = background;
  g_screenCentre.x = g_run.screenWidth / 2;
  g_screenCentre.y = g_run.screenHeight / 2;
  HWND frame = CreateDialogParamA((HINSTANCE)g_run.instance, MAKEINTRESOURCEA(frameTemplate),
                                  background, WizardFrameProc, 0);
  if (!frame) {
    FormatArg a[2] = {NumberArg(frameTemplate), UnsignedArg(GetLastError())};
    SetFailureReason("the wizard frame (dialog template %d) cannot be created (error %u)", a, 2);
    g_wizard.backgroundWindow = nullptr;
    DestroyWindow(background);
    return 0;
  }
  g_wizard.wizardFrame = frame;
  ShowWindow(background, SW_SHOWNORMAL);
  UpdateWindow(background);
  return 1;
}

void* WizardMessageOwner() { return g_wizard.wizardFrame ? g_wizard.wizardFrame : g_wizard.backgroundWindow; }

int CreateHiddenBackgroundWindow() {
  HWND window = CreateWindowExA(0, BackgroundClassName, GetText(Text::Caption), WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                                (HINSTANCE)g_run.instance, NULL);
  if (!window) SetFailureReasonWithNumber("the background window cannot be created (error %u)", GetLastError());
  g_wizard.backgroundWindow = window;
  return window != NULL;
}

// ---------------------------------------------------------------------------------------------
// Messages

// Gives true when the window was painted here; a windowed background paints nothing of its
// own (the frame covers it), and a minimised one is not painted.
static bool OnPaint(HWND window) {
  const LayoutRecord* layout = g_package.layout;
  if (!layout || !(layout->flags & LayoutFlags::FullScreen) || IsIconic(window)) return false;
  const BITMAPINFO* bitmap = g_package.background ? (const BITMAPINFO*)&g_package.background->info : NULL;
  PaintBackground(window, layout, bitmap, g_package.title, g_package.windowSettings);
  if (g_wizard.wizardFrame) RedrawWindow((HWND)g_wizard.wizardFrame, NULL, NULL, RDW_FRAME);
  return true;
}

static void OnActivateApp(WPARAM active) {
  // The frame's caption follows the application's activation.
  if (g_wizard.wizardFrame) PostMessageA((HWND)g_wizard.wizardFrame, WM_NCACTIVATE, active, 0);
}

// The run's message loop ends with the background window, and its kept picture goes with it.
static void OnNcDestroy() {
  ReleaseBackgroundPicture();
  PostQuitMessage(0);
}

// Gives true when the command was handled here and must not reach the default handler.
static bool OnSysCommand(WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_MAXIMIZE:
    case SC_RESTORE:
      if (g_wizard.wizardFrame) ShowWindow((HWND)g_wizard.wizardFrame, SW_SHOWNORMAL);
      return false;
    case SC_CLOSE:
      // Closing the background never closes the window itself.
      CancelAsTheButtonDoes();
      return true;
    default: return false;
  }
}

// How a second run of the same program file recognises this one: gives true and the identity
// for exactly these parameters.
static bool OnIdentityQuery(WPARAM wParam, LPARAM lParam, LRESULT* identity) {
  if (wParam != IdentityQueryWParam || lParam != IdentityQueryLParam) return false;
  *identity = (LRESULT)g_run.instanceIdentity;
  return true;
}

LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_PAINT:
      if (OnPaint(window)) return 0;
      break;
    case WM_ACTIVATEAPP: OnActivateApp(wParam); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_SYSCOMMAND:
      if (OnSysCommand(wParam)) return 0;
      break;
    case IdentityQueryMessage:
      if (OnIdentityQuery(wParam, lParam, &result)) return result;
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
