#include "uninstaller/progress_window.h"

#include <windows.h>
#include <commctrl.h>

#include "common/display_scale.h"
#include "common/text.h"
#include "uninstaller/uninstall_state.h"

const char UninstallWindowClass[] = "TovikUninstallClass";

enum { IdLine = 100, IdCurrent = 101, IdBar = 102 };

static HWND s_window;
static DWORD s_lastPaint;
static int s_dpi;  // the display's, read when the window is made

// The window's size and its controls' edges are pixels at 96 DPI.
constexpr int ClientWidth = 400, ClientHeight = 96;

static LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return 0;  // no Cancel once removal has begun
  return DefWindowProcA(window, message, wParam, lParam);
}

// A control from (left, top) to (right, bottom), each edge scaled to the display's DPI.
static HWND AddControl(const char* className, DWORD style, int id, int left, int top, int right, int bottom,
                       HFONT font) {
  int x = ScaleToDpi(left, s_dpi), y = ScaleToDpi(top, s_dpi);
  HWND control = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, x, y,
                                 ScaleToDpi(right, s_dpi) - x, ScaleToDpi(bottom, s_dpi) - y, s_window,
                                 (HMENU)(INT_PTR)id, GetModuleHandleA(NULL), NULL);
  SendMessageA(control, WM_SETFONT, (WPARAM)font, 0);
  return control;
}

bool CreateProgressWindow(const char* caption, const char* line) {
  if (g_uninstall.quiet) return false;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProgressProc;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(800));
  windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = UninstallWindowClass;
  windowClass.style = CS_NOCLOSE;
  RegisterClassA(&windowClass);
  DWORD style = WS_POPUP | WS_CAPTION;
  // The caption and borders are the system's, already at the display's DPI; a window too large
  // for the screen at it is scaled less.
  RECT frame = {};
  AdjustWindowRect(&frame, style, FALSE);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  s_dpi = DpiThatFits(ReadDisplayDpi(), ClientWidth, ClientHeight, screenWidth - (frame.right - frame.left),
                      screenHeight - (frame.bottom - frame.top));
  RECT area = {0, 0, ScaleToDpi(ClientWidth, s_dpi), ScaleToDpi(ClientHeight, s_dpi)};
  AdjustWindowRect(&area, style, FALSE);
  int width = area.right - area.left, height = area.bottom - area.top;
  s_window = CreateWindowExA(0, UninstallWindowClass, caption, style, (screenWidth - width) / 2,
                             (screenHeight - height) / 2, width, height, NULL, NULL, windowClass.hInstance, NULL);
  if (!s_window) return false;
  // The stock font is made at the display's DPI by the system: it is not scaled here.
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  SetWindowTextA(AddControl("STATIC", SS_LEFT, IdLine, 12, 12, 388, 30, font), line);
  AddControl("STATIC", SS_LEFT | SS_PATHELLIPSIS | SS_NOPREFIX, IdCurrent, 12, 34, 388, 52, font);
  AddControl(PROGRESS_CLASSA, 0, IdBar, 12, 62, 388, 80, font);
  return true;
}

void* ProgressWindowHandle() { return s_window; }

void ShowProgressWindow() {
  if (!s_window) return;
  ShowWindow(s_window, SW_SHOWNORMAL);
  UpdateWindow(s_window);
}

void ShowProgress(const char* current, uint32_t done, uint32_t total) {
  if (!s_window) return;
  // Painting each of thousands of small files would cost more than removing them.
  DWORD now = GetTickCount();
  if (done < total && now - s_lastPaint < 50) return;
  s_lastPaint = now;
  if (current) SetDlgItemTextA(s_window, IdCurrent, current);
  uint32_t position = total ? (uint32_t)((uint64_t)done * 1000 / total) : 1000;
  HWND bar = GetDlgItem(s_window, IdBar);
  SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
  SendMessageA(bar, PBM_SETPOS, position > 1000 ? 1000 : position, 0);
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void DestroyProgressWindow() {
  if (s_window) DestroyWindow(s_window);
  s_window = NULL;
}
