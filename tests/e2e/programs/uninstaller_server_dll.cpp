// A self-registering library for the uninstaller's round trip: registering creates
// HKCU\Software\Tovik Uninstaller Server with the library's path; unregistering deletes the key.
#include <windows.h>

static HMODULE g_module;
static const char Key[] = "Software\\Tovik Uninstaller Server";

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(g_module, path, MAX_PATH);
  HKEY key;
  if (RegCreateKeyA(HKEY_CURRENT_USER, Key, &key) != ERROR_SUCCESS) return E_FAIL;
  RegSetValueExA(key, "Registered", 0, REG_SZ, (const BYTE*)path, lstrlenA(path) + 1);
  RegCloseKey(key);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  RegDeleteKeyA(HKEY_CURRENT_USER, Key);
  return S_OK;
}
