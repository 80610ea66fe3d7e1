// From a manifest to a package: reads every field (naming the field at fault when one is wrong),
// gathers the files and their data, and lays the chunks out in the usual order:
//
//   layout, page images, title, window settings, resolutions, backgrounds,
//   per language set: settings, uninstall block, file list;
//   uninstaller image, preview, data stream.
//
// Errors travel as a thrown ManifestError inside this file only; BuildPackage turns them into
// its false result.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>

#include "common/checksum.h"
#include "tools/builder/architecture.h"
#include "tools/builder/builder.h"
#include "tools/builder/images.h"
#include "tools/builder/names.h"
#include "tools/builder/pe_version.h"
#include "tools/builder/program_identity.h"
#include "tools/builder/version_info.h"

using nlohmann::json;

namespace {

struct ManifestError {
  std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
  throw ManifestError{(path.empty() ? "" : path + ": ") + message};
}

std::string Child(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Item(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Every object is checked against the keys its reader knows, so a misspelt field is an error.
void CheckKeys(const json& object, const std::string& path, std::initializer_list<const char*> keys) {
  if (!object.is_object()) Fail(path, "must be an object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == key;
    if (!known) Fail(Child(path, it.key()), "unknown field");
  }
}

const json* Find(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

uint64_t ToNumber(const json& value, const std::string& path, uint64_t max) {
  uint64_t number = 0;
  if (value.is_number_unsigned()) {
    number = value.get<uint64_t>();
  } else if (value.is_number_integer()) {
    int64_t signedNumber = value.get<int64_t>();
    // Negative numbers stand for their two's complement in 32 bits (colours, sizes).
    if (signedNumber < INT32_MIN) Fail(path, "number out of range");
    number = signedNumber < 0 ? (uint64_t)(uint32_t)(int32_t)signedNumber : (uint64_t)signedNumber;
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    number = strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail(path, "\"" + text + "\" is not a number");
  } else {
    Fail(path, "must be a number");
  }
  if (number > max) Fail(path, "number out of range");
  return number;
}

uint32_t U32(const json& value, const std::string& path) {
  return (uint32_t)ToNumber(value, path, 0xFFFFFFFFu);
}
uint16_t U16(const json& value, const std::string& path) { return (uint16_t)ToNumber(value, path, 0xFFFF); }

std::string Text(const json& value, const std::string& path) {
  if (!value.is_string()) Fail(path, "must be a text");
  return value.get<std::string>();
}

bool Bool(const json& value, const std::string& path) {
  if (!value.is_boolean()) Fail(path, "must be true or false");
  return value.get<bool>();
}

// A value by name or number.
uint32_t Named(const json& value, const std::string& path, const NameTable& table) {
  uint32_t result;
  if (value.is_string() && LookUpName(table, value.get<std::string>(), &result)) return result;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty() || !(isdigit((unsigned char)text[0])))
      Fail(path, std::string("unknown ") + table.family + " \"" + text + "\"");
  }
  return U32(value, path);
}

// A flag word: a number, a name, or a list of names and numbers.
uint32_t Flags(const json& value, const std::string& path, const NameTable& table) {
  if (!value.is_array()) return Named(value, path, table);
  uint32_t flags = 0;
  for (size_t i = 0; i < value.size(); ++i) flags |= Named(value[i], Item(path, i), table);
  return flags;
}

uint8_t Method(const json& value, const std::string& path) {
  uint32_t method;
  if (!value.is_string() || !LookUpName(MethodNames, value.get<std::string>(), &method))
    Fail(path, "method must be \"zlib\" or \"bzip2\"");
  return (uint8_t)method;
}

struct Context {
  std::string baseDir;
  Bytes stream;  // the logical data stream
  StubImage stub;
  std::vector<std::string>* warnings;
};

std::string Resolve(const Context& context, const std::string& name) {
  if (name.empty() || name[0] == '/' || context.baseDir.empty()) return name;
  return context.baseDir + "/" + name;
}

Bytes ReadFileOrFail(const Context& context, const std::string& name, const std::string& path) {
  Bytes bytes;
  if (!ReadWholeFile(Resolve(context, name), &bytes)) Fail(path, "cannot read file \"" + name + "\"");
  return bytes;
}

// A text given inline or as {"file": NAME} (the file's bytes).
std::string TextOrFile(const Context& context, const json& value, const std::string& path) {
  if (value.is_object()) {
    CheckKeys(value, path, {"file"});
    const json* file = Find(value, "file");
    if (!file) Fail(path, "needs \"file\"");
    Bytes bytes = ReadFileOrFail(context, Text(*file, Child(path, "file")), Child(path, "file"));
    return std::string(bytes.begin(), bytes.end());
  }
  return Text(value, path);
}

// ---------------------------------------------------------------------------------------------
// Language sets

void ReadTexts(const Context& context, const json& texts, const std::string& path, TextTable* table) {
  if (!texts.is_object()) Fail(path, "must be an object of sections");
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    std::string sectionPath = Child(path, it.key());
    uint32_t section = Named(json(it.key()), sectionPath, TextSectionNames);
    if (section >= (uint32_t)TextSectionCount) Fail(sectionPath, "sections are 0 to 9");
    std::vector<std::string>& slots = table->sections[section];
    const json& value = it.value();
    if (value.is_array()) {
      slots.clear();
      for (size_t i = 0; i < value.size(); ++i)
        slots.push_back(TextOrFile(context, value[i], Item(sectionPath, i)));
    } else if (value.is_object()) {
      for (auto slot = value.begin(); slot != value.end(); ++slot) {
        std::string slotPath = Child(sectionPath, slot.key());
        uint32_t index = U16(json(slot.key()), slotPath);
        if (slots.size() <= index) slots.resize(index + 1);
        slots[index] = TextOrFile(context, slot.value(), slotPath);
      }
    } else {
      Fail(sectionPath, "must be a list of texts or an object of index: text");
    }
  }
}

void ReadSettings(const json& settings, const std::string& path, SettingsFields* fields) {
  CheckKeys(settings, path,
            {"flags", "moreFlags", "displayName", "unreadText", "dirRegRoot", "dirRegKey", "dirRegValue",
             "defaultDirectory", "dirIniFile", "dirIniSection", "dirIniKey"});
  if (const json* v = Find(settings, "flags"))
    fields->settingsFlags = (uint16_t)Flags(*v, Child(path, "flags"), SettingsFlagNames);
  if (const json* v = Find(settings, "moreFlags"))
    fields->moreSettingsFlags = Flags(*v, Child(path, "moreFlags"), MoreSettingsFlagNames);
  if (const json* v = Find(settings, "dirRegRoot"))
    fields->dirRegRoot = Named(*v, Child(path, "dirRegRoot"), RegistryRootNames);
  struct {
    const char* key;
    std::string* field;
  } texts[] = {{"displayName", &fields->displayName},
               {"unreadText", &fields->unreadText},
               {"dirRegKey", &fields->dirRegKey},
               {"dirRegValue", &fields->dirRegValue},
               {"defaultDirectory", &fields->defaultDirectory},
               {"dirIniFile", &fields->dirIniFile},
               {"dirIniSection", &fields->dirIniSection},
               {"dirIniKey", &fields->dirIniKey}};
  for (auto& text : texts)
    if (const json* v = Find(settings, text.key)) *text.field = Text(*v, Child(path, text.key));
}

Bytes ReadUninstallBlock(const json& block, const std::string& path) {
  if (!block.is_array()) Fail(path, "must be a list of chunks");
  Bytes out;
  for (size_t i = 0; i < block.size(); ++i) {
    std::string chunkPath = Item(path, i);
    const json& chunk = block[i];
    CheckKeys(chunk, chunkPath, {"id", "kind", "registryKeys", "hex", "text"});
    const json* id = Find(chunk, "id");
    if (!id) Fail(chunkPath, "needs \"id\"");
    uint16_t chunkId = (uint16_t)ToNumber(*id, Child(chunkPath, "id"), 0xFFFF);
    uint16_t kind = 0;
    if (const json* v = Find(chunk, "kind")) kind = U16(*v, Child(chunkPath, "kind"));
    UninstallRecordKind recordKind;
    if (RecordKindOf(chunkId, &recordKind)) {
      switch (recordKind) {
        case RecordProduct: Fail(Child(chunkPath, "id"), "chunk 4670 is the builder's own product chunk");
        case RecordUninstallerPath: Fail(Child(chunkPath, "id"), "chunk 4671 is the installer's own path chunk");
        // With kind 0 the uninstaller reads these ids as the installer's lists: a file list would
        // open a group of its own, a shortcut list first in the block would pass for the run's.
        case RecordFiles:
          if (kind == 0) Fail(Child(chunkPath, "id"), "chunk 4661 of kind 0 is the installer's own file list");
          break;
        case RecordShortcuts:
          if (kind == 0) Fail(Child(chunkPath, "id"), "chunk 4662 of kind 0 is the installer's own shortcut list");
          break;
        case RecordRegistryKeys: break;  // the vendor's
      }
    }
    Bytes payload;
    if (const json* keys = Find(chunk, "registryKeys")) {
      std::string keysPath = Child(chunkPath, "registryKeys");
      if (!keys->is_array()) Fail(keysPath, "must be a list");
      AppendU32(&payload, (uint32_t)keys->size());
      for (size_t k = 0; k < keys->size(); ++k) {
        std::string keyPath = Item(keysPath, k);
        CheckKeys((*keys)[k], keyPath, {"root", "key"});
        const json* root = Find((*keys)[k], "root");
        const json* key = Find((*keys)[k], "key");
        if (!root || !key) Fail(keyPath, "needs \"root\" and \"key\"");
        AppendU32(&payload, Named(*root, Child(keyPath, "root"), RootKeyHandleNames));
        AppendCountedString(&payload, Text(*key, Child(keyPath, "key")));
      }
    } else if (const json* hex = Find(chunk, "hex")) {
      std::string digits;
      for (char c : Text(*hex, Child(chunkPath, "hex")))
        if (!isspace((unsigned char)c)) digits += c;
      if (digits.size() % 2) Fail(Child(chunkPath, "hex"), "odd number of hex digits");
      for (size_t d = 0; d < digits.size(); d += 2) {
        char* end;
        std::string pair = digits.substr(d, 2);
        unsigned long byte = strtoul(pair.c_str(), &end, 16);
        if (*end) Fail(Child(chunkPath, "hex"), "\"" + pair + "\" is not a hex byte");
        payload.push_back((uint8_t)byte);
      }
    } else if (const json* text = Find(chunk, "text")) {
      std::string value = Text(*text, Child(chunkPath, "text"));
      AppendBytes(&payload, value.data(), value.size());
    }
    AppendChunkHeader(&out, chunkId, kind, (uint32_t)payload.size());
    AppendBytes(&out, payload.data(), payload.size());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Files

const char* const StringKeys[FileEntryStringCount] = {
    "name",         "menuFolders",         "menuShortcutName", "menuArguments",
    "menuIcon",     "desktopShortcutName", "desktopArguments", "desktopIcon",
    "runArguments", "customFolder"};

// FILETIME: 100-nanosecond intervals since 1601.
void PutFileTime(uint32_t* fileTime, const struct timespec& time) {
  uint64_t value = ((uint64_t)time.tv_sec + 11644473600ull) * 10000000ull + (uint64_t)time.tv_nsec / 100;
  fileTime[0] = (uint32_t)value;
  fileTime[1] = (uint32_t)(value >> 32);
}

void PutFileTime(uint32_t* fileTime, uint64_t value) {
  fileTime[0] = (uint32_t)value;
  fileTime[1] = (uint32_t)(value >> 32);
}

// The method of an item's data or a record chunk. A method the manifest names for the item itself
// is forced: it is used as it stands. Otherwise the item is stored where the method would not
// make it smaller (see PackStream); an image chunk's default picks its method (see PackImage).
struct MethodChoice {
  uint8_t method;  // for chunks, 0 means a chunk of kind 0 (not compressed)
  bool forced;
  bool image = false;
};

// The settings a folder item passes on to each of its entries, and that a single entry reads.
struct EntryDefaults {
  uint32_t flags = 0, options = 0, destinationKind = 0;
  MethodChoice method = {MethodZlib, false};
};

void AddData(Context* context, FileEntryFields* entry, const Bytes& data, MethodChoice method) {
  Bytes item = ItemOf(PackStream(data, method.method, method.forced));
  entry->fixed.size = (uint32_t)data.size();
  entry->fixed.checksum = RollingChecksum(0, data.data(), data.size());
  entry->fixed.dataOffset = (uint32_t)context->stream.size();
  entry->fixed.storedLength = (uint32_t)item.size();
  AppendBytes(&context->stream, item.data(), item.size());
}

std::string WithBackslash(std::string name) {
  if (name.empty() || name.back() != '\\') name += '\\';
  return name;
}

FileEntryFields DirectoryEntry(const Context& context, const std::string& name,
                               const EntryDefaults& defaults) {
  FileEntryFields entry;
  entry.fixed.flags = defaults.flags | FileFlags::DirectoryEntry;
  entry.fixed.destinationKind = defaults.destinationKind;
  entry.fixed.dataOffset = (uint32_t)context.stream.size();
  entry.strings[StringName] = WithBackslash(name);
  return entry;
}

// The systems an entry is for: those named in "os" and among its flags; when neither names one,
// every system (an entry with no OS bit is never installed, which no author means by saying
// nothing). "os": [] says "no system" on purpose.
EntryDefaults ReadDefaults(const json& item, const std::string& path, EntryDefaults defaults) {
  if (const json* v = Find(item, "flags")) defaults.flags = Flags(*v, Child(path, "flags"), FileFlagNames);
  if (const json* v = Find(item, "os")) {
    if (!v->is_array()) Fail(Child(path, "os"), "must be a list of systems");
    defaults.flags |= Flags(*v, Child(path, "os"), OsNames);
  } else if (!(defaults.flags & FileFlags::OsBits)) {
    defaults.flags |= FileFlags::OsBits;
  }
  if (const json* v = Find(item, "options"))
    defaults.options = Flags(*v, Child(path, "options"), FileOptionNames);
  if (const json* v = Find(item, "destinationKind"))
    defaults.destinationKind = Named(*v, Child(path, "destinationKind"), DestinationKindNames);
  if (const json* v = Find(item, "method")) defaults.method = {Method(*v, Child(path, "method")), true};
  return defaults;
}

// An entry's file against the stub's architecture: an error stops the build, a warning is kept.
void CheckArchitecture(Context* context, const FileEntryFields& entry, const Bytes& data, const std::string& path) {
  ArchitectureFinding finding = CheckEntryArchitecture(context->stub, entry, data);
  if (!finding.error.empty()) Fail(path, finding.error);
  if (!finding.warning.empty()) context->warnings->push_back(path + ": " + finding.warning);
}

// A folder taken whole, in name order: a folder entry for each sub-folder before its contents.
void AddFolder(Context* context, const std::string& diskPath, const std::string& prefix,
               const EntryDefaults& defaults, const std::string& path,
               std::vector<FileEntryFields>* entries) {
  DIR* dir = opendir(diskPath.c_str());
  if (!dir) Fail(path, "cannot read folder \"" + diskPath + "\"");
  std::vector<std::string> names;
  while (struct dirent* d = readdir(dir))
    if (strcmp(d->d_name, ".") && strcmp(d->d_name, "..")) names.push_back(d->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string child = diskPath + "/" + name;
    struct stat info;
    if (stat(child.c_str(), &info) != 0) Fail(path, "cannot read \"" + child + "\"");
    if (S_ISDIR(info.st_mode)) {
      entries->push_back(DirectoryEntry(*context, prefix + name, defaults));
      AddFolder(context, child, prefix + name + "\\", defaults, path, entries);
    } else {
      Bytes data;
      if (!ReadWholeFile(child, &data)) Fail(path, "cannot read file \"" + child + "\"");
      FileEntryFields entry;
      entry.fixed.flags = defaults.flags;
      entry.fixed.options = defaults.options;
      entry.fixed.destinationKind = defaults.destinationKind;
      entry.strings[StringName] = prefix + name;
      AddData(context, &entry, data, defaults.method);
      CheckArchitecture(context, entry, data, path);
      entries->push_back(entry);
    }
  }
}

void ReadVersion(const json& value, const std::string& path, const Bytes* data, const std::string& source,
                 FileEntryFields* entry) {
  if (value.is_string() && value.get<std::string>() == "fromFile") {
    if (!data) Fail(path, "\"fromFile\" needs a \"source\" file");
    std::string why;
    if (!ReadPeVersion(*data, &entry->version, &why)) Fail(path, "\"" + source + "\": " + why);
  } else {
    CheckKeys(value, path, {"ms", "ls", "productMs", "productLs", "language"});
    if (const json* v = Find(value, "ms")) entry->version.versionMS = U32(*v, Child(path, "ms"));
    if (const json* v = Find(value, "ls")) entry->version.versionLS = U32(*v, Child(path, "ls"));
    if (const json* v = Find(value, "productMs"))
      entry->version.unread[0] = U32(*v, Child(path, "productMs"));
    if (const json* v = Find(value, "productLs"))
      entry->version.unread[1] = U32(*v, Child(path, "productLs"));
    if (const json* v = Find(value, "language")) entry->version.language = U32(*v, Child(path, "language"));
  }
  // A version block is only written when a flag asks for it; asking for one means checking it.
  if (!(entry->fixed.flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)))
    entry->fixed.flags |= FileFlags::CheckVersion;
}

void ReadTimes(const Context& context, const json& value, const std::string& path, const std::string& source,
               FileEntryFields* entry) {
  if (value.is_string() && value.get<std::string>() == "fromFile") {
    struct stat info;
    if (source.empty()) Fail(path, "\"fromFile\" needs a \"source\" file");
    if (stat(Resolve(context, source).c_str(), &info) != 0) Fail(path, "cannot read file \"" + source + "\"");
    // The host keeps no creation time: the last write stands in for it.
    PutFileTime(entry->times.creation, info.st_mtim);
    PutFileTime(entry->times.lastAccess, info.st_atim);
    PutFileTime(entry->times.lastWrite, info.st_mtim);
  } else {
    CheckKeys(value, path, {"creation", "lastAccess", "lastWrite"});
    if (const json* v = Find(value, "creation"))
      PutFileTime(entry->times.creation, ToNumber(*v, Child(path, "creation"), UINT64_MAX));
    if (const json* v = Find(value, "lastAccess"))
      PutFileTime(entry->times.lastAccess, ToNumber(*v, Child(path, "lastAccess"), UINT64_MAX));
    if (const json* v = Find(value, "lastWrite"))
      PutFileTime(entry->times.lastWrite, ToNumber(*v, Child(path, "lastWrite"), UINT64_MAX));
  }
  entry->fixed.flags |= FileFlags::HasFileTimes;
}

std::string BaseName(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The names a shortcut may have: the uninstaller refuses a shortcut record of any other.
bool IsLinkName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = (char)tolower((unsigned char)c);
  return extension == ".lnk" || extension == ".pif" || extension == ".url";
}

void AddEntry(Context* context, const json& item, const std::string& path, const EntryDefaults& inherited,
              std::vector<FileEntryFields>* entries) {
  CheckKeys(item, path,
            {"folder",
             "into",
             "directory",
             "source",
             "text",
             "uninstaller",
             "status",
             "iconIndex",
             "flags",
             "os",
             "options",
             "destinationKind",
             "method",
             "version",
             "times",
             "checksum",
             "size",
             "dataOffset",
             "storedLength",
             "pendingTemp",
             "name",
             "menuFolders",
             "menuShortcutName",
             "menuArguments",
             "menuIcon",
             "desktopShortcutName",
             "desktopArguments",
             "desktopIcon",
             "runArguments",
             "customFolder"});
  EntryDefaults defaults = ReadDefaults(item, path, inherited);

  if (const json* folder = Find(item, "folder")) {
    std::string prefix;
    if (const json* into = Find(item, "into")) {
      prefix = Text(*into, Child(path, "into"));
      if (!prefix.empty()) {
        prefix = WithBackslash(prefix);
        entries->push_back(DirectoryEntry(*context, prefix, defaults));
      }
    }
    std::string name = Text(*folder, Child(path, "folder"));
    AddFolder(context, Resolve(*context, name), prefix, defaults, Child(path, "folder"), entries);
    return;
  }

  FileEntryFields entry;
  entry.fixed.flags = defaults.flags;
  entry.fixed.options = defaults.options;
  entry.fixed.destinationKind = defaults.destinationKind;
  for (int s = 0; s < FileEntryStringCount; ++s)
    if (const json* v = Find(item, StringKeys[s])) entry.strings[s] = Text(*v, Child(path, StringKeys[s]));
  for (int s : {StringMenuShortcutName, StringDesktopShortcutName})
    if (!entry.strings[s].empty() && !IsLinkName(entry.strings[s]))
      Fail(Child(path, StringKeys[s]), "\"" + entry.strings[s] +
                                           "\" is no link's name: it must end in .lnk, .pif or .url (the "
                                           "uninstaller removes nothing else)");

  bool uninstaller = false;
  if (const json* v = Find(item, "uninstaller")) uninstaller = Bool(*v, Child(path, "uninstaller"));
  if (uninstaller) entry.fixed.status = FileStatus::UninstallerEntry;
  if (const json* v = Find(item, "status"))
    entry.fixed.status = (uint16_t)Named(*v, Child(path, "status"), FileStatusNames);
  if (const json* v = Find(item, "iconIndex")) entry.fixed.iconIndex = U16(*v, Child(path, "iconIndex"));

  std::string source;
  Bytes data;
  bool hasData = false;
  if (const json* v = Find(item, "directory")) {
    entry.fixed.flags |= FileFlags::DirectoryEntry;
    entry.strings[StringName] = WithBackslash(Text(*v, Child(path, "directory")));
    entry.fixed.dataOffset = (uint32_t)context->stream.size();
  } else if (const json* v = Find(item, "source")) {
    source = Text(*v, Child(path, "source"));
    data = ReadFileOrFail(*context, source, Child(path, "source"));
    hasData = true;
    if (entry.strings[StringName].empty()) entry.strings[StringName] = BaseName(source);
  } else if (const json* v = Find(item, "text")) {
    std::string text = Text(*v, Child(path, "text"));
    data.assign(text.begin(), text.end());
    hasData = true;
  } else if (!uninstaller) {
    Fail(path, "needs one of \"folder\", \"directory\", \"source\" or \"text\"");
  }
  if (entry.strings[StringName].empty()) Fail(path, "needs a \"name\"");

  if (uninstaller) {
    // The uninstaller takes the first header of chunk 4661 after its program for its data.
    const uint8_t fileListHeader[4] = {UninstallFileList & 0xFF, UninstallFileList >> 8, 0, 0};
    if (std::search(data.begin(), data.end(), fileListHeader, fileListHeader + 4) != data.end())
      Fail(path, "the uninstaller's data holds the bytes 35 12 00 00, which the uninstaller would take for its records");
    // The installer writes the uninstall data over the last 8 bytes of this entry's data.
    const uint8_t* marker = (const uint8_t*)&UninstallEndMarker;
    if (data.size() < sizeof(ChunkHeader) || memcmp(data.data() + data.size() - 8, marker, 8) != 0)
      AppendBytes(&data, marker, sizeof(ChunkHeader));
    hasData = true;
  }
  if (const json* v = Find(item, "version"))
    ReadVersion(*v, Child(path, "version"), hasData && !source.empty() ? &data : nullptr, source, &entry);
  if (const json* v = Find(item, "times")) ReadTimes(*context, *v, Child(path, "times"), source, &entry);
  if (hasData) AddData(context, &entry, data, defaults.method);

  // Explicit values win over the computed ones (for damaged fixtures).
  struct {
    const char* key;
    uint32_t* field;
  } overrides[] = {{"checksum", &entry.fixed.checksum},
                   {"size", &entry.fixed.size},
                   {"dataOffset", &entry.fixed.dataOffset},
                   {"storedLength", &entry.fixed.storedLength},
                   {"pendingTemp", &entry.fixed.pendingTemp}};
  for (auto& o : overrides)
    if (const json* v = Find(item, o.key)) *o.field = U32(*v, Child(path, o.key));
  if (hasData) CheckArchitecture(context, entry, data, path);
  entries->push_back(entry);
}

// ---------------------------------------------------------------------------------------------
// Layout

ControlTemplate ReadControl(const json& value, const std::string& path) {
  CheckKeys(value, path,
            {"kind", "id", "style", "exStyle", "controlFlags", "left", "top", "right", "bottom"});
  ControlTemplate control = {};
  const json* kind = Find(value, "kind");
  const json* id = Find(value, "id");
  if (!kind || !id) Fail(path, "needs \"kind\" and \"id\"");
  control.kind = (uint16_t)Named(*kind, Child(path, "kind"), ControlKindNames);
  control.id = U16(*id, Child(path, "id"));
  if (const json* v = Find(value, "style")) control.style = U32(*v, Child(path, "style"));
  if (const json* v = Find(value, "exStyle")) control.exStyle = U32(*v, Child(path, "exStyle"));
  if (const json* v = Find(value, "controlFlags"))
    control.controlFlags = Flags(*v, Child(path, "controlFlags"), ControlFlagNames);
  int32_t* edges[] = {&control.left, &control.top, &control.right, &control.bottom};
  const char* edgeKeys[] = {"left", "top", "right", "bottom"};
  for (int e = 0; e < 4; ++e)
    if (const json* v = Find(value, edgeKeys[e])) *edges[e] = (int32_t)U32(*v, Child(path, edgeKeys[e]));
  return control;
}

std::vector<ControlTemplate> ReadControls(const json& value, const std::string& path) {
  if (!value.is_array()) Fail(path, "must be a list of controls");
  std::vector<ControlTemplate> controls;
  for (size_t i = 0; i < value.size(); ++i) controls.push_back(ReadControl(value[i], Item(path, i)));
  return controls;
}

PackedLogFont ReadFont(const json& value, const std::string& path, PackedLogFont font) {
  CheckKeys(value, path,
            {"height", "width", "escapement", "orientation", "weight", "italic", "underline", "strikeOut",
             "charSet", "outPrecision", "clipPrecision", "quality", "pitchAndFamily", "faceName"});
  int32_t* numbers[] = {&font.height, &font.width, &font.escapement, &font.orientation, &font.weight};
  const char* numberKeys[] = {"height", "width", "escapement", "orientation", "weight"};
  for (int i = 0; i < 5; ++i)
    if (const json* v = Find(value, numberKeys[i]))
      *numbers[i] = (int32_t)U32(*v, Child(path, numberKeys[i]));
  uint8_t* bytes[] = {&font.italic,       &font.underline,     &font.strikeOut, &font.charSet,
                      &font.outPrecision, &font.clipPrecision, &font.quality,   &font.pitchAndFamily};
  const char* byteKeys[] = {"italic",       "underline",     "strikeOut", "charSet",
                            "outPrecision", "clipPrecision", "quality",   "pitchAndFamily"};
  for (int i = 0; i < 8; ++i)
    if (const json* v = Find(value, byteKeys[i]))
      *bytes[i] = (uint8_t)ToNumber(*v, Child(path, byteKeys[i]), 0xFF);
  if (const json* v = Find(value, "faceName")) {
    std::string face = Text(*v, Child(path, "faceName"));
    if (face.size() >= sizeof font.faceName) Fail(Child(path, "faceName"), "at most 31 characters");
    memset(font.faceName, 0, sizeof font.faceName);
    memcpy(font.faceName, face.data(), face.size());
  }
  return font;
}

void ReadPage(const json& value, const std::string& path, PagePlan* page) {
  if (value.is_null()) {
    *page = PagePlan();
    return;
  }
  CheckKeys(
      value, path,
      {"pageFlags", "pageColour", "pageTextColour", "editColour", "sideWidth", "sideColour", "sideImage",
       "headerHeight", "headerColour", "headerTextColour", "headerImage", "body", "header"});
  page->present = true;
  PageTemplate& t = page->fixed;
  if (const json* v = Find(value, "pageFlags"))
    t.pageFlags = Flags(*v, Child(path, "pageFlags"), PageFlagNames);
  // The template is a packed record that may sit at any address: its fields are written bytewise.
  struct {
    const char* key;
    void* field;
  } fields[] = {{"pageColour", &t.pageColour},
                {"pageTextColour", &t.pageTextColour},
                {"editColour", &t.editColour},
                {"sideWidth", &t.sideWidth},
                {"sideColour", &t.sideColour},
                {"sideImage", &t.sideImage},
                {"headerHeight", &t.headerHeight},
                {"headerColour", &t.headerColour},
                {"headerTextColour", &t.headerTextColour},
                {"headerImage", &t.headerImage}};
  for (auto& f : fields)
    if (const json* v = Find(value, f.key)) {
      uint32_t number = U32(*v, Child(path, f.key));
      memcpy(f.field, &number, sizeof number);
    }
  if (const json* v = Find(value, "body")) page->body = ReadControls(*v, Child(path, "body"));
  if (const json* v = Find(value, "header")) page->header = ReadControls(*v, Child(path, "header"));
}

LayoutPlan ReadLayout(const json& value, const std::string& path) {
  LayoutPlan layout = DefaultLayout();
  CheckKeys(value, path,
            {"flags", "backColour", "backColourEnd", "frameWidth", "frameHeight", "frameFlags", "frameFont",
             "barColour", "barHeight", "barControls", "pages"});
  LayoutRecord& r = layout.fixed;
  if (const json* v = Find(value, "flags")) r.flags = Flags(*v, Child(path, "flags"), LayoutFlagNames);
  if (const json* v = Find(value, "frameFlags"))
    r.frameFlags = Flags(*v, Child(path, "frameFlags"), FrameFlagNames);
  struct {
    const char* key;
    uint32_t* field;
  } fields[] = {{"backColour", &r.backColour},
                {"backColourEnd", &r.backColourEnd},
                {"frameWidth", (uint32_t*)&r.frameWidth},
                {"frameHeight", (uint32_t*)&r.frameHeight},
                {"barColour", &r.barColour},
                {"barHeight", (uint32_t*)&r.barHeight}};
  for (auto& f : fields)
    if (const json* v = Find(value, f.key)) *f.field = U32(*v, Child(path, f.key));
  if (const json* v = Find(value, "frameFont"))
    r.frameFont = ReadFont(*v, Child(path, "frameFont"), r.frameFont);
  if (const json* v = Find(value, "barControls")) layout.bar = ReadControls(*v, Child(path, "barControls"));
  if (const json* pages = Find(value, "pages")) {
    std::string pagesPath = Child(path, "pages");
    if (!pages->is_object()) Fail(pagesPath, "must be an object of page kinds");
    for (auto it = pages->begin(); it != pages->end(); ++it) {
      std::string pagePath = Child(pagesPath, it.key());
      uint32_t kind = Named(json(it.key()), pagePath, PageKindNames);
      if (kind >= (uint32_t)PageKindCount) Fail(pagePath, "page kinds are 0 to 10");
      // The fields given change the default page of that kind; null removes the page.
      ReadPage(it.value(), pagePath, &layout.pages[kind]);
    }
  }
  return layout;
}

// ---------------------------------------------------------------------------------------------
// The whole package

// Those named in the manifest are forced; by default the records are zlib and the images take
// the method that PackImage picks.
struct ChunkMethods {
  MethodChoice layout = {MethodZlib, false}, pageImages = {MethodZlib, false, true}, title = {MethodZlib, false},
               windowSettings = {MethodZlib, false}, resolutions = {MethodZlib, false},
               background = {MethodZlib, false, true}, settings = {MethodZlib, false},
               uninstallBlock = {MethodZlib, false}, fileList = {MethodZlib, false},
               uninstallerImage = {MethodZlib, false};
};

ChunkMethods ReadChunkMethods(const json& value, const std::string& path) {
  ChunkMethods methods;
  CheckKeys(value, path,
            {"layout", "pageImages", "title", "windowSettings", "resolutions", "background", "settings",
             "uninstallBlock", "fileList", "uninstallerImage"});
  struct {
    const char* key;
    MethodChoice* field;
  } fields[] = {{"layout", &methods.layout},
                {"pageImages", &methods.pageImages},
                {"title", &methods.title},
                {"windowSettings", &methods.windowSettings},
                {"resolutions", &methods.resolutions},
                {"background", &methods.background},
                {"settings", &methods.settings},
                {"uninstallBlock", &methods.uninstallBlock},
                {"fileList", &methods.fileList},
                {"uninstallerImage", &methods.uninstallerImage}};
  for (auto& f : fields)
    if (const json* v = Find(value, f.key)) {
      std::string fieldPath = Child(path, f.key);
      *f.field = {v->is_string() && v->get<std::string>() == "stored" ? (uint8_t)0 : Method(*v, fieldPath), true};
    }
  return methods;
}

// The chunks are gathered first and compressed once the whole manifest has been read, so that a
// mistake anywhere is reported without the wait.
struct PendingChunk {
  uint16_t id;
  Bytes record;
  MethodChoice method;
};

void AppendRecordChunk(std::vector<PendingChunk>* out, uint16_t id, const Bytes& record, MethodChoice method) {
  out->push_back({id, record, method});
}

struct LanguageOutput {
  Bytes settings, uninstallBlock, fileList;
  Bytes vendorBlock;  // the manifest's chunks, without the product chunk
};

// uninstallerTexts: a list of texts in index order, or an object by name ("confirm", ...).
std::vector<std::string> ReadUninstallerTexts(const Context& context, const json& value, const std::string& path) {
  std::vector<std::string> texts = DefaultUninstallerTextList();
  if (value.is_array()) {
    if (value.size() > texts.size()) Fail(path, "at most " + std::to_string(texts.size()) + " texts");
    for (size_t i = 0; i < value.size(); ++i) texts[i] = TextOrFile(context, value[i], Item(path, i));
  } else if (value.is_object()) {
    for (const auto& [name, text] : value.items()) {
      int index = UninstallerTextIndex(name);
      if (index < 0) Fail(Child(path, name), "unknown uninstaller text");
      texts[index] = TextOrFile(context, text, Child(path, name));
    }
  } else {
    Fail(path, "must be a list of texts or an object of texts by name");
  }
  return texts;
}

LanguageOutput ReadLanguage(Context* context, const json& language, const std::string& path,
                            const std::string& product, const LanguageOutput* first, MethodChoice defaultMethod) {
  CheckKeys(language, path, {"settings", "pages", "texts", "files", "uninstallBlock", "uninstallerTexts"});
  SettingsFields fields;
  fields.displayName = product;
  fields.defaultDirectory = "#Program Files#\\" + product;
  fields.texts = DefaultTextTable(product);
  if (const json* v = Find(language, "settings")) ReadSettings(*v, Child(path, "settings"), &fields);
  if (const json* v = Find(language, "pages")) {
    std::string pagesPath = Child(path, "pages");
    if (!v->is_array()) Fail(pagesPath, "must be a list of page kinds");
    if (v->size() > 11) Fail(pagesPath, "at most 11 pages");
    fields.pageSequence.clear();
    for (size_t i = 0; i < v->size(); ++i) {
      uint32_t kind = Named((*v)[i], Item(pagesPath, i), PageKindNames);
      if (kind >= PageSequenceEnd) Fail(Item(pagesPath, i), "page kinds are 0 to 254");
      fields.pageSequence.push_back((uint8_t)kind);
    }
  }
  if (const json* v = Find(language, "texts")) ReadTexts(*context, *v, Child(path, "texts"), &fields.texts);

  LanguageOutput out;
  out.settings = EncodeSettingsRecord(fields);
  if (const json* v = Find(language, "uninstallBlock"))
    out.vendorBlock = ReadUninstallBlock(*v, Child(path, "uninstallBlock"));
  else if (first)
    out.vendorBlock = first->vendorBlock;
  // Every block carries the product chunk of its own set, for the uninstaller.
  std::vector<std::string> uninstallerTexts = DefaultUninstallerTextList();
  if (const json* v = Find(language, "uninstallerTexts"))
    uninstallerTexts = ReadUninstallerTexts(*context, *v, Child(path, "uninstallerTexts"));
  out.uninstallBlock = out.vendorBlock;
  Bytes productChunk = EncodeUninstallProductChunk(fields, uninstallerTexts);
  out.uninstallBlock.insert(out.uninstallBlock.end(), productChunk.begin(), productChunk.end());
  if (const json* v = Find(language, "files")) {
    std::string filesPath = Child(path, "files");
    if (!v->is_array()) Fail(filesPath, "must be a list");
    std::vector<FileEntryFields> entries;
    EntryDefaults defaults;
    defaults.method = defaultMethod;
    for (size_t i = 0; i < v->size(); ++i) AddEntry(context, (*v)[i], Item(filesPath, i), defaults, &entries);
    out.fileList = EncodeFileList(entries);
  } else if (first) {
    out.fileList = first->fileList;  // the same entries and data as the first set
  } else {
    out.fileList = EncodeFileList({});
  }
  return out;
}

Bytes ReadPageImages(const Context& context, const json* value, const std::string& path) {
  std::vector<Bytes> images;
  if (!value) {
    images.push_back(GeneratedPackedBitmap(94, 225, 1));
  } else {
    if (!value->is_array()) Fail(path, "must be a list of BMP files");
    for (size_t i = 0; i < value->size(); ++i) {
      std::string itemPath = Item(path, i);
      std::string name = Text((*value)[i], itemPath);
      BmpImage image;
      std::string why;
      if (!ReadBmpFile(ReadFileOrFail(context, name, itemPath), &image, &why))
        Fail(itemPath, "\"" + name + "\": " + why);
      images.push_back(image.packed);
    }
  }
  Bytes out;
  AppendU32(&out, (uint32_t)images.size());
  uint32_t offset = (uint32_t)(4 + 4 * images.size());
  for (const Bytes& image : images) {
    AppendU32(&out, offset);
    offset += (uint32_t)image.size();
  }
  for (const Bytes& image : images) AppendBytes(&out, image.data(), image.size());
  return out;
}

struct Background {
  int width, height;
  Bytes file;
};

std::vector<Background> ReadBackgrounds(const Context& context, const json* value, const std::string& path) {
  if (!value) return {{800, 600, GeneratedBmpFile(800, 600, 7)}};
  if (!value->is_array()) Fail(path, "must be a list of backgrounds");
  std::vector<Background> backgrounds;
  for (size_t i = 0; i < value->size(); ++i) {
    std::string itemPath = Item(path, i);
    const json& item = (*value)[i];
    CheckKeys(item, itemPath, {"file", "width", "height"});
    Background background = {0, 0, {}};
    if (const json* file = Find(item, "file")) {
      std::string name = Text(*file, Child(itemPath, "file"));
      BmpImage image;
      std::string why;
      if (!ReadBmpFile(ReadFileOrFail(context, name, Child(itemPath, "file")), &image, &why))
        Fail(Child(itemPath, "file"), "\"" + name + "\": " + why);
      background = {image.width, image.height, image.file};
    }
    // The list entry may name another size than the image has (the loader only compares sizes).
    if (const json* v = Find(item, "width")) background.width = (int)U32(*v, Child(itemPath, "width"));
    if (const json* v = Find(item, "height")) background.height = (int)U32(*v, Child(itemPath, "height"));
    if (background.file.empty()) {
      if (background.width <= 0 || background.height <= 0 || background.width > 8192 ||
          background.height > 8192)
        Fail(itemPath, "needs a \"file\", or a \"width\" and \"height\" of 1 to 8192 for a generated image");
      background.file = GeneratedBmpFile(background.width, background.height, 7 + (uint32_t)i);
    }
    backgrounds.push_back(background);
  }
  return backgrounds;
}

// ---------------------------------------------------------------------------------------------
// The vendor's identity on the programs

// "a.b.c.d" with one to four numbers of 0 to 65535 (missing ones are 0).
void ReadVersionNumbers(const std::string& text, const std::string& path, uint32_t* ms, uint32_t* ls) {
  uint32_t parts[4] = {0, 0, 0, 0};
  size_t count = 0, at = 0;
  while (true) {
    size_t start = at;
    while (at < text.size() && isdigit((unsigned char)text[at]) && at - start < 6) ++at;
    uint32_t value = at > start ? (uint32_t)std::stoul(text.substr(start, at - start)) : 0;
    if (at == start || value > 0xFFFF || count == 4)
      Fail(path, "\"" + text + "\" is not a version of the form 1.2.3.4");
    parts[count++] = value;
    if (at == text.size()) break;
    if (text[at++] != '.') Fail(path, "\"" + text + "\" is not a version of the form 1.2.3.4");
  }
  *ms = parts[0] << 16 | parts[1];
  *ls = parts[2] << 16 | parts[3];
}

// A text of the version information: UTF-8 without NUL characters (the resource ends each text
// with one).
std::string VersionText(const json& value, const std::string& path) {
  std::string text = Text(value, path);
  std::u16string wide;
  if (!Utf8ToUtf16(text, &wide)) Fail(path, "is not UTF-8");
  if (text.find('\0') != std::string::npos) Fail(path, "holds a NUL character");
  return text;
}

ProgramIdentity ReadIdentity(const Context& context, const json& manifest) {
  ProgramIdentity identity;
  const json* productValue = Find(manifest, "product");
  if (!productValue) Fail("product", "missing (the product name)");
  std::string product = Text(*productValue, "product");
  if (const json* v = Find(manifest, "icon")) {
    identity.named = true;
    std::string name = Text(*v, "icon");
    std::string why;
    if (!ReadIconFile(ReadFileOrFail(context, name, "icon"), &identity.icon, &why))
      Fail("icon", "\"" + name + "\": " + why);
  }
  // The strings by their names in the resource, in its usual (alphabetical) order.
  struct {
    const char* key;
    const char* resourceName;
    std::string text;
  } fields[] = {{"company", "CompanyName", ""},          {"description", "FileDescription", product},
                {"fileVersion", "FileVersion", ""},      {"copyright", "LegalCopyright", ""},
                {"productName", "ProductName", product}, {"productVersion", "ProductVersion", ""}};
  if (const json* block = Find(manifest, "versionInfo")) {
    identity.named = true;
    CheckKeys(*block, "versionInfo",
              {"productName", "productVersion", "fileVersion", "company", "description", "copyright"});
    for (auto& field : fields)
      if (const json* v = Find(*block, field.key)) field.text = VersionText(*v, Child("versionInfo", field.key));
  }
  std::string& fileVersion = fields[2].text;
  std::string& productVersion = fields[5].text;
  if (!fileVersion.empty())
    ReadVersionNumbers(fileVersion, "versionInfo.fileVersion", &identity.fileVersionMS, &identity.fileVersionLS);
  if (!productVersion.empty())
    ReadVersionNumbers(productVersion, "versionInfo.productVersion", &identity.productVersionMS,
                       &identity.productVersionLS);
  // Either version stands for the other when only one is given.
  if (fileVersion.empty()) {
    fileVersion = productVersion;
    identity.fileVersionMS = identity.productVersionMS;
    identity.fileVersionLS = identity.productVersionLS;
  } else if (productVersion.empty()) {
    productVersion = fileVersion;
    identity.productVersionMS = identity.fileVersionMS;
    identity.productVersionLS = identity.fileVersionLS;
  }
  for (const auto& field : fields)
    if (!field.text.empty()) identity.strings.push_back({field.resourceName, field.text});
  VersionInfo info;
  info.tables.push_back({0x409, 1200, identity.strings});
  Bytes encoded;
  std::string why;
  if (!EncodeVersionInfo(info, &encoded, &why)) Fail("versionInfo", why);
  return identity;
}

void Build(const json& manifest, Context* context, BuiltPackage* out) {
  CheckKeys(manifest, "",
            {"product", "title", "windowSettings", "layout", "pageImages", "backgrounds", "uninstallerImage",
             "preview", "volumeSize", "method", "chunkMethods", "languages", "settings", "pages", "texts",
             "files", "uninstallBlock", "uninstallerTexts", "icon", "versionInfo"});
  const json* productValue = Find(manifest, "product");
  if (!productValue) Fail("product", "missing (the product name)");
  std::string product = Text(*productValue, "product");
  ProgramIdentity identity = ReadIdentity(*context, manifest);
  ChunkMethods methods;
  if (const json* v = Find(manifest, "chunkMethods")) methods = ReadChunkMethods(*v, "chunkMethods");
  // The package-wide method is a preference: items it does not shrink are stored.
  MethodChoice fileMethod = {MethodZlib, false};
  if (const json* v = Find(manifest, "method")) fileMethod.method = Method(*v, "method");

  std::vector<PendingChunk> package;

  const json* layout = Find(manifest, "layout");
  if (!layout || !layout->is_null())
    AppendRecordChunk(&package, ChunkLayout,
                      EncodeLayout(layout ? ReadLayout(*layout, "layout") : DefaultLayout()), methods.layout);

  const json* pageImages = Find(manifest, "pageImages");
  if (!pageImages || !pageImages->is_null())
    AppendRecordChunk(&package, ChunkPageImages, ReadPageImages(*context, pageImages, "pageImages"),
                      methods.pageImages);

  const json* title = Find(manifest, "title");
  if (!title || !title->is_null()) {
    Bytes record;
    AppendTerminatedText(&record, title ? Text(*title, "title") : product);
    AppendRecordChunk(&package, ChunkTitle, record, methods.title);
  }

  const json* window = Find(manifest, "windowSettings");
  if (!window || !window->is_null()) {
    WindowSettings settings = DefaultWindowSettings();
    if (window) {
      CheckKeys(*window, "windowSettings", {"shadowColour", "textColour", "alignRight", "font"});
      if (const json* v = Find(*window, "shadowColour"))
        settings.shadowColour = U32(*v, "windowSettings.shadowColour");
      if (const json* v = Find(*window, "textColour"))
        settings.textColour = U32(*v, "windowSettings.textColour");
      if (const json* v = Find(*window, "alignRight"))
        settings.alignRight = U32(*v, "windowSettings.alignRight");
      if (const json* v = Find(*window, "font"))
        settings.font = ReadFont(*v, "windowSettings.font", settings.font);
    }
    Bytes record;
    AppendBytes(&record, &settings, sizeof settings);
    AppendRecordChunk(&package, ChunkWindowSettings, record, methods.windowSettings);
  }

  const json* backgroundList = Find(manifest, "backgrounds");
  if (!backgroundList || !backgroundList->is_null()) {
    std::vector<Background> backgrounds = ReadBackgrounds(*context, backgroundList, "backgrounds");
    Bytes list;
    AppendU32(&list, (uint32_t)backgrounds.size());
    for (const Background& b : backgrounds) {
      AppendU32(&list, (uint32_t)b.width);
      AppendU32(&list, (uint32_t)b.height);
    }
    AppendRecordChunk(&package, ChunkResolutions, list, methods.resolutions);
    for (const Background& b : backgrounds)
      AppendRecordChunk(&package, ChunkBackground, b.file, methods.background);
  }

  std::vector<LanguageOutput> languages;
  if (const json* list = Find(manifest, "languages")) {
    for (const char* key : {"settings", "pages", "texts", "files", "uninstallBlock", "uninstallerTexts"})
      if (Find(manifest, key)) Fail(key, "belongs inside \"languages\" when that list is given");
    if (!list->is_array() || list->empty()) Fail("languages", "must be a list of one or more language sets");
    if (list->size() > (size_t)MaxLanguageSets) Fail("languages", "at most 16 language sets");
    for (size_t i = 0; i < list->size(); ++i)
      languages.push_back(ReadLanguage(context, (*list)[i], Item("languages", i), product,
                                       languages.empty() ? nullptr : &languages[0], fileMethod));
  } else {
    json single = json::object();
    for (const char* key : {"settings", "pages", "texts", "files", "uninstallBlock", "uninstallerTexts"})
      if (const json* v = Find(manifest, key)) single[key] = *v;
    languages.push_back(ReadLanguage(context, single, "", product, nullptr, fileMethod));
  }
  for (const LanguageOutput& language : languages) {
    AppendRecordChunk(&package, ChunkSettings, language.settings, methods.settings);
    AppendRecordChunk(&package, ChunkUninstallBlock, language.uninstallBlock, methods.uninstallBlock);
    AppendRecordChunk(&package, ChunkFileList, language.fileList, methods.fileList);
  }

  if (const json* v = Find(manifest, "uninstallerImage"); v && !v->is_null()) {
    std::string name = Text(*v, "uninstallerImage");
    Bytes original = ReadFileOrFail(*context, name, "uninstallerImage");
    std::string mismatch = UninstallerImageMismatch(context->stub, original, name);
    if (!mismatch.empty()) Fail("uninstallerImage", mismatch);
    Bytes image;
    std::string why;
    if (!WriteProgramIdentity(original, identity, &image, &why))
      Fail("uninstallerImage", "\"" + name + "\": " + why);
    AppendRecordChunk(&package, ChunkUninstallerImage, image, methods.uninstallerImage);
  }

  if (const json* v = Find(manifest, "preview")) {
    CheckKeys(*v, "preview", {"page", "language"});
    PreviewRecord preview = {0, 0};
    if (const json* page = Find(*v, "page"))
      preview.previewPage = (uint16_t)Named(*page, "preview.page", PageKindNames);
    if (const json* language = Find(*v, "language"))
      preview.languageIndex = U16(*language, "preview.language");
    Bytes record;
    AppendBytes(&record, &preview, sizeof preview);
    AppendRecordChunk(&package, ChunkPreview, record, {0, true});
  }

  // The data stream: volume 0 in the package, the rest in volume files of volumeSize bytes each.
  const Bytes& stream = context->stream;
  size_t volumeSize = stream.size();
  if (const json* v = Find(manifest, "volumeSize")) {
    volumeSize = U32(*v, "volumeSize");
    if (volumeSize == 0) Fail("volumeSize", "must be at least 1");
  }
  size_t first = std::min(volumeSize, stream.size());
  AppendSignature(&out->package);
  for (const PendingChunk& chunk : package) {
    if (chunk.method.method == 0)
      AppendStoredChunk(&out->package, chunk.id, chunk.record);
    else
      AppendCompressedChunk(&out->package, chunk.id, (uint32_t)chunk.record.size(),
                            chunk.method.image ? PackImage(chunk.record)
                                               : PackStream(chunk.record, chunk.method.method, chunk.method.forced));
  }
  AppendDataStreamChunk(&out->package, Bytes(stream.begin(), stream.begin() + first));
  for (size_t at = first; at < stream.size(); at += volumeSize) {
    size_t count = std::min(volumeSize, stream.size() - at);
    Bytes volume;
    AppendU32(&volume, (uint32_t)count);
    AppendBytes(&volume, stream.data() + at, count);
    out->volumes.push_back(volume);
  }
}

}  // namespace

bool BuildPackage(const json& manifest, const std::string& baseDir, BuiltPackage* out, std::string* error,
                  const StubImage& stub) {
  *out = BuiltPackage();
  Context context;
  context.baseDir = baseDir;
  context.stub = stub;
  context.warnings = &out->warnings;
  try {
    Build(manifest, &context, out);
  } catch (const ManifestError& e) {
    *error = e.message;
    *out = BuiltPackage();
    return false;
  } catch (const json::exception& e) {
    *error = std::string("manifest: ") + e.what();
    *out = BuiltPackage();
    return false;
  }
  return true;
}

bool ReadProgramIdentity(const json& manifest, const std::string& baseDir, ProgramIdentity* identity,
                         std::string* error) {
  Context context;
  context.baseDir = baseDir;
  try {
    if (!manifest.is_object()) Fail("", "the manifest must be an object");
    *identity = ReadIdentity(context, manifest);
  } catch (const ManifestError& e) {
    *error = e.message;
    return false;
  } catch (const json::exception& e) {
    *error = std::string("manifest: ") + e.what();
    return false;
  }
  return true;
}
