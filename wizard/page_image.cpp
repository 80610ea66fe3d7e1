#include "wizard/page_image.h"

#include "package/format.h"
#include "wizard/layout_scale.h"
#include "wizard/palette.h"
#include "wizard/scaled_bitmap.h"

void FillSolidRect(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  RECT rect = {x, y, x + width, y + height};
  SetBkColor(dc, colour);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, NULL, 0, NULL);
}

// On a coloured page the shadow is the page's colour at half strength and the highlight white.
static void EdgeColours(COLORREF pageColour, COLORREF* shadow, COLORREF* highlight) {
  if (pageColour == ColourNotGiven) {
    *shadow = GetSysColor(COLOR_BTNSHADOW);
    *highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    return;
  }
  *shadow = RGB(GetRValue(pageColour) >> 1, GetGValue(pageColour) >> 1, GetBValue(pageColour) >> 1);
  *highlight = RGB(255, 255, 255);
}

// Shadow on the top and left edges, highlight on the bottom and right: the image sits sunken.
// Each edge is one pixel at 96 DPI.
static void DrawSunkenFrame(HDC dc, const RECT* image, COLORREF shadow, COLORREF highlight) {
  int width = image->right - image->left, height = image->bottom - image->top;
  int edge = ScaledLine(1);
  FillSolidRect(dc, image->left, image->top, width - edge, edge, shadow);
  FillSolidRect(dc, image->left, image->top, edge, height - edge, shadow);
  FillSolidRect(dc, image->left, image->bottom - edge, width, edge, highlight);
  FillSolidRect(dc, image->right - edge, image->top, edge, height, highlight);
}

// A separator 2 pixels wide (at 96 DPI) is a vertical line (shadow left, highlight right); any
// other is a horizontal one (shadow above, highlight below). Its two halves are one pixel each at
// 96 DPI, scaled edge by edge: the shadow ends where the highlight begins.
static void DrawSeparator(HDC dc, const RECT* line, COLORREF shadow, COLORREF highlight) {
  int shadowSize = ScaledLine(1), highlightSize = ScaledLine(2) - shadowSize;
  int width = line->right - line->left, height = line->bottom - line->top;
  if (width == ScaledLine(2)) {
    FillSolidRect(dc, line->left, line->top, shadowSize, height, shadow);
    FillSolidRect(dc, line->right - highlightSize, line->top, highlightSize, height, highlight);
  } else {
    FillSolidRect(dc, line->left, line->top, width, shadowSize, shadow);
    FillSolidRect(dc, line->left, line->bottom - highlightSize, width, highlightSize, highlight);
  }
}

void DrawPageImage(HDC dc, const BITMAPINFO* bitmap, const RECT* image, const RECT* separator, COLORREF pageColour,
                   bool framed) {
  COLORREF shadow, highlight;
  EdgeColours(pageColour, &shadow, &highlight);
  HPALETTE palette = NULL, previousPalette = NULL;
  if (image && bitmap) {
    if (bitmap->bmiHeader.biBitCount <= 8 && DisplayBitsPerPixel() <= 8)
      palette = SelectImagePalette(dc, bitmap, &previousPalette);
    StretchPackedBitmap(dc, bitmap, image->left, image->top, Scaled(bitmap->bmiHeader.biWidth),
                        Scaled(bitmap->bmiHeader.biHeight));
    if (framed) DrawSunkenFrame(dc, image, shadow, highlight);
  }
  if (separator) DrawSeparator(dc, separator, shadow, highlight);
  RestorePalette(dc, palette, previousPalette);
}
