// The uninstaller against real installations: after the demo and a package that uses every kind
// of record are installed and removed again with /Q, the prefix is as it was, except for what must
// stay (a shared file others still count, a NeverRemove file, a file the user put in the install
// folder). Two products on one reused uninstaller both go, newest first.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/uninstaller_support.h"

using namespace e2e;
using nlohmann::json;

namespace {

const char SharedDlls[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char NtFonts[] = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool KeyExists(const std::string& key) { return RunReg("query " + Quoted(key)); }

// The package that uses every record kind (relative file names count from host folder files).
json EveryRecordManifest(const std::string& files) {
  return {
      {"product", "Tovik Round Trip"},
      {"backgrounds", json::array()},
      {"uninstallerImage", UninstallerImage()},
      {"settings",
       {{"flags", {"CreateUninstallEntry", "RememberDirInRegistry", "RememberDirInIni"}},
        {"dirRegRoot", "HKEY_CURRENT_USER"},
        {"dirRegKey", "Software\\Tovik Round Trip"},
        {"dirRegValue", "InstallDir"},
        {"dirIniFile", "tovik_round_trip.ini"},
        {"dirIniSection", "Tovik Round Trip"},
        {"dirIniKey", "Dir"}}},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        {{"text", "app"},
         {"name", "app.exe"},
         {"menuFolders", "#Start Menu#\\Tovik Round Trip\\Tools"},
         {"menuShortcutName", "App.lnk"},
         {"desktopShortcutName", "Tovik Round Trip.lnk"}},
        {{"directory", "data"}},
        {{"directory", "data\\deep"}},
        {{"text", "table"}, {"name", "data\\deep\\table.bin"}, {"options", "ReadOnly"}},
        {{"text", "kept by others"}, {"name", "tovik_rt_shared.dll"}, {"destinationKind", "SharedFile"},
         {"flags", "SharedCount"}},
        {{"text", "only ours"}, {"name", "tovik_rt_single.dll"}, {"destinationKind", "SharedFile"},
         {"flags", "SharedCount"}},
        {{"source", files + "/tovik_rt.ttf"}, {"name", "tovik_rt.ttf"}, {"destinationKind", "Fonts"}},
        {{"source", E2eLibrary("uninstaller_server")}, {"name", "server.dll"}, {"flags", "Component"}},
        {{"text", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tovik Round Trip Vendor]\r\n\"Added\"=\"yes\"\r\n"},
         {"name", "vendor.reg"},
         {"flags", "Component"},
         {"options", "RegistryFile"}},
        {{"text", "settings of the user"}, {"name", "keep.cfg"}, {"flags", "NeverRemove"}}}},
      {"uninstallBlock",
       {{{"id", UninstallRegistryKeys},
         {"registryKeys",
          {{{"root", "HKEY_CURRENT_USER"}, {"key", "Software\\Tovik Round Trip Vendor"}}}}}}},
  };
}

}  // namespace

