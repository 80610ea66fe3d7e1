// What a record may name: paths relative to the uninstaller's folder or full, never with a device
// prefix, a "." or ".." component, a separator or ":" inside a name, a trailing dot or space, a
// root itself or an administrative share; shortcuts that are links; the remembered folder's INI
// file as the installer expanded it.
#include <string>

#include <gtest/gtest.h>

#include "common/share_alias.h"
#include "uninstaller/record_rules.h"

namespace {

CountedText Counted(const std::string& s) { return CountedText{s.data(), (uint32_t)s.size()}; }

}  // namespace

TEST(UninstallerRecordRules, FileRecords) {
  const struct {
    const char* directory;
    const char* name;
    int rule;
    const char* path;  // when accepted
  } cases[] = {
      {".", "a.exe", RuleOk, "C:\\Apps\\X\\a.exe"},
      {".\\data\\deep", "t.bin", RuleOk, "C:\\Apps\\X\\data\\deep\\t.bin"},
      {".\\logs", "", RuleOk, "C:\\Apps\\X\\logs"},
      {".", "", RuleOk, "C:\\Apps\\X"},
      {"C:\\Windows\\Fonts", "f.ttf", RuleOk, "C:\\Windows\\Fonts\\f.ttf"},
      {"C:", "boot.ini", RuleOk, "C:\\boot.ini"},
      {"d:/tools", "t.exe", RuleOk, "d:\\tools\\t.exe"},
      {"\\\\server\\share\\app", "a.dll", RuleOk, "\\\\server\\share\\app\\a.dll"},
      {"\\\\server\\D$share\\app", "a.dll", RuleOk, "\\\\server\\D$share\\app\\a.dll"},
      {".\\..\\other", "a", RuleDotComponent, nullptr},
      {".\\data\\..\\..", "a", RuleDotComponent, nullptr},
      {"C:\\Apps\\..\\Windows", "a", RuleDotComponent, nullptr},
      {"C:\\Apps\\.\\X", "a", RuleDotComponent, nullptr},
      {".", "..", RuleDotComponent, nullptr},
      {"\\\\?\\C:\\Apps", "a", RuleDevicePrefix, nullptr},
      {"\\\\.\\PhysicalDrive0", "", RuleDevicePrefix, nullptr},
      {"//?/C:/Apps", "a", RuleDevicePrefix, nullptr},
      {"\\\\?\\UNC\\localhost\\C$\\Windows", "a", RuleDevicePrefix, nullptr},
      {".", "sub\\a.exe", RuleBadCharacter, nullptr},
      {".", "sub/a.exe", RuleBadCharacter, nullptr},
      {".", "a.exe:stream", RuleBadCharacter, nullptr},
      {"C:\\Apps\\X:Y", "a", RuleBadCharacter, nullptr},
      {".", "a.exe.", RuleTrailingDotOrSpace, nullptr},
      {".", "a.exe ", RuleTrailingDotOrSpace, nullptr},
      {"C:\\Apps \\X", "a", RuleTrailingDotOrSpace, nullptr},
      {"Apps\\X", "a", RuleNotAbsolute, nullptr},
      {"", "a", RuleNotAbsolute, nullptr},
      {"\\Apps", "a", RuleNotAbsolute, nullptr},
      {"\\\\server", "a", RuleNotAbsolute, nullptr},
      {"C:\\Apps\\\\X", "a", RuleEmptyComponent, nullptr},
      {".\\", "a", RuleEmptyComponent, nullptr},
      {"C:", "", RuleRoot, nullptr},
      {"C:\\", "", RuleRoot, nullptr},
      {"\\\\server\\share", "", RuleRoot, nullptr},
      // Other names of a local drive or of the Windows folder.
      {"\\\\localhost\\C$\\Windows", "", RuleShareAlias, nullptr},
      {"\\\\127.0.0.1\\C$\\Windows\\System32", "hal.dll", RuleShareAlias, nullptr},
      {"\\\\localhost\\ADMIN$\\System32", "", RuleShareAlias, nullptr},
      {"//Server/admin$/Fonts", "f.ttf", RuleShareAlias, nullptr},
      {"\\\\host\\d$", "a.txt", RuleShareAlias, nullptr},
      {"\\\\;LanmanRedirector\\localhost\\C$", "", RuleShareAlias, nullptr},
      {"\\\\;LanmanRedirector\\localhost\\share", "a.txt", RuleShareAlias, nullptr},
      {"C:\\Apps\\X\\0123456789012345678901234567890123456789012345678901234567890123456789\\0123456789012345678901234567890123456789012345678901234567890123456789\\0123456789012345678901234567890123456789012345678901234567890123456789",
       "0123456789012345678901234567890123456789012345678901234567890123456789.txt", RuleTooLong, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " | " + c.name);
    std::string directory = c.directory, name = c.name;
    UninstallFileItem item = {Counted(directory), Counted(name), 0};
    char path[260];
    EXPECT_EQ(ResolveFileRecord(path, sizeof path, "C:\\Apps\\X\\", item), c.rule) << RecordRuleText(c.rule);
    if (c.path) EXPECT_STREQ(path, c.path);
  }
  // The uninstaller run through an administrative share refuses even its own folder's records.
  std::string dot = ".", name = "a.exe";
  char path[260];
  EXPECT_EQ(ResolveFileRecord(path, sizeof path, "\\\\localhost\\C$\\Apps\\X\\", {Counted(dot), Counted(name), 0}),
            RuleShareAlias);
}

