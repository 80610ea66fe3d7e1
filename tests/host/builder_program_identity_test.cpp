// The vendor's icon and version information written into the stub's copy and the uninstaller
// image: the rewritten resource section read back, the headers and the checksum checked with this
// file's own reading of them, every other resource compared with the programs of the Windows
// build, and the manifest's mistakes and the programs the builder refuses.
#include <cstring>

#include "tests/host/icon_fixture.h"
#include "tests/host/package_test_support.h"
#include "tests/host/windows_build.h"
#include "tools/builder/builder.h"
#include "tools/builder/pe_resources.h"
#include "tools/builder/version_info.h"

using icon_fixture::IcoEntries;
using icon_fixture::IcoEntry;
using icon_fixture::IconPart;
using icon_fixture::U16At;
using icon_fixture::U32At;
using nlohmann::json;

namespace {

void SetU32At(Bytes* b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)(value >> (8 * i));
}

const uint8_t Signature[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};

size_t SignatureAt(const Bytes& file) {
  for (size_t i = 0; i + 6 <= file.size(); ++i)
    if (memcmp(&file[i], Signature, 6) == 0) return i;
  return std::string::npos;
}

// The image checksum computed another way than the builder's: 32-bit words with the carries
// folded back, then folded to 16 bits, plus the file's length.
uint32_t IndependentChecksum(Bytes file) {
  size_t field = U32At(file, 60) + 24 + 64;
  SetU32At(&file, field, 0);
  size_t length = file.size();
  file.resize((length + 3) & ~(size_t)3, 0);
  uint64_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 4) {
    sum += U32At(file, i);
    sum = (sum & 0xFFFFFFFFu) + (sum >> 32);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  sum = (sum + (sum >> 16)) & 0xFFFF;
  return (uint32_t)(sum + length);
}

// The headers of a rewritten image agree with its last section, the resources: their sizes,
// the image's size and its initialised data.
void ExpectHeadersFollowResources(const Bytes& image) {
  uint32_t pe = U32At(image, 60), optional = pe + 24;
  uint32_t sections = U16At(image, pe + 6), table = optional + U16At(image, pe + 20);
  uint32_t sectionAlignment = U32At(image, optional + 32), fileAlignment = U32At(image, optional + 36);
  uint32_t resources = U32At(image, optional + 96 + 16), resourcesSize = U32At(image, optional + 96 + 20);
  uint32_t initialised = 0, lastAddress = 0, last = 0;
  for (uint32_t i = 0; i < sections; ++i) {
    uint32_t at = table + 40 * i;
    if (U32At(image, at + 36) & 0x40) initialised += U32At(image, at + 16);
    if (U32At(image, at + 12) >= lastAddress) lastAddress = U32At(image, at + 12), last = at;
  }
  EXPECT_EQ(lastAddress, resources) << "the resources are the last section";
  EXPECT_EQ(U32At(image, last + 8), resourcesSize) << "VirtualSize";
  EXPECT_EQ(U32At(image, last + 16) % fileAlignment, 0u);
  EXPECT_GE(U32At(image, last + 16), resourcesSize);
  EXPECT_EQ(U32At(image, last + 20) + U32At(image, last + 16), image.size()) << "the section ends the file";
  EXPECT_EQ(U32At(image, optional + 56),
            (resources + resourcesSize + sectionAlignment - 1) / sectionAlignment * sectionAlignment)
      << "SizeOfImage";
  EXPECT_EQ(U32At(image, optional + 8), initialised) << "SizeOfInitializedData";
}

class ProgramIdentityTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    stubPath_ = WindowsBuild() + "/run/setup.exe";
    stub_ = ReadBytes(stubPath_);
    uninstaller_ = ReadBytes(WindowsBuild() + "/uninstaller/uninstall.exe");
    if (stub_.empty() || uninstaller_.empty()) GTEST_SKIP() << "no Windows build at " << WindowsBuild();
  }

  // The icon file of the parts as vendor.ico in the test's folder.
  std::string MakeIcon(const std::vector<IconPart>& parts) {
    Bytes icon = icon_fixture::MakeIcon(folder_, parts);
    EXPECT_FALSE(icon.empty()) << "convert could not make the icon's images";
    WriteBytes(PathOf("vendor.ico"), icon);
    return PathOf("vendor.ico");
  }

  // Builds setup.exe from the stub; false with *error when the builder refuses.
  bool Build(const json& manifest, std::string* error, const std::string& stub = "") {
    return BuildSetupFile(manifest, folder_, stub.empty() ? stubPath_ : stub, PathOf("setup.exe"), error);
  }

  // The built file's program image (before the package) and, through the loader, its
  // uninstaller image.
  void Images(Bytes* program, Bytes* uninstaller) {
    Bytes file = ReadBytes(PathOf("setup.exe"));
    size_t at = SignatureAt(file);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(U32At(file, U32At(file, 60) + 24 + 64), IndependentChecksum(file)) << "the whole file's checksum";
    *program = Bytes(file.begin(), file.begin() + at);
    SetSource(PathOf("setup.exe"));
    ASSERT_TRUE(LoadPackage());
    ASSERT_NE(g_package.uninstallerImage, nullptr);
    *uninstaller = Bytes(g_package.uninstallerImage, g_package.uninstallerImage + g_package.uninstallerImageSize);
    EXPECT_EQ(U32At(*uninstaller, U32At(*uninstaller, 60) + 24 + 64), IndependentChecksum(*uninstaller));
  }

  std::string stubPath_;
  Bytes stub_, uninstaller_;
};

std::vector<Resource> Resources(const Bytes& image) {
  std::vector<Resource> resources;
  std::string error;
  EXPECT_TRUE(ReadResources(image, &resources, &error)) << error;
  return resources;
}

bool IsIconOrVersion(const Resource& r) {
  return r.type.text.empty() &&
         (r.type.id == ResourceTypeIcon || r.type.id == ResourceTypeIconGroup || r.type.id == ResourceTypeVersion);
}

// Every resource but the icons and the version as the original program has it, byte for byte.
void ExpectOtherResourcesKept(const Bytes& original, const Bytes& rewritten) {
  std::vector<Resource> before = Resources(original), after = Resources(rewritten);
  std::vector<const Resource*> kept;
  for (const Resource& r : after)
    if (!IsIconOrVersion(r)) kept.push_back(&r);
  size_t index = 0;
  for (const Resource& r : before) {
    if (IsIconOrVersion(r)) continue;
    ASSERT_LT(index, kept.size());
    const Resource& k = *kept[index++];
    SCOPED_TRACE("type " + std::to_string(r.type.id) + " name " + std::to_string(r.name.id));
    EXPECT_EQ(k.type.id, r.type.id);
    EXPECT_EQ(k.type.text, r.type.text);
    EXPECT_EQ(k.name.id, r.name.id);
    EXPECT_EQ(k.name.text, r.name.text);
    EXPECT_EQ(k.language, r.language);
    EXPECT_EQ(k.codePage, r.codePage);
    EXPECT_EQ(k.data, r.data);
  }
  EXPECT_EQ(index, kept.size());
}

VersionInfo VersionOf(const Bytes& image) {
  std::vector<Resource> resources = Resources(image);
  const Resource* version = FindResource(resources, ResourceTypeVersion);
  VersionInfo info;
  std::string error;
  EXPECT_NE(version, nullptr);
  if (version) EXPECT_TRUE(DecodeVersionInfo(version->data, &info, &error)) << error;
  return info;
}

// The images of icon group 800 in the group's order.
std::vector<Bytes> IconImages(const Bytes& image, std::vector<uint8_t>* widths) {
  std::vector<Resource> resources = Resources(image);
  ResourceName group;
  group.id = 800;
  const Resource* found = FindResource(resources, ResourceTypeIconGroup, &group);
  std::vector<Bytes> images;
  EXPECT_NE(found, nullptr);
  if (!found) return images;
  const Bytes& g = found->data;
  for (uint32_t i = 0; i < U16At(g, 4); ++i) {
    widths->push_back(g[6 + 14 * i]);
    ResourceName name;
    name.id = (uint16_t)U16At(g, 6 + 14 * i + 12);
    const Resource* data = FindResource(resources, ResourceTypeIcon, &name);
    images.push_back(data ? data->data : Bytes());
    EXPECT_EQ(data ? data->data.size() : 0, U32At(g, 6 + 14 * i + 8)) << "the group's size of image " << i;
  }
  return images;
}

}  // namespace

