// The 32-bit uninstaller. On 64-bit Windows its own view names the 32-bit folders: the system
// folder it sees as System32 is SysWOW64, and its Program Files folders are the "(x86)" ones. The
// 64-bit system folder is reached through Sysnative, and the 64-bit Program Files folders are
// named only by the environment and by the 64-bit registry view.
#include <windows.h>

#include "common/text.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

static const char CurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// The folder from the environment variable, else from the value of the 64-bit view.
static void AddSixtyFourBitFolder(const char* variable, const char* value) {
  char path[UninstallPathCapacity];
  DWORD n = GetEnvironmentVariableA(variable, path, sizeof path);
  if (n && n < sizeof path) {
    AddSystemPlace(path);
    return;
  }
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CurrentVersionKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return;
  DWORD type = 0, size = sizeof path - 1;
  LONG read = RegQueryValueExA(key, value, NULL, &type, (BYTE*)path, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  path[size] = 0;
  AddSystemPlace(path);
}

void AddOtherViewPlaces() {
  char path[UninstallPathCapacity];
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n && n < sizeof path) {
    AddBackslash(path, sizeof path);
    AppendText(path, sizeof path, "Sysnative");
    AddSystemPlace(path);
  }
  AddSixtyFourBitFolder("ProgramW6432", "ProgramFilesDir");
  AddSixtyFourBitFolder("CommonProgramW6432", "CommonFilesDir");
}
