// Writes the seed corpus of each fuzz target: make_seeds FOLDER fills FOLDER/loader_fuzz with
// packages the builder writes (so that the fuzzer starts from real chunk chains) and
// FOLDER/command_line_fuzz with command lines that reach every value reader, the quoted and the
// bare form, options written together, and a value longer than its buffer. Each seed is read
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

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  std::string root = argv[1];
  std::string loader = root + "/loader_fuzz", commandLine = root + "/command_line_fuzz";
  for (const std::string& folder : {root, loader, commandLine}) {
    if (!MakeFolder(folder)) {
      fprintf(stderr, "make_seeds: cannot make the folder %s: %s\n", folder.c_str(), strerror(errno));
      return 1;
    }
  }
  int loaderSeeds = LoaderSeeds(loader);
  int commandLineSeeds = loaderSeeds < 0 ? -1 : CommandLineSeeds(commandLine);
  if (commandLineSeeds < 0) return 1;
  printf("make_seeds: %d loader seeds, %d command-line seeds in %s\n", loaderSeeds, commandLineSeeds, root.c_str());
  return 0;
}
