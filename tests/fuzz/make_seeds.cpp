// Writes the seed corpus of each fuzz target: make_seeds FOLDER fills FOLDER/loader_fuzz with
// packages the builder writes (so that the fuzzer starts from real chunk chains),
// FOLDER/command_line_fuzz with command lines that reach every value reader, the quoted and the
// bare form, options written together, and a value longer than its buffer,
// FOLDER/uninstall_data_fuzz with installed uninstallers' data of every record and chunk kind
// (alone, after a 64-bit program image with a certificate table, and as two groups), and
// FOLDER/record_rules_fuzz with records that each rule accepts and refuses. Each seed is read
// back as its target reads it, so that a seed that no longer reads what it was written for
// fails here instead of quietly seeding nothing.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "package/store.h"
#include "run/command_line.h"
#include "state/run_state.h"
#include "tools/builder/builder.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_rules.h"
#include "uninstaller/uninstall_data.h"

using nlohmann::json;

static bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && written;
}

static bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Loads a package as the loader fuzzer presents it: after an empty program image.
static bool LoadsInFull(const Bytes& package, const std::string& scratchFile) {
  Bytes file(PackageSearchStart, 0);
  file.insert(file.end(), package.begin(), package.end());
  if (!WriteFile(scratchFile, file.data(), file.size())) return false;
  static char source[PathCapacity], packagePath[PathCapacity], install[PathCapacity], scratch[PathCapacity];
  ResetRunState();
  g_run.sourcePath = source;
  g_run.packagePath = packagePath;
  g_run.installDirectory = install;
  g_run.scratchPath = scratch;
  g_run.screenWidth = 1024;
  g_run.screenHeight = 768;
  snprintf(source, sizeof source, "%s", scratchFile.c_str());
  bool loaded = LoadPackage();
  FreePackage();
  unlink(scratchFile.c_str());
  ResetRunState();
  return loaded;
}

static int LoaderSeeds(const std::string& folder) {
  json files = {{{"text", "one"}, {"name", "a.txt"}, {"version", {{"ms", 1}, {"ls", 2}, {"language", 1033}}}},
                {{"directory", "sub\\"}},
                {{"text", "two"}, {"name", "sub\\b.txt"}, {"times", {{"lastWrite", 1}}}, {"method", "bzip2"}}};
  json small = {{"product", "Seed"}, {"pageImages", nullptr}, {"backgrounds", {{{"width", 8}, {"height", 8}}}},
                {"files", files}, {"uninstallBlock", {{{"id", 4663}, {"hex", "01 00 00 00"}}}}};
  json stored = small;
  stored["chunkMethods"] = {{"layout", "stored"}, {"settings", "stored"}, {"fileList", "stored"},
                            {"title", "stored"}, {"windowSettings", "stored"}, {"resolutions", "stored"},
                            {"background", "stored"}, {"uninstallBlock", "stored"}};
  json bzip2 = small;
  bzip2["chunkMethods"] = {{"layout", "bzip2"}, {"settings", "bzip2"}, {"fileList", "bzip2"}};
  json preview = small;
  preview.erase("files");
  preview.erase("uninstallBlock");
  preview["languages"] = {{{"files", files}}, {{"texts", {{"messages", {{"0", "Second"}}}}}}};
  preview["preview"] = {{"page", 2}, {"language", 1}};
  json images = {{"product", "Images"},
                 {"backgrounds", {{{"width", 4}, {"height", 4}}, {{"width", 1024}, {"height", 768}}}},
                 {"files", files}};

  int written = 0;
  for (const auto& [name, manifest] : {std::pair<const char*, json>{"small", small}, {"stored", stored},
                                        {"bzip2", bzip2}, {"preview", preview}, {"images", images}}) {
    BuiltPackage built;
    std::string error;
    if (!BuildPackage(manifest, "/", &built, &error)) {
      fprintf(stderr, "make_seeds: loader seed %s: the builder refuses it: %s\n", name, error.c_str());
      return -1;
    }
    std::string path = folder + "/seed_" + name;
    if (!WriteFile(path, built.package.data(), built.package.size())) {
      fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return -1;
    }
    if (!LoadsInFull(built.package, folder + "/loading.exe")) {
      fprintf(stderr, "make_seeds: loader seed %s does not load\n", name);
      return -1;
    }
    ++written;
  }
  return written;
}

