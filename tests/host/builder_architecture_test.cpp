// The builder against the stub's architecture: an uninstaller image of the other architecture
// is refused; with the 64-bit stub a 32-bit library that registers itself is an error and a
// 32-bit program file for the system folder a warning.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/host/scratch_dir.h"
#include "tools/builder/architecture.h"
#include "tools/builder/builder.h"

using nlohmann::json;

namespace {

// The headers of a Windows image as far as its Machine field: enough for the builder's checks.
Bytes ImageFor(uint16_t machine) {
  Bytes image(256, 0);
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = 128;
  image[128] = 'P';
  image[129] = 'E';
  image[132] = (uint8_t)machine;
  image[133] = (uint8_t)(machine >> 8);
  return image;
}

const Bytes NotAnImage = {'t', 'e', 'x', 't'};

}  // namespace

TEST(BuilderArchitecture, MachineOfAnImage) {
  EXPECT_EQ(PeMachine(ImageFor(MachineX86)), MachineX86);
  EXPECT_EQ(PeMachine(ImageFor(MachineX64)), MachineX64);
  EXPECT_EQ(PeMachine(NotAnImage), 0);
  Bytes cut = ImageFor(MachineX64);
  cut.resize(132);  // the PE header's signature, but no Machine field
  EXPECT_EQ(PeMachine(cut), 0);
  Bytes far = ImageFor(MachineX64);
  far[62] = 0x10;  // the PE header beyond the end of the file
  EXPECT_EQ(PeMachine(far), 0);
  EXPECT_EQ(MachineName(MachineX86), "32-bit (x86)");
  EXPECT_EQ(MachineName(MachineX64), "64-bit (x64)");
  EXPECT_EQ(MachineName(0xAA64), "machine 0xAA64");
}

