// Bitmaps: generated ones for packages that name none, and BMP files turned into the packed form
// of the page image list.
#include <cstring>

#include "tools/builder/images.h"

namespace {

uint32_t RowStride(int width, int bitCount) { return (uint32_t)(((width * bitCount + 31) / 32) * 4); }

BitmapInfoHeader InfoHeader(int width, int height) {
  BitmapInfoHeader info = {};
  info.biSize = sizeof(BitmapInfoHeader);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = RowStride(width, 24) * (uint32_t)height;
  info.biXPelsPerMeter = 2835;
  info.biYPelsPerMeter = 2835;
  return info;
}

// Soft diagonal bands whose colours depend on the seed: enough texture to tell images apart on a
// screenshot, and the same bytes every time.
void AppendGeneratedRows(Bytes* out, int width, int height, uint32_t seed) {
  uint32_t stride = RowStride(width, 24);
  for (int y = 0; y < height; ++y) {
    size_t rowStart = out->size();
    for (int x = 0; x < width; ++x) {
      uint32_t band = (uint32_t)(x + y) / 16 + seed;
      out->push_back((uint8_t)(0x80 + (band * 37) % 0x60));                  // blue
      out->push_back((uint8_t)(0x40 + (y * 0x60) / (height ? height : 1)));  // green
      out->push_back((uint8_t)(0x20 + (band * 11) % 0x40));                  // red
    }
    out->resize(rowStart + stride, 0);
  }
}

uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

}  // namespace

Bytes GeneratedPackedBitmap(int width, int height, uint32_t seed) {
  Bytes out;
  BitmapInfoHeader info = InfoHeader(width, height);
  AppendBytes(&out, &info, sizeof info);
  AppendGeneratedRows(&out, width, height, seed);
  return out;
}

Bytes GeneratedBmpFile(int width, int height, uint32_t seed) {
  Bytes packed = GeneratedPackedBitmap(width, height, seed);
  BackgroundBitmap head = {};
  head.type[0] = 'B';
  head.type[1] = 'M';
  head.fileSize = (uint32_t)(14 + packed.size());
  head.pixelOffset = 14 + sizeof(BitmapInfoHeader);
  Bytes out;
  AppendBytes(&out, &head, 14);
  AppendBytes(&out, packed.data(), packed.size());
  return out;
}

bool ReadBmpFile(const Bytes& file, BmpImage* image, std::string* error) {
  if (file.size() < sizeof(BackgroundBitmap) || file[0] != 'B' || file[1] != 'M') {
    *error = "not a BMP file";
    return false;
  }
  BitmapInfoHeader info;
  memcpy(&info, file.data() + 14, sizeof info);
  if (info.biSize != sizeof(BitmapInfoHeader)) {
    *error = "BMP header of " + std::to_string(info.biSize) + " bytes (only the 40-byte header is supported)";
    return false;
  }
  if (info.biWidth <= 0 || info.biHeight <= 0 || info.biCompression != 0) {
    *error = "BMP must be uncompressed and bottom-up with a positive size";
    return false;
  }
  uint32_t colours = info.biClrUsed;
  if (colours == 0 && info.biBitCount <= 8) colours = 1u << info.biBitCount;
  uint64_t tableEnd = 14 + sizeof info + (uint64_t)colours * 4;
  uint64_t rowsSize = (uint64_t)RowStride(info.biWidth, info.biBitCount) * (uint64_t)info.biHeight;
  uint32_t pixelOffset = ReadU32(file.data() + 10);
  if (tableEnd > file.size() || pixelOffset < tableEnd || pixelOffset + rowsSize > file.size()) {
    *error = "BMP file is shorter than its header says";
    return false;
  }
  image->width = info.biWidth;
  image->height = info.biHeight;
  image->bitCount = info.biBitCount;
  // The packed form: header, colour table, rows, with no gap between the table and the rows.
  image->packed.assign(file.begin() + 14, file.begin() + (size_t)tableEnd);
  image->packed.insert(image->packed.end(), file.begin() + pixelOffset,
                       file.begin() + pixelOffset + (size_t)rowsSize);
  // The file form, rebuilt the same way, so that its pixel offset is right.
  BackgroundBitmap head = {};
  memcpy(&head, file.data(), 14);
  head.fileSize = (uint32_t)(14 + image->packed.size());
  head.pixelOffset = (uint32_t)tableEnd;
  image->file.clear();
  AppendBytes(&image->file, &head, 14);
  AppendBytes(&image->file, image->packed.data(), image->packed.size());
  return true;
}
