// Screenshots read back on the host: the driver's 24-bit BMP files (and 32-bit ones), so that a
// test can check many pixels of one picture without a command per pixel.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace e2e {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
  bool ok() const { return width > 0 && height > 0; }
  uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// An empty bitmap when the file is missing or not an uncompressed 24- or 32-bit BMP.
Bitmap ReadBitmap(const std::string& unixPath);

}  // namespace e2e
