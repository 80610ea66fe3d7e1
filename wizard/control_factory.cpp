#include "wizard/control_factory.h"

#include <richedit.h>

#include "package/store.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/layout_scale.h"
#include "wizard/rich_text_control.h"

namespace {

// The system class of a template kind; null for a kind the wizard does not create.
const char* ClassOfKind(uint16_t kind) {
  switch (kind) {
    case ControlStatic:
      return "STATIC";
    case ControlEdit:
      return "EDIT";
    case ControlPushButton:
    case ControlCheckBox:
    case ControlRadioButton:
    case ControlGroupBox:
      return "BUTTON";
    case ControlProgressBar:
      return "msctls_progress32";
    case ControlRichText:
      return g_run.richEdit2Available ? "RichEdit20A" : "RICHEDIT";
  }
  return nullptr;
}

// from - to - more and from + more, wrapping instead of overflowing on the values of a damaged
// package.
LONG Less(int32_t from, int32_t to, int32_t more = 0) { return (LONG)((uint32_t)from - (uint32_t)to - (uint32_t)more); }
LONG Plus(int32_t from, int32_t more) { return (LONG)((uint32_t)from + (uint32_t)more); }

// The control's edges at 96 DPI. A right edge of ControlFill fills the frame above the button bar,
// wherever the control starts: frameWidth - 16 wide and frameHeight - barHeight - 10 tall.
RECT ControlEdges(const ControlTemplate& t) {
  const LayoutRecord* layout = g_package.layout;
  if (t.right == ControlFill && layout)
    return RECT{t.left, t.top, Plus(t.left, Less(layout->frameWidth, 16)),
                Plus(t.top, Less(layout->frameHeight, layout->barHeight, 10))};
  return RECT{t.left, t.top, t.right, t.bottom};
}

// The previous procedure goes into the user data before the new one is installed, so that the
// subclass always finds it.
void SubclassRichText(HWND control) {
  SetWindowLongPtrA(control, GWLP_USERDATA, GetWindowLongPtrA(control, GWLP_WNDPROC));
  SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)RichTextSubclassProc);
}

// A label-like control (no OwnBackground) takes the page's colour and asks for selection changes,
// which marks it for the subclass and the notification handler; only the version 2 library
// detects web addresses and reports link clicks.
void SetUpRichText(HWND control, const ControlTemplate& t, COLORREF backColour, COLORREF ownBackColour) {
  SubclassRichText(control);
  bool ownBackground = (t.controlFlags & ControlFlags::OwnBackground) != 0;
  if (ownBackground) {
    if (ownBackColour != ColourNotGiven) SendMessageA(control, EM_SETBKGNDCOLOR, 0, ownBackColour);
  } else {
    COLORREF colour = backColour != ColourNotGiven ? backColour : GetSysColor(COLOR_BTNFACE);
    SendMessageA(control, EM_SETBKGNDCOLOR, 0, colour);
  }
  LPARAM mask = 0;
  if (g_run.richEdit2Available) {
    SendMessageA(control, EM_AUTOURLDETECT, TRUE, 0);
    mask |= ENM_LINK;
  }
  if (!ownBackground) mask |= ENM_SELCHANGE;
  SendMessageA(control, EM_SETEVENTMASK, 0, mask);
}

}  // namespace

void CreateControls(HWND parent, uint32_t count, const ControlTemplate* templates, COLORREF backColour,
                    COLORREF ownBackColour) {
  for (uint32_t i = 0; i < count; i++) {
    const ControlTemplate& t = templates[i];
    const char* className = ClassOfKind(t.kind);
    if (!className) continue;
    RECT edges = ControlEdges(t);
    int x = Scaled(edges.left), y = Scaled(edges.top);
    HWND control = CreateWindowExA(t.exStyle, className, "", t.style, x, y, Less(Scaled(edges.right), x),
                                   Less(Scaled(edges.bottom), y), parent, (HMENU)(UINT_PTR)t.id,
                                   (HINSTANCE)g_run.instance, NULL);
    if (!control) continue;
    // Every control gets the frame font; without one (no frame yet) it keeps the system's.
    if (g_wizard.frameFont) SendMessageA(control, WM_SETFONT, (WPARAM)g_wizard.frameFont, FALSE);
    if (t.kind == ControlRichText) SetUpRichText(control, t, backColour, ownBackColour);
  }
}
