// The resource section of a program image: read into a flat list, written anew, and put back
// into the image in place of the old one (only when it is the image's last section: the image
// then grows or shrinks at its end and nothing else moves).
#pragma once
#include <string>
#include <vector>

#include "tools/builder/builder.h"

// Resource types by their numbers.
constexpr uint16_t ResourceTypeIcon = 3;
constexpr uint16_t ResourceTypeIconGroup = 14;
constexpr uint16_t ResourceTypeVersion = 16;

// A type or name: a number, or a text (UTF-16) when text is not empty.
struct ResourceName {
  uint16_t id = 0;
  std::u16string text;
};

struct Resource {
  ResourceName type, name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  Bytes data;
};

// Every resource of the image, in directory order. An image without resources gives an empty
// list. False with *error when the directory is out of shape.
bool ReadResources(const Bytes& image, std::vector<Resource>* resources, std::string* error);

// The first resource of the type (and of the name, when one is given), or null.
const Resource* FindResource(const std::vector<Resource>& resources, uint16_t type, const ResourceName* name = nullptr);

// A resource section that holds the resources, for a section at virtualAddress: the directory
// tables (types, then names, then languages; names before numbers at every level, in order),
// the name texts, the data entries and the data, each item 8-byte aligned.
Bytes EncodeResourceSection(std::vector<Resource> resources, uint32_t virtualAddress);

// The image with its resource section replaced by one holding the resources: the section's
// sizes, the resource directory's size, SizeOfImage, SizeOfInitializedData and the checksum
// follow. Refused (false, *error saying why) when the resources are not the image's last
// section or do not end the file, or when the image is signed (the signature would no longer
// match).
bool ReplaceResources(const Bytes& image, const std::vector<Resource>& resources, Bytes* out, std::string* error);
