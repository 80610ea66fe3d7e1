#include "wizard/background_paint.h"
#include "wizard/layout_scale.h"

// Both passes share the screen's right edge, so a right-aligned title's shadow lies only below
// its text. The margins are those at 96 DPI, scaled; the screen is the physical one.
constexpr int ShadowInset = 14;
constexpr int TextInset = 10;

static void DrawTitlePass(HDC dc, const char* title, COLORREF colour, int inset, UINT format) {
  int margin = Scaled(ShadowInset);
  RECT rect = {Scaled(inset), Scaled(inset), GetSystemMetrics(SM_CXSCREEN) - margin,
               GetSystemMetrics(SM_CYSCREEN) - margin};
  SetTextColor(dc, colour);
  DrawTextA(dc, title, -1, &rect, format);
}

void DrawBackgroundTitle(HDC dc, const char* title, const WindowSettings* settings) {
  if (!title || !title[0] || !settings) return;
  // Without the font the title is drawn in the context's current one.
  HFONT font = CreateScaledFont(&settings->font);
  HGDIOBJ previousFont = font ? SelectObject(dc, font) : NULL;
  SetBkMode(dc, TRANSPARENT);
  // The text is the vendor's, shown as it stands: no prefix characters, no word wrap, and a
  // title taller than the screen is not clipped.
  UINT format = DT_NOPREFIX | DT_NOCLIP | (settings->alignRight ? DT_RIGHT : 0);
  DrawTitlePass(dc, title, settings->shadowColour, ShadowInset, format);
  DrawTitlePass(dc, title, settings->textColour, TextInset, format);
  if (!font) return;
  SelectObject(dc, previousFont);
  DeleteObject(font);
}
