// The resource section: a tree of three directory levels (type, name, language), each directory
//
//   [u32 characteristics][u32 time stamp][u16 major][u16 minor][u16 named count][u16 id count]
//   entries of [u32 name: id, or 0x80000000 | offset of a counted UTF-16 text]
//              [u32 0x80000000 | offset of the next directory, or offset of a data entry]
//
// with the data entries [u32 address of the data][u32 size][u32 code page][u32 0] at the
// language level. Offsets count from the section's start; data addresses are image addresses.
#include "tools/builder/pe_resources.h"

#include <algorithm>
#include <map>

#include "tools/builder/byte_reader.h"
#include "tools/builder/pe_image.h"

namespace {

constexpr uint32_t HighBit = 0x80000000u;
constexpr uint32_t DirectorySize = 16, EntrySize = 8, DataEntrySize = 16;

// The reading of one resource directory, bounded by the bytes of its section.
struct TreeReader {
  const Bytes& image;
  const PeHeaders& headers;
  uint32_t base, limit;  // the directory's file offset and the section's bytes from there
  uint32_t entriesLeft;  // a directory that points back at its own tables runs out of these
  std::vector<Resource>* out;
  std::string* error;

  bool Fail(const std::string& why) {
    *error = "the resource directory " + why;
    return false;
  }

  bool ReadName(uint32_t field, ResourceName* name) {
    if (!(field & HighBit)) {
      if (field > 0xFFFF) return Fail("holds an id above 65535");
      name->id = (uint16_t)field;
      return true;
    }
    ByteReader r{image};
    uint32_t at = field & ~HighBit;
    uint32_t length = r.U16(base + at);
    if (!r.ok || at > limit || limit - at < 2 || (limit - at - 2) / 2 < length)
      return Fail("names a text beyond its section");
    for (uint32_t i = 0; i < length; ++i) name->text += (char16_t)r.U16(base + at + 2 + 2 * i);
    if (name->text.empty()) return Fail("holds an empty name");
    return true;
  }

  // level 0: types, 1: names, 2: languages (whose entries lead to data).
  bool ReadDirectory(uint32_t at, int level, Resource path) {
    ByteReader r{image};
    if (at > limit || limit - at < DirectorySize) return Fail("runs beyond its section");
    uint32_t count = r.U16(base + at + 12) + r.U16(base + at + 14);
    if ((limit - at - DirectorySize) / EntrySize < count) return Fail("runs beyond its section");
    if (count > entriesLeft) return Fail("holds more entries than its section has room for");
    entriesLeft -= count;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t entry = base + at + DirectorySize + EntrySize * i;
      uint32_t nameField = r.U32(entry), target = r.U32(entry + 4);
      Resource resource = path;
      if (level == 2) {
        if (nameField & HighBit || nameField > 0xFFFF) return Fail("names a language by a text");
        resource.language = (uint16_t)nameField;
      } else if (!ReadName(nameField, level == 0 ? &resource.type : &resource.name)) {
        return false;
      }
      if (target & HighBit) {
        if (level == 2) return Fail("is nested deeper than type, name and language");
        if (!ReadDirectory(target & ~HighBit, level + 1, resource)) return false;
        continue;
      }
      if (level != 2) return Fail("holds data above the language level");
      if (target > limit || limit - target < DataEntrySize) return Fail("has a data entry beyond its section");
      uint32_t address = r.U32(base + target), size = r.U32(base + target + 4);
      resource.codePage = r.U32(base + target + 8);
      uint32_t offset;
      if (!PeAddressToOffset(headers, address, size, &offset)) return Fail("has data outside the image's sections");
      resource.data.assign(image.begin() + offset, image.begin() + offset + size);
      out->push_back(resource);
    }
    return true;
  }
};

// Names before numbers; names by their upper-case form (the order the system's look-up
// expects), then as they are; numbers by value.
bool NameBefore(const ResourceName& a, const ResourceName& b) {
  if (a.text.empty() != b.text.empty()) return !a.text.empty();
  if (a.text.empty()) return a.id < b.id;
  auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? (char16_t)(c - 'a' + 'A') : c; };
  size_t common = std::min(a.text.size(), b.text.size());
  for (size_t i = 0; i < common; ++i)
    if (upper(a.text[i]) != upper(b.text[i])) return upper(a.text[i]) < upper(b.text[i]);
  if (a.text.size() != b.text.size()) return a.text.size() < b.text.size();
  return a.text < b.text;
}

bool SameName(const ResourceName& a, const ResourceName& b) { return a.text == b.text && a.id == b.id; }

