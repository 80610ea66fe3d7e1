// The uninstaller's checks where Windows decides: its system folders in both views and their
// other names, the shortcut places, names compared as the system compares them, a service key
// judged by the service's real ImagePath, and the remembered folder's INI file expanded as the
// installer expanded it, then removed from it.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/path_macros.h"
#include "state/run_log.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"
#include "uninstaller/checks.h"
#include "uninstaller/name_compare.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

namespace {

std::string ShellFolder(int id) {
  char path[MAX_PATH] = "";
  SHGetSpecialFolderPathA(NULL, path, id, FALSE);
  return path;
}

std::string WindowsFolder() {
  char path[MAX_PATH];
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string SystemFolder() {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

// One group of uninstall data, as the installer and the builder write it.
struct Group {
  std::vector<std::pair<std::string, std::string>> files;  // directory, name
  struct Shortcut {
    std::string linkFolder, savedFolder, name;
  };
  std::vector<Shortcut> shortcuts;
  std::vector<std::pair<uint32_t, std::string>> keys;
  uint16_t flags = 0;  // of the product chunk: without one, no product
  uint32_t root = RootCurrentUser;
  std::string displayName, dirRegKey, dirRegValue, iniFile, iniSection, iniKey;
};

// The data of a group that the installer wrote with the uninstaller at uninstallerPath.
std::vector<uint8_t> DataOf(const Group& group, const std::string& uninstallerPath) {
  std::vector<uint8_t> files, data;
  PutU32(files, (uint32_t)group.files.size());
  for (const auto& [directory, name] : group.files) {
    PutCounted(files, directory);
    PutCounted(files, name);
    files.push_back(0);
  }
  Append(data, Chunk(UninstallFileList, 0, files));
  if (!group.shortcuts.empty()) {
    std::vector<uint8_t> links;
    PutU32(links, (uint32_t)group.shortcuts.size());
    for (const Group::Shortcut& s : group.shortcuts) {
      links.push_back(0);
      PutCounted(links, s.linkFolder);
      PutCounted(links, s.savedFolder);
      PutCounted(links, s.name);
    }
    Append(data, Chunk(UninstallShortcutList, 0, links));
  }
  std::vector<uint8_t> place;
  PutCounted(place, uninstallerPath);
  Append(data, Chunk(UninstallerPathChunk, 0, place));
  std::vector<uint8_t> keys;
  PutU32(keys, (uint32_t)group.keys.size());
  for (const auto& [root, key] : group.keys) {
    PutU32(keys, root);
    PutCounted(keys, key);
  }
  Append(data, Chunk(UninstallRegistryKeys, 0, keys));
  if (group.flags) {
    std::vector<uint8_t> product;
    PutU16(product, 1);
    PutU16(product, group.flags);
    PutU32(product, group.root);
    for (const std::string* text : {&group.displayName, &group.dirRegKey, &group.dirRegValue, &group.iniFile,
                                    &group.iniSection, &group.iniKey})
      PutCounted(product, *text);
    PutU16(product, 0);
    Append(data, Chunk(UninstallProductChunk, 0, product));
  }
  Append(data, Chunk(ChunkDataStream, ChunkKind::EndMarker, {}));
  return data;
}

// The uninstaller's view of one group, run from ownFolder where the installer put it.
class Uninstaller {
 public:
  Uninstaller(const Group& group, const std::string& ownFolder)
      : bytes_(DataOf(group, ownFolder + "\\uninstall.exe")) {
    ResetUninstallState();
    EXPECT_TRUE(SetOwnPath((ownFolder + "\\uninstall.exe").c_str()));
    data_ = new UninstallData;
    EXPECT_EQ(ParseUninstallData(bytes_.data(), (uint32_t)bytes_.size(), 0, FirstCandidateOnly, data_, nullptr),
              UninstallDataOk);
    g_uninstall.data = data_;
    ReadSystemFolders();
  }
  ~Uninstaller() {
    ResetUninstallState();
    delete data_;
  }
  // "" when every record passes, else the reason.
  std::string Check() const {
    char reason[1024];
    return CheckBeforeRemoval(*data_, reason, sizeof reason) ? "" : reason;
  }
  const UninstallProduct& Product() const { return data_->groups[0].product; }

 private:
  std::vector<uint8_t> bytes_;
  UninstallData* data_;
};

std::string ReadLog(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// What both builds name; the folders of the other view are in uninstall_rules_x86_test.cpp and
// uninstall_rules_x64_test.cpp.
TEST(UninstallRules, SystemFoldersAndTheirOtherNames) {
  ReadSystemFolders();
  std::string windows = WindowsFolder(), users = "C:\\users";
  for (const std::string& folder :
       {windows, SystemFolder(), windows + "\\SysWOW64", ShellFolder(CSIDL_PROGRAM_FILES),
        ShellFolder(CSIDL_PROGRAM_FILES_COMMON), users, users + "\\All Users",
        std::string("C:\\Documents and Settings"),
        ShellFolder(CSIDL_PROGRAMS), ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY), std::string("C:\\")}) {
    EXPECT_TRUE(IsSystemFolder(folder.c_str())) << folder;
    EXPECT_TRUE(IsSystemFolder((folder + "\\").c_str())) << folder;
  }
  // Below them, as below System32, a vendor's files and folders pass.
  for (const std::string& below : {windows + "\\SysWOW64\\Tovik", users + "\\Public\\Tovik",
                                   ShellFolder(CSIDL_PROGRAM_FILES) + "\\Tovik"})
    EXPECT_FALSE(IsSystemFolder(below.c_str())) << below;
}

TEST(UninstallRules, LettersBeyondAsciiInTheOtherCase) {
  if (GetACP() != 1252) GTEST_SKIP() << "the test's letters are of code page 1252, this is " << GetACP();
  EXPECT_TRUE(SameNameNoCase("\xC9t\xE9", 3, "\xE9T\xC9", 3));
  EXPECT_TRUE(SamePathNoCase("C:\\Progr\xC4mme", "c:\\PROGR\xE4MME"));
  EXPECT_FALSE(SamePathNoCase("C:\\Progr\xC4mme", "C:\\Programme"));
  EXPECT_TRUE(IsAtOrBelow("C:\\\xC9T\xC9\\Tovik", "c:\\\xE9t\xE9"));
  EXPECT_TRUE(IsAtOrBelow("C:\\\xC9T\xC9", "c:\\\xE9t\xE9\\"));
  EXPECT_FALSE(IsAtOrBelow("C:\\\xC9T\xC9S\\Tovik", "c:\\\xE9t\xE9"));
}

TEST(UninstallRules, ShortcutPlaces) {
  ReadSystemFolders();
  for (int id : {CSIDL_PROGRAMS, CSIDL_STARTMENU, CSIDL_STARTUP, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS,
                 CSIDL_COMMON_STARTMENU, CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY}) {
    std::string place = ShellFolder(id);
    EXPECT_TRUE(IsInShortcutPlace(place.c_str())) << place;
    EXPECT_TRUE(IsInShortcutPlace((place + "\\Tovik\\Tools").c_str())) << place;
  }
  for (const std::string& other : {SystemFolder(), WindowsFolder(), ShellFolder(CSIDL_PERSONAL),
                                   ShellFolder(CSIDL_APPDATA),
                                   ShellFolder(CSIDL_DESKTOPDIRECTORY) + " Tovik", std::string("C:\\")})
    EXPECT_FALSE(IsInShortcutPlace(other.c_str())) << other;
}

TEST(UninstallRules, EveryRecordIsCheckedBeforeAnythingIsRemoved) {
  ScratchFolder dir("uninstall_rules_check");
  std::string programs = ShellFolder(CSIDL_PROGRAMS), windows = WindowsFolder();
  Group accepted;
  accepted.files = {{".", "a.txt"}, {windows + "\\SysWOW64", "tovik.dll"}};
  accepted.shortcuts = {{programs + "\\Tovik Rules", "", "A.lnk"}, {ShellFolder(CSIDL_DESKTOPDIRECTORY), "", "A.url"}};
  accepted.keys = {{0x80000001, "Software\\Tovik Rules"},
                   {0x80000002, "Software\\Wow6432Node\\Tovik Rules"},
                   {0x80000000, ".tovikrules"}};
  accepted.flags = SettingsFlags::RememberDirInRegistry | SettingsFlags::RememberDirInIni;
  accepted.root = RootMachineThenUser;
  accepted.dirRegKey = "Software\\Tovik Rules";
  accepted.dirRegValue = "InstallPath\\UserInstallPath";
  accepted.iniFile = "#Windows#\\tovik_rules.ini";
  accepted.iniSection = "Tovik Rules";
  accepted.iniKey = "Dir";
  EXPECT_EQ(Uninstaller(accepted, dir.Path("")).Check(), "");

  const struct {
    const char* label;
    void (*change)(Group*);
    const char* reason;
  } cases[] = {
      {"the 32-bit system folder of 64-bit Windows",
       [](Group* g) { g->files = {{WindowsFolder(), "SysWOW64"}}; },
       "group 1, file record 1: it names a system folder"},
      {"the users' folder by its junction",
       [](Group* g) { g->files = {{"C:", "Documents and Settings"}}; }, "it names a system folder"},
      {"an administrative share", [](Group* g) { g->files = {{"\\\\localhost\\C$\\windows", "system32"}}; },
       "administrative share"},
      {"a shortcut record naming a system file",
       [](Group* g) { g->shortcuts = {{SystemFolder(), "", "ntdll.dll"}}; },
       "group 1, shortcut record 1: the shortcut's name does not end in .lnk, .pif or .url"},
      {"a link outside the shortcut places", [](Group* g) { g->shortcuts = {{SystemFolder(), "", "x.lnk"}}; },
       "is not a Programs, Start Menu, Startup or Desktop folder"},
      {"a link saved outside the shortcut places",
       [](Group* g) { g->shortcuts = {{ShellFolder(CSIDL_PROGRAMS), WindowsFolder(), "x.lnk"}}; },
       "is not a Programs, Start Menu, Startup or Desktop folder"},
      {"a drive-relative link folder", [](Group* g) { g->shortcuts = {{"C:", "", "Windows"}}; }, "drive-relative"},
      {"a numbered control set", [](Group* g) { g->keys = {{0x80000002, "System\\ControlSet001\\Services"}}; },
       "group 1, registry key 1: the registry key belongs to the system: HKLM\\System and everything below it "
       "(System\\ControlSet001\\Services)"},
      {"the user's classes as a hive of their own",
       [](Group* g) { g->keys = {{0x80000003, "S-1-5-21-1_Classes\\exefile\\shell"}}; }, "HKCR\\exefile"},
      {"a remembered value in Winlogon",
       [](Group* g) {
         g->root = RootLocalMachine;
         g->dirRegKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
         g->dirRegValue = "Userinit";
       },
       "group 1, remembered folder's registry key: the registry key belongs to the system: HKLM or "
       "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon and everything below it"},
      {"a remembered value under the machine's Software as a whole",
       [](Group* g) { g->dirRegKey = "Software\\Wow6432Node"; }, "remembered folder's registry key"},
      {"a section of the system's own in win.ini",
       [](Group* g) {
         g->iniFile = "win.ini";
         g->iniSection = "Windows";
       },
       "remembered folder's INI file: the INI section is one of the system's own"},
      {"an INI file that is a system folder", [](Group* g) { g->iniFile = "Fonts"; },
       "remembered folder's INI file: it names a system folder"},
      {"an INI file through \"..\"", [](Group* g) { g->iniFile = "#System#\\..\\tovik.ini"; },
       "remembered folder's INI file: the path has a \".\" or \"..\" component"},
      {"a relative INI file", [](Group* g) { g->iniFile = "sub\\tovik.ini"; }, "remembered folder's INI file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Group group = accepted;
    c.change(&group);
    std::string reason = Uninstaller(group, dir.Path("")).Check();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // A macro the uninstaller does not know leaves the INI key in place: no refusal.
  Group unknown = accepted;
  unknown.iniFile = "#AppData#\\tovik.ini";
  EXPECT_EQ(Uninstaller(unknown, dir.Path("")).Check(), "");
}

TEST(UninstallRules, AServiceKeyGoesOnlyWithTheServicesFile) {
  ScratchFolder dir("uninstall_rules_service");
  const std::string service = "System\\CurrentControlSet\\Services\\TovikRulesService";
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, service.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL),
            ERROR_SUCCESS);
  std::string image = "\"" + dir.Path("bin") + "\\tovik service.exe\" -service";
  RegSetValueExA(key, "ImagePath", 0, REG_SZ, (const BYTE*)image.c_str(), (DWORD)image.size() + 1);
  RegCloseKey(key);

  Group group;
  group.files = {{".\\bin", "tovik service.exe"}};
  group.keys = {{0x80000002, service}};
  EXPECT_EQ(Uninstaller(group, dir.Path("")).Check(), "");
  group.files = {{".\\bin", "other.exe"}};
  EXPECT_NE(Uninstaller(group, dir.Path("")).Check().find("a service whose ImagePath names no file of this group"),
            std::string::npos);
  // The system's own services, whatever the group records; one that does not exist (any more)
  // touches nothing.
  group.files = {{SystemFolder(), "spoolsv.exe"}, {SystemFolder() + "\\drivers", "tcpip.sys"}};
  for (const char* own :
       {"System\\CurrentControlSet\\Services\\Tcpip", "System\\CurrentControlSet\\Services\\Eventlog"}) {
    group.keys = {{0x80000002, own}};
    EXPECT_NE(Uninstaller(group, dir.Path("")).Check(), "") << own;
  }
  group.keys = {{0x80000002, "System\\CurrentControlSet\\Services\\TovikRulesGone"}};
  EXPECT_EQ(Uninstaller(group, dir.Path("")).Check(), "");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, service.c_str());
}

TEST(UninstallRules, TheIniFileAsTheInstallerWroteItThenRemoved) {
  ScratchFolder dir("uninstall_rules_ini");
  std::string log = dir.Path("uninstall.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  const struct {
    std::string file;
    std::string other;  // another line the file holds before the installation: "[section]" or "key=value"
    bool fileGoes;
  } cases[] = {
      {"#Windows#\\tovik_rules_a.ini", "", true},
      {"#System#\\tovik_rules_b.ini", "", true},
      {"tovik_rules_c.ini", "", true},
      {"#windows#\\tovik_rules_d.ini", "[Other]", false},
      {"#Windows#\\tovik_rules_e.ini", "Kept=1", false},
      {dir.Path("win.ini"), "", false},  // the system's name: never deleted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // As the installer writes it: its own macros, and the profile functions' folder for a bare name.
    char written[MAX_PATH];
    ExpandPathMacros(written, c.file.c_str(), sizeof written);
    std::string path = written;
    if (path.find('\\') == std::string::npos) path = WindowsFolder() + "\\" + path;
    std::string other = c.other;
    if (other.rfind("[", 0) == 0)
      WritePrivateProfileStringA(other.substr(1, other.size() - 2).c_str(), "A", "1", path.c_str());
    else if (!other.empty())
      WritePrivateProfileStringA("Tovik Rules", other.substr(0, other.find('=')).c_str(), "1", path.c_str());
    ASSERT_TRUE(WritePrivateProfileStringA("Tovik Rules", "Dir", "C:\\Apps\\Tovik", written));
    WritePrivateProfileStringA(NULL, NULL, NULL, written);

    Group group;
    group.flags = SettingsFlags::RememberDirInIni;
    group.iniFile = c.file;
    group.iniSection = "tovik rules";
    group.iniKey = "DIR";
    Uninstaller uninstaller(group, dir.Path(""));
    char expanded[MAX_PATH];
    ASSERT_EQ(RememberedIniPath(expanded, uninstaller.Product().dirIniFile), 0);
    EXPECT_TRUE(SamePathNoCase(expanded, path.c_str())) << expanded;
    ASSERT_EQ(uninstaller.Check(), "");
    RemoveRememberedFolder(uninstaller.Product());
    char value[64];
    GetPrivateProfileStringA("Tovik Rules", "Dir", "gone", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "gone");
    EXPECT_EQ(Exists(path), !c.fileGoes);
    if (other.rfind("[", 0) == 0) {
      GetPrivateProfileStringA(other.substr(1, other.size() - 2).c_str(), "A", "", value, sizeof value, path.c_str());
      EXPECT_STREQ(value, "1");
    } else if (!other.empty()) {
      GetPrivateProfileStringA("Tovik Rules", "Kept", "", value, sizeof value, path.c_str());
      EXPECT_STREQ(value, "1");
    }
    DeleteFileA(path.c_str());
  }
  // A file that is not there, and a folder that is not known here: said in the log.
  Group missing;
  missing.flags = SettingsFlags::RememberDirInIni;
  missing.iniFile = "#Windows#\\tovik_rules_missing.ini";
  missing.iniSection = "Tovik Rules";
  missing.iniKey = "Dir";
  RemoveRememberedFolder(Uninstaller(missing, dir.Path("")).Product());
  missing.iniFile = "#AppData#\\tovik_rules.ini";
  RemoveRememberedFolder(Uninstaller(missing, dir.Path("")).Product());
  CloseRunLog();
  std::string text = ReadLog(log);
  std::string missingFile = WindowsFolder() + "\\tovik_rules_missing.ini";
  EXPECT_NE(text.find("The remembered folder's INI file is not there: " + missingFile), std::string::npos)
      << text;
  EXPECT_NE(text.find("The remembered folder stays in #AppData#\\tovik_rules.ini: its folder is not known here"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(it held only the remembered folder)"), std::string::npos) << text;
}
