// An icon file: [u16 0][u16 type 1][u16 count], then per image a 16-byte entry
//   [u8 width][u8 height][u8 colours][u8 0][u16 planes][u16 bit count][u32 size][u32 file offset]
// and the images' data. The icon group resource holds the same header and entries of 14 bytes,
// the file offset replaced by the u16 id of the icon resource (type 3) that holds the image.
#include "tools/builder/icon_file.h"

#include <cstring>

#include "tools/builder/byte_reader.h"

namespace {

constexpr uint32_t IconFileType = 1, CursorFileType = 2;
constexpr uint32_t FileEntrySize = 16, GroupEntrySize = 14, HeaderSize = 6;
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Bits per pixel from the image itself, for files whose entry leaves it 0 (the system picks an
// image by its entry's size and bit count).
uint16_t BitCountOf(const IconImage& image) {
  ByteReader r{image.data};
  if (!IsPngImage(image)) return (uint16_t)r.U16(14);  // BITMAPINFOHEADER biBitCount
  // The PNG header chunk: bit depth and colour type (0 grey, 2 RGB, 3 palette, 4 grey + alpha,
  // 6 RGB + alpha).
  uint32_t depth = r.U8(24), colourType = r.U8(25);
  const uint32_t channels[] = {1, 0, 3, 1, 2, 0, 4};
  return (uint16_t)(colourType < 7 ? depth * channels[colourType] : 0);
}

}  // namespace

bool IsPngImage(const IconImage& image) {
  return image.data.size() >= sizeof PngSignature && memcmp(image.data.data(), PngSignature, sizeof PngSignature) == 0;
}

bool ReadIconFile(const Bytes& file, std::vector<IconImage>* images, std::string* error) {
  ByteReader r{file};
  uint32_t reserved = r.U16(0), type = r.U16(2), count = r.U16(4);
  if (!r.ok || reserved != 0 || (type != IconFileType && type != CursorFileType))
    return *error = "not an icon file", false;
  if (type == CursorFileType) return *error = "a cursor file, not an icon file", false;
  if (count == 0) return *error = "the icon file holds no image", false;
  if (file.size() < HeaderSize + FileEntrySize * count) return *error = "the icon file ends within its entries", false;
  images->clear();
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = HeaderSize + FileEntrySize * i;
    IconImage image;
    image.width = file[entry];
    image.height = file[entry + 1];
    image.colourCount = file[entry + 2];
    image.planes = (uint16_t)r.U16(entry + 4);
    image.bitCount = (uint16_t)r.U16(entry + 6);
    uint32_t size = r.U32(entry + 8), offset = r.U32(entry + 12);
    std::string which = "image " + std::to_string(i + 1) + " of the icon file";
    if (offset > file.size() || size > file.size() - offset) return *error = which + " lies beyond its end", false;
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    ByteReader header{image.data};
    uint32_t headerSize = header.U32(0);  // BITMAPINFOHEADER, or its V4 or V5 forms
    if (!IsPngImage(image) && (!header.ok || headerSize < 40 || headerSize > 124))
      return *error = which + " is neither a PNG image nor a bitmap", false;
    if (image.planes == 0) image.planes = 1;
    if (image.bitCount == 0) image.bitCount = BitCountOf(image);
    images->push_back(image);
  }
  return true;
}

Bytes EncodeIconGroup(const std::vector<IconImage>& images, const std::vector<uint16_t>& ids) {
  Bytes group;
  AppendU16(&group, 0);
  AppendU16(&group, IconFileType);
  AppendU16(&group, (uint16_t)images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImage& image = images[i];
    AppendU8(&group, image.width);
    AppendU8(&group, image.height);
    AppendU8(&group, image.colourCount);
    AppendU8(&group, 0);
    AppendU16(&group, image.planes);
    AppendU16(&group, image.bitCount);
    AppendU32(&group, (uint32_t)image.data.size());
    AppendU16(&group, ids[i]);
  }
  return group;
}

bool DecodeIconGroup(const Bytes& group, std::vector<IconImage>* images, std::vector<uint16_t>* ids) {
  ByteReader r{group};
  uint32_t count = r.U16(4);
  if (!r.ok || r.U16(2) != IconFileType || group.size() < HeaderSize + GroupEntrySize * count) return false;
  images->clear();
  ids->clear();
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = HeaderSize + GroupEntrySize * i;
    IconImage image = {
        group[entry], group[entry + 1], group[entry + 2], (uint16_t)r.U16(entry + 4), (uint16_t)r.U16(entry + 6), {}};
    images->push_back(image);
    ids->push_back((uint16_t)r.U16(entry + 12));
  }
  return true;
}
