// The 64-bit uninstaller's folders of the other view: the 32-bit Program Files folders, the
// "(x86)" ones. Sysnative, a name only 32-bit programs see, is no folder of its.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "uninstaller/system_places.h"

TEST(UninstallRulesX64, TheThirtyTwoBitFoldersAreSystemFolders) {
  ReadSystemFolders();
  for (int id : {CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMONX86}) {
    char path[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, path, id, FALSE)) << id;
    EXPECT_TRUE(IsSystemFolder(path)) << path;
    EXPECT_FALSE(IsSystemFolder((std::string(path) + "\\Tovik").c_str())) << path;
  }
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_FALSE(IsSystemFolder((std::string(windows) + "\\Sysnative").c_str()));
}
