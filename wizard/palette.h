// Palettes for displays of 256 colours or fewer, where a bitmap only looks right once a palette
// of its colours is realised.
#pragma once
#include <windows.h>

// Bits per pixel of the display (planes times bits).
int DisplayBitsPerPixel();

// A logical palette of the bitmap's 256 colours, with the 20 static colours of the system
// palette kept at entries 0 to 9 and 246 to 255 on a palette display of 8 bits; null when the
// bitmap does not have 8 bits per pixel or the palette cannot be made.
HPALETTE CreateDibPalette(HDC dc, const BITMAPINFO* bitmap);

// Selects and realises a palette for the bitmap (which may be null): its own when it has one,
// else the halftone palette. Gives the palette created (null when none could be made) and, in
// *previous, the palette it replaced.
HPALETTE SelectImagePalette(HDC dc, const BITMAPINFO* bitmap, HPALETTE* previous);

// Puts the previous palette back (as a background palette) and deletes the one created.
void RestorePalette(HDC dc, HPALETTE created, HPALETTE previous);
