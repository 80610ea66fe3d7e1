// Names of the flags, kinds and ids of the package format, for manifests and dumps. One table per
// family, so that reading a manifest and printing a dump cannot disagree.
#pragma once
#include <stdint.h>

#include <string>

struct NamedValue {
  const char* name;
  uint32_t value;
  uint32_t mask;  // the bits the name stands for: value for single bits, wider for fields
};

struct NameTable {
  const char* family;  // used in messages: "settings flag"
  const NamedValue* entries;
  int count;
};

extern const NameTable SettingsFlagNames;
extern const NameTable MoreSettingsFlagNames;
extern const NameTable FileFlagNames;
extern const NameTable OsNames;  // "Nt6" for OsNt6, ...
extern const NameTable FileOptionNames;
extern const NameTable FileStatusNames;
extern const NameTable DestinationKindNames;
extern const NameTable LayoutFlagNames;
extern const NameTable FrameFlagNames;
extern const NameTable PageFlagNames;
extern const NameTable ControlFlagNames;
extern const NameTable ControlKindNames;
extern const NameTable PageKindNames;
extern const NameTable TextSectionNames;
extern const NameTable RegistryRootNames;   // dirRegRoot index
extern const NameTable RootKeyHandleNames;  // HKEY handle values in uninstall blocks
extern const NameTable UninstallOptionNames;
extern const NameTable ChunkIdNames;
extern const NameTable MethodNames;

// The value of a name (exact match), false when the table has no such name.
bool LookUpName(const NameTable& table, const std::string& name, uint32_t* value);
// The name of a value (an entry whose value matches exactly), or null.
const char* NameOf(const NameTable& table, uint32_t value);
// The set bits of a flag word by name, joined by "|"; bits without a name as hex; "0" for none.
std::string FlagNames(const NameTable& table, uint32_t value);
