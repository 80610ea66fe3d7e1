// BMP files read for page images and background bitmaps.
#pragma once
#include <string>

#include "tools/builder/builder.h"

struct BmpImage {
  int width, height, bitCount;
  Bytes packed;  // BITMAPINFOHEADER, colour table, rows (a page image)
  Bytes file;    // the same with a 14-byte file header (a background bitmap)
};

// Accepts uncompressed bottom-up BMP files with the 40-byte header. False with *error otherwise.
bool ReadBmpFile(const Bytes& file, BmpImage* image, std::string* error);