// The runs of resources [first, end) that share a type (or a name).
struct Run {
  size_t first, end;
};
std::vector<Run> Runs(const std::vector<Resource>& resources, Run range, bool byType) {
  std::vector<Run> runs;
  for (size_t i = range.first; i < range.end; ++i) {
    const ResourceName& key = byType ? resources[i].type : resources[i].name;
    if (runs.empty() || !SameName(byType ? resources[runs.back().first].type : resources[runs.back().first].name, key))
      runs.push_back({i, i + 1});
    else
      runs.back().end = i + 1;
  }
  return runs;
}

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

void AppendDirectoryHeader(Bytes* out, const std::vector<Run>& runs, const std::vector<Resource>& resources,
                           bool byType) {
  uint16_t named = 0;
  for (const Run& run : runs) named += !(byType ? resources[run.first].type : resources[run.first].name).text.empty();
  AppendU32(out, 0);
  AppendU32(out, 0);
  AppendU32(out, 0);
  AppendU16(out, named);
  AppendU16(out, (uint16_t)(runs.size() - named));
}

// The last section, when the resources are it and it ends the file; null with *error otherwise.
const PeSection* ResourceSectionAtEnd(const Bytes& image, const PeHeaders& headers, std::string* error) {
  uint32_t address, size;
  PeDirectory(image, headers, DirectoryResources, &address, &size);
  if (address == 0) return *error = "the program has no resource section", nullptr;
  uint32_t certificates, certificatesSize;
  PeDirectory(image, headers, DirectoryCertificates, &certificates, &certificatesSize);
  if (certificates || certificatesSize)
    return *error =
               "the program is signed, and a changed program would no longer match its signature "
               "(sign the finished setup file instead)",
           nullptr;
  const PeSection* last = nullptr;
  const PeSection* resources = nullptr;
  for (const PeSection& s : headers.sections) {
    if (!last || s.virtualAddress > last->virtualAddress) last = &s;
    if (s.virtualAddress == address) resources = &s;
  }
  if (!resources) return *error = "the resources do not start a section of the program", nullptr;
  if (resources != last)
    return *error = "the resource section (\"" + resources->name + "\") is not the program's last section (\"" +
                    last->name + "\" is), so it cannot grow or shrink",
           nullptr;
  for (const PeSection& s : headers.sections)
    if (&s != resources && s.rawSize && (uint64_t)s.rawOffset + s.rawSize > resources->rawOffset)
      return *error = "the section \"" + s.name + "\" lies after the resources in the file", nullptr;
  if ((uint64_t)resources->rawOffset + resources->rawSize != image.size())
    return *error = std::to_string((int64_t)image.size() - resources->rawOffset - resources->rawSize) +
                    " bytes follow the resource section in the file (they must end it)",
           nullptr;
  auto powerOfTwo = [](uint32_t value) { return value && !(value & (value - 1)); };
  if (!powerOfTwo(headers.fileAlignment) || !powerOfTwo(headers.sectionAlignment))
    return *error = "the program's section alignment is out of shape", nullptr;
  return resources;
}

}  // namespace

bool ReadResources(const Bytes& image, std::vector<Resource>* resources, std::string* error) {
  resources->clear();
  PeHeaders headers;
  if (!ReadPeHeaders(image, &headers, error)) return false;
  uint32_t address, size;
  PeDirectory(image, headers, DirectoryResources, &address, &size);
  if (address == 0) return true;
  uint32_t base;
  const PeSection* section = nullptr;
  for (const PeSection& s : headers.sections)
    if (address >= s.virtualAddress && address - s.virtualAddress < s.rawSize) section = &s;
  if (!section || !PeAddressToOffset(headers, address, 0, &base))
    return *error = "the resource directory lies outside the program's sections", false;
  uint32_t limit = section->rawSize - (address - section->virtualAddress);
  if ((uint64_t)base + limit > image.size()) limit = (uint32_t)(image.size() - base);
  TreeReader reader{image, headers, base, limit, limit / EntrySize, resources, error};
  Resource root;
  if (!reader.ReadDirectory(0, 0, root)) return resources->clear(), false;
  return true;
}

const Resource* FindResource(const std::vector<Resource>& resources, uint16_t type, const ResourceName* name) {
  for (const Resource& r : resources)
    if (r.type.text.empty() && r.type.id == type && (!name || SameName(r.name, *name))) return &r;
  return nullptr;
}

