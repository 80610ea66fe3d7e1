#include "harness/packages.h"

#include <gtest/gtest.h>

#include "harness/wine.h"

namespace e2e {

Bytes StubBytes() { return ReadBytes(SetupStub()); }

Bytes PackageOf(const nlohmann::json& manifest) {
  BuiltPackage built;
  std::string error;
  EXPECT_TRUE(BuildPackage(manifest, ".", &built, &error)) << error;
  return built.package;
}

nlohmann::json ContinuationManifest(const std::string& product, const std::string& dir, const std::string& marker) {
  return {
      {"product", product},
      {"backgrounds", nlohmann::json::array()},
      {"settings", {{"defaultDirectory", dir + "\\app"}}},
      {"files",
       {{{"source", HelperProgram("write_named_marker")},
         {"name", "write_named_marker.exe"},
         {"flags", {"AfterInstall", "DeferAfterRestart", "WaitForExit", "OsNt6"}},
         {"runArguments", marker + " after restart"}},
        {{"text", "new text"}, {"name", "in_use.txt"}, {"flags", "OsNt6"}}}},
  };
}

size_t DataStreamChunkOffset(const Bytes& package) {
  size_t at = 6;
  while (at + 8 <= package.size()) {
    uint16_t id = (uint16_t)(package[at] | package[at + 1] << 8);
    uint32_t size = package[at + 4] | package[at + 5] << 8 | package[at + 6] << 16 | (uint32_t)package[at + 7] << 24;
    if (id == ChunkDataStream) return at;
    at += 8 + size;
  }
  return 0;
}

static uint32_t NextSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }

Bytes Noise(size_t count, uint32_t seed) {
  Bytes out(count);
  for (uint8_t& b : out) b = (uint8_t)((seed = NextSeed(seed)) >> 24);
  return out;
}

std::string Letters(size_t count, uint32_t seed) {
  std::string letters(count, 'a');
  for (char& c : letters) c = (char)('a' + (seed = NextSeed(seed)) % 26);
  return letters;
}

bool WriteSetupFile(const std::string& windowsPath, const Bytes& package) {
  Bytes file = StubBytes();
  if (file.empty()) return false;
  file.insert(file.end(), package.begin(), package.end());
  return WriteBytes(ToUnixPath(windowsPath), file);
}

}  // namespace e2e
