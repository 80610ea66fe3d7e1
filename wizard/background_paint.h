// Painting of the full-screen background: a solid colour or a vertical gradient, the background
// bitmap (tiled, stretched or placed) and the title with its shadow. The whole picture is composed
// once and kept for the window's later paints; palettes, brushes and fonts are made and freed
// within a paint.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "package/format.h"

// Handles WM_PAINT of the window: the whole picture is composed off screen at the first paint
// (and whenever the client's size has changed) and kept; each paint copies the part it must
// show from it, or draws straight onto the window when no off-screen bitmap can be had. bitmap
// is the packed bitmap of the background (null: none); title and settings may be null (no
// title).
void PaintBackground(HWND window, const LayoutRecord* layout, const BITMAPINFO* bitmap, const char* title,
                     const WindowSettings* settings);

// Frees the kept picture; the window's next paint composes a new one. Called when the window
// goes.
void ReleaseBackgroundPicture();

// Solid backColour over the paint rectangle, or the gradient from backColour (top) to
// backColourEnd (bottom) of the client rectangle: dithered bands of 8 rows (at 96 DPI) on displays of more than
// 8 bits (the whole client area), else one row at a time over the paint rectangle.
void FillBackground(HDC dc, const LayoutRecord* layout, const RECT* client, const RECT* paint);

// The bitmap tiled, stretched to the client rectangle (StretchPackedBitmap, scaled_bitmap.h), or
// unscaled at the place the layout's flags choose (LayoutFlags).
void DrawBackgroundImage(HDC dc, const BITMAPINFO* bitmap, const RECT* client, uint32_t flags);

// The title in two passes, the shadow 4 pixels (at 96 DPI) right of and below the text; nothing
// without a title or settings.
void DrawBackgroundTitle(HDC dc, const char* title, const WindowSettings* settings);
