#include "wizard/background_paint.h"
#include "wizard/palette.h"

static void DrawBackground(HDC dc, const LayoutRecord* layout, const BITMAPINFO* bitmap, const char* title,
                           const WindowSettings* settings, const RECT* client, const RECT* paint) {
  FillBackground(dc, layout, client, paint);
  if (bitmap) DrawBackgroundImage(dc, bitmap, client, layout->flags);
  DrawBackgroundTitle(dc, title, settings);
}

void PaintBackground(HWND window, const LayoutRecord* layout, const BITMAPINFO* bitmap, const char* title,
                     const WindowSettings* settings) {
  RECT client;
  GetClientRect(window, &client);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) {
    EndPaint(window, &paint);
    return;
  }
  HPALETTE palette = NULL, previousPalette = NULL;
  if (DisplayBitsPerPixel() <= 8) palette = SelectImagePalette(dc, bitmap, &previousPalette);

  // Composed off screen, so that the screen never shows a half-painted background.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP canvas = memory ? CreateCompatibleBitmap(dc, client.right - client.left, client.bottom - client.top) : NULL;
  if (canvas) {
    HGDIOBJ previousCanvas = SelectObject(memory, canvas);
    // The off-screen picture maps its colours through the same palette as the window.
    HPALETTE memoryPrevious = palette ? SelectPalette(memory, palette, FALSE) : NULL;
    if (palette) RealizePalette(memory);
    DrawBackground(memory, layout, bitmap, title, settings, &client, &paint.rcPaint);
    const RECT& area = paint.rcPaint;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left, area.top,
           SRCCOPY);
    if (palette) SelectPalette(memory, memoryPrevious, TRUE);
    SelectObject(memory, previousCanvas);
    DeleteObject(canvas);
  } else {
    DrawBackground(dc, layout, bitmap, title, settings, &client, &paint.rcPaint);
  }
  if (memory) DeleteDC(memory);
  RestorePalette(dc, palette, previousPalette);
  EndPaint(window, &paint);
}