TEST(UninstallerRecordRules, ShareAliases) {
  const struct {
    const char* path;
    bool alias;
  } cases[] = {
      {"\\\\localhost\\C$", true},
      {"\\\\localhost\\c$\\", true},
      {"\\\\10.0.0.1\\Z$\\x", true},
      {"\\\\host\\ADMIN$", true},
      {"\\\\host\\Admin$\\System32", true},
      {"\\\\host\\C$.", true},  // the system drops trailing dots and spaces
      {"\\\\host\\C$ \\x", true},
      {"\\\\;", true},
      {"\\\\;RdpDr\\;:1\\x", true},
      {"\\\\?\\UNC\\localhost\\C$\\Windows", true},
      {"\\\\.\\unc\\host\\admin$", true},
      {"//host/C$/x", true},
      {"\\\\host\\share", false},
      {"\\\\host\\CD$", false},
      {"\\\\host\\1$", false},
      {"\\\\host\\IPC$", false},
      {"\\\\host\\C", false},
      {"\\\\host", false},
      {"C:\\C$\\x", false},
      {"C:\\Program Files\\ADMIN$", false},
      {"\\\\?\\C:\\Windows", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShareAlias(c.path), c.alias) << c.path;
}

TEST(UninstallerRecordRules, ShortcutRecords) {
  const struct {
    const char* linkFolder;
    const char* savedFolder;
    const char* name;
    int rule;
    const char* link;  // when accepted
  } cases[] = {
      {"C:\\Users\\u\\Start Menu\\Programs\\Demo", "", "Read Me.lnk", RuleOk,
       "C:\\Users\\u\\Start Menu\\Programs\\Demo\\Read Me.lnk"},
      // Where the system stored the link instead.
      {"C:\\Users\\u\\Desktop", "C:\\Users\\Public\\Desktop", "Read Me.lnk", RuleOk,
       "C:\\Users\\Public\\Desktop\\Read Me.lnk"},
      {"C:\\Users\\u\\Desktop", "", "Tool.PIF", RuleOk, "C:\\Users\\u\\Desktop\\Tool.PIF"},
      {"C:\\Users\\u\\Favorites", "", "Site.url", RuleOk, "C:\\Users\\u\\Favorites\\Site.url"},
      {"C:\\Users\\u\\Desktop", "", "..\\x.lnk", RuleBadCharacter, nullptr},
      {"Programs\\Demo", "", "Read Me.lnk", RuleNotAbsolute, nullptr},
      {"C:", "", "Windows", RuleDriveRelative, nullptr},
      {"C:", "", "a.lnk", RuleDriveRelative, nullptr},
      {"C:\\Users\\u\\Desktop", "D:", "a.lnk", RuleDriveRelative, nullptr},
      {"D:", "C:\\Users\\u\\Desktop", "a.lnk", RuleDriveRelative, nullptr},
      {"C:\\", "", "Windows", RuleRoot, nullptr},
      {"C:\\", "", "a.lnk", RuleRoot, nullptr},
      {"\\\\server\\share", "", "a.lnk", RuleRoot, nullptr},
      {"C:\\Windows\\System32", "", "ntdll.dll", RuleNotALink, nullptr},
      {"C:\\Users\\u\\Desktop", "", "a.lnk.exe", RuleNotALink, nullptr},
      {"C:\\Users\\u\\Desktop", "", "lnk", RuleNotALink, nullptr},
      {"\\\\localhost\\C$\\Users\\u\\Desktop", "", "a.lnk", RuleShareAlias, nullptr},
      {"\\\\?\\C:\\Users\\u\\Desktop", "", "a.lnk", RuleDevicePrefix, nullptr},
      {"C:\\Users\\u\\Desktop\\", "", "a.lnk", RuleEmptyComponent, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.linkFolder) + " | " + c.savedFolder + " | " + c.name);
    std::string folder = c.linkFolder, saved = c.savedFolder, name = c.name;
    UninstallShortcutItem item = {1, Counted(folder), Counted(saved), Counted(name)};
    char link[260], holder[260];
    EXPECT_EQ(ResolveShortcutRecord(link, holder, sizeof link, item), c.rule) << RecordRuleText(c.rule);
    if (!c.link) continue;
    EXPECT_STREQ(link, c.link);
    EXPECT_STREQ(holder, saved.empty() ? c.linkFolder : c.savedFolder);
  }
}

