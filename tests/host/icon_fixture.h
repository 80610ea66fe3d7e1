// Icon files for the tests of the vendor's identity, made at test time: each image drawn by
// ImageMagick's convert in one colour (a bitmap as it writes them into icon files, or a PNG file),
// and the images put together into one .ico file in the order given.
#pragma once
#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace icon_fixture {

typedef std::vector<uint8_t> Bytes;

inline uint32_t U16At(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
inline uint32_t U32At(const Bytes& b, size_t at) { return U16At(b, at) | U16At(b, at + 2) << 16; }

// The images of an icon file as it holds them.
struct IcoEntry {
  uint8_t width, height;
  uint16_t bitCount;
  Bytes data;
};

inline std::vector<IcoEntry> IcoEntries(const Bytes& file) {
  std::vector<IcoEntry> entries;
  for (uint32_t i = 0; file.size() >= 6 && i < U16At(file, 4); ++i) {
    size_t at = 6 + 16 * i;
    size_t offset = U32At(file, at + 12), size = U32At(file, at + 8);
    entries.push_back({file[at], file[at + 1], (uint16_t)U16At(file, at + 6),
                       Bytes(file.begin() + offset, file.begin() + offset + size)});
  }
  return entries;
}

inline Bytes IcoFile(const std::vector<IcoEntry>& entries) {
  Bytes file = {0, 0, 1, 0, (uint8_t)entries.size(), (uint8_t)(entries.size() >> 8)};
  uint32_t offset = (uint32_t)(6 + 16 * entries.size());
  for (const IcoEntry& e : entries) {
    uint32_t size = (uint32_t)e.data.size();
    file.insert(file.end(), {e.width, e.height, 0, 0, 1, 0, (uint8_t)e.bitCount, (uint8_t)(e.bitCount >> 8)});
    for (uint32_t v : {size, offset})
      for (int i = 0; i < 4; ++i) file.push_back((uint8_t)(v >> (8 * i)));
    offset += size;
  }
  for (const IcoEntry& e : entries) file.insert(file.end(), e.data.begin(), e.data.end());
  return file;
}

struct IconPart {
  int size;            // 1 to 256
  const char* colour;  // "#RRGGBB"
  bool png;
};

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The icon file of the parts, made in folder (a host path); empty when convert fails.
inline Bytes MakeIcon(const std::string& folder, const std::vector<IconPart>& parts) {
  std::vector<IcoEntry> entries;
  for (const IconPart& part : parts) {
    std::string size = std::to_string(part.size) + "x" + std::to_string(part.size);
    std::string path = folder + (part.png ? "/icon_part.png" : "/icon_part.ico");
    std::string command = "convert -size " + size + " 'xc:" + part.colour + "' -alpha set " +
                          (part.png ? "PNG32:" : "") + "'" + path + "'";
    if (system(command.c_str()) != 0) return Bytes();
    Bytes made = ReadAll(path);
    if (part.png)
      entries.push_back({(uint8_t)part.size, (uint8_t)part.size, 32, made});
    else if (!IcoEntries(made).empty())
      entries.push_back(IcoEntries(made)[0]);
    else
      return Bytes();
  }
  return IcoFile(entries);
}

}  // namespace icon_fixture
