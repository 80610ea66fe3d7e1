// The version resource of a PE file: the resource directory (data directory 2) holds type 16;
// its first name and first language lead to the data: a VS_VERSIONINFO block whose value is the
// fixed file information, followed by child blocks, among them VarFileInfo\Translation.
//
//   block: [u16 length][u16 valueLength][u16 type][UTF-16 key, NUL][pad to 4][value][pad][children]
#include <cstring>

#include "tools/builder/pe_version.h"

namespace {

constexpr uint32_t ResourceTypeVersion = 16;
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;

struct Reader {
  const Bytes& bytes;
  bool ok = true;
  uint32_t U16(size_t at) {
    if (at + 2 > bytes.size()) return ok = false, 0;
    return bytes[at] | bytes[at + 1] << 8;
  }
  uint32_t U32(size_t at) {
    if (at + 4 > bytes.size()) return ok = false, 0;
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
  }
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

bool RvaToOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t* offset) {
  for (const Section& s : sections) {
    uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
    if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
      *offset = s.rawOffset + (rva - s.virtualAddress);
      return rva - s.virtualAddress < s.rawSize;
    }
  }
  return false;
}

// The first entry of a resource directory, chosen by id (or the first at all when id is 0).
// Gives its offset field (directory or data entry, relative to the resource section start).
bool FindDirectoryEntry(Reader& r, uint32_t base, uint32_t directory, uint32_t id, uint32_t* target) {
  uint32_t named = r.U16(base + directory + 12), ids = r.U16(base + directory + 14);
  for (uint32_t i = 0; i < named + ids && r.ok; ++i) {
    uint32_t entry = base + directory + 16 + 8 * i;
    uint32_t name = r.U32(entry);
    if (id == 0 || (!(name & 0x80000000u) && name == id)) {
      *target = r.U32(entry + 4);
      return r.ok;
    }
  }
  return false;
}

// Compares the UTF-16 key of a block with an ASCII text; gives the offset after the key's NUL.
bool KeyIs(Reader& r, size_t at, const char* key, size_t* after) {
  size_t i = 0;
  for (; key[i]; ++i)
    if (r.U16(at + 2 * i) != (uint8_t)key[i]) return false;
  if (r.U16(at + 2 * i) != 0) return false;
  *after = at + 2 * (i + 1);
  return r.ok;
}

size_t Align4(size_t at, size_t base) { return base + ((at - base + 3) & ~(size_t)3); }

// The first language id of VarFileInfo\Translation among the children in [at, end).
uint32_t FindTranslation(Reader& r, size_t at, size_t end, size_t base) {
  while (at + 6 <= end && r.ok) {
    uint32_t length = r.U16(at);
    if (length < 6) break;
    size_t valueAt;
    if (KeyIs(r, at + 6, "VarFileInfo", &valueAt)) {
      size_t child = Align4(valueAt, base);
      size_t childEnd = at + length;
      while (child + 6 <= childEnd && r.ok) {
        uint32_t childLength = r.U16(child);
        uint32_t valueLength = r.U16(child + 2);
        if (childLength < 6) break;
        size_t v;
        if (KeyIs(r, child + 6, "Translation", &v) && valueLength >= 4) return r.U16(Align4(v, base));
        child = Align4(child + childLength, base);
      }
    }
    at = Align4(at + length, base);
  }
  return 0;
}

}  // namespace

bool ReadPeVersion(const Bytes& file, VersionBlock* version, std::string* error) {
  Reader r{file};
  *error = "no version resource";
  if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
    return *error = "not a Windows program file", false;
  uint32_t pe = r.U32(60);
  if (r.U32(pe) != 0x00004550) return *error = "not a Windows program file", false;
  uint32_t sectionCount = r.U16(pe + 6), optionalSize = r.U16(pe + 20);
  uint32_t optional = pe + 24;
  uint32_t magic = r.U16(optional);
  uint32_t directories = optional + (magic == 0x20B ? 112 : 96);
  uint32_t resourceRva = r.U32(directories + 8 * 2);
  std::vector<Section> sections;
  for (uint32_t i = 0; i < sectionCount && r.ok; ++i) {
    uint32_t s = optional + optionalSize + 40 * i;
    sections.push_back({r.U32(s + 12), r.U32(s + 8), r.U32(s + 20), r.U32(s + 16)});
  }
  uint32_t base;
  if (!r.ok || resourceRva == 0 || !RvaToOffset(sections, resourceRva, &base)) return false;
  uint32_t level = 0;
  if (!FindDirectoryEntry(r, base, 0, ResourceTypeVersion, &level) || !(level & 0x80000000u)) return false;
  if (!FindDirectoryEntry(r, base, level & 0x7FFFFFFF, 0, &level) || !(level & 0x80000000u)) return false;
  if (!FindDirectoryEntry(r, base, level & 0x7FFFFFFF, 0, &level) || (level & 0x80000000u)) return false;
  uint32_t dataRva = r.U32(base + level), dataSize = r.U32(base + level + 4);
  uint32_t data;
  if (!r.ok || !RvaToOffset(sections, dataRva, &data) || (uint64_t)data + dataSize > file.size())
    return false;

  size_t valueAt;
  if (!KeyIs(r, data + 6, "VS_VERSION_INFO", &valueAt)) return false;
  size_t fixed = Align4(valueAt, data);
  uint32_t valueLength = r.U16(data + 2);
  if (valueLength < 52 || r.U32(fixed) != FixedInfoSignature) return false;
  *version = VersionBlock{};
  version->versionMS = r.U32(fixed + 8);
  version->versionLS = r.U32(fixed + 12);
  version->unread[0] = r.U32(fixed + 16);
  version->unread[1] = r.U32(fixed + 20);
  size_t blockEnd = data + r.U16(data);
  version->language = FindTranslation(r, Align4(fixed + valueLength, data), blockEnd, data);
  if (!r.ok) return false;
  error->clear();
  return true;
}
