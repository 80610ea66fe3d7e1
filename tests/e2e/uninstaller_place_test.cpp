// The uninstaller runs only from the place the installation put it: its relative records count
// from its own folder, so a copy elsewhere, or the install folder moved, would remove the files of
// the same names there. The installer records the uninstaller's path in every group; the data of
// an older installer, without that record, has only the uninstall entry to tell.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/uninstaller_support.h"
#include "uninstaller/uninstall_data.h"

using namespace e2e;
using nlohmann::json;

namespace {

const char EntryKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

json PlacedProduct(const std::string& name, bool entry, const std::string& uninstallerName = "uninstall.exe") {
  return {{"product", name},
          {"backgrounds", json::array()},
          {"uninstallerImage", UninstallerImage()},
          {"settings", {{"flags", entry ? json{"CreateUninstallEntry"} : json::array()}}},
          {"files", {{{"uninstaller", true}, {"name", uninstallerName}}, {{"text", "a"}, {"name", "a.txt"}}}}};
}

// The installed uninstaller as an older installer left it: without the path chunk.
Bytes WithoutPathChunk(const Bytes& file) {
  static UninstallData data;
  uint32_t program = ProgramImageLength(file.data(), (uint32_t)file.size());
  EXPECT_EQ(ParseUninstallData(file.data(), (uint32_t)file.size(), program, FirstCandidateOnly, &data, nullptr), 0);
  EXPECT_EQ(data.groupCount, 1);
  const UninstallGroupIndex& group = data.groups[0];
  EXPECT_TRUE(group.hasUninstallerPath);
  size_t text = (size_t)((const uint8_t*)group.uninstallerPath.text - file.data());
  Bytes old(file.begin(), file.begin() + (text - 2 - sizeof(ChunkHeader)));
  old.insert(old.end(), file.begin() + text + group.uninstallerPath.length, file.end());
  return old;
}

bool Exists(const std::string& windowsPath) { return FileExistsOnHost(ToUnixPath(windowsPath)); }

}  // namespace

TEST(UninstallerPlace, ACopyOrAMovedFolderRefusesAlsoWithoutAnEntry) {
  std::string dir = FreshFolder("uninstaller_place");
  std::string app = dir + "\\app", elsewhere = dir + "\\elsewhere", moved = dir + "\\moved";
  RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(PlacedProduct("Tovik Placed", false)), app);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string uninstaller = app + "\\uninstall.exe";
  Bytes installed = ReadBytes(ToUnixPath(uninstaller));
  ASSERT_FALSE(RunReg("query " + Quoted(std::string(EntryKey) + "Tovik Placed")));

  // A copy beside a file of the recorded name.
  ASSERT_TRUE(PlaceFile(elsewhere + "\\uninstall.exe", installed));
  ASSERT_TRUE(PlaceFile(elsewhere + "\\a.txt", Bytes{'e'}));
  run = RunUninstaller(elsewhere + "\\uninstall.exe", "/Q", dir, "copy.log");
  EXPECT_EQ(run.exitCode, 1603) << run.output;
  EXPECT_NE(run.output.find("group 1: its data names the uninstaller " + uninstaller + ", not this copy"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(Exists(elsewhere + "\\a.txt"));

  // The whole install folder moved.
  std::filesystem::rename(ToUnixPath(app), ToUnixPath(moved));
  run = RunUninstaller(moved + "\\uninstall.exe", "/Q", dir, "moved.log");
  EXPECT_EQ(run.exitCode, 1603) << run.output;
  EXPECT_NE(run.output.find("names the uninstaller " + uninstaller), std::string::npos) << run.output;
  EXPECT_TRUE(Exists(moved + "\\a.txt"));
  EXPECT_TRUE(Exists(moved + "\\uninstall.exe"));

  // Back in its place, under another spelling of the same path, it removes the installation.
  std::filesystem::rename(ToUnixPath(moved), ToUnixPath(app));
  std::string spelled = dir + "\\APP\\Uninstall.EXE";
  run = RunUninstaller(spelled, "/Q", dir, "placed.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(Exists(app + "\\a.txt"));
  EXPECT_TRUE(GoneSoon(app)) << run.output;
}

TEST(UninstallerPlace, DataOfAnOlderInstallerHasOnlyTheEntryToTell) {
  const struct {
    const char* label;
    bool entry;
    const char* uninstallerName;
    bool copy;           // run a copy in another folder
    long exitCode;
    const char* reason;  // in the log, when refused
  } cases[] = {
      {"an entry names this program", true, "uninstall.exe", false, 0, nullptr},
      {"an entry names the original", true, "uninstall.exe", true, 1603,
       "its uninstall entry names the uninstaller"},
      {"no entry, relative records", false, "uninstall.exe", false, 1603,
       "its records are relative to the uninstaller's folder, but neither the data nor an uninstall entry says "
       "where the uninstaller was installed"},
      {"no entry, full paths only", false, "bin\\uninstall.exe", false, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string dir = FreshFolder("uninstaller_place_older");
    std::string app = dir + "\\app", elsewhere = dir + "\\elsewhere";
    std::string name = std::string("Tovik Older ") + (c.entry ? "Entry" : "Bare");
    RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(PlacedProduct(name, c.entry, c.uninstallerName)), app);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string uninstaller = app + "\\" + c.uninstallerName;
    Bytes older = WithoutPathChunk(ReadBytes(ToUnixPath(uninstaller)));
    ASSERT_TRUE(WriteBytes(ToUnixPath(uninstaller), older));
    std::string runs = uninstaller;
    if (c.copy) {
      runs = elsewhere + "\\uninstall.exe";
      ASSERT_TRUE(PlaceFile(runs, older));
      ASSERT_TRUE(PlaceFile(elsewhere + "\\a.txt", Bytes{'e'}));
    }
    run = RunUninstaller(runs, "/Q", dir);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.reason) {
      EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
      EXPECT_TRUE(Exists(app + "\\a.txt"));
      if (c.copy) EXPECT_TRUE(Exists(elsewhere + "\\a.txt"));
    } else {
      EXPECT_FALSE(Exists(app + "\\a.txt")) << run.output;
      EXPECT_TRUE(GoneSoon(uninstaller)) << run.output;
    }
    RunReg("delete " + Quoted(std::string(EntryKey) + name) + " /f");
  }
}
