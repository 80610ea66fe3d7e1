// The 64-bit uninstaller. Its own view names the 64-bit folders; the 32-bit Program Files
// folders are the "(x86)" ones, which its special folders of Program Files do not name.
// (SysWOW64 is named for both builds; Sysnative does not exist for a 64-bit process.)
#include <windows.h>
#include <shlobj.h>

#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

void AddOtherViewPlaces() {
  char path[UninstallPathCapacity];
  if (SHGetSpecialFolderPathA(NULL, path, CSIDL_PROGRAM_FILESX86, FALSE)) AddSystemPlace(path);
  if (SHGetSpecialFolderPathA(NULL, path, CSIDL_PROGRAM_FILES_COMMONX86, FALSE)) AddSystemPlace(path);
}
