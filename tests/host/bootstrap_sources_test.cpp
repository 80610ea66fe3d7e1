// The source entries scripts/bootstrap derives when a system has none: from copies of apt's
// sources files in a scratch folder, in both formats, never from the machine's own.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

typedef std::map<std::string, std::string> Files;

// Lays out an apt folder, runs the derivation on it, and gives the files it wrote.
Files Derive(const Files& apt) {
  fs::path root = fs::path(testing::TempDir()) / "bootstrap_sources";
  fs::remove_all(root);
  fs::create_directories(root / "apt" / "sources.list.d");
  for (const auto& [name, text] : apt) std::ofstream(root / "apt" / name) << text;
  std::string command = "'" TOVIK_SOURCE_DIR "/scripts/bootstrap' --derive-deb-src '" + (root / "apt").string() +
                        "' '" + (root / "out").string() + "'";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  Files written;
  if (fs::exists(root / "out")) {
    for (const auto& entry : fs::directory_iterator(root / "out")) {
      std::stringstream text;
      text << std::ifstream(entry.path()).rdbuf();
      written[entry.path().filename().string()] = text.str();
    }
  }
  return written;
}

const char* const Header = "# Source entries derived from the deb entries by scripts/bootstrap.\n";

}  // namespace

TEST(BootstrapSources, DerivedFromTheDebEntriesInTheirOwnFormat) {
  const char* deb822 =
      "Types: deb\n"
      "# mirror of the day\n"
      "URIs: http://mirror.invalid/debian\n"
      "Suites: bookworm bookworm-updates\n"
      "Components: main contrib\n"
      "Signed-By:\n"
      " -----BEGIN PGP PUBLIC KEY BLOCK-----\n"
      " .\n"
      " -----END PGP PUBLIC KEY BLOCK-----\n"
      "\n"
      "Types: deb\n"
      "URIs: http://mirror.invalid/debian-security\n"
      "Suites: bookworm-security\n"
      "Components: main\n";
  const char* oneLine =
      "# deb-src http://mirror.invalid/debian bookworm main\n"
      "deb http://mirror.invalid/debian bookworm main non-free\n"
      "  deb [arch=amd64 signed-by=/k.gpg] http://mirror.invalid/debian-security bookworm-security main\n";
  std::string derived822 = std::string(Header) +
                           "Types: deb-src\n"
                           "URIs: http://mirror.invalid/debian\n"
                           "Suites: bookworm bookworm-updates\n"
                           "Components: main contrib\n"
                           "Signed-By:\n"
                           " -----BEGIN PGP PUBLIC KEY BLOCK-----\n"
                           " .\n"
                           " -----END PGP PUBLIC KEY BLOCK-----\n"
                           "\n"
                           "Types: deb-src\n"
                           "URIs: http://mirror.invalid/debian-security\n"
                           "Suites: bookworm-security\n"
                           "Components: main\n"
                           "\n";
  std::string derivedOneLine = std::string(Header) +
                               "deb-src http://mirror.invalid/debian bookworm main non-free\n"
                               "deb-src [arch=amd64 signed-by=/k.gpg] http://mirror.invalid/debian-security "
                               "bookworm-security main\n";

  struct Case {
    const char* name;
    Files apt, expected;
  } cases[] = {
      {"deb822 only", {{"sources.list.d/debian.sources", deb822}}, {{"tovik-src.sources", derived822}}},
      {"one-line only", {{"sources.list", oneLine}}, {{"tovik-src.list", derivedOneLine}}},
      {"both formats",
       {{"sources.list.d/debian.sources", deb822}, {"sources.list.d/extra.list", oneLine}},
       {{"tovik-src.sources", derived822}, {"tovik-src.list", derivedOneLine}}},
      // A source entry already present, in either format, even beside deb-only entries.
      {"deb822 source entry present",
       {{"sources.list.d/debian.sources", "Types: deb deb-src\nURIs: http://m.invalid/d\nSuites: s\n"},
        {"sources.list", oneLine}},
       {}},
      {"one-line source entry present",
       {{"sources.list", "deb-src http://m.invalid/d s main\n"}, {"sources.list.d/debian.sources", deb822}},
       {}},
      // A disabled source stanza does not count; files of other names are not read.
      {"disabled source stanza",
       {{"sources.list.d/off.sources", "Types: deb-src\nURIs: http://m.invalid/d\nSuites: s\nEnabled: no\n"},
        {"sources.list", oneLine}},
       {{"tovik-src.list", derivedOneLine}}},
      {"no deb entry", {{"sources.list.d/old.list.disabled", "deb http://m.invalid/d s main\n"}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Derive(c.apt), c.expected) << c.name;
}
