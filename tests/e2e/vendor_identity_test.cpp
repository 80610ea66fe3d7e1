// The vendor's icon and version information as Windows reads them (GetFileVersionInfo,
// VerQueryValue, ExtractIcon, LoadImage and MapFileAndCheckSum under Wine, through
// file_identity.exe): from an installer the builder made, and from the uninstaller that
// installer put in place. Both programs still run after the builder rewrote their resources.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/uninstaller_support.h"
#include "tests/host/icon_fixture.h"

using namespace e2e;
using nlohmann::json;

namespace {

// What file_identity.exe prints of a file, by the first word of each line ("string NAME" for
// the strings); the icon lines with their size, centre colour and hash of the pixels.
std::map<std::string, std::string> IdentityOf(const std::string& windowsPath) {
  RunResult run = RunWindows(ToWindowsPath(HelperProgram("file_identity")), Quoted(windowsPath) + " 16 32 256");
  EXPECT_TRUE(run.finished && run.exitCode == 0) << run.output;
  std::map<std::string, std::string> facts;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "string") {
      size_t equals = value.find('=');
      key += " " + value.substr(0, equals);
      value = value.substr(equals + 1);
    }
    facts[key] = value;
  }
  return facts;
}

// The size and centre colour of an icon line, without the hash.
std::string SizeAndColour(const std::string& iconLine) { return iconLine.substr(0, iconLine.rfind(' ')); }

json Product(const std::string& name) {
  return {{"product", name},
          {"backgrounds", json::array()},
          {"settings", {{"flags", {"CreateUninstallEntry"}}}},
          {"files", {{{"uninstaller", true}, {"name", "uninstall.exe"}}, {{"text", "a"}, {"name", "a.txt"}}}}};
}

// Builds the manifest with the builder's stub handling (the uninstaller from the stub's build
// tree), installs it quietly into dir\app and gives the path of the installed uninstaller.
std::string BuildAndInstall(const json& manifest, const std::string& dir) {
  std::string error;
  EXPECT_TRUE(BuildSetupFile(manifest, ToUnixPath(dir), SetupStub(), ToUnixPath(dir + "\\setup.exe"), &error)) << error;
  RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + " /L install.log", dir);
  WithLog(&run, dir + "\\install.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return dir + "\\app\\uninstall.exe";
}

void ExpectRemoved(const std::string& uninstaller, const std::string& dir) {
  RunResult run = RunUninstaller(uninstaller, "/Q", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(GoneSoon(uninstaller)) << run.output;
}

}  // namespace

TEST(VendorIdentity, TheInstallerAndItsUninstallerShowTheVendorsIconAndVersion) {
  std::string dir = FreshFolder("vendor_identity");
  Bytes icon =
      icon_fixture::MakeIcon(ToUnixPath(dir), {{16, "#00C800", false}, {32, "#C81E1E", false}, {256, "#FF00FF", true}});
  ASSERT_FALSE(icon.empty()) << "convert could not make the icon's images";
  ASSERT_TRUE(WriteBytes(ToUnixPath(dir + "\\vendor.ico"), icon));
  json manifest = Product("Tovik Identity");
  manifest["icon"] = "vendor.ico";
  manifest["versionInfo"] = {{"productName", "Tovik Identity Pro"},
                             {"productVersion", "4.2"},
                             {"fileVersion", "4.2.0.17"},
                             {"company", "Tovik Test Société"},
                             {"description", "Tovik Identity Setup"},
                             {"copyright", "© 2027 Tovik Test"}};
  std::string uninstaller = BuildAndInstall(manifest, dir);

  for (const std::string& program : {dir + "\\setup.exe", uninstaller}) {
    SCOPED_TRACE(program);
    std::map<std::string, std::string> facts = IdentityOf(program);
    EXPECT_EQ(facts["file-version"], "4.2.0.17");
    EXPECT_EQ(facts["product-version"], "4.2.0.0");
    EXPECT_EQ(facts["translation"], "0409 04B0");
    EXPECT_EQ(facts["string ProductName"], "Tovik Identity Pro");
    EXPECT_EQ(facts["string ProductVersion"], "4.2");
    EXPECT_EQ(facts["string FileVersion"], "4.2.0.17");
    EXPECT_EQ(facts["string CompanyName"], "Tovik Test Société");
    EXPECT_EQ(facts["string FileDescription"], "Tovik Identity Setup");
    EXPECT_EQ(facts["string LegalCopyright"], "© 2027 Tovik Test");
    EXPECT_EQ(facts.count("string OriginalFilename"), 0u) << "none of our own strings stays";
    EXPECT_EQ(facts["icons"], "1");
    // Each size from its own image: the system picks the 32-pixel one for ExtractIcon and the
    // PNG image for 256.
    EXPECT_EQ(SizeAndColour(facts["icon"]), "32x32 C81E1E");
    EXPECT_EQ(SizeAndColour(facts["icon-16"]), "16x16 00C800");
    EXPECT_EQ(SizeAndColour(facts["icon-256"]), "256x256 FF00FF");
  }
  // The system's checksum of the whole setup file is the one in its header.
  std::string checksum = IdentityOf(dir + "\\setup.exe")["checksum"];
  ASSERT_EQ(checksum.size(), 17u) << checksum;
  EXPECT_EQ(checksum.substr(0, 8), checksum.substr(9)) << checksum;

  ExpectRemoved(uninstaller, dir);
}

TEST(VendorIdentity, WithoutAnIdentityTheProductsNameAndOurIcon) {
  std::string dir = FreshFolder("vendor_identity_default");
  std::string uninstaller = BuildAndInstall(Product("Tovik Plain"), dir);
  std::map<std::string, std::string> ourSetup = IdentityOf(ToWindowsPath(SetupStub()));
  std::map<std::string, std::string> ourUninstaller = IdentityOf(ToWindowsPath(UninstallerImage()));

  for (const auto& [program, ours] :
       {std::make_pair(dir + "\\setup.exe", &ourSetup), std::make_pair(uninstaller, &ourUninstaller)}) {
    SCOPED_TRACE(program);
    std::map<std::string, std::string> facts = IdentityOf(program);
    EXPECT_EQ(facts["string ProductName"], "Tovik Plain");
    EXPECT_EQ(facts["string FileDescription"], "Tovik Plain");
    EXPECT_EQ(facts.count("string CompanyName"), 0u);
    EXPECT_EQ(facts.count("string FileVersion"), 0u);
    EXPECT_EQ(facts["file-version"], "0.0.0.0");
    ASSERT_FALSE((*ours)["icon"].empty());
    for (const char* icon : {"icon", "icon-16", "icon-32", "icon-256"}) EXPECT_EQ(facts[icon], (*ours)[icon]) << icon;
  }
  ExpectRemoved(uninstaller, dir);
}
