// The 32-bit uninstaller's folders of the other view: on 64-bit Windows the 64-bit system folder
// is reached through Sysnative, and the 64-bit Program Files folders are named by the
// environment (else by the 64-bit registry view). Their names compare as the system compares
// them, letters beyond ASCII included.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "uninstaller/system_places.h"

TEST(UninstallRulesX86, TheSixtyFourBitFoldersAreSystemFolders) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string sysnative = std::string(windows) + "\\Sysnative";
  // Read from the environment first: here a name with a letter beyond ASCII (code page 1252).
  SetEnvironmentVariableA("ProgramW6432", "C:\\Tovik Progr\xE4mme");
  SetEnvironmentVariableA("CommonProgramW6432", "C:\\Tovik Progr\xE4mme\\Common Files");
  ReadSystemFolders();
  SetEnvironmentVariableA("ProgramW6432", NULL);
  SetEnvironmentVariableA("CommonProgramW6432", NULL);
  EXPECT_TRUE(IsSystemFolder(sysnative.c_str()));
  EXPECT_FALSE(IsSystemFolder((sysnative + "\\tovik.dll").c_str()));
  EXPECT_TRUE(IsSystemFolder("C:\\Tovik Progr\xE4mme\\Common Files"));
  EXPECT_FALSE(IsSystemFolder("C:\\Tovik Progr\xE4mme\\Tovik"));
  if (GetACP() != 1252) GTEST_SKIP() << "the test's letters are of code page 1252, this is " << GetACP();
  EXPECT_TRUE(IsSystemFolder("C:\\TOVIK PROGR\xC4MME"));
  EXPECT_TRUE(IsSystemFolder("c:\\tovik progr\xE4mme"));
  EXPECT_FALSE(IsSystemFolder("C:\\TOVIK PROGRAMME"));
}