TEST_F(ProgramIdentityTest, TheVendorsIconInEverySizeReplacesOursAndNothingElse) {
  const struct {
    const char* label;
    std::vector<IconPart> parts;
  } cases[] = {
      {"one image", {{32, "#C81E1E", false}}},
      {"several sizes", {{16, "#00C800", false}, {32, "#C81E1E", false}, {48, "#1E1EC8", false}}},
      {"a PNG image of 256", {{16, "#00C800", false}, {32, "#C81E1E", false}, {256, "#FF00FF", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes icon = ReadBytes(MakeIcon(c.parts));
    json manifest = {{"product", "Icon Test"}, {"backgrounds", json::array()}, {"icon", "vendor.ico"}};
    std::string error;
    ASSERT_TRUE(Build(manifest, &error)) << error;
    Bytes program, uninstaller;
    Images(&program, &uninstaller);
    for (const auto& [image, original] :
         {std::make_pair(&program, &stub_), std::make_pair(&uninstaller, &uninstaller_)}) {
      SCOPED_TRACE(image == &program ? "setup program" : "uninstaller");
      EXPECT_EQ(SignatureAt(*image), std::string::npos);
      ExpectHeadersFollowResources(*image);
      ExpectOtherResourcesKept(*original, *image);
      std::vector<uint8_t> widths;
      std::vector<Bytes> images = IconImages(*image, &widths);
      std::vector<IcoEntry> expected = IcoEntries(icon);
      ASSERT_EQ(images.size(), expected.size());
      for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(widths[i], expected[i].width) << i;
        EXPECT_EQ(images[i], expected[i].data) << i;
      }
      // Ours are gone: the icon resources are the vendor's images alone.
      size_t icons = 0;
      for (const Resource& r : Resources(*image)) icons += r.type.text.empty() && r.type.id == ResourceTypeIcon;
      EXPECT_EQ(icons, expected.size());
    }
    std::vector<uint8_t> widths;
    if (c.parts.back().png) EXPECT_EQ(memcmp(IconImages(program, &widths).back().data(), "\x89PNG", 4), 0);
  }
}

TEST_F(ProgramIdentityTest, VersionInformationFromTheManifestOrTheProductsName) {
  std::string longText(3000, 'x');
  for (size_t i = 0; i < longText.size(); i += 7) longText[i] = 'A' + i % 26;
  const struct {
    const char* label;
    json block;  // null: no versionInfo
    std::vector<std::pair<std::string, std::string>> strings;
    uint32_t versions[4];  // file MS and LS, product MS and LS
  } cases[] = {
      {"defaults", nullptr, {{"FileDescription", "Acme Widget"}, {"ProductName", "Acme Widget"}}, {0, 0, 0, 0}},
      {"every field",
       {{"productName", "Widget Pro"},
        {"productVersion", "2.5"},
        {"fileVersion", "2.5.1.7"},
        {"company", "Acme Société Anonyme"},
        {"description", "Widget Pro Setup"},
        {"copyright", "© 2027 Acme, 株式会社"}},
       {{"CompanyName", "Acme Société Anonyme"},
        {"FileDescription", "Widget Pro Setup"},
        {"FileVersion", "2.5.1.7"},
        {"LegalCopyright", "© 2027 Acme, 株式会社"},
        {"ProductName", "Widget Pro"},
        {"ProductVersion", "2.5"}},
       {0x00020005, 0x00010007, 0x00020005, 0}},
      {"one version stands for the other",
       {{"productVersion", "65535.0.1.65535"}},
       {{"FileDescription", "Acme Widget"},
        {"FileVersion", "65535.0.1.65535"},
        {"ProductName", "Acme Widget"},
        {"ProductVersion", "65535.0.1.65535"}},
       {0xFFFF0000, 0x0001FFFF, 0xFFFF0000, 0x0001FFFF}},
      {"long texts",
       {{"company", longText}, {"description", longText + "!"}, {"copyright", "\U0001F600 " + longText}},
       {{"CompanyName", longText},
        {"FileDescription", longText + "!"},
        {"LegalCopyright", "\U0001F600 " + longText},
        {"ProductName", "Acme Widget"}},
       {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json manifest = {{"product", "Acme Widget"}, {"backgrounds", json::array()}};
    if (!c.block.is_null()) manifest["versionInfo"] = c.block;
    std::string error;
    ASSERT_TRUE(Build(manifest, &error)) << error;
    Bytes program, uninstaller;
    Images(&program, &uninstaller);
    for (const Bytes* image : {&program, &uninstaller}) {
      SCOPED_TRACE(image == &program ? "setup program" : "uninstaller");
      ExpectHeadersFollowResources(*image);
      ExpectOtherResourcesKept(image == &program ? stub_ : uninstaller_, *image);
      VersionInfo info = VersionOf(*image);
      ASSERT_EQ(info.tables.size(), 1u);
      EXPECT_EQ(info.tables[0].language, 0x409);
      EXPECT_EQ(info.tables[0].codePage, 1200);
      EXPECT_EQ(info.tables[0].strings, c.strings);
      EXPECT_EQ(info.translations, std::vector<uint32_t>({0x04B00409}));
      EXPECT_EQ(info.fileVersionMS, c.versions[0]);
      EXPECT_EQ(info.fileVersionLS, c.versions[1]);
      EXPECT_EQ(info.productVersionMS, c.versions[2]);
      EXPECT_EQ(info.productVersionLS, c.versions[3]);
      EXPECT_EQ(info.type, 1u) << "an application, as the program said of itself";
      // Without an icon in the manifest the program keeps its own.
      std::vector<uint8_t> widths;
      EXPECT_EQ(IconImages(*image, &widths), IconImages(image == &program ? stub_ : uninstaller_, &widths));
    }
  }
}

TEST_F(ProgramIdentityTest, TheDumpPrintsTheVersionInformationOfBothPrograms) {
  MakeIcon({{16, "#00C800", false}, {256, "#FF00FF", true}});
  json manifest = {{"product", "Acme Widget"},
                   {"backgrounds", json::array()},
                   {"icon", "vendor.ico"},
                   {"versionInfo", {{"company", "Acme \"Quoted\""}, {"fileVersion", "3.1"}}}};
  std::string error, dump;
  ASSERT_TRUE(Build(manifest, &error)) << error;
  ASSERT_TRUE(DumpSetupFile(PathOf("setup.exe"), &dump, &error)) << error;
  const std::string identity =
      "version information: file version 3.1.0.0, product version 3.1.0.0\n"
      "    strings 040904B0:\n"
      "      CompanyName \"Acme \\\"Quoted\\\"\"\n"
      "      FileDescription \"Acme Widget\"\n"
      "      FileVersion \"3.1\"\n"
      "      ProductName \"Acme Widget\"\n"
      "      ProductVersion \"3.1\"\n"
      "    translation 0409, code page 1200\n"
      "  icon 800: 16x16 32-bit, 256x256 PNG\n";
  EXPECT_NE(dump.find("program image:\n  " + identity), std::string::npos) << dump;
  EXPECT_NE(dump.find(" bytes\n  " + identity + "data stream"), std::string::npos) << dump;
}

TEST_F(ProgramIdentityTest, ManifestMistakesNameTheFieldAndWriteNothing) {
  MakeIcon({{32, "#C81E1E", false}});
  Bytes icon = ReadBytes(PathOf("vendor.ico"));
  Bytes cursor = icon;
  cursor[2] = 2;
  WriteBytes(PathOf("cursor.ico"), cursor);
  Bytes cut = icon;
  cut.resize(cut.size() - 1);
  WriteBytes(PathOf("cut.ico"), cut);
  Bytes jpeg = icon;
  memset(&jpeg[U32At(icon, 18)], 0xFF, 4);  // the image's header replaced
  WriteBytes(PathOf("jpeg.ico"), jpeg);
  WriteBytes(PathOf("empty.ico"), {0, 0, 1, 0, 0, 0});
  std::string tooLong(12000, 'w');
  const struct {
    const char* label;
    json manifest;
    const char* message;
  } cases[] = {
      {"missing icon", {{"icon", "absent.ico"}}, "icon: cannot read file \"absent.ico\""},
      {"cursor", {{"icon", "cursor.ico"}}, "icon: \"cursor.ico\": a cursor file, not an icon file"},
      {"not an icon", {{"icon", "readme.txt"}}, "icon: \"readme.txt\": not an icon file"},
      {"no image", {{"icon", "empty.ico"}}, "icon: \"empty.ico\": the icon file holds no image"},
      {"cut short", {{"icon", "cut.ico"}}, "icon: \"cut.ico\": image 1 of the icon file lies beyond its end"},
      {"unknown image", {{"icon", "jpeg.ico"}}, "image 1 of the icon file is neither a PNG image nor a bitmap"},
      {"version letters",
       {{"versionInfo", {{"fileVersion", "1.x"}}}},
       "versionInfo.fileVersion: \"1.x\" is not a version of the form 1.2.3.4"},
      {"five numbers", {{"versionInfo", {{"productVersion", "1.2.3.4.5"}}}}, "versionInfo.productVersion: "},
      {"number too large", {{"versionInfo", {{"fileVersion", "65536"}}}}, "versionInfo.fileVersion: "},
      {"empty number", {{"versionInfo", {{"fileVersion", "1..2"}}}}, "versionInfo.fileVersion: "},
      {"unknown field", {{"versionInfo", {{"trademark", "x"}}}}, "versionInfo.trademark: unknown field"},
      {"not a text", {{"versionInfo", {{"company", 7}}}}, "versionInfo.company: must be a text"},
      {"NUL", {{"versionInfo", {{"company", std::string("a\0b", 3)}}}}, "versionInfo.company: holds a NUL"},
      {"not UTF-8", {{"versionInfo", {{"company", "\xC3("}}}}, "versionInfo.company: is not UTF-8"},
      {"too long",
       {{"versionInfo", {{"company", tooLong}, {"description", tooLong}, {"copyright", tooLong}}}},
       "versionInfo: the version information takes more than the 65,535 bytes"},
  };
  WriteBytes(PathOf("readme.txt"), TextBytes("Read me."));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json manifest = c.manifest;
    manifest["product"] = "Mistakes";
    std::string error;
    EXPECT_FALSE(Build(manifest, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(PathOf("setup.exe")).empty()) << "nothing written";
  }
}

// A copy of the stub with one more section after the resources (its data at the file's end).
Bytes WithSectionAfterResources(const Bytes& stub) {
  Bytes image = stub;
  uint32_t pe = U32At(image, 60), optional = pe + 24;
  uint32_t sections = U16At(image, pe + 6), table = optional + U16At(image, pe + 20);
  uint32_t last = table + 40 * (sections - 1), added = table + 40 * sections;
  memcpy(&image[added], ".extra", 6);  // in the zeros after the table, within the headers
  SetU32At(&image, added + 8, 0x200);
  SetU32At(&image, added + 12, U32At(image, last + 12) + 0x10000);
  SetU32At(&image, added + 16, 0x200);
  SetU32At(&image, added + 20, (uint32_t)image.size());
  SetU32At(&image, added + 36, 0x40000040);
  image[pe + 6] = (uint8_t)(sections + 1);
  image.resize(image.size() + 0x200, 0);
  return image;
}

TEST_F(ProgramIdentityTest, ProgramsWhoseResourcesCannotBeRewrittenAreRefused) {
  Bytes signedStub = stub_;
  uint32_t directories = U32At(stub_, 60) + 24 + 96;
  SetU32At(&signedStub, directories + 8 * 4, (uint32_t)signedStub.size());
  SetU32At(&signedStub, directories + 8 * 4 + 4, 16);
  signedStub.resize(signedStub.size() + 16, 0);
  Bytes trailing = stub_;
  trailing.resize(trailing.size() + 512, 0x5A);
  Bytes noResources = stub_;
  SetU32At(&noResources, directories + 8 * 2, 0);
  const struct {
    const char* label;
    Bytes stub;
    const char* message;
  } cases[] = {
      {"a section after the resources", WithSectionAfterResources(stub_),
       "is not the program's last section (\".extra\" is)"},
      {"bytes after the resources", trailing, "512 bytes follow the resource section"},
      {"signed", signedStub, "the program is signed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(PathOf("stub.exe"), c.stub);
    std::string error;
    EXPECT_FALSE(Build({{"product", "Refused"}, {"backgrounds", json::array()}}, &error, PathOf("stub.exe")));
    EXPECT_NE(error.find("stub \"" + PathOf("stub.exe") + "\": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(PathOf("setup.exe")).empty()) << "nothing written";
    // The uninstaller image is held to the same rule.
    EXPECT_FALSE(Build(
        {{"product", "Refused"}, {"backgrounds", json::array()}, {"uninstallerImage", PathOf("stub.exe")}}, &error));
    EXPECT_NE(error.find("uninstallerImage: \"" + PathOf("stub.exe") + "\": "), std::string::npos) << error;
  }
  // A program without resources can take no identity the manifest names; without one named it
  // stays as it is.
  WriteBytes(PathOf("stub.exe"), noResources);
  std::string error;
  EXPECT_FALSE(Build({{"product", "Refused"}, {"backgrounds", json::array()}, {"versionInfo", {{"company", "C"}}}},
                     &error, PathOf("stub.exe")));
  EXPECT_NE(error.find("the program has no resource section"), std::string::npos) << error;
  EXPECT_TRUE(Build({{"product", "Kept"}, {"backgrounds", json::array()}}, &error, PathOf("stub.exe"))) << error;
}

TEST_F(ProgramIdentityTest, FilesThatAreNoProgramStayAsTheyAreUnlessTheManifestNamesAnIdentity) {
  Bytes standIn(3000, 'S');
  WriteBytes(PathOf("stand-in.exe"), standIn);
  WriteBytes(PathOf("uninstall.bin"), TextBytes("MZ but no program"));
  json manifest = {{"product", "Stand-in"}, {"backgrounds", json::array()}, {"uninstallerImage", "uninstall.bin"}};
  std::string error;
  ASSERT_TRUE(Build(manifest, &error, PathOf("stand-in.exe"))) << error;
  Bytes file = ReadBytes(PathOf("setup.exe"));
  EXPECT_TRUE(std::equal(standIn.begin(), standIn.end(), file.begin()));
  SetSource(PathOf("setup.exe"));
  ASSERT_TRUE(LoadPackage());
  EXPECT_EQ(Bytes(g_package.uninstallerImage, g_package.uninstallerImage + g_package.uninstallerImageSize),
            TextBytes("MZ but no program"));
  FreePackage();

  manifest["versionInfo"] = {{"company", "Acme"}};
  EXPECT_FALSE(Build(manifest, &error, PathOf("stand-in.exe")));
  EXPECT_NE(error.find("stub \"" + PathOf("stand-in.exe") +
                       "\": not a Windows program file, so the icon and version information cannot be written"),
            std::string::npos)
      << error;
  EXPECT_FALSE(Build(manifest, &error));
  EXPECT_NE(error.find("uninstallerImage: \"uninstall.bin\": not a Windows program file"), std::string::npos) << error;
}

TEST_F(ProgramIdentityTest, TheResourceSectionRoundTripsThroughItsWriter) {
  // Names and numbers at the type and name levels, several languages, data of odd lengths.
  std::vector<Resource> resources = Resources(stub_);
  auto named = [](const char* text) {
    ResourceName name;
    name.text = std::u16string(text, text + strlen(text));
    return name;
  };
  Resource custom;
  custom.type = named("TOVIKDATA");
  custom.name = named("second");
  custom.language = 0x407;
  custom.codePage = 1252;
  custom.data = TextBytes("odd");
  resources.push_back(custom);
  custom.name = named("First");
  custom.data = TextBytes("seven b");
  resources.push_back(custom);
  custom.language = 0x409;
  resources.push_back(custom);
  Bytes image;
  std::string error;
  ASSERT_TRUE(ReplaceResources(stub_, resources, &image, &error)) << error;
  ExpectHeadersFollowResources(image);
  EXPECT_EQ(U32At(image, U32At(image, 60) + 24 + 64), IndependentChecksum(image));
  std::vector<Resource> back = Resources(image);
  ASSERT_EQ(back.size(), resources.size());
  // Named types before numbered ones, names in their upper-case order, languages by number.
  EXPECT_EQ(back[0].type.text, named("TOVIKDATA").text);
  EXPECT_EQ(back[0].name.text, named("First").text);
  EXPECT_EQ(back[0].language, 0x407);
  EXPECT_EQ(back[1].language, 0x409);
  EXPECT_EQ(back[2].name.text, named("second").text);
  EXPECT_EQ(back[2].data, TextBytes("odd"));
  EXPECT_EQ(back[2].codePage, 1252u);
  // The application manifest is the build's file, byte for byte.
  const Resource* manifest = FindResource(back, 24);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->data, ReadBytes(WindowsBuild() + "/resources/setup.manifest"));
  // Written again from what was read, the section is the same.
  Bytes again;
  ASSERT_TRUE(ReplaceResources(image, back, &again, &error)) << error;
  EXPECT_EQ(again, image);
}
