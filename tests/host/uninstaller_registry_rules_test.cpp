// The registry keys a record may name: one form whatever the spelling (letter case, Wow6432Node,
// a numbered control set, the class root's five spellings), then the table of the system's
// families, each line with its cases; a vendor's own keys pass. Services: by a stand-in for the
// system's answer whether the service belongs to the group.
#include <string>

#include <gtest/gtest.h>

#include "uninstaller/registry_rules.h"

namespace {

constexpr uint32_t Hkcr = 0x80000000, Hkcu = 0x80000001, Hklm = 0x80000002, Hku = 0x80000003;

CountedText Counted(const std::string& s) { return CountedText{s.data(), (uint32_t)s.size()}; }

// The stand-in: the services named "Vendor..." belong to the group.
bool VendorServices(const KeyContext&, CountedText name) {
  return std::string(name.text, name.length).rfind("Vendor", 0) == 0;
}

struct KeyCase {
  uint32_t root;
  const char* key;
  int rule;
};

void ExpectRules(const std::vector<KeyCase>& cases) {
  KeyContext context = {VendorServices, nullptr, nullptr};
  for (const KeyCase& c : cases) {
    std::string key = c.key;
    KeyCheck check;
    EXPECT_EQ(CheckRegistryKey(c.root, Counted(key), &context, &check), c.rule)
        << std::hex << c.root << " " << c.key << ": " << RecordRuleText(c.rule) << " expected; " << check.family;
  }
}

}  // namespace

TEST(UninstallerRegistryRules, ShapeOfAKey) {
  ExpectRules({
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Demo", RuleOk},
      {Hkcu, "Software\\Tovik Demo", RuleOk},
      {Hkcu, "Software\\Tovik Demo\\", RuleOk},
      {Hku, ".DEFAULT\\Software\\Vendor", RuleOk},
      {Hkcr, ".tovik", RuleOk},  // one component below the class root: a vendor's extension
      {Hkcr, "Tovik.Document", RuleOk},
      {Hklm, "Software", RuleTooFewComponents},
      {Hkcu, "Software\\", RuleTooFewComponents},
      {Hku, ".DEFAULT\\Software", RuleTooFewComponents},
      {Hku, "S-1-5-21-1", RuleTooFewComponents},
      {Hklm, "", RuleTooFewComponents},
      {Hklm, "Software\\Wow6432Node", RuleTooFewComponents},
      {Hkcu, "Software\\Classes", RuleTooFewComponents},
      {Hkcr, "Wow6432Node", RuleTooFewComponents},
      {Hku, "S-1-5-21-1_Classes", RuleTooFewComponents},
      {Hklm, "Software\\Wow6432Node\\Classes", RuleTooFewComponents},
      {Hklm, "\\Software\\Vendor", RuleEmptyComponent},
      {Hklm, "Software\\\\Vendor", RuleEmptyComponent},
      {Hklm, "Software\\Ven\x01dor", RuleBadCharacter},
      {0x80000004, "Software\\Vendor", RuleUnknownRoot},
      {2, "Software\\Vendor", RuleUnknownRoot},
  });
  // What is removed is the key as recorded, less its trailing backslashes.
  std::string recorded = "software\\WOW6432NODE\\Tovik Demo\\\\";
  KeyCheck check;
  EXPECT_EQ(CheckRegistryKey(Hkcu, Counted(recorded), nullptr, &check), RuleOk);
  EXPECT_STREQ(check.key, "software\\WOW6432NODE\\Tovik Demo");
}