TEST(BuilderArchitecture, UninstallerImageOfTheOtherArchitectureIsRefused) {
  const struct {
    const char* label;
    Bytes stub, image;  // an empty stub: none given
    bool refused;
  } cases[] = {
      {"x86 with x86", ImageFor(MachineX86), ImageFor(MachineX86), false},
      {"x64 with x64", ImageFor(MachineX64), ImageFor(MachineX64), false},
      {"x86 stub, x64 uninstaller", ImageFor(MachineX86), ImageFor(MachineX64), true},
      {"x64 stub, x86 uninstaller", ImageFor(MachineX64), ImageFor(MachineX86), true},
      {"uninstaller not an image", ImageFor(MachineX64), NotAnImage, false},
      {"stub not an image", NotAnImage, ImageFor(MachineX64), false},
      {"no stub", {}, ImageFor(MachineX64), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    std::string stub = c.stub.empty() ? "" : dir.Write("stub.exe", c.stub);
    dir.Write("u.exe", c.image);
    json manifest = {{"product", "Arch"}, {"backgrounds", json::array()}, {"uninstallerImage", "u.exe"}};
    std::string output = dir.path + "/setup.exe", error;
    EXPECT_EQ(BuildSetupFile(manifest, dir.path, stub, output, &error), !c.refused) << error;
    if (!c.refused) continue;
    EXPECT_EQ(access(output.c_str(), F_OK), -1) << "nothing written";
    std::string stubName = MachineName(PeMachine(c.stub)), imageName = MachineName(PeMachine(c.image));
    for (const std::string& part : {std::string("uninstallerImage: \"u.exe\" is a ") + imageName + " program",
                                    "the stub \"" + stub + "\" a " + stubName + " one"})
      EXPECT_NE(error.find(part), std::string::npos) << part << "\nin: " << error;
  }
  // The default uninstaller comes from the stub's own tree, and is checked the same way.
  ScratchDir dir;
  std::string stub = dir.Write("win64/run/setup.exe", ImageFor(MachineX64));
  dir.Write("win64/uninstaller/uninstall.exe", ImageFor(MachineX86));
  std::string error;
  EXPECT_FALSE(BuildSetupFile({{"product", "Arch"}, {"backgrounds", json::array()}}, dir.path, stub,
                              dir.path + "/setup.exe", &error));
  EXPECT_NE(error.find("uninstall.exe\" is a 32-bit (x86) program"), std::string::npos) << error;
}

TEST(BuilderArchitecture, LibrariesAgainstTheStub) {
  const json selfRegistering = {{"flags", "Component"}};
  const struct {
    const char* label;
    uint16_t stub;
    uint16_t file;  // 0: a text file
    json fields;
    const char* error;    // in the error, or null: built
    const char* warning;  // in the one warning, or null: none
  } cases[] = {
      {"32-bit library registering itself, 64-bit stub", MachineX64, MachineX86, selfRegistering,
       "files[0]: \"lib.dll\" is a 32-bit (x86) library that registers itself, and the stub", nullptr},
      {"64-bit library registering itself, 64-bit stub", MachineX64, MachineX64, selfRegistering, nullptr, nullptr},
      {"32-bit library registering itself, 32-bit stub", MachineX86, MachineX86, selfRegistering, nullptr, nullptr},
      {"32-bit library holding a type library", MachineX64, MachineX86,
       {{"flags", "Component"}, {"options", "TypeLibrary"}}, nullptr, nullptr},
      {"registry file", MachineX64, 0, {{"flags", "Component"}, {"options", "RegistryFile"}}, nullptr, nullptr},
      {"32-bit file in the install folder", MachineX64, MachineX86, json::object(), nullptr, nullptr},
      {"32-bit shared file", MachineX64, MachineX86, {{"destinationKind", "SharedFile"}}, nullptr,
       "files[0]: \"lib.dll\" is a 32-bit (x86) program file aimed at the system folder"},
      {"32-bit file for #System#", MachineX64, MachineX86,
       {{"destinationKind", "CustomFolder"}, {"customFolder", "#system#\\Sub"}}, nullptr, "the system folder"},
      {"32-bit file for #Windows#", MachineX64, MachineX86,
       {{"destinationKind", "CustomFolder"}, {"customFolder", "#Windows#"}}, nullptr, nullptr},
      {"64-bit shared file", MachineX64, MachineX64, {{"destinationKind", "SharedFile"}}, nullptr, nullptr},
      {"32-bit shared file, 32-bit stub", MachineX86, MachineX86, {{"destinationKind", "SharedFile"}}, nullptr,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    std::string stub = dir.Write("stub.exe", ImageFor(c.stub));
    dir.Write("lib.dll", c.file ? ImageFor(c.file) : NotAnImage);
    json entry = c.fields;
    entry["source"] = "lib.dll";
    json manifest = {
        {"product", "Arch"}, {"backgrounds", json::array()}, {"uninstallerImage", nullptr}, {"files", {entry}}};
    std::string error;
    std::vector<std::string> warnings;
    bool built = BuildSetupFile(manifest, dir.path, stub, dir.path + "/setup.exe", &error, &warnings);
    EXPECT_EQ(built, c.error == nullptr) << error;
    if (c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    ASSERT_EQ(warnings.size(), c.warning ? 1u : 0u);
    if (c.warning) EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
  // A folder taken whole: the error names the entry within it.
  ScratchDir dir;
  std::string stub = dir.Write("stub.exe", ImageFor(MachineX64));
  dir.Write("bin/old.dll", ImageFor(MachineX86));
  json manifest = {{"product", "Arch"},
                   {"backgrounds", json::array()},
                   {"files", {{{"folder", "bin"}, {"into", "lib"}, {"flags", "Component"}}}}};
  std::string error;
  EXPECT_FALSE(BuildSetupFile(manifest, dir.path, stub, dir.path + "/setup.exe", &error));
  EXPECT_NE(error.find("files[0].folder: \"lib\\old.dll\" is a 32-bit (x86) library"), std::string::npos) << error;
}

// The builder program prints each warning and still succeeds.
TEST(BuilderArchitecture, CommandLinePrintsWarnings) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  std::string host(self, (size_t)length);  // build/host/tests/host/host_tests
  for (int up = 0; up < 3; ++up) host = host.substr(0, host.find_last_of('/'));
  std::string builder = host + "/tools/builder/builder";
  if (access(builder.c_str(), X_OK) != 0) GTEST_SKIP() << "no builder program at " << builder;
  ScratchDir dir;
  std::string stub = dir.Write("stub.exe", ImageFor(MachineX64));
  dir.Write("old.dll", ImageFor(MachineX86));
  std::string text = R"({"product": "Arch", "backgrounds": [],
                         "files": [{"source": "old.dll", "destinationKind": "SharedFile"}]})";
  dir.Write("manifest.json", Bytes(text.begin(), text.end()));
  std::string command = "'" + builder + "' build '" + dir.path + "/manifest.json' -o '" + dir.path +
                        "/setup.exe' --stub '" + stub + "' 2>'" + dir.path + "/err'";
  int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream err(dir.path + "/err");
  std::string printed((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("builder: warning: files[0]: \"old.dll\" is a 32-bit (x86) program file"),
            std::string::npos)
      << printed;
}
