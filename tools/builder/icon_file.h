// Icon files (.ico) and the icon group resource that lists a program's icon images.
#pragma once
#include <string>
#include <vector>

#include "tools/builder/builder.h"

// One image of an icon: a bitmap (BITMAPINFOHEADER, colour rows, mask) or a PNG file.
struct IconImage {
  uint8_t width, height;  // 0 stands for 256
  uint8_t colourCount;
  uint16_t planes, bitCount;
  Bytes data;
};

// The images of an icon file in their order. False with *error when it is no icon file (a
// cursor file included), holds no image, or an image is neither a PNG nor a bitmap or lies
// beyond the file's end.
bool ReadIconFile(const Bytes& file, std::vector<IconImage>* images, std::string* error);

// The icon group resource: the images' entries, each naming the icon resource (by id) that
// holds its data.
Bytes EncodeIconGroup(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids);

// The entries of an icon group resource: the images' sizes and bit counts (data left empty) and
// their resource ids. False when the group is out of shape.
bool DecodeIconGroup(const Bytes& group, std::vector<IconImage>* images, std::vector<uint16_t>* ids);

// True when the image's data is a PNG file.
bool IsPngImage(const IconImage& image);
