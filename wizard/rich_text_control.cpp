#include "wizard/rich_text_control.h"

#include <richedit.h>

namespace {

// A label-like control (its event mask asks for selection changes) refuses the focus: the
// message stops here, so the control never shows a caret or takes the keyboard.
LRESULT OnSetFocus(WNDPROC previous, HWND control, WPARAM wParam, LPARAM lParam) {
  if (SendMessageA(control, EM_GETEVENTMASK, 0, 0) & ENM_SELCHANGE) return 0;
  return CallWindowProcA(previous, control, WM_SETFOCUS, wParam, lParam);
}

// A disabled control is painted as if enabled, so that a pure label is not greyed out. Enabling
// and disabling again invalidate the control: after WM_PAINT the whole window counts as painted,
// or it would be painted again and again.
LRESULT PaintAsEnabled(WNDPROC previous, HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  EnableWindow(control, TRUE);
  LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
  EnableWindow(control, FALSE);
  if (message == WM_PAINT) ValidateRect(control, NULL);
  return result;
}

}  // namespace

LRESULT CALLBACK RichTextSubclassProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = (WNDPROC)GetWindowLongPtrA(control, GWLP_USERDATA);
  if (!previous) return 0;
  switch (message) {
    case WM_SETFOCUS:
      return OnSetFocus(previous, control, wParam, lParam);
    case WM_PAINT:
    case WM_ERASEBKGND:
      if (!IsWindowEnabled(control)) return PaintAsEnabled(previous, control, message, wParam, lParam);
      break;
  }
  return CallWindowProcA(previous, control, message, wParam, lParam);
}
