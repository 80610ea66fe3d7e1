// Packed bitmaps drawn at another size through our own filter (bilinear_scale.h) instead of
// StretchDIBits in its halftone mode, which under Wine costs six times a plain stretch.
#pragma once
#include <windows.h>

// Draws the packed bitmap (a BITMAPINFOHEADER, its colour table and its rows, as packed_bitmap.h
// reads them) scaled to width x height at (x, y) of dc; on a palette device its colours map to
// the palette selected in dc. False, with nothing drawn, when a size of either is below 1 or
// above MaxScaledSide or when memory is short: the caller then stretches it otherwise.
bool DrawScaledBitmap(HDC dc, const BITMAPINFO* bitmap, int x, int y, int width, int height);

// The whole bitmap at (x, y), scaled to width x height by DrawScaledBitmap, or by GDI's halftone
// mode when memory for the filter is short; copied as it is when the size is its own. The
// background and the page images both scale through it.
void StretchPackedBitmap(HDC dc, const BITMAPINFO* bitmap, int x, int y, int width, int height);