TEST(UninstallerRecordRules, RememberedValues) {
  const struct {
    uint32_t index;
    const char* value;
    std::vector<std::pair<uint32_t, std::string>> places;
  } cases[] = {
      {RootClasses, "Dir", {{0x80000000, "Dir"}}},
      {RootCurrentUser, "Dir", {{0x80000001, "Dir"}}},
      {RootLocalMachine, "Dir", {{0x80000002, "Dir"}}},
      {RootUsers, "Dir", {{0x80000003, "Dir"}}},
      {RootMachineThenUser,
       "InstallPath\\UserInstallPath",
       {{0x80000001, "UserInstallPath"}, {0x80000002, "InstallPath"}}},
      {RootMachineThenUser, "Dir", {{0x80000001, "Dir"}, {0x80000002, "Dir"}}},
      {RootMachineThenUser, "A\\B\\C", {{0x80000001, "B\\C"}, {0x80000002, "A"}}},
      {7, "Dir", {{0x80000001, "Dir"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    std::string value = c.value;
    UninstallProduct product = {};
    product.dirRegRoot = c.index;
    product.dirRegValue = Counted(value);
    RememberedValue values[2];
    int count = RememberedValuesOf(product, values);
    ASSERT_EQ(count, (int)c.places.size());
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(values[i].root, c.places[i].first);
      EXPECT_EQ(std::string(values[i].value.text, values[i].value.length), c.places[i].second);
    }
  }
  std::string control = "Dir\x01";
  EXPECT_EQ(CheckValueName(Counted(control)), RuleBadCharacter);
  EXPECT_EQ(CheckValueName(Counted("")), RuleOk);  // the key's default value
}

TEST(UninstallerRecordRules, IniFiles) {
  // Expanded as the installer expands the macros: the folder's own backslash dropped, nothing
  // added ("#Windows#name.ini" is the installer's C:\Windowsname.ini too).
  const struct {
    const char* file;
    int expansion;
    const char* path;
  } expansions[] = {
      {"#Windows#\\tovik.ini", IniExpanded, "C:\\Windows\\tovik.ini"},
      {"#windows#\\Sub\\tovik.ini", IniExpanded, "C:\\Windows\\Sub\\tovik.ini"},
      {"#System#\\tovik.ini", IniExpanded, "C:\\Windows\\System32\\tovik.ini"},
      {"tovik.ini", IniExpanded, "C:\\Windows\\tovik.ini"},
      {"#Windows#name.ini", IniExpanded, "C:\\Windowsname.ini"},
      {"D:\\Data\\tovik.ini", IniExpanded, "D:\\Data\\tovik.ini"},
      {"D:/Data/tovik.ini", IniExpanded, "D:\\Data\\tovik.ini"},
      {"my#file.ini", IniExpanded, "C:\\Windows\\my#file.ini"},  // a lone "#" stays
      {"Sub\\tovik.ini", IniExpanded, "Sub\\tovik.ini"},
      {"#AppData#\\tovik.ini", IniUnknownMacro, ""},
      {"#Windows#\\#Year#.ini", IniUnknownMacro, ""},
      {"##tovik.ini", IniUnknownMacro, ""},
  };
  for (const auto& c : expansions) {
    SCOPED_TRACE(c.file);
    std::string file = c.file;
    char path[260];
    EXPECT_EQ(ExpandIniFile(path, sizeof path, Counted(file), "C:\\Windows", "C:\\Windows\\System32"), c.expansion);
    if (c.expansion == IniExpanded) EXPECT_STREQ(path, c.path);
  }
  std::string longName = "#Windows#\\" + std::string(250, 'x') + ".ini";
  char path[260];
  EXPECT_EQ(ExpandIniFile(path, sizeof path, Counted(longName), "C:\\Windows", "C:\\Windows\\System32"), IniTooLong);

  const struct {
    const char* path;
    const char* section;
    int rule;
  } checks[] = {
      {"C:\\Windows\\tovik.ini", "Tovik", RuleOk},
      {"C:\\Windows\\win.ini", "Tovik Demo", RuleOk},
      {"C:\\Windows\\win.ini", "windows", RuleSystemIniSection},
      {"C:\\Windows\\WIN.INI", "Fonts", RuleSystemIniSection},
      {"C:\\Windows\\system.ini", "boot", RuleSystemIniSection},
      {"C:\\Windows\\system.ini", "386Enh", RuleSystemIniSection},
      {"C:\\Windows\\system.ini", "drivers32", RuleSystemIniSection},
      {"D:\\Other\\win.ini", "intl", RuleSystemIniSection},
      {"C:\\Windows\\tovik.ini", "boot", RuleOk},
      {"Sub\\tovik.ini", "Tovik", RuleNotAbsolute},
      {"C:\\Windows\\..\\tovik.ini", "Tovik", RuleDotComponent},
      {"C:\\Windows\\tovik.ini:stream", "Tovik", RuleBadCharacter},
      {"C:\\Windows\\tovik.ini.", "Tovik", RuleTrailingDotOrSpace},
      {"\\\\?\\C:\\Windows\\tovik.ini", "Tovik", RuleDevicePrefix},
      {"\\\\localhost\\ADMIN$\\tovik.ini", "Tovik", RuleShareAlias},
      {"C:\\", "Tovik", RuleRoot},
      {"C:", "Tovik", RuleDriveRelative},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(std::string(c.path) + " [" + c.section + "]");
    std::string section = c.section;
    EXPECT_EQ(CheckIniFile(c.path, Counted(section)), c.rule) << RecordRuleText(c.rule);
  }
  EXPECT_TRUE(IsSystemIniFile("C:\\Windows\\System.INI"));
  EXPECT_TRUE(IsSystemIniFile("win.ini"));
  EXPECT_FALSE(IsSystemIniFile("C:\\Windows\\mywin.ini"));
}