Bytes EncodeResourceSection(std::vector<Resource> resources, uint32_t virtualAddress) {
  std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    if (!SameName(a.type, b.type)) return NameBefore(a.type, b.type);
    if (!SameName(a.name, b.name)) return NameBefore(a.name, b.name);
    return a.language < b.language;
  });
  std::vector<Run> types = Runs(resources, {0, resources.size()}, true);
  std::vector<std::vector<Run>> names;
  for (const Run& type : types) names.push_back(Runs(resources, type, false));

  // Where everything goes: the directories, then the name texts, the data entries, the data.
  size_t at = DirectorySize + EntrySize * types.size();
  std::vector<size_t> typeDirectory, nameDirectory;
  for (size_t t = 0; t < types.size(); ++t) {
    typeDirectory.push_back(at);
    at += DirectorySize + EntrySize * names[t].size();
  }
  for (size_t t = 0; t < types.size(); ++t)
    for (const Run& name : names[t]) {
      nameDirectory.push_back(at);
      at += DirectorySize + EntrySize * (name.end - name.first);
    }
  std::map<std::u16string, size_t> textAt;
  Bytes texts;
  for (const Resource& r : resources)
    for (const ResourceName* key : {&r.type, &r.name})
      if (!key->text.empty() && !textAt.count(key->text)) {
        textAt[key->text] = at + texts.size();
        AppendU16(&texts, (uint16_t)key->text.size());
        for (char16_t c : key->text) AppendU16(&texts, c);
      }
  size_t dataEntries = AlignUp(at + texts.size(), 4);
  std::vector<size_t> dataAt;
  size_t data = AlignUp(dataEntries + DataEntrySize * resources.size(), 8);
  for (const Resource& r : resources) {
    dataAt.push_back(data);
    data = AlignUp(data + r.data.size(), 8);
  }

  auto nameField = [&](const ResourceName& key) {
    return key.text.empty() ? (uint32_t)key.id : HighBit | (uint32_t)textAt[key.text];
  };
  Bytes out;
  AppendDirectoryHeader(&out, types, resources, true);
  for (size_t t = 0; t < types.size(); ++t) {
    AppendU32(&out, nameField(resources[types[t].first].type));
    AppendU32(&out, HighBit | (uint32_t)typeDirectory[t]);
  }
  size_t nameIndex = 0;
  for (size_t t = 0; t < types.size(); ++t) {
    AppendDirectoryHeader(&out, names[t], resources, false);
    for (size_t n = 0; n < names[t].size(); ++n) {
      AppendU32(&out, nameField(resources[names[t][n].first].name));
      AppendU32(&out, HighBit | (uint32_t)nameDirectory[nameIndex + n]);
    }
    nameIndex += names[t].size();
  }
  for (size_t t = 0; t < types.size(); ++t)
    for (const Run& name : names[t]) {
      AppendU32(&out, 0);
      AppendU32(&out, 0);
      AppendU32(&out, 0);
      AppendU16(&out, 0);
      AppendU16(&out, (uint16_t)(name.end - name.first));
      for (size_t i = name.first; i < name.end; ++i) {
        AppendU32(&out, resources[i].language);
        AppendU32(&out, (uint32_t)(dataEntries + DataEntrySize * i));
      }
    }
  AppendBytes(&out, texts.data(), texts.size());
  out.resize(dataEntries, 0);
  for (size_t i = 0; i < resources.size(); ++i) {
    AppendU32(&out, (uint32_t)(virtualAddress + dataAt[i]));
    AppendU32(&out, (uint32_t)resources[i].data.size());
    AppendU32(&out, resources[i].codePage);
    AppendU32(&out, 0);
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    out.resize(dataAt[i], 0);
    AppendBytes(&out, resources[i].data.data(), resources[i].data.size());
  }
  return out;
}

bool ReplaceResources(const Bytes& image, const std::vector<Resource>& resources, Bytes* out, std::string* error) {
  PeHeaders headers;
  if (!ReadPeHeaders(image, &headers, error)) return false;
  const PeSection* section = ResourceSectionAtEnd(image, headers, error);
  if (!section) return false;
  Bytes bytes = EncodeResourceSection(resources, section->virtualAddress);
  uint32_t size = (uint32_t)bytes.size();
  uint32_t rawSize = (uint32_t)AlignUp(size, headers.fileAlignment);
  Bytes result(image.begin(), image.begin() + section->rawOffset);
  result.insert(result.end(), bytes.begin(), bytes.end());
  result.resize(section->rawOffset + rawSize, 0);

  WriteU32At(&result, section->headerOffset + 8, size);      // VirtualSize
  WriteU32At(&result, section->headerOffset + 16, rawSize);  // SizeOfRawData
  WriteU32At(&result, headers.directoryOffset + 8 * DirectoryResources + 4, size);
  WriteU32At(&result, headers.optionalOffset + OptionalSizeOfImage,
             (uint32_t)AlignUp((size_t)section->virtualAddress + size, headers.sectionAlignment));
  if (section->characteristics & SectionInitialisedData) {
    ByteReader r{image};
    uint32_t initialised = r.U32(headers.optionalOffset + OptionalSizeOfInitializedData);
    WriteU32At(&result, headers.optionalOffset + OptionalSizeOfInitializedData,
               initialised - section->rawSize + rawSize);
  }
  SetPeChecksum(&result, {});
  *out = std::move(result);
  return true;
}
