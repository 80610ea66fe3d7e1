#include "wizard/background_paint.h"
#include "wizard/palette.h"

// The whole background as first composed, kept so that every later paint only copies it: a
// stretched background bitmap takes far longer to scale than to copy, and the background is
// painted again whenever a window that covered part of it goes. Composed anew when the client's
// size changes.
static HBITMAP s_picture;
static int s_pictureWidth, s_pictureHeight;

void ReleaseBackgroundPicture() {
  if (s_picture) DeleteObject(s_picture);
  s_picture = NULL;
}

static void DrawBackground(HDC dc, const LayoutRecord* layout, const BITMAPINFO* bitmap, const char* title,
                           const WindowSettings* settings, const RECT* client, const RECT* paint) {
  FillBackground(dc, layout, client, paint);
  if (bitmap) DrawBackgroundImage(dc, bitmap, client, layout->flags);
  DrawBackgroundTitle(dc, title, settings);
}

// Selects the kept picture of the client's size into memory, composing it first when there is
// none of that size: a bitmap compatible with the window, drawn whole. Gives the object it
// replaced in memory, or null when no bitmap could be had.
static HGDIOBJ SelectPicture(HDC dc, HDC memory, const LayoutRecord* layout, const BITMAPINFO* bitmap,
                             const char* title, const WindowSettings* settings, const RECT* client) {
  int width = client->right - client->left, height = client->bottom - client->top;
  if (s_picture && s_pictureWidth == width && s_pictureHeight == height) return SelectObject(memory, s_picture);
  ReleaseBackgroundPicture();
  s_picture = CreateCompatibleBitmap(dc, width, height);
  if (!s_picture) return NULL;
  s_pictureWidth = width;
  s_pictureHeight = height;
  HGDIOBJ previous = SelectObject(memory, s_picture);
  DrawBackground(memory, layout, bitmap, title, settings, client, client);
  return previous;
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
  // The off-screen picture maps its colours through the same palette as the window.
  HPALETTE memoryPrevious = memory && palette ? SelectPalette(memory, palette, FALSE) : NULL;
  if (memoryPrevious) RealizePalette(memory);
  HGDIOBJ previousCanvas = memory ? SelectPicture(dc, memory, layout, bitmap, title, settings, &client) : NULL;
  if (previousCanvas) {
    const RECT& area = paint.rcPaint;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left, area.top,
           SRCCOPY);
    SelectObject(memory, previousCanvas);
  } else {
    DrawBackground(dc, layout, bitmap, title, settings, &client, &paint.rcPaint);
  }
  if (memoryPrevious) SelectPalette(memory, memoryPrevious, TRUE);
  if (memory) DeleteDC(memory);
  RestorePalette(dc, palette, previousPalette);
  EndPaint(window, &paint);
}