TEST(UninstallerRegistryRules, EverySpellingOfOneKeyIsOneKey) {
  ExpectRules({
      // Letter case.
      {Hklm, "software\\microsoft\\windows\\currentversion\\uninstall", RuleSystemKey},
      {Hklm, "SOFTWARE\\MICROSOFT", RuleSystemKey},
      // Wow6432Node anywhere.
      {Hklm, "Software\\Wow6432Node\\Microsoft", RuleSystemKey},
      {Hklm, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Wow6432Node\\Windows", RuleSystemKey},
      {Hkcu, "Software\\wow6432node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", RuleSystemKey},
      // A numbered control set is the current one.
      {Hklm, "System\\ControlSet001\\Services", RuleSystemKey},
      {Hklm, "System\\ControlSet001\\Control", RuleSystemKey},
      {Hklm, "System\\ControlSet002\\Services", RuleSystemKey},
      {Hklm, "SYSTEM\\controlset003\\Services\\Tcpip", RuleServiceNotOurs},
      {Hklm, "System\\ControlSet001\\Services\\VendorService", RuleOk},
      // The class root in each of its spellings.
      {Hkcr, "exefile\\shell", RuleSystemKey},
      {Hkcu, "Software\\Classes\\exefile\\shell", RuleSystemKey},
      {Hklm, "Software\\Classes\\exefile\\shell", RuleSystemKey},
      {Hku, "S-1-5-21-1\\Software\\Classes\\exefile\\shell", RuleSystemKey},
      {Hku, "S-1-5-21-1_Classes\\exefile\\shell", RuleSystemKey},
      {Hklm, "Software\\Classes\\Wow6432Node\\CLSID", RuleSystemKey},
      {Hkcr, "Wow6432Node\\CLSID", RuleSystemKey},
      {Hklm, "Software\\Wow6432Node\\Classes\\CLSID", RuleSystemKey},
      {Hku, "S-1-5-21-1_Classes\\Wow6432Node\\Interface", RuleSystemKey},
      {Hku, "S-1-5-21-1_Classes\\Tovik.Document", RuleOk},
      {Hkcu, "Software\\Classes\\Wow6432Node\\CLSID\\{12345678-1234-1234-1234-123456789012}", RuleOk},
  });
}

// One case or more for every line of the table.
TEST(UninstallerRegistryRules, EveryFamilyOfTheTable) {
  ExpectRules({
      // The system's hives, whole.
      {Hklm, "SAM\\SAM", RuleSystemKey},
      {Hklm, "Security\\Policy", RuleSystemKey},
      {Hklm, "Hardware\\Description\\System", RuleSystemKey},
      {Hklm, "BCD00000000\\Objects", RuleSystemKey},
      // Below System.
      {Hklm, "System\\Select", RuleSystemKey},
      {Hklm, "System\\Setup", RuleSystemKey},
      {Hklm, "System\\MountedDevices", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Enum\\Root", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Control\\Session Manager", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Control\\Session Manager\\Environment", RuleSystemKey},
      {Hklm, "System\\Vendor", RuleSystemKey},
      // A service: its own key only when it belongs to the group.
      {Hklm, "System\\CurrentControlSet\\Services", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Services\\VendorService", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Services\\VendorService\\Parameters", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Services\\Tcpip", RuleServiceNotOurs},
      {Hklm, "System\\CurrentControlSet\\Services\\Tcpip\\Parameters", RuleServiceNotOurs},
      // The event log sources, print monitors and safe-boot entries of a vendor.
      {Hklm, "System\\CurrentControlSet\\Services\\EventLog\\Application\\Tovik", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Services\\EventLog\\Application", RuleServiceNotOurs},
      {Hklm, "System\\CurrentControlSet\\Services\\EventLog", RuleServiceNotOurs},
      {Hklm, "System\\CurrentControlSet\\Control\\Print\\Monitors\\Tovik Port", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Control\\Print\\Monitors", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Control\\SafeBoot\\Minimal\\TovikService", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Control\\SafeBoot\\Network\\TovikService", RuleOk},
      {Hklm, "System\\CurrentControlSet\\Control\\SafeBoot\\Minimal", RuleSystemKey},
      {Hklm, "System\\CurrentControlSet\\Control\\SafeBoot\\Other\\TovikService", RuleSystemKey},
      // Whole keys of the system's settings, under the machine and the user; their subkeys pass.
      {Hklm, "Software\\Clients", RuleSystemKey},
      {Hklm, "Software\\Clients\\Tovik Mail", RuleOk},
      {Hkcu, "Software\\Microsoft", RuleSystemKey},
      {Hku, "S-1-5-18\\Software\\Microsoft", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Tovik", RuleOk},
      {Hkcu, "Software\\Policies", RuleSystemKey},
      {Hkcu, "Software\\Policies\\Tovik", RuleOk},
      {Hklm, "Software\\Microsoft\\Windows", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\", RuleSystemKey},
      {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\tovik.exe", RuleOk},
      {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", RuleSystemKey},
      {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", RuleSystemKey},
      {Hkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Installer", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", RuleSystemKey},
      {Hkcu, "Control Panel\\Desktop", RuleSystemKey},
      {Hkcu, "Control Panel\\International", RuleSystemKey},
      // Families where every key is the system's.
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\tovik.exe", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-18", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\Tovik", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Cryptography", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\Cryptography\\Defaults\\Provider", RuleSystemKey},
      {Hklm, "Software\\Microsoft\\.NETFramework\\Policy", RuleSystemKey},
      // The system's own classes, and everything below them.
      {Hkcr, "exefile", RuleSystemKey},
      {Hklm, "Software\\Classes\\exefile", RuleSystemKey},
      {Hkcr, ".exe", RuleSystemKey},
      {Hklm, "Software\\Classes\\.exe", RuleSystemKey},
      {Hkcr, ".com\\PersistentHandler", RuleSystemKey},
      {Hkcr, ".bat", RuleSystemKey},
      {Hkcr, ".cmd", RuleSystemKey},
      {Hkcr, ".lnk\\ShellNew", RuleSystemKey},
      {Hkcr, "batfile\\shell\\open", RuleSystemKey},
      {Hkcr, "cmdfile", RuleSystemKey},
      {Hkcr, "comfile", RuleSystemKey},
      {Hkcr, "lnkfile\\shellex", RuleSystemKey},
      {Hkcr, "Directory\\shell", RuleSystemKey},
      {Hkcr, "Directory\\shell\\Tovik", RuleSystemKey},
      {Hkcr, "Folder\\shell\\Tovik", RuleSystemKey},
      {Hkcr, "Drive\\shellex", RuleSystemKey},
      {Hkcr, "*\\shellex", RuleSystemKey},
      {Hkcr, "*\\shellex\\ContextMenuHandlers\\Tovik", RuleSystemKey},
      {Hkcr, "AllFilesystemObjects\\shellex", RuleSystemKey},
      {Hklm, "Software\\Classes\\Installer", RuleSystemKey},
      {Hkcr, "Installer\\Products\\00000000", RuleSystemKey},
      // Every program's classes as wholes; a vendor's own below them passes.
      {Hkcr, "CLSID", RuleSystemKey},
      {Hkcr, "CLSID\\", RuleSystemKey},
      {Hkcr, "CLSID\\{12345678-1234-1234-1234-123456789012}", RuleOk},
      {Hkcr, "Interface", RuleSystemKey},
      {Hkcr, "Interface\\{12345678-1234-1234-1234-123456789012}", RuleOk},
      {Hklm, "Software\\Classes\\TypeLib", RuleSystemKey},
      {Hklm, "Software\\Classes\\TypeLib\\{12345678-1234-1234-1234-123456789012}", RuleOk},
      {Hkcu, "Software\\Classes\\AppID", RuleSystemKey},
      {Hkcu, "Software\\Classes\\AppID\\tovik.exe", RuleOk},
      // A vendor's keys everywhere else.
      {Hkcr, "exefile2", RuleOk},
      {Hkcr, ".exe2", RuleOk},
      {Hklm, "Software\\Tovik\\System", RuleOk},
      {Hkcu, "System\\Tovik", RuleOk},  // the machine's System hive only
      {Hklm, "Software\\Tovik\\Classes\\exefile", RuleOk},
  });
}

TEST(UninstallerRegistryRules, ARefusalNamesTheLine) {
  const struct {
    uint32_t root;
    const char* key;
    const char* family;
  } cases[] = {
      {Hklm, "System\\ControlSet001\\Services", "HKLM\\System and everything below it"},
      {Hklm, "System\\CurrentControlSet\\Services\\Tcpip",
       "HKLM\\System\\CurrentControlSet\\Services\\<name> only for a service of this group"},
      {Hkcu, "Software\\Wow6432Node\\Microsoft", "HKLM or HKCU\\Software\\Microsoft as a whole"},
      {Hku, "S-1-5-21-1_Classes\\exefile\\shell", "HKCR\\exefile and everything below it"},
  };
  for (const auto& c : cases) {
    std::string key = c.key;
    KeyCheck check;
    EXPECT_NE(CheckRegistryKey(c.root, Counted(key), nullptr, &check), RuleOk) << c.key;
    EXPECT_STREQ(check.family, c.family) << c.key;
  }
  // Without the system's answer no service key passes.
  std::string ours = "System\\CurrentControlSet\\Services\\VendorService";
  KeyCheck check;
  EXPECT_EQ(CheckRegistryKey(Hklm, Counted(ours), nullptr, &check), RuleServiceNotOurs);
}

TEST(UninstallerRegistryRules, ImagePathNamesTheFile) {
  const char* file = "C:\\Program Files\\Tovik\\tovik service.exe";
  const char* driver = "C:\\Windows\\System32\\drivers\\tovik.sys";
  const struct {
    const char* imagePath;
    const char* file;
    bool names;
  } cases[] = {
      {"\"C:\\Program Files\\Tovik\\tovik service.exe\"", file, true},
      {"\"C:\\Program Files\\Tovik\\tovik service.exe\" -service", file, true},
      {"\"c:\\program files\\tovik\\TOVIK SERVICE.EXE\"", file, true},
      {"C:\\Program Files\\Tovik\\tovik service.exe", file, true},
      {"C:\\Program Files\\Tovik\\tovik service.exe /run", file, true},
      {"C:\\Program Files\\Tovik\\tovik service.exe2", file, false},
      {"\"C:\\Program Files\\Tovik\\tovik service.exe2\"", file, false},
      {"\"C:\\Program Files\\Tovik\\tovik service.exe", file, false},
      {"C:\\Windows\\System32\\svchost.exe -k netsvcs", file, false},
      {"\\??\\C:\\Windows\\System32\\drivers\\tovik.sys", driver, true},
      {"\\SystemRoot\\System32\\drivers\\tovik.sys", driver, true},
      {"System32\\drivers\\tovik.sys", driver, true},
      {"system32\\DRIVERS\\tovik.sys", driver, true},
      {"System32\\drivers\\tcpip.sys", driver, false},
      {"", file, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ImagePathNamesFile(c.imagePath, "C:\\Windows", c.file), c.names) << c.imagePath;
}
