#include "wizard/scaled_bitmap.h"

#include <stdint.h>

#include "common/memory.h"
#include "wizard/bilinear_scale.h"
#include "wizard/packed_bitmap.h"

static bool ScalableSide(int side) { return side >= 1 && side <= MaxScaledSide; }

bool DrawScaledBitmap(HDC dc, const BITMAPINFO* bitmap, int x, int y, int width, int height) {
  int sourceWidth = bitmap->bmiHeader.biWidth, sourceHeight = bitmap->bmiHeader.biHeight;
  if (!ScalableSide(width) || !ScalableSide(height) || !ScalableSide(sourceWidth) || !ScalableSide(sourceHeight))
    return false;
  // Pixels of 32 bits, rows top first, as the filter reads and writes them: first the source's,
  // turned into that form by GDI itself from every depth the package may hold.
  BITMAPINFO pixelForm = {};
  pixelForm.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  pixelForm.bmiHeader.biWidth = sourceWidth;
  pixelForm.bmiHeader.biHeight = -sourceHeight;
  pixelForm.bmiHeader.biPlanes = 1;
  pixelForm.bmiHeader.biBitCount = 32;
  uint32_t* sourcePixels;
  HBITMAP source = CreateDIBSection(NULL, &pixelForm, DIB_RGB_COLORS, (void**)&sourcePixels, NULL, 0);
  uint32_t targetPixels = (uint32_t)width * (uint32_t)height;
  uint32_t* pixels = source ? (uint32_t*)AllocateMemory((targetPixels + ScaleWorkPixels(width)) * 4) : NULL;
  bool drawn =
      pixels && SetDIBits(dc, source, 0, sourceHeight, PackedBitmapPixels(bitmap), bitmap, DIB_RGB_COLORS) == sourceHeight;
  if (drawn) {
    GdiFlush();
    ScalePixels(sourcePixels, sourceWidth, sourceHeight, pixels, width, height, pixels + targetPixels);
    pixelForm.bmiHeader.biWidth = width;
    pixelForm.bmiHeader.biHeight = -height;
    SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, pixels, &pixelForm, DIB_RGB_COLORS);
  }
  if (pixels) FreeMemory(pixels);
  if (source) DeleteObject(source);
  return drawn;
}

void StretchPackedBitmap(HDC dc, const BITMAPINFO* bitmap, int x, int y, int width, int height) {
  if (width == bitmap->bmiHeader.biWidth && height == bitmap->bmiHeader.biHeight) {
    CopyPackedBitmap(dc, bitmap, x, y, width, height);
    return;
  }
  if (DrawScaledBitmap(dc, bitmap, x, y, width, height)) return;
  // Without memory for our own filter: GDI's halftone scaling, which needs the brush origin set
  // after it.
  int previousMode = SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, NULL);
  CopyPackedBitmap(dc, bitmap, x, y, width, height);
  if (previousMode) SetStretchBltMode(dc, previousMode);
  SetBrushOrgEx(dc, 0, 0, NULL);
}
