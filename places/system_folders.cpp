#include "places/system_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "state/run_state.h"

void WindowsDirectory(char* buffer) {
  UINT n = GetWindowsDirectoryA(buffer, PathCapacity);
  if (n == 0 || n >= PathCapacity) buffer[0] = 0;
}

void SystemDirectory(char* buffer) {
  UINT n = GetSystemDirectoryA(buffer, PathCapacity);
  if (n == 0 || n >= PathCapacity) buffer[0] = 0;
}

bool GetSpecialFolder(char* path, int folderId) {
  LPITEMIDLIST items = NULL;
  if (FAILED(SHGetSpecialFolderLocation(NULL, folderId, &items)) || !items) return false;
  char found[MAX_PATH] = "";
  bool ok = SHGetPathFromIDListA(items, found) && found[0];
  IMalloc* allocator = NULL;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(items);
    allocator->Release();
  }
  if (ok) CopyText(path, PathCapacity, found);
  return ok;
}
