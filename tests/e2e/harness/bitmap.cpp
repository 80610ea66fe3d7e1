/*
 * Decodes an uncompressed BMP into 0xRRGGBB values, top row first. ReadBitmap checks the header
 * and the file's length before it reads pixels, and returns the default bitmap for what it
 * refuses. Width and height are set last, so ok() holds only for a completely read picture.
 */
#include "harness/bitmap.h"

#include "harness/wine.h"

namespace e2e {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

}  // namespace

Bitmap ReadBitmap(const std::string& unixPath) {
  std::vector<uint8_t> bytes = ReadBytes(unixPath);
  Bitmap bitmap;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return bitmap;
  uint32_t offset = U32(bytes, 10);
  int32_t width = (int32_t)U32(bytes, 18), height = (int32_t)U32(bytes, 22);
  unsigned bits = bytes[28] | bytes[29] << 8;
  uint32_t compression = U32(bytes, 30);
  if (width <= 0 || height == 0 || (bits != 24 && bits != 32) || compression != 0) return bitmap;
  bool bottomUp = height > 0;
  int rows = bottomUp ? height : -height;
  // Each row is padded to a multiple of four bytes: at 24 bits a width of 3 takes 9 bytes, rounded
  // up to 12.
  size_t stride = ((size_t)width * (bits / 8) + 3) & ~(size_t)3;
  if (offset + stride * (size_t)rows > bytes.size()) return bitmap;
  bitmap.pixels.resize((size_t)width * (size_t)rows);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = &bytes[offset + stride * (size_t)(bottomUp ? rows - 1 - y : y)];
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + (size_t)x * (bits / 8);
      bitmap.pixels[(size_t)y * (size_t)width + (size_t)x] = (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  bitmap.width = width;
  bitmap.height = rows;
  return bitmap;
}

}  // namespace e2e
