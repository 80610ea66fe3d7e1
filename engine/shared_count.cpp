// The SharedDLLs reference counts: one value per shared file, named by its full path.
#include <windows.h>

#include "engine/placement.h"
#include "state/run_state.h"

void IncrementSharedCount() {
  HKEY key;
  // The key belongs to the system: without it there is nothing to count in, and it is not made.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                    KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  DWORD count = 0, type = REG_DWORD, size = sizeof count;
  if (RegQueryValueExA(key, g_run.destination, NULL, &type, (BYTE*)&count, &size) == ERROR_SUCCESS) {
    count++;
  } else {
    count = 1;
    type = REG_DWORD;
  }
  RegSetValueExA(key, g_run.destination, 0, type, (const BYTE*)&count, sizeof count);
  RegCloseKey(key);
}
