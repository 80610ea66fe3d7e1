// What the background tests share: the window class, a canvas (a memory device context on a
// 32-bit top-down DIB section whose pixels the test reads directly), packed bitmaps built in
// memory, and the gradient as the installer's users expect to see it, computed independently of
// the program.
#pragma once
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "state/run_state.h"
#include "wizard/background_window.h"

// Sets g_run.instance to the test program and registers the background class for it when it
// is not registered (it stays registered).
inline bool BackgroundClassRegistered() {
  g_run.instance = GetModuleHandleA(NULL);
  WNDCLASSA existing;
  return GetClassInfoA((HINSTANCE)g_run.instance, BackgroundClassName, &existing) || RegisterBackgroundClass() != 0;
}

class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(NULL);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, (void**)&bits_, NULL, 0);
    previous_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  RECT rect() const { return RECT{0, 0, width_, height_}; }
  bool ok() const { return bits_ != nullptr; }

  void Fill(COLORREF colour) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = ToPixel(colour);
  }
  COLORREF Pixel(int x, int y) const {
    GdiFlush();
    uint32_t p = bits_[y * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of a whole 32-bit picture, as Pixel reads them (for comparisons and screenshots).
  const uint32_t* bits() const {
    GdiFlush();
    return bits_;
  }

  static uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

 private:
  int width_, height_;
  HDC dc_ = NULL;
  HBITMAP bitmap_ = NULL;
  HGDIOBJ previous_ = NULL;
  uint32_t* bits_ = nullptr;
};

// The header of a packed bitmap of bits per pixel, at the start of a block of tableEntries
// colours and the rows (each rowBytes long) after it.
inline std::vector<uint8_t> PackedBitmapBlock(int width, int height, int bits, int tableEntries, int rowBytes) {
  std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + tableEntries * sizeof(RGBQUAD) + rowBytes * height);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = (WORD)bits;
  memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// A packed bitmap of 24 bits per pixel (header then bottom-up rows padded to 4 bytes) whose
// pixel (x, y), y counted from the top, is colour(x, y).
template <typename ColourOf>
std::vector<uint8_t> PackedBitmap24(int width, int height, ColourOf colour) {
  int rowBytes = (width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bytes = PackedBitmapBlock(width, height, 24, 0, rowBytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bytes.data() + sizeof(BITMAPINFOHEADER) + (height - 1 - y) * rowBytes + x * 3;
      COLORREF c = colour(x, y);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return bytes;
}

// A packed bitmap of 8 bits per pixel with a colour table of 256 entries: pixel (x, y), y
// counted from the top, is entry index(x, y), and entry i is colour(i).
template <typename IndexOf, typename ColourOf>
std::vector<uint8_t> PackedBitmap8(int width, int height, IndexOf index, ColourOf colour) {
  int rowBytes = (width + 3) / 4 * 4;
  std::vector<uint8_t> bytes = PackedBitmapBlock(width, height, 8, 256, rowBytes);
  RGBQUAD* table = (RGBQUAD*)(bytes.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) {
    COLORREF c = colour(i);
    table[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  uint8_t* rows = (uint8_t*)(table + 256);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[(height - 1 - y) * rowBytes + x] = (uint8_t)index(x, y);
  return bytes;
}

inline const BITMAPINFO* AsBitmapInfo(const std::vector<uint8_t>& packed) { return (const BITMAPINFO*)packed.data(); }

// The colour of row y of a gradient of height rows: each component moves from top to bottom
// with the square of y / height, truncated.
inline COLORREF ExpectedGradientRow(COLORREF top, COLORREF bottom, int y, int height) {
  auto component = [&](int c1, int c2) { return c1 + (int)((long long)(c2 - c1) * y * y / ((long long)height * height)); };
  return RGB(component(GetRValue(top), GetRValue(bottom)), component(GetGValue(top), GetGValue(bottom)),
             component(GetBValue(top), GetBValue(bottom)));
}

// The dithered gradient at pixel (x, y): the band of rows y0..y0+7 mixes the eight colours of
// rows y0, y0 + 8, ... y0 + 56 (clamped to height) in an 8 x 8 pattern whose table lists the
// colour numbers bottom row first. At another DPI a band has bandRows rows, its colours are
// bandRows apart, and the pattern repeats every 8 rows of the picture.
inline COLORREF ExpectedDitheredPixel(COLORREF top, COLORREF bottom, int x, int y, int height, int bandRows = 8) {
  static const int table[8][8] = {
      {0, 3, 1, 4, 2, 5, 3, 6}, {7, 4, 6, 3, 5, 2, 4, 1}, {2, 5, 3, 6, 4, 7, 5, 0}, {1, 6, 0, 5, 7, 4, 6, 3},
      {4, 7, 5, 0, 6, 1, 7, 2}, {3, 0, 2, 7, 1, 6, 0, 5}, {6, 1, 7, 2, 0, 3, 1, 4}, {5, 2, 4, 1, 3, 0, 2, 7},
  };
  int y0 = y / bandRows * bandRows;
  int number = table[7 - y % 8][x % 8];
  int sample = y0 + bandRows * number;
  return ExpectedGradientRow(top, bottom, sample < height ? sample : height, height);
}

// Writes a 32-bit picture as a BMP file (bottom-up); true when written.
inline bool WriteBmp(const std::string& path, const uint32_t* topDownPixels, int width, int height) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  DWORD pixelBytes = (DWORD)width * height * 4;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + pixelBytes;
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written;
  bool ok = WriteFile(out, &file, sizeof file, &written, NULL) && WriteFile(out, &info, sizeof info, &written, NULL);
  for (int y = height - 1; ok && y >= 0; --y)
    ok = WriteFile(out, topDownPixels + (size_t)y * width, width * 4, &written, NULL) && written == (DWORD)width * 4;
  CloseHandle(out);
  return ok;
}
