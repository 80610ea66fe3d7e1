// Painting one full-screen background of 1024 x 768: the gradient in dithered bands, an
// 800 x 600 bitmap of 24 bits stretched to the screen, and the title. Measured composed in a
// memory context alone (FillBackground, DrawBackgroundImage, DrawBackgroundTitle), part by part
// beside GDI's own stretches, and as the window's own WM_PAINT (PaintBackground): its first
// paint, which composes the picture off screen, and the later ones, which copy it. Best and
// median of the runs are printed.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "package/store.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/background_paint.h"
#include "wizard/background_window.h"
#include "wizard/bilinear_scale.h"

constexpr int Width = 1024, Height = 768, ImageWidth = 800, ImageHeight = 600;
constexpr int MaxRuns = 1000;

static int CompareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

static void Report(const char* what, double* times, int runs) {
  qsort(times, runs, sizeof(times[0]), CompareDoubles);
  printf("%s: best %.2f ms, median %.2f ms (%d runs)\n", what, times[0], times[runs / 2], runs);
}

// A whole BMP file of 24 bits, a smooth picture so that the halftone scaling has work to do.
static BackgroundBitmap* MakeBackground() {
  DWORD rowBytes = (ImageWidth * 3 + 3) & ~3u;
  DWORD size = sizeof(BackgroundBitmap) + rowBytes * ImageHeight;
  BYTE* file = (BYTE*)calloc(1, size);
  if (!file) return nullptr;
  BackgroundBitmap* bmp = (BackgroundBitmap*)file;
  bmp->type[0] = 'B';
  bmp->type[1] = 'M';
  bmp->info.biSize = sizeof(BitmapInfoHeader);
  bmp->info.biWidth = ImageWidth;
  bmp->info.biHeight = ImageHeight;
  bmp->info.biPlanes = 1;
  bmp->info.biBitCount = 24;
  BYTE* rows = file + sizeof(BackgroundBitmap);
  for (int y = 0; y < ImageHeight; ++y)
    for (int x = 0; x < ImageWidth; ++x) {
      BYTE* p = rows + y * rowBytes + x * 3;
      p[0] = (BYTE)(x * 255 / ImageWidth);
      p[1] = (BYTE)(y * 255 / ImageHeight);
      p[2] = (BYTE)((x ^ y) & 0xFF);
    }
  return bmp;
}

