// The version resource of a program (VS_VERSIONINFO): the fixed file information, the string
// tables (CompanyName, FileDescription, ...) and the translations, decoded and encoded.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/builder/builder.h"

struct VersionStringTable {
  uint16_t language = 0x409, codePage = 1200;                // US English, UTF-16
  std::vector<std::pair<std::string, std::string>> strings;  // name and value, UTF-8
};

struct VersionInfo {
  // The fixed file information; a version is a.b.c.d with a.b in MS and c.d in LS.
  uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
  uint32_t flagsMask = 0x3F, flags = 0;
  uint32_t os = 0x40004;  // VOS_NT_WINDOWS32
  uint32_t type = 1;      // VFT_APP
  uint32_t subtype = 0, dateMS = 0, dateLS = 0;
  std::vector<VersionStringTable> tables;
  std::vector<uint32_t> translations;  // language | code page << 16
};

// False with *error when the data is no VS_VERSIONINFO with fixed file information.
bool DecodeVersionInfo(const Bytes& data, VersionInfo* info, std::string* error);
// False with *error when it takes more than the 65,535 bytes a block can hold.
bool EncodeVersionInfo(const VersionInfo& info, Bytes* out, std::string* error);

// UTF-8 to UTF-16; false when text is not UTF-8.
bool Utf8ToUtf16(const std::string& text, std::u16string* out);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Utf16ToUtf8(const std::u16string& text);
