// Packed bitmaps as the package stores them: a BITMAPINFOHEADER, its colour table and its pixel
// rows, uncompressed and bottom-up. The loader has checked that all three lie inside their record.
#pragma once
#include <windows.h>

// Entries of the colour table: biClrUsed when given, else 2^bits up to 8 bits per pixel and none
// above.
inline DWORD ColourTableEntries(const BITMAPINFOHEADER* info) {
  if (info->biClrUsed != 0) return info->biClrUsed;
  return info->biBitCount <= 8 ? (DWORD)1 << info->biBitCount : 0;
}

inline const void* PackedBitmapPixels(const BITMAPINFO* bitmap) {
  return (const BYTE*)bitmap + bitmap->bmiHeader.biSize + ColourTableEntries(&bitmap->bmiHeader) * sizeof(RGBQUAD);
}

// The whole bitmap, unscaled or scaled, at (x, y) with the given size.
inline void CopyPackedBitmap(HDC dc, const BITMAPINFO* bitmap, int x, int y, int width, int height) {
  StretchDIBits(dc, x, y, width, height, 0, 0, bitmap->bmiHeader.biWidth, bitmap->bmiHeader.biHeight,
                PackedBitmapPixels(bitmap), bitmap, DIB_RGB_COLORS, SRCCOPY);
}
