// The images that pages show beside their text, with a sunken frame and an etched separator
// line, drawn by the pages while they handle WM_PAINT.
#pragma once
#include <windows.h>

// Draws bitmap (a packed bitmap of the page image list) at image's top-left corner, scaled to the
// run's DPI, framed when framed is true; then the separator (a vertical one is ScaledLine(2)
// wide). Either rectangle may be null (nothing drawn for it). pageColour is the page's background
// colour, or ColourNotGiven for the system's button colours.
void DrawPageImage(HDC dc, const BITMAPINFO* bitmap, const RECT* image, const RECT* separator, COLORREF pageColour,
                   bool framed);

// Fills the rectangle (x, y, width, height) with colour; the context's background colour is
// left set to it.
void FillSolidRect(HDC dc, int x, int y, int width, int height, COLORREF colour);
