#include "wizard/page_image.h"

#include "package/format.h"
#include "wizard/packed_bitmap.h"
#include "wizard/palette.h"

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
static void DrawSunkenFrame(HDC dc, const RECT* image, COLORREF shadow, COLORREF highlight) {
  int width = image->right - image->left, height = image->bottom - image->top;
  FillSolidRect(dc, image->left, image->top, width - 1, 1, shadow);
  FillSolidRect(dc, image->left, image->top, 1, height - 1, shadow);
  FillSolidRect(dc, image->left, image->bottom - 1, width, 1, highlight);
  FillSolidRect(dc, image->right - 1, image->top, 1, height, highlight);
}

// A separator 2 pixels wide is a vertical line (shadow left, highlight right); any other is a
// horizontal one (shadow above, highlight below).
static void DrawSeparator(HDC dc, const RECT* line, COLORREF shadow, COLORREF highlight) {
  if (line->right == line->left + 2) {
    FillSolidRect(dc, line->left, line->top, 1, line->bottom - line->top, shadow);
    FillSolidRect(dc, line->right - 1, line->top, 1, line->bottom - line->top, highlight);
  } else {
    FillSolidRect(dc, line->left, line->top, line->right - line->left, 1, shadow);
    FillSolidRect(dc, line->left, line->bottom - 1, line->right - line->left, 1, highlight);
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
    CopyPackedBitmap(dc, bitmap, image->left, image->top, bitmap->bmiHeader.biWidth, bitmap->bmiHeader.biHeight);
    if (framed) DrawSunkenFrame(dc, image, shadow, highlight);
  }
  if (separator) DrawSeparator(dc, separator, shadow, highlight);
  RestorePalette(dc, palette, previousPalette);
}
