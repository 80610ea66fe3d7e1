// The Windows uninstall entry and the remembered install directory, in the real registry.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include "engine/uninstall_records.h"
#include "package/default_directory.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"

namespace {

const char kName[] = "Tovik Entry Test";
const std::string kEntryKey = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kName;

void ClearEntries() {
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kEntryKey);
  DeleteRegistryTree(HKEY_CURRENT_USER, kEntryKey);
}

}  // namespace

TEST(UninstallEntry, GoesToTheMachineOrTheUserByTheRules) {
  struct Case {
    bool isNt;
    uint16_t flags;
    HKEY expectedRoot;
  } cases[] = {
      {true, SettingsFlags::CreateUninstallEntry, HKEY_CURRENT_USER},
      {true, SettingsFlags::CreateUninstallEntry | SettingsFlags::MachineUninstallEntry, HKEY_LOCAL_MACHINE},
      {false, SettingsFlags::CreateUninstallEntry, HKEY_LOCAL_MACHINE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "isNt " << c.isNt << " flags " << c.flags);
    ClearEntries();
    TestRun run;
    g_run.isNt = c.isNt;
    run.SetFlags(c.flags);
    run.SetText(TextDisplayName, kName);
    run.SetUninstaller("C:\\Apps\\X\\uninst.exe");
    WriteUninstallEntry();
    HKEY other = c.expectedRoot == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_EQ(RegistryText(c.expectedRoot, kEntryKey, "DisplayName"), kName);
    EXPECT_EQ(RegistryText(c.expectedRoot, kEntryKey, "UninstallString"), "C:\\Apps\\X\\uninst.exe");
    EXPECT_EQ(RegistryText(other, kEntryKey, "DisplayName"), "<missing>");
  }
  ClearEntries();
}

TEST(UninstallEntry, UserEntryRemovesTheOldMachineWideValues) {
  ClearEntries();
  SetRegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "DisplayName", "old");
  SetRegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "UninstallString", "C:\\Old\\uninst.exe");
  SetRegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "Publisher", "kept");
  TestRun run;
  run.SetFlags(SettingsFlags::CreateUninstallEntry);
  run.SetText(TextDisplayName, kName);
  run.SetUninstaller("C:\\New\\uninst.exe");
  WriteUninstallEntry();
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "DisplayName"), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "UninstallString"), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "Publisher"), "kept");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kEntryKey, "UninstallString"), "C:\\New\\uninst.exe");
  ClearEntries();
}

TEST(UninstallEntry, NothingWithoutTheFlagOrTheName) {
  struct Case {
    uint16_t flags;
    const char* name;
  } cases[] = {{0, kName}, {SettingsFlags::CreateUninstallEntry, ""}};
  for (const Case& c : cases) {
    ClearEntries();
    TestRun run;
    run.SetFlags(c.flags | SettingsFlags::MachineUninstallEntry);
    run.SetText(TextDisplayName, c.name);
    run.SetUninstaller("C:\\Apps\\X\\uninst.exe");
    WriteUninstallEntry();
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryKey, "UninstallString"), "<missing>");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kEntryKey, "UninstallString"), "<missing>");
  }
}

TEST(UninstallEntry, UnopenableUninstallerStillGetsShortcutsAndEntry) {
  ClearEntries();
  ScratchFolder dir("uninstall_missing");
  TestRun run;
  run.SetFlags(SettingsFlags::CreateUninstallEntry);
  run.SetText(TextDisplayName, kName);
  run.SetInstallDirectory(dir.Path("") + "\\");
  std::string uninstaller = dir.Path("missing\\uninst.exe");
  run.SetUninstaller(uninstaller);
  WriteUninstallData(uninstaller.c_str());
  EXPECT_FALSE(Exists(uninstaller));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kEntryKey, "UninstallString"), uninstaller);
  ClearEntries();
}

namespace {

const char kRememberKey[] = "Software\\TovikTests\\Remember";

// A machine key that the installer may read but not write.
void MakeReadOnlyKey(const std::string& path) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
            ERROR_SUCCESS);
  EXPLICIT_ACCESS_A access = {};
  access.grfAccessPermissions = KEY_READ;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  access.Trustee.ptstrName = (char*)"EVERYONE";
  PACL acl = NULL;
  ASSERT_EQ(SetEntriesInAclA(1, &access, NULL, &acl), ERROR_SUCCESS);
  SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, NULL,
                  NULL, acl, NULL);
  LocalFree(acl);
  RegCloseKey(key);
}

}  // namespace

