// The uninstall data of a real quiet installation, read back from the installed uninstaller by
// the builder's reader: the file records (folder relative to the uninstaller's own folder, or a
// full folder outside it), the shortcut records, the uninstall block; and a second package that
// reuses the uninstaller appends a group of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;
using nlohmann::json;

namespace {

// The shortcut folders this test makes, removed before and after it.
struct ShortcutPlaces {
  // Asked from the system because the locations differ between users; initialised before the
  // constructor body, whose Remove needs them.
  std::string startMenu = ShellFolder("Start Menu"), programs = ShellFolder("Programs"),
              desktop = ShellFolder("Desktop");
  std::vector<std::string> Made() const {
    return {startMenu + "\\Tovik E2E", programs + "\\Tovik E2E Apps", desktop + "\\Tovik E2E App.lnk"};
  }
  // The error code form of remove_all keeps a failed removal from throwing, which matters because
  // the destructor calls this too.
  void Remove() const {
    std::error_code ignored;
    for (const std::string& place : Made()) std::filesystem::remove_all(ToUnixPath(place), ignored);
  }
  // Links left by an aborted run would let the existence checks pass without an installation
  // having made them.
  ShortcutPlaces() { Remove(); }
  ~ShortcutPlaces() { Remove(); }
};

// 602 bytes: the "MZ" signature and 600 pattern bytes that wrap at 256, so i = 37 gives 259 - 256
// = 3. The test only compares this image and never runs it.
Bytes ProgramImage() {
  Bytes image = {'M', 'Z'};
  for (int i = 0; i < 600; ++i) image.push_back((uint8_t)(i * 7));
  return image;
}

// Builds the expected payload by hand, independently of the manifest: a count of one, the root,
// then the key as a counted string.
Bytes RegistryKeysPayload(uint32_t root, const std::string& key) {
  Bytes payload;
  AppendU32(&payload, 1);
  AppendU32(&payload, root);
  AppendCountedString(&payload, key);
  return payload;
}

struct ExpectedFile {
  const char* directory;  // with "OTHER" standing for the folder outside the install folder
  const char* name;
  uint8_t options;
};

// The size is asserted first because the loop indexes both lists together. A fatal failure here
// leaves only this helper; the calling test goes on.
void ExpectFiles(const std::vector<UninstallFileRecord>& files, const std::vector<ExpectedFile>& expected,
                 const std::string& other) {
  ASSERT_EQ(files.size(), expected.size());
  for (size_t i = 0; i < files.size(); ++i) {
    // Wrapping the literal in std::string compares the text; two plain char pointers would compare
    // addresses.
    std::string directory = expected[i].directory == std::string("OTHER") ? other : expected[i].directory;
    EXPECT_EQ(files[i].directory, directory) << "record " << i;
    EXPECT_EQ(files[i].name, expected[i].name) << "record " << i;
    EXPECT_EQ(files[i].options, expected[i].options) << "record " << i;
  }
}

// Uses EXPECT because gtest's fatal assertions need a function returning void. The log is a bare
// file name, looked for in dir after the run.
RunResult QuietInstall(const std::string& dir, const std::string& setupName, const Bytes& package,
                       const std::string& installDir, const std::string& log) {
  std::string setup = dir + "\\" + setupName;
  EXPECT_TRUE(WriteSetupFile(setup, package));
  RunResult run = RunWindows(setup, "/Q /I \"" + installDir + "\" /L " + log, dir);
  Bytes logBytes = ReadBytes(ToUnixPath(dir + "\\" + log));
  // The log travels with the output, so each later assertion that prints run.output also shows
  // what setup did.
  run.output += "\nlog:\n" + std::string(logBytes.begin(), logBytes.end());
  return run;
}

}  // namespace

