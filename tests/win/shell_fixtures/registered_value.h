// What the self-registering fixture libraries do when registered: HKCU\Software\TovikTests\Server
// "Registered" is set to the library's own path.
#pragma once
#include <windows.h>

inline HRESULT SetRegisteredValue(HMODULE module) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, MAX_PATH);
  HKEY key;
  if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\TovikTests\\Server", &key) != ERROR_SUCCESS) return E_FAIL;
  RegSetValueExA(key, "Registered", 0, REG_SZ, (const BYTE*)path, lstrlenA(path) + 1);
  RegCloseKey(key);
  return S_OK;
}
