// The headers of a Windows program image (PE32 or PE32+) as the builder's readers and its
// resource writer need them: the optional header's place, the data directories, the section
// table; and the image checksum of the optional header.
#pragma once
#include <string>
#include <vector>

#include "tools/builder/builder.h"

struct PeSection {
  std::string name;  // up to 8 characters as the table holds them ("/4" for a long name)
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset, characteristics;
  uint32_t headerOffset;  // of its 40-byte entry in the section table
};

struct PeHeaders {
  uint32_t optionalOffset;   // of the optional header in the file
  uint32_t directoryOffset;  // of data directory 0
  uint32_t directoryCount;
  uint32_t fileAlignment, sectionAlignment;
  std::vector<PeSection> sections;
};

// Fields of the optional header by their offset in it (the same in PE32 and PE32+).
constexpr uint32_t OptionalSizeOfInitializedData = 8;
constexpr uint32_t OptionalSizeOfImage = 56;
constexpr uint32_t OptionalCheckSum = 64;
// Data directories by index.
constexpr uint32_t DirectoryResources = 2;
constexpr uint32_t DirectoryCertificates = 4;
// Section flag: the section holds initialised data (counted in SizeOfInitializedData).
constexpr uint32_t SectionInitialisedData = 0x40;

// False with *error ("not a Windows program file", or what is out of shape) when the file has
// no readable PE headers and section table.
bool ReadPeHeaders(const Bytes& file, PeHeaders* headers, std::string* error);

// Data directory index as address and size; both 0 when the image has fewer directories.
void PeDirectory(const Bytes& file, const PeHeaders& headers, uint32_t index, uint32_t* address, uint32_t* size);

// The file offset of the bytes [address, address + size) when they lie in one section's data.
bool PeAddressToOffset(const PeHeaders& headers, uint32_t address, uint32_t size, uint32_t* offset);

// The image checksum of a file made of head and then tail (the program image and what follows
// it): the 16-bit one's-complement-style sum of its words with the carries folded in, the field
// at checksumOffset counted as 0, plus the file's length.
uint32_t PeChecksum(const Bytes& head, const Bytes& tail, uint32_t checksumOffset);

// Writes that checksum into the optional header of image, for a file of image and then tail.
// Nothing happens when image holds no PE headers.
void SetPeChecksum(Bytes* image, const Bytes& tail);