TEST(RememberedFolder, RegistryValueByRootAndName) {
  struct Case {
    const char* installDirectory;
    uint32_t root;
    const char* valueText;
    HKEY expectedRoot;
    const char* expectedValue;
    const char* expectedText;
  } cases[] = {
      {"D:\\", RootLocalMachine, "Path", HKEY_LOCAL_MACHINE, "Path", "D:\\"},
      {"C:\\Apps\\X\\", RootCurrentUser, "Path", HKEY_CURRENT_USER, "Path", "C:\\Apps\\X"},
      {"C:\\Apps\\X\\", RootMachineThenUser, "InstallPath\\UserInstallPath", HKEY_LOCAL_MACHINE, "InstallPath",
       "C:\\Apps\\X"},
      {"C:\\Apps\\X\\", RootMachineThenUser, "Both", HKEY_LOCAL_MACHINE, "Both", "C:\\Apps\\X"},
      {"C:\\Apps\\Y\\", 7, "Path", HKEY_CURRENT_USER, "Path", "C:\\Apps\\Y"},
      {"C:\\Apps\\Z\\", RootClasses, "", HKEY_CLASSES_ROOT, "", "C:\\Apps\\Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.installDirectory << " root " << c.root << " " << c.valueText);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT}) DeleteRegistryTree(root, kRememberKey);
    TestRun run;
    run.SetFlags(SettingsFlags::RememberDirInRegistry);
    run.SetRegistryRoot(c.root);
    run.SetText(TextDirRegKey, kRememberKey);
    run.SetText(TextDirRegValue, c.valueText);
    run.SetInstallDirectory(c.installDirectory);
    RememberInstallDirectory();
    EXPECT_EQ(RegistryText(c.expectedRoot, kRememberKey, c.expectedValue), c.expectedText);
    EXPECT_STREQ(g_run.installDirectory, c.installDirectory);  // the backslash is back
  }
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT}) DeleteRegistryTree(root, kRememberKey);
}

TEST(RememberedFolder, RootFourFallsBackToTheUserValue) {
  std::string key = std::string(kRememberKey) + "\\Locked";
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRememberKey);
  DeleteRegistryTree(HKEY_CURRENT_USER, kRememberKey);
  MakeReadOnlyKey(key);
  HKEY probe;
  bool locked = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &probe) != ERROR_SUCCESS;
  if (!locked) RegCloseKey(probe);
  for (uint32_t root : {(uint32_t)RootMachineThenUser, (uint32_t)RootLocalMachine}) {
    DeleteRegistryTree(HKEY_CURRENT_USER, kRememberKey);
    TestRun run;
    run.SetFlags(SettingsFlags::RememberDirInRegistry);
    run.SetRegistryRoot(root);
    run.SetText(TextDirRegKey, key);
    run.SetText(TextDirRegValue, "InstallPath\\UserInstallPath");
    run.SetInstallDirectory("C:\\Apps\\X\\");
    RememberInstallDirectory();
    if (!locked) GTEST_SKIP() << "this registry does not enforce key permissions";
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "InstallPath"), "<missing>");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, key, "UserInstallPath"),
              root == RootMachineThenUser ? "C:\\Apps\\X" : "<missing>");
  }
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRememberKey);
  DeleteRegistryTree(HKEY_CURRENT_USER, kRememberKey);
}

TEST(RememberedFolder, IniFileWithMacrosExpanded) {
  ScratchFolder dir("remember_ini");
  TestRun run;
  run.SetFlags(SettingsFlags::RememberDirInIni);
  run.SetText(TextDirIniFile, "#InstallDir#\\setup.ini");
  run.SetText(TextDirIniSection, "Install");
  run.SetText(TextDirIniKey, "Folder");
  run.SetInstallDirectory(dir.Path("") + "\\");
  RememberInstallDirectory();
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA("Install", "Folder", "", value, MAX_PATH, dir.Path("setup.ini").c_str());
  EXPECT_EQ(std::string(value), dir.Path(""));
}

TEST(RememberedFolder, ReadBackAsTheDefaultDirectoryOfTheNextRun) {
  ScratchFolder dir("remember_next_run");
  std::string folder = dir.Path("Product");
  CreateDirectoryA(folder.c_str(), NULL);
  struct Case {
    uint16_t flags;
    uint32_t root;
  } cases[] = {{SettingsFlags::RememberDirInRegistry, RootMachineThenUser},
               {SettingsFlags::RememberDirInRegistry, RootCurrentUser},
               {SettingsFlags::RememberDirInIni, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " root " << c.root);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRememberKey);
    DeleteRegistryTree(HKEY_CURRENT_USER, kRememberKey);
    DeleteFileA(dir.Path("setup.ini").c_str());
    TestRun run;
    run.SetFlags(c.flags);
    run.SetRegistryRoot(c.root);
    run.SetText(TextDirRegKey, kRememberKey);
    run.SetText(TextDirRegValue, "InstallPath\\UserInstallPath");
    run.SetText(TextDirIniFile, dir.Path("setup.ini"));
    run.SetText(TextDirIniSection, "Install");
    run.SetText(TextDirIniKey, "Folder");
    run.SetText(TextDefaultDirectory, "C:\\Default");
    run.SetInstallDirectory(folder + "\\");
    RememberInstallDirectory();

    run.SetInstallDirectory("");
    ResolveDefaultDirectory(*g_language.set);
    EXPECT_EQ(std::string(g_run.installDirectory), folder);
  }
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRememberKey);
  DeleteRegistryTree(HKEY_CURRENT_USER, kRememberKey);
}
