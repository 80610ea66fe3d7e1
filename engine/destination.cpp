#include "engine/destination.h"

#include <windows.h>
#include <winver.h>

#include "common/memory.h"
#include "common/text.h"
#include "engine/version_library.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "places/system_folders.h"
#include "state/run_state.h"

typedef DWORD(WINAPI* VerFindFileFunction)(DWORD, LPCSTR, LPCSTR, LPCSTR, LPSTR, PUINT, LPSTR, PUINT);

static VerFindFileFunction VerFindFileEntry() {
  static VerFindFileFunction function;
  static bool looked;
  if (!looked) {
    looked = true;
    HMODULE library = (HMODULE)VersionModule();
    if (library) function = (VerFindFileFunction)GetProcAddress(library, "VerFindFileA");
  }
  return function;
}

// Base folder of a shared file: where the system keeps that file, else the system folder.
// Gives true when the system reports the existing file in use.
static bool SharedFileFolder(char* base, const char* namePart) {
  RemoveBackslash(base);  // the install directory copy, as the application folder
  char* current = (char*)AllocateMemory(PathCapacity);
  char* folder = (char*)AllocateMemory(PathCapacity);
  VerFindFileFunction verFindFile = VerFindFileEntry();
  bool inUse = false;
  if (current && folder && verFindFile) {
    char windows[PathCapacity];
    WindowsDirectory(windows);
    UINT currentLength = PathCapacity, folderLength = PathCapacity;
    DWORD result = verFindFile(VFFF_ISSHAREDFILE, namePart, windows, base, current, &currentLength,
                               folder, &folderLength);
    folder[PathCapacity - 1] = 0;
    inUse = (result & VFF_FILEINUSE) != 0;
    CopyText(base, PathCapacity, folder);
  } else {
    base[0] = 0;
  }
  if (!base[0]) SystemDirectory(base);
  FreeMemory(current);
  FreeMemory(folder);
  return inUse;
}

bool ResolveDestination(const FileEntry* entry) {
  char* destination = g_run.destination;
  CopyText(destination, DestinationCapacity, g_run.installDirectory);
  const char* name = FindEntryString(entry, StringName);

  if (entry->flags & FileFlags::OnSourceMedia) {
    // Files on the distribution media lie beside the setup program.
    const char* last = FindLastChar(g_run.sourcePath, '\\');
    CopyTextPart(destination, DestinationCapacity, g_run.sourcePath,
                 last ? (size_t)(last - g_run.sourcePath) + 1 : 0);
    AppendText(destination, DestinationCapacity, name);
    return false;
  }

  const char* lastSeparator = FindLastChar(name, '\\');
  const char* namePart = lastSeparator ? lastSeparator + 1 : name;
  const char* appended = namePart;
  bool inUse = false;
  enum Probe { NoProbe, LockProbe, SharedProbe } probe = NoProbe;

  switch (entry->destinationKind) {
    case 0: appended = name; break;
    case 1: WindowsDirectory(destination); break;
    case 2:
      inUse = SharedFileFolder(destination, namePart);
      probe = SharedProbe;
      break;
    case 3:
      GetSpecialFolder(destination, FolderFonts);
      probe = LockProbe;
      break;
    case 5: GetSpecialFolder(destination, FolderDesktopDirectory); break;
    case 8:
      CopyText(destination, DestinationCapacity, FindEntryString(entry, StringCustomFolder));
      ExpandPathMacros(destination, destination, PathCapacity);
      break;
    case 9:
      GetSpecialFolder(destination, FolderPersonal);
      appended = name;
      break;
    case 10:
      GetSpecialFolder(destination, FolderAppData);
      appended = name;
      break;
    default: break;  // 4, 6, 7 and unknown kinds: the install directory
  }

  AddBackslash(destination, DestinationCapacity);
  AppendText(destination, DestinationCapacity, appended);
  if (probe == LockProbe || (probe == SharedProbe && !inUse)) inUse = IsFileLocked(destination);
  return inUse;
}

// ---------------------------------------------------------------------------------------------
// The in-use probe

static bool CanOpenForReadWrite(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsFileLocked(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return !CanOpenForReadWrite(path);

  // A read-only file is probed with the attribute lifted, and gets it back whatever happens.
  if (!SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return true;
  DWORD lifted = GetFileAttributesA(path);
  bool locked = lifted == INVALID_FILE_ATTRIBUTES || (lifted & FILE_ATTRIBUTE_READONLY) ||
                !CanOpenForReadWrite(path);
  SetFileAttributesA(path, attributes);
  return locked;
}