static int CommandLineSeeds(const std::string& folder) {
  std::string longValue(PathCapacity + 40, 'p');
  struct Seed {
    const char* name;
    std::string text;
    std::string source, installDir, log;
  } seeds[] = {
      {"quiet", "/Q /I \"C:\\Program Files\\Tool\" /L C:\\setup.log /B2", "", "C:\\Program Files\\Tool",
       "C:\\setup.log"},
      {"together", "-S\"D:\\a b\\setup.exe\"/F/N -h /DEL /R /V", "D:\\a b\\setup.exe", "", ""},
      {"long", "/S" + longValue + " /I\"open", longValue.substr(0, PathCapacity - 1), "open", ""},
  };
  int written = 0;
  for (const Seed& seed : seeds) {
    std::string path = folder + "/seed_" + seed.name;
    if (!WriteFile(path, seed.text.data(), seed.text.size())) {
      fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return -1;
    }
    char source[PathCapacity] = "", installDir[PathCapacity] = "", log[PathCapacity] = "";
    ResetRunState();
    g_run.sourcePath = source;
    g_run.quietInstallDir = installDir;
    g_run.logPath = log;
    ParseCommandLine(seed.text.c_str());
    ResetRunState();
    if (seed.source != source || seed.installDir != installDir || seed.log != log) {
      fprintf(stderr, "make_seeds: command-line seed %s reads as source \"%s\", folder \"%s\", log \"%s\"\n",
              seed.name, source, installDir, log);
      return -1;
    }
    ++written;
  }
  return written;
}

// One group of uninstall data with every kind of record, as an installation leaves it.
static Bytes EveryRecordGroup(const std::string& product) {
  Bytes group, files;
  AppendU32(&files, 4);
  const std::pair<const char*, const char*> records[] = {
      {".", "app.exe"}, {".\\data", ""}, {".\\data", "table.bin"}, {"C:\\Windows\\Fonts", "tovik.ttf"}};
  for (const auto& [directory, name] : records) {
    AppendCountedString(&files, directory);
    AppendCountedString(&files, name);
    AppendU8(&files, name[0] == 't' && directory[0] == 'C' ? UninstallOptions::Font : 0);
  }
  AppendStoredChunk(&group, UninstallFileList, files);
  Bytes links;
  AppendU32(&links, 2);
  AppendU8(&links, 1);
  AppendCountedString(&links, "C:\\Users\\u\\Start Menu\\Programs\\" + product + "\\Tools");
  AppendCountedString(&links, "");
  AppendCountedString(&links, "App.lnk");
  AppendU8(&links, 0);
  AppendCountedString(&links, "C:\\Users\\u\\Desktop");
  AppendCountedString(&links, "C:\\Users\\Public\\Desktop");
  AppendCountedString(&links, product + ".pif");
  AppendStoredChunk(&group, UninstallShortcutList, links);
  Bytes place;
  AppendCountedString(&place, "C:\\Program Files\\" + product + "\\uninstall.exe");
  AppendStoredChunk(&group, UninstallerPathChunk, place);
  Bytes keys;
  const std::pair<uint32_t, std::string> registryKeys[] = {
      {0x80000001u, "Software\\" + product},
      {0x80000002u, "Software\\Wow6432Node\\" + product},
      {0x80000000u, "CLSID\\{12345678-1234-1234-1234-123456789012}"},
      {0x80000002u, "System\\CurrentControlSet\\Services\\EventLog\\Application\\" + product},
      {0x80000003u, "S-1-5-21-1_Classes\\." + product}};
  AppendU32(&keys, 5);
  for (const auto& [root, key] : registryKeys) {
    AppendU32(&keys, root);
    AppendCountedString(&keys, key);
  }
  AppendStoredChunk(&group, UninstallRegistryKeys, keys);
  AppendStoredChunk(&group, 4666, Bytes(12, 0x5A));
  SettingsFields settings;
  settings.settingsFlags =
      SettingsFlags::CreateUninstallEntry | SettingsFlags::RememberDirInRegistry | SettingsFlags::RememberDirInIni;
  settings.displayName = product;
  settings.dirRegRoot = RootMachineThenUser;
  settings.dirRegKey = "Software\\" + product;
  settings.dirRegValue = "InstallPath\\UserInstallPath";
  settings.dirIniFile = "#Windows#\\" + product + ".ini";
  settings.dirIniSection = product;
  settings.dirIniKey = "Dir";
  Bytes chunk = EncodeUninstallProductChunk(settings, {"Removing %s", "%s was removed."});
  group.insert(group.end(), chunk.begin(), chunk.end());
  return group;
}

