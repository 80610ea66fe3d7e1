// The package builder's command line:
//   builder build MANIFEST.json -o DIR/setup.exe [--stub PATH]
//   builder dump FILE
//   builder uninstall-data FILE
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/builder/builder.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: builder build MANIFEST.json -o OUTPUT [--stub PATH]\n"
          "       builder dump FILE\n"
          "       builder uninstall-data FILE\n");
  return 2;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int Build(int argc, char** argv) {
  std::string manifestPath, output, stub;
  for (int i = 2; i < argc; ++i) {
    if (!strcmp(argv[i], "-o") && i + 1 < argc)
      output = argv[++i];
    else if (!strcmp(argv[i], "--stub") && i + 1 < argc)
      stub = argv[++i];
    else if (manifestPath.empty() && argv[i][0] != '-')
      manifestPath = argv[i];
    else
      return Usage();
  }
  if (manifestPath.empty() || output.empty()) return Usage();
  std::ifstream in(manifestPath);
  if (!in) {
    fprintf(stderr, "builder: cannot read manifest \"%s\"\n", manifestPath.c_str());
    return 1;
  }
  nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
  if (manifest.is_discarded()) {
    fprintf(stderr, "builder: \"%s\" is not valid JSON\n", manifestPath.c_str());
    return 1;
  }
  std::string error;
  std::vector<std::string> warnings;
  if (!BuildSetupFile(manifest, FolderOf(manifestPath), stub, output, &error, &warnings)) {
    fprintf(stderr, "builder: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& warning : warnings) fprintf(stderr, "builder: warning: %s\n", warning.c_str());
  return 0;
}

int Dump(int argc, char** argv, bool (*dump)(const std::string&, std::string*, std::string*)) {
  if (argc != 3) return Usage();
  std::string out, error;
  bool ok = dump(argv[2], &out, &error);
  fwrite(out.data(), 1, out.size(), stdout);
  if (!ok) {
    fprintf(stderr, "builder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (!strcmp(argv[1], "build")) return Build(argc, argv);
  if (!strcmp(argv[1], "dump")) return Dump(argc, argv, DumpSetupFile);
  if (!strcmp(argv[1], "uninstall-data")) return Dump(argc, argv, DumpUninstallData);
  return Usage();
}
