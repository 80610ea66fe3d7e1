// Reads the version resource of a Windows program or library file.
#pragma once
#include <string>

#include "tools/builder/builder.h"

// Fills versionMS/LS from the fixed file information, unread[0..1] with the product version and
// language with the first language id of the translation table (0 when there is none).
// False with *error when the file has no readable version resource.
bool ReadPeVersion(const Bytes& file, VersionBlock* version, std::string* error);
