#include "common/system_library.h"

#include <windows.h>

#include "common/text.h"

void* LoadSystemLibrary(const char* name) {
  // Systems without the search-flag update refuse LOAD_LIBRARY_SEARCH_SYSTEM32 as an invalid
  // parameter; a full path into the system folder is just as safe there.
  HMODULE module = LoadLibraryExA(name, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module) return module;
  char path[MAX_PATH];
  UINT n = GetSystemDirectoryA(path, sizeof path);
  if (n == 0 || n >= sizeof path) return nullptr;
  AddBackslash(path, sizeof path);
  AppendText(path, sizeof path, name);
  // The altered search path makes the library's own imports come from its folder too.
  return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void RestrictLibrarySearchToSystem() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFunction)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDefaultDllDirectoriesFunction setDefault =
      kernel ? (SetDefaultDllDirectoriesFunction)GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryA("");  // older systems: at least not the current folder
}
