// A self-registering library: registering sets HKCU\Software\TovikTests\Server "Registered" to
// the library's own path; unregistering deletes that value.
#include <windows.h>

#include "tests/win/shell_fixtures/registered_value.h"

static HMODULE g_module;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() { return SetRegisteredValue(g_module); }

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  HKEY key;
  if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\TovikTests\\Server", &key) != ERROR_SUCCESS) return S_OK;
  RegDeleteValueA(key, "Registered");
  RegCloseKey(key);
  return S_OK;
}