TEST(UninstallerRoundTrip, DemoAndEveryRecordKindLeaveThePrefixAsItWas) {
  std::string dir = FreshFolder("uninstaller_round_trip");
  std::string app = dir + "\\app", demo = dir + "\\demo";
  std::string files = ToUnixPath(dir);
  ASSERT_TRUE(WriteBytes(files + "/tovik_rt.ttf", FontFile("Tovik Round Trip Font")));
  // An earlier product installed the shared file and counts 2 users; the user keeps a file of
  // their own in the install folder.
  std::string shared = "C:\\windows\\system32\\tovik_rt_shared.dll";
  std::string sharedText = "kept by others";
  ASSERT_TRUE(WriteBytes(ToUnixPath(shared), Bytes(sharedText.begin(), sharedText.end())));
  ASSERT_TRUE(RunReg("add " + Quoted(SharedDlls) + " /v " + Quoted(shared) + " /t REG_DWORD /d 2 /f"));
  ASSERT_TRUE(PlaceFile(app + "\\mine.txt", Bytes{'m'}));
  // The user's uninstall entries live under a key that exists on every real system.
  ASSERT_TRUE(RunReg("add " + Quoted(std::string("HKCU\\") + UninstallKey + "x") + " /f"));
  ASSERT_TRUE(RunReg("delete " + Quoted(std::string("HKCU\\") + UninstallKey + "x") + " /f"));

  // The traces of a demo that another test installed before go first: the demo installed here
  // writes the same entry, keys and shortcuts.
  for (const std::string& key : {std::string("HKCU\\") + UninstallKey + "Tovik Demo",
                                 std::string("HKLM\\") + UninstallKey + "Tovik Demo",
                                 std::string("HKCU\\Software\\Tovik Demo")})
    RunReg("delete " + Quoted(key) + " /f");
  std::filesystem::remove_all(ToUnixPath(ShellFolder("Programs") + "\\Tovik Demo"));
  std::filesystem::remove(ToUnixPath(ShellFolder("Desktop") + "\\Tovik Demo Read Me.lnk"));

  PrefixSnapshot before = TakeSnapshot(dir, {});

  json demoManifest = json::parse(ReadBytes(SourceDir() + "/examples/demo/manifest.json"));
  demoManifest["uninstallerImage"] = UninstallerImage();
  BuiltPackage demoPackage;
  std::string error;
  ASSERT_TRUE(BuildPackage(demoManifest, SourceDir() + "/examples/demo", &demoPackage, &error)) << error;
  RunResult run = InstallQuietly(dir, "demo.exe", demoPackage.package, demo);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = InstallQuietly(dir, "every.exe", PackageOf(EveryRecordManifest(files)), app);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // What the installation did, seen before it is undone.
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(SharedDlls, shared, &value));
  EXPECT_EQ(value, "0x3");
  ASSERT_TRUE(ReadRegistryValue(NtFonts, "Tovik Round Trip Font (TrueType)", &value)) << run.output;
  EXPECT_TRUE(ReadRegistryValue("HKCU\\Software\\Tovik Uninstaller Server", "Registered", &value)) << run.output;
  EXPECT_TRUE(KeyExists("HKCU\\Software\\Tovik Round Trip Vendor")) << run.output;
  std::string startMenu = ShellFolder("Start Menu");
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(startMenu + "\\Tovik Round Trip\\Tools\\App.lnk")));

  run = RunUninstaller(app + "\\uninstall.exe", "/Q", dir, "every_uninstall.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(GoneSoon(app + "\\uninstall.exe")) << run.output;
  run = RunUninstaller(demo + "\\uninstall.exe", "/Q", dir, "demo_uninstall.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(GoneSoon(demo + "\\uninstall.exe")) << run.output;
  EXPECT_TRUE(PollUntil([&] { return !FileExistsOnHost(ToUnixPath(demo)); }, 30)) << "the demo's folder stays";

  // The count is back to 2 and the shared file kept; the NeverRemove file and the user's file
  // stay. Nothing else differs from the snapshot: the test's own files aside.
  ASSERT_TRUE(ReadRegistryValue(SharedDlls, shared, &value));
  EXPECT_EQ(value, "0x2");
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(shared)));
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\keep.cfg")));
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\mine.txt")));
  std::string prefixDir = ToUnixPath(dir).substr(DriveC().size());
  PrefixSnapshot after = TakeSnapshot(dir, {});
  for (PrefixSnapshot* s : {&before, &after})
    for (auto it = s->files.begin(); it != s->files.end();)
      it = it->first.rfind(prefixDir, 0) == 0 && it->first.find("/app/") == std::string::npos ? s->files.erase(it)
                                                                                             : std::next(it);
  after.files.erase(prefixDir + "/app/keep.cfg");
  EXPECT_EQ(Differences(before, after), "");

  RunReg("delete " + Quoted(SharedDlls) + " /v " + Quoted(shared) + " /f");
  std::filesystem::remove(ToUnixPath(shared));
}

