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

bool WriteSetupFile(const std::string& windowsPath, const Bytes& package) {
  Bytes file = StubBytes();
  if (file.empty()) return false;
  file.insert(file.end(), package.begin(), package.end());
  return WriteBytes(ToUnixPath(windowsPath), file);
}

}  // namespace e2e