// A 64-bit program image of headers (0x200 bytes), two sections and a certificate table after
// them: what the uninstaller's data follows.
static Bytes ProgramImage() {
  Bytes image(0x400, 0);
  auto put16 = [&image](size_t at, uint16_t v) { memcpy(&image[at], &v, 2); };
  auto put32 = [&image](size_t at, uint32_t v) { memcpy(&image[at], &v, 4); };
  image[0] = 'M';
  image[1] = 'Z';
  put32(0x3C, 0x80);
  memcpy(&image[0x80], "PE\0\0", 4);
  put16(0x80 + 6, 2);
  put16(0x80 + 20, 240);  // the optional header of PE32+
  size_t optional = 0x80 + 24;
  put16(optional, 0x20B);
  put32(optional + 60, 0x200);
  put32(optional + 108, 16);
  put32(optional + 112 + 4 * 8, 0x300);  // the certificate table: a file offset
  put32(optional + 112 + 4 * 8 + 4, 0x100);
  size_t sections = optional + 240;
  for (uint32_t i = 0; i < 2; i++) {
    put32(sections + i * 40 + 16, 0x80);
    put32(sections + i * 40 + 20, 0x200 + i * 0x80);
  }
  return image;
}

static int UninstallDataSeeds(const std::string& folder) {
  Bytes end;
  AppendChunkHeader(&end, ChunkDataStream, ChunkKind::EndMarker, 0);
  Bytes alone = EveryRecordGroup("Tovik Seed");
  alone.insert(alone.end(), end.begin(), end.end());
  Bytes program = ProgramImage();
  Bytes after = program;
  after.insert(after.end(), alone.begin(), alone.end());
  Bytes two = EveryRecordGroup("Tovik First");
  Bytes second = EveryRecordGroup("Tovik Second");
  two.insert(two.end(), second.begin(), second.end());
  two.insert(two.end(), end.begin(), end.end());
  const struct {
    const char* name;
    const Bytes& file;
    int groups;
    uint32_t dataStart;
  } seeds[] = {{"every_record", alone, 1, 0},
               {"after_program", after, 1, (uint32_t)program.size()},
               {"two_groups", two, 2, 0}};
  static UninstallData data;
  int written = 0;
  for (const auto& seed : seeds) {
    uint32_t size = (uint32_t)seed.file.size();
    uint32_t start = ProgramImageLength(seed.file.data(), size);
    int result = ParseUninstallData(seed.file.data(), size, start, FirstCandidateOnly, &data, nullptr);
    if (result != UninstallDataOk || data.groupCount != seed.groups || data.dataStart != seed.dataStart ||
        !data.groups[0].product.present || !data.groups[0].hasUninstallerPath) {
      fprintf(stderr, "make_seeds: uninstall data seed %s does not read back (%s)\n", seed.name,
              UninstallDataErrorText(result));
      return -1;
    }
    std::string path = folder + "/seed_" + seed.name;
    if (!WriteFile(path, seed.file.data(), seed.file.size())) {
      fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return -1;
    }
    ++written;
  }
  return written;
}

// The fuzzer's stand-in for the system: bit 2 of the choices says whether a service is the group's.
static bool s_serviceIsOurs;
static bool ServiceAnswer(const KeyContext&, CountedText) { return s_serviceIsOurs; }