TEST(UninstallerRoundTrip, TwoProductsOnOneUninstallerGoNewestFirst) {
  std::string dir = FreshFolder("uninstaller_two_products");
  std::string app = dir + "\\app";
  auto product = [](const std::string& name, const json& flags) {
    return json{{"product", name},
                {"backgrounds", json::array()},
                {"uninstallerImage", UninstallerImage()},
                {"settings",
                 {{"flags", flags},
                  {"dirRegRoot", "HKEY_CURRENT_USER"},
                  {"dirRegKey", "Software\\" + name},
                  {"dirRegValue", "InstallDir"}}},
                {"files",
                 {{{"uninstaller", true}, {"name", "uninstall.exe"}},
                  {{"text", name}, {"name", name + ".txt"}, {"menuFolders", name}, {"menuShortcutName", "Read.lnk"}}}}};
  };
  RunResult run = InstallQuietly(dir, "first.exe",
                                 PackageOf(product("Tovik First", {"CreateUninstallEntry", "RememberDirInRegistry"})),
                                 app);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = InstallQuietly(
      dir, "second.exe",
      PackageOf(product("Tovik Second", {"CreateUninstallEntry", "RememberDirInRegistry", "ReuseUninstaller"})), app);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* name : {"Tovik First", "Tovik Second"}) {
    std::string value;
    ASSERT_TRUE(ReadRegistryValue(std::string("HKCU\\") + UninstallKey + name, "UninstallString", &value)) << name;
    EXPECT_EQ(value, app + "\\uninstall.exe");
  }

  run = RunUninstaller(app + "\\uninstall.exe", "/Q", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_LT(run.output.find("Tovik Second.txt"), run.output.find("Tovik First.txt")) << run.output;
  for (const char* name : {"Tovik First", "Tovik Second"}) {
    EXPECT_FALSE(KeyExists(std::string("HKCU\\") + UninstallKey + name)) << name;
    EXPECT_FALSE(KeyExists(std::string("HKCU\\Software\\") + name)) << name;
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(ShellFolder("Programs") + "\\" + name))) << name;
  }
  EXPECT_TRUE(GoneSoon(app)) << run.output;
}

TEST(UninstallerRoundTrip, ShortcutFoldersGoOnlyWhenEmptyAndNeverASpecialFolder) {
  std::string dir = FreshFolder("uninstaller_shortcut_folders");
  std::string app = dir + "\\app";
  std::string programs = ShellFolder("Programs"), startMenu = ShellFolder("Start Menu"),
              desktop = ShellFolder("Desktop");
  json manifest = {
      {"product", "Tovik Shortcut Folders"},
      {"backgrounds", json::array()},
      {"uninstallerImage", UninstallerImage()},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        // Two levels below the Start menu (depth 1), one with a file of the user's beside it,
        // straight in Programs (depth 0, the special folder itself), and on the desktop.
        {{"text", "a"},
         {"name", "a.txt"},
         {"menuFolders", "#Start Menu#\\Tovik SF\\Tools;#Start Menu#\\Tovik SF Kept\\Tools;"},
         {"menuShortcutName", "A.lnk"},
         {"desktopShortcutName", "Tovik SF.lnk"}},
        {{"text", "b"}, {"name", "b.txt"}, {"menuShortcutName", "Tovik SF B.lnk"}}}}};
  RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(manifest), app);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string usersFile = startMenu + "\\Tovik SF Kept\\notes.txt";
  ASSERT_TRUE(WriteBytes(ToUnixPath(usersFile), Bytes{'n'}));

  run = RunUninstaller(app + "\\uninstall.exe", "/Q", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(startMenu + "\\Tovik SF"))) << run.output;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(startMenu + "\\Tovik SF Kept\\Tools"))) << run.output;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(usersFile))) << run.output;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(programs + "\\Tovik SF B.lnk"))) << run.output;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(desktop + "\\Tovik SF.lnk"))) << run.output;
  for (const std::string& special : {programs, startMenu, desktop})
    EXPECT_TRUE(FileExistsOnHost(ToUnixPath(special))) << special;
  std::filesystem::remove_all(ToUnixPath(startMenu + "\\Tovik SF Kept"));
}
