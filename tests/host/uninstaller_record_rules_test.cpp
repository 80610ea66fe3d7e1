// What a record may name: paths relative to the uninstaller's folder or full, never with a device
// prefix, a "." or ".." component, a separator or ":" inside a name, a trailing dot or space, or a
// root itself; registry keys only under the four roots, of two components at least, never one of
// the system's own keys as a whole.
#include <string>

#include <gtest/gtest.h>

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
      {".\\..\\other", "a", RuleDotComponent, nullptr},
      {".\\data\\..\\..", "a", RuleDotComponent, nullptr},
      {"C:\\Apps\\..\\Windows", "a", RuleDotComponent, nullptr},
      {"C:\\Apps\\.\\X", "a", RuleDotComponent, nullptr},
      {".", "..", RuleDotComponent, nullptr},
      {"\\\\?\\C:\\Apps", "a", RuleDevicePrefix, nullptr},
      {"\\\\.\\PhysicalDrive0", "", RuleDevicePrefix, nullptr},
      {"//?/C:/Apps", "a", RuleDevicePrefix, nullptr},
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
}

TEST(UninstallerRecordRules, ShortcutRecords) {
  std::string folder = "C:\\Users\\u\\Start Menu\\Programs\\Demo", saved = "C:\\Users\\Public\\Desktop",
              name = "Read Me.lnk", bad = "..\\x.lnk";
  char link[260], holder[260];
  UninstallShortcutItem item = {1, Counted(folder), {"", 0}, Counted(name)};
  ASSERT_EQ(ResolveShortcutRecord(link, holder, sizeof link, item), RuleOk);
  EXPECT_STREQ(link, "C:\\Users\\u\\Start Menu\\Programs\\Demo\\Read Me.lnk");
  EXPECT_STREQ(holder, folder.c_str());
  // Where the system stored the link instead.
  item.savedFolder = Counted(saved);
  ASSERT_EQ(ResolveShortcutRecord(link, holder, sizeof link, item), RuleOk);
  EXPECT_STREQ(link, "C:\\Users\\Public\\Desktop\\Read Me.lnk");
  item.fileName = Counted(bad);
  EXPECT_EQ(ResolveShortcutRecord(link, holder, sizeof link, item), RuleBadCharacter);
  std::string relative = "Programs\\Demo";
  item = {0, Counted(relative), {"", 0}, Counted(name)};
  EXPECT_EQ(ResolveShortcutRecord(link, holder, sizeof link, item), RuleNotAbsolute);
}

TEST(UninstallerRecordRules, RegistryKeys) {
  const struct {
    uint32_t root;
    const char* key;
    int rule;
  } cases[] = {
      {0x80000002, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Demo", RuleOk},
      {0x80000001, "Software\\Tovik Demo", RuleOk},
      {0x80000001, "Software\\Tovik Demo\\", RuleOk},
      {0x80000000, "CLSID\\{12345678-1234-1234-1234-123456789012}", RuleOk},
      {0x80000003, ".DEFAULT\\Software\\Vendor", RuleOk},
      {0x80000002, "Software", RuleTooFewComponents},
      {0x80000001, "Software\\", RuleTooFewComponents},
      {0x80000000, "CLSID", RuleTooFewComponents},
      {0x80000003, ".DEFAULT\\Software", RuleTooFewComponents},
      {0x80000002, "", RuleTooFewComponents},
      {0x80000002, "Software\\Microsoft\\Windows", RuleSystemKey},
      {0x80000002, "software\\microsoft\\windows\\currentversion\\uninstall", RuleSystemKey},
      {0x80000002, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\", RuleSystemKey},
      {0x80000002, "System\\CurrentControlSet\\Services", RuleSystemKey},
      {0x80000003, "S-1-5-18\\Software\\Microsoft", RuleSystemKey},
      {0x80000002, "\\Software\\Vendor", RuleEmptyComponent},
      {0x80000002, "Software\\\\Vendor", RuleEmptyComponent},
      {0x80000004, "Software\\Vendor", RuleUnknownRoot},
      {2, "Software\\Vendor", RuleUnknownRoot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::string key = c.key;
    char normalised[520];
    EXPECT_EQ(CheckRegistryKey(c.root, Counted(key), normalised, sizeof normalised), c.rule)
        << RecordRuleText(c.rule);
  }
  std::string trailing = "Software\\Tovik Demo\\\\";
  char normalised[520];
  EXPECT_EQ(CheckRegistryKey(0x80000001, Counted(trailing), normalised, sizeof normalised), RuleOk);
  EXPECT_STREQ(normalised, "Software\\Tovik Demo");
}
