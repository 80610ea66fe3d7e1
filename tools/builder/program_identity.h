// The vendor's identity on the programs a package brings: the setup program (the builder's copy
// of the stub) and the uninstaller image carry the product's icon and version information in
// place of ours. Both are written into the program's resource section, which is rewritten whole
// (no room is reserved for them in the programs).
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tools/builder/builder.h"
#include "tools/builder/icon_file.h"

struct ProgramIdentity {
  std::vector<IconImage> icon;  // empty: the program keeps its own icon
  // The fixed file information's versions, a.b in MS and c.d in LS.
  uint32_t fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
  // The strings of the version information (CompanyName, FileDescription, ...), in order.
  std::vector<std::pair<std::string, std::string>> strings;
  bool named = false;  // the manifest named an icon or version information
};

// The identity a manifest asks for (its fields "icon" and "versionInfo"; without them the
// product's name as product name and description, and the program's own icon). False with
// *error naming the field at fault. Relative file names count from baseDir.
bool ReadProgramIdentity(const nlohmann::json& manifest, const std::string& baseDir, ProgramIdentity* identity,
                         std::string* error);

// The program image with the identity written into it: its version resources replaced by one
// with the identity's versions and strings (the flags, system and file type of the old one
// kept), and, when the identity has an icon, the icon group ResourceIcon and its images
// replaced. A file that is no Windows program comes back as it is, unless the manifest named an
// icon or version information (then: false). False with *error when the program's resources
// cannot be rewritten (see ReplaceResources).
bool WriteProgramIdentity(const Bytes& image, const ProgramIdentity& identity, Bytes* out, std::string* error);

// What a program image says of itself, for the dump: its version information and its icon
// group's images, each line starting with indent.
std::string DescribeProgramIdentity(const Bytes& image, const std::string& indent);
