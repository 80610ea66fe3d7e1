// The version resource of a PE file: the first resource of type 16 (see version_info.cpp for
// its blocks) gives the fixed file information and VarFileInfo\Translation.
#include "tools/builder/pe_version.h"

#include "tools/builder/pe_resources.h"
#include "tools/builder/version_info.h"

bool ReadPeVersion(const Bytes& file, VersionBlock* version, std::string* error) {
  std::vector<Resource> resources;
  if (!ReadResources(file, &resources, error)) return false;
  const Resource* resource = FindResource(resources, ResourceTypeVersion);
  if (!resource) return *error = "no version resource", false;
  VersionInfo info;
  if (!DecodeVersionInfo(resource->data, &info, error)) return false;
  *version = VersionBlock{};
  version->versionMS = info.fileVersionMS;
  version->versionLS = info.fileVersionLS;
  version->unread[0] = info.productVersionMS;
  version->unread[1] = info.productVersionLS;
  version->language = info.translations.empty() ? 0 : info.translations[0] & 0xFFFF;
  error->clear();
  return true;
}
