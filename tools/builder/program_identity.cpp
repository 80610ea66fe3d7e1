// Writing the vendor's identity into a program image and reading it back for the dump.
#include "tools/builder/program_identity.h"

#include <algorithm>
#include <set>

#include "resources/resource_ids.h"
#include "tools/builder/dump_records.h"
#include "tools/builder/pe_image.h"
#include "tools/builder/pe_resources.h"
#include "tools/builder/version_info.h"

namespace {

constexpr uint16_t VersionResourceId = 1;  // VS_VERSION_INFO
constexpr uint16_t UsEnglish = 0x409, Utf16CodePage = 1200;

ResourceName NumberName(uint16_t id) {
  ResourceName name;
  name.id = id;
  return name;
}

bool IsType(const Resource& r, uint16_t type) { return r.type.text.empty() && r.type.id == type; }

// Every version resource goes; one with the identity's information comes in, under the name
// and language of the first of the old ones, with its flags, system and file type.
bool PutVersion(const ProgramIdentity& identity, std::vector<Resource>* resources, std::string* error) {
  Resource version;
  version.type = NumberName(ResourceTypeVersion);
  version.name = NumberName(VersionResourceId);
  version.language = UsEnglish;
  VersionInfo info;
  if (const Resource* old = FindResource(*resources, ResourceTypeVersion)) {
    version.name = old->name;
    version.language = old->language;
    version.codePage = old->codePage;
    std::string ignored;
    VersionInfo oldInfo;
    if (DecodeVersionInfo(old->data, &oldInfo, &ignored)) {
      info.flagsMask = oldInfo.flagsMask;
      info.flags = oldInfo.flags;
      info.os = oldInfo.os;
      info.type = oldInfo.type;
      info.subtype = oldInfo.subtype;
    }
  }
  info.fileVersionMS = identity.fileVersionMS;
  info.fileVersionLS = identity.fileVersionLS;
  info.productVersionMS = identity.productVersionMS;
  info.productVersionLS = identity.productVersionLS;
  VersionStringTable table;
  table.language = UsEnglish;
  table.codePage = Utf16CodePage;
  table.strings = identity.strings;
  info.tables.push_back(table);
  info.translations.push_back(UsEnglish | (uint32_t)Utf16CodePage << 16);
  if (!EncodeVersionInfo(info, &version.data, error)) return false;
  resources->erase(std::remove_if(resources->begin(), resources->end(),
                                  [](const Resource& r) { return IsType(r, ResourceTypeVersion); }),
                   resources->end());
  resources->push_back(version);
  return true;
}

// The icon group ResourceIcon and the images it names go; the identity's images come in under
// ids that no other icon resource uses, and a group of the same name and language lists them.
void PutIcon(const ProgramIdentity& identity, std::vector<Resource>* resources) {
  ResourceName groupName = NumberName(ResourceIcon);
  uint16_t language = UsEnglish;
  std::set<uint16_t> oldImages;
  if (const Resource* old = FindResource(*resources, ResourceTypeIconGroup, &groupName)) {
    language = old->language;
    std::vector<IconImage> entries;
    std::vector<uint16_t> ids;
    if (DecodeIconGroup(old->data, &entries, &ids)) oldImages.insert(ids.begin(), ids.end());
  }
  resources->erase(
      std::remove_if(resources->begin(), resources->end(),
                     [&](const Resource& r) {
                       return (IsType(r, ResourceTypeIconGroup) && r.name.text.empty() && r.name.id == ResourceIcon) ||
                              (IsType(r, ResourceTypeIcon) && r.name.text.empty() && oldImages.count(r.name.id));
                     }),
      resources->end());
  std::set<uint16_t> used;
  for (const Resource& r : *resources)
    if (IsType(r, ResourceTypeIcon) && r.name.text.empty()) used.insert(r.name.id);
  std::vector<uint16_t> ids;
  uint16_t next = 1;
  for (const IconImage& image : identity.icon) {
    while (used.count(next)) ++next;
    ids.push_back(next);
    Resource icon;
    icon.type = NumberName(ResourceTypeIcon);
    icon.name = NumberName(next++);
    icon.language = language;
    icon.data = image.data;
    resources->push_back(icon);
  }
  Resource group;
  group.type = NumberName(ResourceTypeIconGroup);
  group.name = groupName;
  group.language = language;
  group.data = EncodeIconGroup(identity.icon, ids);
  resources->push_back(group);
}

std::string VersionText(uint32_t ms, uint32_t ls) {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

}  // namespace

bool WriteProgramIdentity(const Bytes& image, const ProgramIdentity& identity, Bytes* out, std::string* error) {
  PeHeaders headers;
  if (!ReadPeHeaders(image, &headers, error)) {
    if (identity.named) {
      *error += ", so the icon and version information cannot be written into it";
      return false;
    }
    *out = image;
    error->clear();
    return true;
  }
  // A program without resources gets the default identity only when the manifest asks for one:
  // there is nothing of ours in it to replace.
  uint32_t resourceAddress, resourceSize;
  PeDirectory(image, headers, DirectoryResources, &resourceAddress, &resourceSize);
  if (resourceAddress == 0 && !identity.named) {
    *out = image;
    return true;
  }
  std::vector<Resource> resources;
  if (!ReadResources(image, &resources, error)) return false;
  if (!PutVersion(identity, &resources, error)) return false;
  if (!identity.icon.empty()) PutIcon(identity, &resources);
  return ReplaceResources(image, resources, out, error);
}

std::string DescribeProgramIdentity(const Bytes& image, const std::string& indent) {
  std::string out;
  std::vector<Resource> resources;
  std::string error;
  if (!ReadResources(image, &resources, &error)) return indent + error + "\n";
  const Resource* version = FindResource(resources, ResourceTypeVersion);
  VersionInfo info;
  if (!version) {
    out += indent + "no version information\n";
  } else if (!DecodeVersionInfo(version->data, &info, &error)) {
    out += indent + error + "\n";
  } else {
    Print(&out, "%sversion information: file version %s, product version %s\n", indent.c_str(),
          VersionText(info.fileVersionMS, info.fileVersionLS).c_str(),
          VersionText(info.productVersionMS, info.productVersionLS).c_str());
    for (const VersionStringTable& table : info.tables) {
      Print(&out, "%s  strings %04X%04X:\n", indent.c_str(), table.language, table.codePage);
      for (const auto& [name, value] : table.strings)
        Print(&out, "%s    %s %s\n", indent.c_str(), name.c_str(), Quoted(value).c_str());
    }
    for (uint32_t t : info.translations)
      Print(&out, "%s  translation %04X, code page %u\n", indent.c_str(), t & 0xFFFF, t >> 16);
  }
  ResourceName groupName = NumberName(ResourceIcon);
  const Resource* group = FindResource(resources, ResourceTypeIconGroup, &groupName);
  std::vector<IconImage> entries;
  std::vector<uint16_t> ids;
  if (!group || !DecodeIconGroup(group->data, &entries, &ids)) {
    Print(&out, "%sno icon %d\n", indent.c_str(), ResourceIcon);
    return out;
  }
  Print(&out, "%sicon %d:", indent.c_str(), ResourceIcon);
  for (size_t i = 0; i < entries.size(); ++i) {
    ResourceName imageName = NumberName(ids[i]);
    const Resource* data = FindResource(resources, ResourceTypeIcon, &imageName);
    IconImage image = entries[i];
    if (data) image.data = data->data;
    std::string kind = !data ? "(missing)" : IsPngImage(image) ? "PNG" : std::to_string(image.bitCount) + "-bit";
    Print(&out, "%s %dx%d %s", i ? "," : "", image.width ? image.width : 256, image.height ? image.height : 256,
          kind.c_str());
  }
  out += "\n";
  return out;
}
