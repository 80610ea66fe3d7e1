// The record rules through the real programs: the remembered folder's INI file in each form the
// installer writes (#Windows#\, #System#\, a bare name) is found again and removed; data naming a
// system key, a system file as a shortcut, a system value as the remembered folder or a drive
// through an administrative share removes nothing and says which record; and the installer
// installs nothing into such a share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/uninstaller_support.h"
#include "uninstaller/uninstall_data.h"

using namespace e2e;
using nlohmann::json;

namespace {

json IniProduct(const std::string& name, const std::string& iniFile) {
  return {{"product", name},
          {"backgrounds", json::array()},
          {"uninstallerImage", UninstallerImage()},
          {"settings",
           {{"flags", {"CreateUninstallEntry", "RememberDirInIni"}},
            {"dirIniFile", iniFile},
            {"dirIniSection", name},
            {"dirIniKey", "Dir"}}},
          {"files", {{{"uninstaller", true}, {"name", "uninstall.exe"}}, {{"text", "a"}, {"name", "a.txt"}}}}};
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(UninstallerRecordRules, TheRememberedIniFileInEachFormGoesAgain) {
  std::string dir = FreshFolder("uninstaller_ini_forms");
  const struct {
    const char* form;
    const char* path;  // where the installer writes it
    const char* before;  // the file's text before the installation, when it exists
  } cases[] = {
      {"#Windows#\\tovik_ini_a.ini", "C:\\windows\\tovik_ini_a.ini", nullptr},
      {"#System#\\tovik_ini_b.ini", "C:\\windows\\system32\\tovik_ini_b.ini", nullptr},
      {"tovik_ini_c.ini", "C:\\windows\\tovik_ini_c.ini", nullptr},
      {"#Windows#\\tovik_ini_d.ini", "C:\\windows\\tovik_ini_d.ini", "[Other]\r\nKept=1\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::string unixPath = ToUnixPath(c.path);
    std::filesystem::remove(unixPath);
    if (c.before) ASSERT_TRUE(WriteBytes(unixPath, Bytes(c.before, c.before + strlen(c.before))));
    std::string app = dir + "\\app" + std::to_string(++n);
    RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(IniProduct("Tovik Ini", c.form)), app);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(Text(ReadBytes(unixPath)).find("Dir=" + app), std::string::npos) << run.output;

    run = RunUninstaller(app + "\\uninstall.exe", "/Q", dir);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    if (c.before) {
      std::string after = Text(ReadBytes(unixPath));
      EXPECT_EQ(after.find("Dir="), std::string::npos) << after;
      EXPECT_NE(after.find("Kept=1"), std::string::npos) << after;
      EXPECT_NE(run.output.find(std::string("Removed the remembered folder from ") + c.path), std::string::npos)
          << run.output;
    } else {
      EXPECT_FALSE(FileExistsOnHost(unixPath)) << run.output;
      EXPECT_NE(run.output.find(std::string("Removed ") + c.path + " (it held only the remembered folder)"),
                std::string::npos)
          << run.output;
    }
    EXPECT_TRUE(GoneSoon(app)) << run.output;
    std::filesystem::remove(unixPath);
  }
}

TEST(UninstallerRecordRules, RefusedRecordsRemoveNothingAndAreNamed) {
  std::string dir = FreshFolder("uninstaller_rule_refusals");
  std::string app = dir + "\\app", uninstaller = app + "\\uninstall.exe";
  json manifest = IniProduct("Tovik Rule Refusals", "tovik_rule_refusals.ini");
  RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(manifest), app);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Bytes installed = ReadBytes(ToUnixPath(uninstaller));
  uint32_t program = ProgramImageLength(installed.data(), (uint32_t)installed.size());
  ASSERT_GT(program, 0u);

  // One group after the program: the installed file, and the record at fault.
  struct Crafted {
    std::string label, directory = ".", name = "a.txt";
    std::vector<std::string> shortcut;  // link folder, saved folder, name
    std::string key;                    // below HKEY_LOCAL_MACHINE
    std::string rememberedKey, rememberedValue;
    const char* reason;
  };
  const Crafted cases[] = {
      {"a control set's services", ".", "a.txt", {}, "System\\ControlSet001\\Services", "", "",
       "group 1, registry key 1: the registry key belongs to the system: HKLM\\System and everything below it"},
      {"a system file as a shortcut", ".", "a.txt", {"C:\\windows\\system32", "", "ntdll.dll"}, "", "", "",
       "group 1, shortcut record 1: the shortcut's name does not end in .lnk, .pif or .url"},
      {"the logon program as the remembered folder", ".", "a.txt", {}, "",
       "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Userinit",
       "group 1, remembered folder's registry key: the registry key belongs to the system"},
      {"the system folder through an administrative share", "\\\\localhost\\C$\\windows", "system32", {}, "", "", "",
       "group 1, file record 1: the path passes through an administrative share"},
  };
  for (const Crafted& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file(installed.begin(), installed.begin() + program);
    Bytes records;
    AppendU32(&records, 1);
    AppendCountedString(&records, c.directory);
    AppendCountedString(&records, c.name);
    AppendU8(&records, 0);
    AppendStoredChunk(&file, UninstallFileList, records);
    if (!c.shortcut.empty()) {
      Bytes links;
      AppendU32(&links, 1);
      AppendU8(&links, 0);
      for (const std::string& s : c.shortcut) AppendCountedString(&links, s);
      AppendStoredChunk(&file, UninstallShortcutList, links);
    }
    Bytes keys;
    AppendU32(&keys, c.key.empty() ? 0 : 1);
    if (!c.key.empty()) {
      AppendU32(&keys, 0x80000002);
      AppendCountedString(&keys, c.key);
    }
    AppendStoredChunk(&file, UninstallRegistryKeys, keys);
    SettingsFields product;
    product.settingsFlags = c.rememberedKey.empty() ? 0 : SettingsFlags::RememberDirInRegistry;
    product.dirRegRoot = RootLocalMachine;
    product.dirRegKey = c.rememberedKey;
    product.dirRegValue = c.rememberedValue;
    Bytes chunk = EncodeUninstallProductChunk(product, {});
    file.insert(file.end(), chunk.begin(), chunk.end());
    AppendChunkHeader(&file, ChunkDataStream, ChunkKind::EndMarker, 0);
    ASSERT_TRUE(WriteBytes(ToUnixPath(uninstaller), file));

    RunResult refused = RunUninstaller(uninstaller, "/Q", dir);
    EXPECT_EQ(refused.exitCode, 1603) << refused.output;
    EXPECT_NE(refused.output.find(c.reason), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("Nothing was removed"), std::string::npos) << refused.output;
    EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\a.txt")));
  }
  EXPECT_TRUE(RunReg("query " + Quoted("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon")));
  ASSERT_TRUE(WriteBytes(ToUnixPath(uninstaller), installed));
  run = RunUninstaller(uninstaller, "/Q", dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(GoneSoon(app)) << run.output;
}

TEST(UninstallerRecordRules, NothingIsInstalledThroughAnAdministrativeShare) {
  std::string dir = FreshFolder("uninstaller_rule_share");
  for (const std::string& folder : {std::string("\\\\localhost\\C$\\tovik_share_install"),
                                    std::string("\\\\127.0.0.1\\ADMIN$\\tovik_share_install"),
                                    std::string("\\\\;LanmanRedirector\\localhost\\C$\\tovik_share_install")}) {
    SCOPED_TRACE(folder);
    RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(IniProduct("Tovik Share", "tovik_share.ini")), folder);
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_NE(run.output.find("The install folder " + folder + " is an administrative share"), std::string::npos)
        << run.output;
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath("C:\\tovik_share_install")));
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath("C:\\windows\\tovik_share_install")));
  }
}
