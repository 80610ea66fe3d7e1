// Plain stand-ins for the control factory, the markup renderer, the rich-text notifications and
// the page-image painter while those are built elsewhere: controls by class, texts as written,
// images unframed. Removed when the real ones arrive.
#include "wizard/control_factory.h"
#include "wizard/link_registry.h"
#include "wizard/page_image.h"
#include "wizard/rich_text_markup.h"
#include "wizard/rich_text_notify.h"

#include "package/store.h"
#include "state/run_state.h"

static HFONT g_font;

void SetControlFont(HFONT font) { g_font = font; }

static const char* ClassOfKind(uint16_t kind) {
  switch (kind) {
    case ControlStatic: return "STATIC";
    case ControlEdit: return "EDIT";
    case ControlPushButton:
    case ControlCheckBox:
    case ControlRadioButton:
    case ControlGroupBox: return "BUTTON";
    case ControlProgressBar: return "msctls_progress32";
    case ControlRichText: return g_run.richEdit2Available ? "RichEdit20A" : "RICHEDIT";
    default: return nullptr;
  }
}

void CreateControls(HWND parent, uint32_t count, const ControlTemplate* templates, COLORREF, COLORREF) {
  const LayoutRecord* layout = g_package.layout;
  for (uint32_t i = 0; i < count; i++) {
    const ControlTemplate& t = templates[i];
    const char* className = ClassOfKind(t.kind);
    if (!className) continue;
    int width = t.right == ControlFill ? layout->frameWidth - 16 : t.right - t.left;
    int height = t.right == ControlFill ? layout->frameHeight - layout->barHeight - 10 : t.bottom - t.top;
    HWND control = CreateWindowExA(t.exStyle, className, "", t.style, t.left, t.top, width, height, parent,
                                   (HMENU)(uintptr_t)t.id, (HINSTANCE)g_run.instance, NULL);
    if (control && g_font) SendMessageA(control, WM_SETFONT, (WPARAM)g_font, FALSE);
  }
}

int RenderMarkup(HWND control, const char* text) {
  if (control) SetWindowTextA(control, text);
  return 0;
}

INT_PTR HandleRichTextNotify(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void ClearLinks() {}

void DrawPageImage(HDC dc, const BITMAPINFO* bitmap, const RECT* image, const RECT* separator, COLORREF, bool) {
  if (bitmap && image) {
    const BITMAPINFOHEADER& info = bitmap->bmiHeader;
    DWORD colours = info.biClrUsed ? info.biClrUsed : info.biBitCount <= 8 ? 1u << info.biBitCount : 0;
    const BYTE* pixels = (const BYTE*)bitmap + info.biSize + colours * sizeof(RGBQUAD);
    StretchDIBits(dc, image->left, image->top, info.biWidth, info.biHeight, 0, 0, info.biWidth, info.biHeight,
                  pixels, bitmap, DIB_RGB_COLORS, SRCCOPY);
  }
  if (separator) DrawEdge(dc, (RECT*)separator, EDGE_ETCHED, BF_RECT);
}
