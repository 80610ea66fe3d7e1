#include "places/folders.h"

#include <windows.h>

#include "common/memory.h"
#include "common/text.h"
#include "state/run_state.h"

// Where the first folder to create begins: after "\\server\share\", after "C:\", or at the
// first component.
static size_t FirstFolderStart(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') {
    int separators = 0;
    for (size_t i = 2; path[i]; ++i)
      if (path[i] == '\\' && ++separators == 2) return i + 1;
    return TextLength(path);
  }
  if (path[0] && path[1] == ':' && path[2] == '\\') return 3;
  return 0;
}

size_t FolderPartLength(const char* path) {
  const char* slash = FindLastChar(path, '\\');
  return slash ? (size_t)(slash - path) + 1 : 0;
}

bool IsInFolder(const char* path, const char* folder) {
  size_t length = FolderPartLength(path);
  return length && TextLength(folder) == length && StartsWithNoCase(path, folder);
}

int CreateFolderPath(const char* path) {
  char* given = (char*)AllocateMemory(DestinationCapacity);
  char* full = (char*)AllocateMemory(DestinationCapacity);
  if (!given || !full) {
    FreeMemory(given);
    FreeMemory(full);
    return -1;
  }
  // Only the folders up to the last backslash; a path without any is one folder.
  const char* last = FindLastChar(path, '\\');
  if (last) {
    CopyTextPart(given, DestinationCapacity, path, (size_t)(last - path) + 1);
  } else {
    CopyText(given, DestinationCapacity, path);
    AddBackslash(given, DestinationCapacity);
  }
  // Each step below changes the current directory, so a relative path is made full first or
  // its later folders would land inside the earlier ones.
  DWORD n = GetFullPathNameA(given, DestinationCapacity, full, NULL);
  int result = (n == 0 || n >= DestinationCapacity) ? 1 : 0;

  for (size_t i = FirstFolderStart(full); result == 0 && full[i]; ++i) {
    if (full[i] != '\\' || i == 0 || full[i - 1] == '\\') continue;
    full[i] = 0;
    if (!SetCurrentDirectoryA(full) && !(CreateDirectoryA(full, NULL) && SetCurrentDirectoryA(full)))
      result = 1;
    full[i] = '\\';
  }
  FreeMemory(given);
  FreeMemory(full);
  return result;
}
