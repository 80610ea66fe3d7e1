// What a 64-bit run sees, beside what a 32-bit program on the same system sees: the 64-bit
// folders behind the path macros and the 64-bit view of the registry for its uninstall entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/uninstall_records.h"
#include "places/path_macros.h"
#include "tests/win/image_machine.h"
#include "tests/win/shell_test_support.h"

namespace {

const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kName[] = "Tovik View Test";
const std::string kEntryKey = std::string(kCurrentVersion) + "\\Uninstall\\" + kName;

// A value of HKEY_LOCAL_MACHINE in one view of the registry (KEY_WOW64_64KEY or _32KEY).
std::string MachineText(REGSAM view, const std::string& key, const char* value) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS)
    return "<missing>";
  char data[MAX_PATH] = "";
  DWORD size = sizeof data - 1;
  LONG error = RegQueryValueExA(k, value, NULL, NULL, (BYTE*)data, &size);
  RegCloseKey(k);
  return error == ERROR_SUCCESS ? data : "<missing>";
}

std::string Expand(const char* text) {
  char out[PathCapacity];
  ExpandPathMacros(out, text, sizeof out);
  return out;
}

}  // namespace

TEST(SixtyFourBitRun, FoldersAreTheSixtyFourBitOnes) {
  TestRun run;
  EXPECT_EQ(Expand("#Program Files#"), "C:\\Program Files");
  EXPECT_EQ(Expand("#Program Files#"), MachineText(KEY_WOW64_64KEY, kCurrentVersion, "ProgramFilesDir"));
  // A 32-bit program of the same system has a folder of its own.
  EXPECT_EQ(MachineText(KEY_WOW64_32KEY, kCurrentVersion, "ProgramFilesDir"), "C:\\Program Files (x86)");
  EXPECT_EQ(Expand("#CommonFiles#"), "C:\\Program Files\\Common Files");
  EXPECT_EQ(lstrcmpiA(Expand("#System#").c_str(), "C:\\windows\\system32"), 0) << Expand("#System#");
  // Not redirected: the system's libraries there are the 64-bit ones.
  EXPECT_EQ(ImageMachine(Expand("#System#\\kernel32.dll")), IMAGE_FILE_MACHINE_AMD64);
}

TEST(SixtyFourBitRun, UninstallEntryIsInTheSixtyFourBitView) {
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntryKey.c_str(), KEY_WOW64_64KEY, 0);
  TestRun run;
  run.SetFlags(SettingsFlags::CreateUninstallEntry | SettingsFlags::MachineUninstallEntry);
  run.SetText(TextDisplayName, kName);
  run.SetUninstaller("C:\\Program Files\\View\\uninst.exe");
  WriteUninstallEntry();
  EXPECT_EQ(MachineText(KEY_WOW64_64KEY, kEntryKey, "DisplayName"), kName);
  EXPECT_EQ(MachineText(KEY_WOW64_32KEY, kEntryKey, "DisplayName"), "<missing>");
  EXPECT_EQ(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntryKey.c_str(), KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
}
