#include "state/run_state.h"
#include "wizard/background_paint.h"
#include "wizard/layout_scale.h"
#include "wizard/palette.h"

// Colour numbers 0 to 7 of the 8 x 8 gradient pattern, in the order its pixels are stored
// (bottom-up: the first row is the bottom one as painted). Each number occurs once in every
// column, so a band mixes its eight colours evenly.
static const uint8_t DitherTable[64] = {
    0, 3, 1, 4, 2, 5, 3, 6,  //
    7, 4, 6, 3, 5, 2, 4, 1,  //
    2, 5, 3, 6, 4, 7, 5, 0,  //
    1, 6, 0, 5, 7, 4, 6, 3,  //
    4, 7, 5, 0, 6, 1, 7, 2,  //
    3, 0, 2, 7, 1, 6, 0, 5,  //
    6, 1, 7, 2, 0, 3, 1, 4,  //
    5, 2, 4, 1, 3, 0, 2, 7,  //
};

constexpr int BandHeight = 8;

// One component at row y of height rows: it changes slowly near the top and quickly near the
// bottom. 64 bits: the difference times the square of a client height stays far below 2^63.
static int GradientComponent(int top, int bottom, int64_t y, int64_t height) {
  return top + (int)((int64_t)(bottom - top) * y * y / (height * height));
}

static COLORREF GradientColour(COLORREF top, COLORREF bottom, int y, int height) {
  return RGB(GradientComponent(GetRValue(top), GetRValue(bottom), y, height),
             GradientComponent(GetGValue(top), GetGValue(bottom), y, height),
             GradientComponent(GetBValue(top), GetBValue(bottom), y, height));
}

// An 8 x 8 pattern of 24-bit pixels ready for CreateDIBPatternBrushPt; a row of 24 bytes is
// already a whole number of 4-byte words.
struct BandPattern {
  BITMAPINFOHEADER header;
  BYTE pixels[BandHeight][BandHeight][3];  // blue, green, red
};
static_assert(sizeof(BandPattern) == 232, "BandPattern");

// A band is 8 rows at 96 DPI and its colours are sampled 8 rows apart; at other DPIs both are
// scaled (the pattern itself stays 8 x 8 pixels and repeats within a taller band).
static void FillGradientBands(HDC dc, const LayoutRecord* layout, const RECT* client, int height) {
  int bandRows = ScaledLine(BandHeight);
  BandPattern pattern = {};
  pattern.header.biSize = sizeof(BITMAPINFOHEADER);
  pattern.header.biWidth = BandHeight;
  pattern.header.biHeight = BandHeight;
  pattern.header.biPlanes = 1;
  pattern.header.biBitCount = 24;
  pattern.header.biSizeImage = sizeof(pattern.pixels);
  for (int y0 = 0; y0 < height; y0 += bandRows) {
    COLORREF colours[BandHeight];
    for (int k = 0; k < BandHeight; ++k) {
      int row = y0 + bandRows * k;
      colours[k] = GradientColour(layout->backColour, layout->backColourEnd, row < height ? row : height, height);
    }
    BYTE* pixel = &pattern.pixels[0][0][0];
    for (uint8_t number : DitherTable) {
      COLORREF colour = colours[number];
      *pixel++ = GetBValue(colour);
      *pixel++ = GetGValue(colour);
      *pixel++ = GetRValue(colour);
    }
    HBRUSH brush = CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
    RECT band = {client->left, client->top + y0, client->right, client->top + y0 + bandRows};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

// One row at a time, a new brush only where the colour changes from the row above.
static void FillGradientLines(HDC dc, const LayoutRecord* layout, const RECT* client, const RECT* paint,
                              int height) {
  HBRUSH brush = NULL;
  HGDIOBJ previous = NULL;
  COLORREF current = 0;
  for (int y = paint->top; y <= paint->bottom; ++y) {
    COLORREF colour = GradientColour(layout->backColour, layout->backColourEnd, y, height);
    if (!brush || colour != current) {
      HBRUSH next = CreateSolidBrush(colour);
      HGDIOBJ replaced = SelectObject(dc, next);
      if (brush)
        DeleteObject(brush);
      else
        previous = replaced;
      brush = next;
      current = colour;
    }
    PatBlt(dc, paint->left, client->top + y, paint->right - paint->left, 1, PATCOPY);
  }
  if (!brush) return;
  SelectObject(dc, previous);
  DeleteObject(brush);
}

void FillBackground(HDC dc, const LayoutRecord* layout, const RECT* client, const RECT* paint) {
  if (!(layout->flags & LayoutFlags::Gradient)) {
    HBRUSH brush = CreateSolidBrush(layout->backColour);
    FillRect(dc, paint, brush);
    DeleteObject(brush);
    return;
  }
  int height = client->bottom;
  if (height <= 0) return;
  // A palette display has no colours to mix in a pattern: it gets plain rows, as NT 4.0 does.
  if (DisplayBitsPerPixel() > 8 && !g_run.isNt4)
    FillGradientBands(dc, layout, client, height);
  else
    FillGradientLines(dc, layout, client, paint, height);
}
