// The PE headers: DOS header (its offset 0x3C names the PE signature), file header, optional
// header (PE32: magic 0x10B, data directories from offset 96; PE32+: 0x20B, from 112), then the
// section table of 40-byte entries.
#include "tools/builder/pe_image.h"

#include "tools/builder/byte_reader.h"

namespace {

constexpr uint32_t PeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t MagicPe32 = 0x10B, MagicPe32Plus = 0x20B;

}  // namespace

bool ReadPeHeaders(const Bytes& file, PeHeaders* headers, std::string* error) {
  ByteReader r{file};
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z' || r.U32(r.U32(60)) != PeSignature)
    return *error = "not a Windows program file", false;
  uint32_t pe = r.U32(60);
  uint32_t sectionCount = r.U16(pe + 6), optionalSize = r.U16(pe + 20);
  PeHeaders h;
  h.optionalOffset = pe + 24;
  uint32_t magic = r.U16(h.optionalOffset);
  if (magic != MagicPe32 && magic != MagicPe32Plus)
    return *error = "the optional header is neither PE32 nor PE32+", false;
  uint32_t directoriesAt = magic == MagicPe32Plus ? 112 : 96;
  if (!r.ok || optionalSize < directoriesAt) return *error = "the optional header is cut short", false;
  h.directoryOffset = h.optionalOffset + directoriesAt;
  h.directoryCount = r.U32(h.directoryOffset - 4);
  if (h.directoryCount > (optionalSize - directoriesAt) / 8) h.directoryCount = (optionalSize - directoriesAt) / 8;
  h.sectionAlignment = r.U32(h.optionalOffset + 32);
  h.fileAlignment = r.U32(h.optionalOffset + 36);
  for (uint32_t i = 0; i < sectionCount && r.ok; ++i) {
    uint32_t at = h.optionalOffset + optionalSize + 40 * i;
    PeSection s;
    for (uint32_t c = 0; c < 8 && r.U8(at + c); ++c) s.name += (char)file[at + c];
    s.virtualSize = r.U32(at + 8);
    s.virtualAddress = r.U32(at + 12);
    s.rawSize = r.U32(at + 16);
    s.rawOffset = r.U32(at + 20);
    s.characteristics = r.U32(at + 36);
    s.headerOffset = at;
    h.sections.push_back(s);
  }
  if (!r.ok) return *error = "the section table runs beyond the end of the file", false;
  *headers = h;
  return true;
}

void PeDirectory(const Bytes& file, const PeHeaders& headers, uint32_t index, uint32_t* address, uint32_t* size) {
  ByteReader r{file};
  *address = *size = 0;
  if (index >= headers.directoryCount) return;
  *address = r.U32(headers.directoryOffset + 8 * index);
  *size = r.U32(headers.directoryOffset + 8 * index + 4);
}

bool PeAddressToOffset(const PeHeaders& headers, uint32_t address, uint32_t size, uint32_t* offset) {
  for (const PeSection& s : headers.sections)
    if (address >= s.virtualAddress && address - s.virtualAddress < s.rawSize) {
      uint32_t into = address - s.virtualAddress;
      if (size > s.rawSize - into) return false;
      *offset = s.rawOffset + into;
      return true;
    }
  return false;
}

uint32_t PeChecksum(const Bytes& head, const Bytes& tail, uint32_t checksumOffset) {
  uint64_t sum = 0;
  size_t position = 0;
  uint32_t low = 0;  // the first byte of a word whose second byte is still to come
  bool pending = false;
  for (const Bytes* part : {&head, &tail})
    for (uint8_t byte : *part) {
      uint32_t value = position - checksumOffset < 4 ? 0 : byte;
      ++position;
      if (!pending) {
        low = value;
        pending = true;
        continue;
      }
      pending = false;
      sum += low | value << 8;
      sum = (sum & 0xFFFF) + (sum >> 16);
    }
  if (pending) sum += low;  // an odd length: the last byte is a word with a zero high byte
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum & 0xFFFF) + (sum >> 16);
  return (uint32_t)(sum + position);
}

void SetPeChecksum(Bytes* image, const Bytes& tail) {
  PeHeaders headers;
  std::string ignored;
  if (!ReadPeHeaders(*image, &headers, &ignored) || image->size() < headers.optionalOffset + OptionalCheckSum + 4)
    return;
  uint32_t at = headers.optionalOffset + OptionalCheckSum;
  WriteU32At(image, at, PeChecksum(*image, tail, at));
}