static int RecordRuleSeeds(const std::string& folder) {
  // The choices byte (bits 0-1 the key's root), then directory, name, link folder, saved folder,
  // link name, key, INI file and section; and what the file record and the key come to.
  const struct {
    const char* name;
    uint8_t choices;
    std::vector<std::string> fields;
    int fileRule, keyRule;
  } seeds[] = {
      {"accepted", 0x06 | 0x20,
       {".\\data", "a.txt", "C:\\Users\\u\\Start Menu\\Programs\\Demo", "", "Read Me.lnk",
        "System\\CurrentControlSet\\Services\\TovikService", "#Windows#\\tovik.ini", "Tovik"},
       RuleOk, RuleOk},
      {"classes", 0x00,
       {"C:\\Windows\\Fonts", "f.ttf", "C:\\Users\\u\\Desktop", "C:\\Users\\Public\\Desktop", "Site.url",
        "CLSID\\{12345678-1234-1234-1234-123456789012}", "#System#\\tovik.ini", "Tovik"},
       RuleOk, RuleOk},
      {"refused", 0x03,
       {"\\\\localhost\\C$\\Windows", "System32", "C:", "", "Windows", "S-1-5-21-1_Classes\\exefile\\shell",
        "win.ini", "windows"},
       RuleShareAlias, RuleSystemKey},
      {"spellings", 0x02,
       {".\\..\\other", "a.", "C:\\Windows\\System32", "", "ntdll.dll",
        "Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "#AppData#\\x.ini", "boot"},
       RuleDotComponent, RuleSystemKey},
  };
  int written = 0;
  for (const auto& seed : seeds) {
    std::string bytes(1, (char)seed.choices);
    for (size_t i = 0; i < seed.fields.size(); i++) bytes += (i ? std::string(1, '\0') : "") + seed.fields[i];
    const std::vector<std::string>& f = seed.fields;
    UninstallFileItem item = {{f[0].data(), (uint32_t)f[0].size()}, {f[1].data(), (uint32_t)f[1].size()}, 0};
    char path[260];
    KeyCheck check;
    KeyContext context = {ServiceAnswer, nullptr, nullptr};
    s_serviceIsOurs = seed.choices & 4;
    int fileRule = ResolveFileRecord(path, sizeof path, "C:\\Program Files\\Product\\", item);
    CountedText key = {f[5].data(), (uint32_t)f[5].size()};
    int keyRule = CheckRegistryKey(0x80000000u + (seed.choices & 3), key, &context, &check);
    if (fileRule != seed.fileRule || keyRule != seed.keyRule) {
      fprintf(stderr, "make_seeds: record rules seed %s reads as file rule %d, key rule %d\n", seed.name, fileRule,
              keyRule);
      return -1;
    }
    std::string seedPath = folder + "/seed_" + seed.name;
    if (!WriteFile(seedPath, bytes.data(), bytes.size())) {
      fprintf(stderr, "make_seeds: cannot write %s\n", seedPath.c_str());
      return -1;
    }
    ++written;
  }
  return written;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  std::string root = argv[1];
  std::string loader = root + "/loader_fuzz", commandLine = root + "/command_line_fuzz",
              uninstallData = root + "/uninstall_data_fuzz", recordRules = root + "/record_rules_fuzz";
  for (const std::string& folder : {root, loader, commandLine, uninstallData, recordRules}) {
    if (!MakeFolder(folder)) {
      fprintf(stderr, "make_seeds: cannot make the folder %s: %s\n", folder.c_str(), strerror(errno));
      return 1;
    }
  }
  int loaderSeeds = LoaderSeeds(loader);
  int commandLineSeeds = loaderSeeds < 0 ? -1 : CommandLineSeeds(commandLine);
  int uninstallSeeds = commandLineSeeds < 0 ? -1 : UninstallDataSeeds(uninstallData);
  int ruleSeeds = uninstallSeeds < 0 ? -1 : RecordRuleSeeds(recordRules);
  if (ruleSeeds < 0) return 1;
  printf("make_seeds: %d loader seeds, %d command-line seeds, %d uninstall data seeds, %d record rules seeds in %s\n",
         loaderSeeds, commandLineSeeds, uninstallSeeds, ruleSeeds, root.c_str());
  return 0;
}