int main(int argc, char** argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 30;
  if (runs < 1 || runs > MaxRuns) runs = 30;
  static LayoutRecord layout = {};
  layout.flags = LayoutFlags::FullScreen | LayoutFlags::Gradient | LayoutFlags::StretchImage;
  layout.backColour = RGB(0, 40, 110);
  layout.backColourEnd = RGB(250, 210, 120);
  static WindowSettings settings = {};
  settings.textColour = RGB(255, 255, 255);
  settings.font.height = 50;
  settings.font.weight = 900;
  settings.font.italic = 1;
  lstrcpyA(settings.font.faceName, "Arial");
  char title[] = "Tovik Setup";
  BackgroundBitmap* background = MakeBackground();
  if (!background) {
    fprintf(stderr, "paint_bench: no memory for the bitmap\n");
    return 1;
  }
  const BITMAPINFO* bitmap = (const BITMAPINFO*)&background->info;

  static double times[MaxRuns];
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, Width, Height);
  if (!memory || !canvas) {
    fprintf(stderr, "paint_bench: no memory context of %d x %d\n", Width, Height);
    return 1;
  }
  HGDIOBJ previous = SelectObject(memory, canvas);
  RECT client = {0, 0, Width, Height};
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    FillBackground(memory, &layout, &client, &client);
    DrawBackgroundImage(memory, bitmap, &client, layout.flags);
    DrawBackgroundTitle(memory, title, &settings);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("composed in memory (gradient, stretched image, title)", times, runs);
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    FillBackground(memory, &layout, &client, &client);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  of which the gradient", times, runs);
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    DrawBackgroundImage(memory, bitmap, &client, layout.flags);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  of which the stretched image (our filter, GDI's conversions to and from its pixels)", times, runs);
  uint32_t* sourcePixels = (uint32_t*)calloc((size_t)ImageWidth * ImageHeight, 4);
  uint32_t* scaledPixels = (uint32_t*)calloc((size_t)Width * Height + ScaleWorkPixels(Width), 4);
  if (!sourcePixels || !scaledPixels) {
    fprintf(stderr, "paint_bench: no memory for the filter's pixels\n");
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    ScalePixels(sourcePixels, ImageWidth, ImageHeight, scaledPixels, Width, Height, scaledPixels + Width * Height);
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  of which the filter alone (pixels to pixels)", times, runs);
  free(sourcePixels);
  free(scaledPixels);
  // Beside it, GDI's own halftone scaling (what the filter replaced), the same stretch without
  // halftone, and a plain copy of the screen's size.
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    int previousMode = SetStretchBltMode(memory, HALFTONE);
    StretchDIBits(memory, 0, 0, Width, Height, 0, 0, ImageWidth, ImageHeight, (const BYTE*)background + sizeof(BackgroundBitmap),
                  bitmap, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(memory, previousMode);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  ceiling: GDI's halftone stretch", times, runs);
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    SetStretchBltMode(memory, COLORONCOLOR);
    StretchDIBits(memory, 0, 0, Width, Height, 0, 0, ImageWidth, ImageHeight, (const BYTE*)background + sizeof(BackgroundBitmap),
                  bitmap, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  ceiling: the same stretch without halftone", times, runs);
  HDC copy = CreateCompatibleDC(screen);
  HBITMAP copyCanvas = CreateCompatibleBitmap(screen, Width, Height);
  HGDIOBJ copyPrevious = SelectObject(copy, copyCanvas);
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    BitBlt(copy, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
    GdiFlush();
    QueryPerformanceCounter(&end);
    times[i] = Milliseconds(start, end);
  }
  Report("  ceiling: one copy of 1024 x 768", times, runs);
  SelectObject(copy, copyPrevious);
  DeleteObject(copyCanvas);
  DeleteDC(copy);
  SelectObject(memory, previous);
  DeleteObject(canvas);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);

  // The window's own paint, as the installer does it.
  g_run.instance = GetModuleHandleA(NULL);
  g_run.screenWidth = Width;
  g_run.screenHeight = Height;
  g_package.layout = &layout;
  g_package.background = background;
  g_package.title = title;
  g_package.windowSettings = &settings;
  if (!RegisterBackgroundClass()) {
    fprintf(stderr, "paint_bench: the window class cannot be registered\n");
    return 1;
  }
  HWND window = CreateWindowExA(0, BackgroundClassName, "paint_bench", WS_POPUP | WS_VISIBLE, 0, 0, Width, Height,
                                NULL, NULL, (HINSTANCE)g_run.instance, NULL);
  if (!window) {
    fprintf(stderr, "paint_bench: no window (error %lu)\n", GetLastError());
    return 1;
  }
  g_wizard.backgroundWindow = window;
  UpdateWindow(window);
  // The first paint composes the picture that later paints copy; without the kept picture every
  // paint is a first one.
  for (int pass = 0; pass < 2; ++pass) {
    bool first = pass == 0;
    for (int i = 0; i < runs; ++i) {
      if (first) ReleaseBackgroundPicture();
      InvalidateRect(window, NULL, FALSE);
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      UpdateWindow(window);
      GdiFlush();
      QueryPerformanceCounter(&end);
      times[i] = Milliseconds(start, end);
    }
    Report(first ? "window's first paint (composition off screen, copy)" : "window's later paints (copy of the kept picture)",
           times, runs);
  }
  DestroyWindow(window);
  free(background);
  return 0;
}