TEST(BuilderInstalledUninstaller, RecordsOfARealInstallationAndOfAReusingOne) {
  std::string dir = FreshFolder("installed_uninstaller");
  std::string app = dir + "\\app", other = dir + "\\other";
  // Declared before the first installation, so its destructor clears the shortcuts even when an
  // ASSERT ends the test early.
  ShortcutPlaces places;
  std::string imagePath = ToUnixPath(dir + "\\image.bin");
  Bytes image = ProgramImage();
  ASSERT_TRUE(WriteBytes(imagePath, image));

  // Each entry covers one case: a file with two menu folders and a desktop link, plain and
  // NeverRemove folders, a file compared with the existing one, a NeverRemove file with a
  // shortcut, and a shared file outside the install folder.
  json first = {
      {"product", "Tovik E2E Uninstaller"},
      {"backgrounds", json::array()},
      {"uninstallerImage", imagePath},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        {{"text", "app"},
         {"name", "app.exe"},
         {"menuFolders", "#Start Menu#\\Tovik E2E\\Tools;Tovik E2E Apps"},
         {"menuShortcutName", "App.lnk"},
         {"desktopShortcutName", "Tovik E2E App.lnk"}},
        {{"directory", "logs"}},
        {{"text", "table"}, {"name", "data\\table.bin"}, {"flags", "AlwaysCompareExisting"}},
        {{"text", "keep"},
         {"name", "keep.cfg"},
         {"flags", "NeverRemove"},
         {"menuFolders", "Tovik E2E Apps"},
         {"menuShortcutName", "Keep.lnk"}},
        {{"directory", "cache"}, {"flags", "NeverRemove"}},
        {{"text", "outside"},
         {"name", "outside.txt"},
         {"destinationKind", "CustomFolder"},
         {"customFolder", other},
         {"flags", {"SharedCount", "AlwaysCompareExisting"}}}}},
      {"uninstallBlock",
       {{{"id", 4666}, {"hex", "01 02 03 04 05 06 07 08 09 0A 0B 0C"}},
        {{"id", UninstallRegistryKeys},
         {"registryKeys", {{{"root", "HKEY_CURRENT_USER"}, {"key", "Software\\Tovik E2E Uninstaller"}}}}}}},
  };
  RunResult run = QuietInstall(dir, "first.exe", PackageOf(first), app, "first.log");
  ASSERT_TRUE(run.finished) << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;

  std::string uninstaller = ToUnixPath(app + "\\uninstall.exe");
  Bytes afterFirst = ReadBytes(uninstaller);
  std::vector<UninstallGroup> groups;
  std::string error;
  ASSERT_TRUE(ParseUninstallData(afterFirst, &groups, &error)) << error << run.output;
  ASSERT_EQ(groups.size(), 1u);
  const UninstallGroup& group = groups[0];

  // The program image, then the entry's data, whose end marker the first group overwrote.
  EXPECT_EQ(group.offset, image.size());
  // The records must follow the program image without altering any of its bytes.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), afterFirst.begin()));

  // Neither the uninstaller itself nor the NeverRemove file; the NeverRemove folder is recorded.
  const std::vector<ExpectedFile> firstFiles = {
      {".", "app.exe", 0},
      {".\\logs", "", 0},
      {".\\data", "table.bin", UninstallOptions::CompareExisting},
      {".\\cache", "", 0},
      {"OTHER", "outside.txt", UninstallOptions::SharedFile | UninstallOptions::CompareExisting},
  };
  // The records are expected in manifest order, so moving an entry there means moving its line in
  // firstFiles too.
  ExpectFiles(group.files, firstFiles, other);

  // The NeverRemove file's shortcut is made but not recorded.
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(places.programs + "\\Tovik E2E Apps\\Keep.lnk")));
  ASSERT_TRUE(group.hasShortcutList);
  // Depth counts the backslashes below the special folder: the sub-folder of the first link has
  // two levels and so one backslash, while "Tovik E2E Apps" and the bare desktop have none.
  const struct {
    uint8_t depth;
    std::string linkFolder;
    const char* fileName;
  } shortcuts[] = {{1, places.startMenu + "\\Tovik E2E\\Tools", "App.lnk"},
                   {0, places.programs + "\\Tovik E2E Apps", "App.lnk"},
                   {0, places.desktop, "Tovik E2E App.lnk"}};
  // Three links come from one entry, two from its ";"-separated menu folders and one from the
  // desktop name; the list must also keep that order.
  ASSERT_EQ(group.shortcuts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(group.shortcuts[i].depth, shortcuts[i].depth) << i;
    EXPECT_EQ(group.shortcuts[i].linkFolder, shortcuts[i].linkFolder) << i;
    // Empty means that no differing folder was recorded for the stored link.
    EXPECT_EQ(group.shortcuts[i].savedFolder, "") << i;
    EXPECT_EQ(group.shortcuts[i].fileName, shortcuts[i].fileName) << i;
    EXPECT_TRUE(FileExistsOnHost(ToUnixPath(shortcuts[i].linkFolder + "\\" + shortcuts[i].fileName))) << i;
  }

  // The block, byte for byte, and the builder's product chunk after it.
  ASSERT_EQ(group.block.size(), 3u);
  // The manifest gives two chunks, so the third, at index 2, is the one the builder added.
  EXPECT_EQ(group.block[2].header.id, UninstallProductChunk);
  EXPECT_EQ(group.block[0].header.id, 4666);
  EXPECT_EQ(group.block[0].payload, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(group.block[1].header.id, UninstallRegistryKeys);
  EXPECT_EQ(group.block[1].header.kind, 0);
  // 0x80000001 is the value of HKEY_CURRENT_USER, the root that the manifest gives by name.
  EXPECT_EQ(group.block[1].payload, RegistryKeysPayload(0x80000001, "Software\\Tovik E2E Uninstaller"));

  std::string dump;
  ASSERT_TRUE(DumpUninstallData(uninstaller, &dump, &error)) << error;
  EXPECT_NE(dump.find("then 1 group\n"), std::string::npos) << dump;
  // The four backslashes in this literal are two in the dump, which prints the single one of the
  // path escaped.
  EXPECT_NE(dump.find("directory \".\\\\data\" name \"table.bin\" options CompareExisting\n"), std::string::npos)
      << dump;

  // A second package into the same folder reuses the uninstaller: one more group, appended.
  json second = {
      {"product", "Tovik E2E Uninstaller Extra"},
      {"backgrounds", json::array()},
      {"uninstallerImage", imagePath},
      {"settings", {{"flags", "ReuseUninstaller"}}},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        {{"text", "second"}, {"name", "extra\\second.txt"}}}},
      {"uninstallBlock", {{{"id", 4666}, {"hex", "AA BB"}}}},
  };
  run = QuietInstall(dir, "second.exe", PackageOf(second), app, "second.log");
  ASSERT_TRUE(run.finished) << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;

  Bytes afterSecond = ReadBytes(uninstaller);
  // A longer file also guarantees that the comparison below stays inside afterSecond.
  ASSERT_GT(afterSecond.size(), afterFirst.size());
  // Everything before the first installation's end marker stays as it was.
  EXPECT_TRUE(std::equal(afterFirst.begin(), afterFirst.end() - 8, afterSecond.begin()));
  // The marker must again be the last 8 bytes, now behind the second group.
  EXPECT_EQ(memcmp(&afterSecond[afterSecond.size() - 8], &UninstallEndMarker, 8), 0);

  ASSERT_TRUE(ParseUninstallData(afterSecond, &groups, &error)) << error << run.output;
  // The vector still held the first result, so a count of two also shows that parsing replaces its
  // content; adding to it would give three.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].offset, image.size());
  // The first group is checked again, because appending must leave its records readable and
  // unchanged.
  ExpectFiles(groups[0].files, firstFiles, other);
  EXPECT_EQ(groups[0].shortcuts.size(), 3u);
  EXPECT_EQ(groups[0].block.size(), 3u);
  // The new group starts where the first end marker stood, 8 bytes before the old end of the file,
  // so it overwrites that marker.
  EXPECT_EQ(groups[1].offset, afterFirst.size() - 8);
  // The folder part of "extra\second.txt" moves into the directory, relative to the uninstaller's
  // folder. The reused uninstaller itself gets no record.
  ExpectFiles(groups[1].files, {{".\\extra", "second.txt", 0}}, other);
  // No entry of the second package names a shortcut, so its group must lack the list altogether,
  // not hold an empty one.
  EXPECT_FALSE(groups[1].hasShortcutList);
  // One chunk from the manifest and one more after it, as in the first group.
  ASSERT_EQ(groups[1].block.size(), 2u);
  EXPECT_EQ(groups[1].block[0].payload, Bytes({0xAA, 0xBB}));
}
