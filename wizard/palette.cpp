#include "wizard/palette.h"

#include "wizard/packed_bitmap.h"

int DisplayBitsPerPixel() {
  HDC screen = GetDC(NULL);
  int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(NULL, screen);
  return bits;
}

// The system reserves the first and the last ten entries for its static colours.
constexpr int StaticColours = 10;
constexpr int PaletteSize = 256;

HPALETTE CreateDibPalette(HDC dc, const BITMAPINFO* bitmap) {
  if (!bitmap || bitmap->bmiHeader.biBitCount != 8) return NULL;
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[PaletteSize];
  } palette = {0x300, PaletteSize, {}};
  // A table shorter than 256 entries leaves the rest black rather than reading past it into
  // the pixel rows or beyond the record.
  DWORD tableEntries = ColourTableEntries(&bitmap->bmiHeader);
  for (DWORD i = 0; i < PaletteSize && i < tableEntries; ++i) {
    const RGBQUAD& colour = bitmap->bmiColors[i];
    palette.entries[i].peRed = colour.rgbRed;
    palette.entries[i].peGreen = colour.rgbGreen;
    palette.entries[i].peBlue = colour.rgbBlue;
  }
  for (int i = 0; i < StaticColours; ++i) {
    palette.entries[i].peFlags = PC_NOCOLLAPSE;
    palette.entries[PaletteSize - 1 - i].peFlags = PC_NOCOLLAPSE;
  }
  if (GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) == 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
    GetSystemPaletteEntries(dc, 0, StaticColours, palette.entries);
    GetSystemPaletteEntries(dc, PaletteSize - StaticColours, StaticColours,
                            palette.entries + PaletteSize - StaticColours);
  }
  return CreatePalette((LOGPALETTE*)&palette);
}

HPALETTE SelectImagePalette(HDC dc, const BITMAPINFO* bitmap, HPALETTE* previous) {
  HPALETTE palette = CreateDibPalette(dc, bitmap);
  if (!palette) palette = CreateHalftonePalette(dc);
  *previous = NULL;
  if (!palette) return NULL;
  *previous = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  return palette;
}

void RestorePalette(HDC dc, HPALETTE created, HPALETTE previous) {
  if (!created) return;
  SelectPalette(dc, previous, TRUE);
  DeleteObject(created);
}
