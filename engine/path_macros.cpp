#include "engine/path_macros.h"

#include <windows.h>
#include <shlobj.h>
#include <winver.h>

#include "common/memory.h"
#include "common/text.h"
#include "engine/version_library.h"
#include "state/run_state.h"

// One expansion is built in a fixed work area; a longer result is cut there.
static const uint32_t WorkCapacity = 65500;

// ---------------------------------------------------------------------------------------------
// Tokens

enum TokenKind {
  TokenWindows,
  TokenSystem,
  TokenCommonFiles,
  TokenProgramFiles,
  TokenMyDocuments,
  TokenDesktop,
  TokenAppData,
  TokenLocalAppData,
  TokenUserDir,
  TokenInstallDir,
  TokenSourceDir,
  TokenDate,
  TokenYear,
  TokenMonth,
  TokenDay,
  TokenUnknown,
};

static const struct {
  const char* name;
  TokenKind kind;
} s_tokens[] = {
    {"#Windows#", TokenWindows},         {"#System#", TokenSystem},
    {"#CommonFiles#", TokenCommonFiles}, {"#Program Files#", TokenProgramFiles},
    {"#MyDocuments#", TokenMyDocuments}, {"#Desktop#", TokenDesktop},
    {"#AppData#", TokenAppData},         {"#LocalAppData#", TokenLocalAppData},
    {"#UserDir#", TokenUserDir},         {"#InstallDir#", TokenInstallDir},
    {"#SourceDir#", TokenSourceDir},     {"#Date#", TokenDate},
    {"#Year#", TokenYear},               {"#Month#", TokenMonth},
    {"#Day#", TokenDay},
};

static TokenKind KindOfToken(const char* token) {
  for (const auto& t : s_tokens)
    if (TextsEqualNoCase(token, t.name)) return t.kind;
  return TokenUnknown;
}

// CSIDL numbers of the shell folders the tokens and destination kinds use.
enum ShellFolder {
  FolderPersonal = 5,
  FolderDesktopDirectory = 16,
  FolderFonts = 20,
  FolderAppData = 26,
  FolderLocalAppData = 28,
  FolderProfile = 40,
};

static void WindowsDirectory(char* buffer) {
  UINT n = GetWindowsDirectoryA(buffer, PathCapacity);
  if (n == 0 || n >= PathCapacity) buffer[0] = 0;
}

static void SystemDirectory(char* buffer) {
  UINT n = GetSystemDirectoryA(buffer, PathCapacity);
  if (n == 0 || n >= PathCapacity) buffer[0] = 0;
}

// Value of the key holding the system folder names; false leaves buffer unchanged.
static bool ReadFolderValue(HKEY key, const char* name, char* buffer) {
  char value[PathCapacity];
  DWORD type = 0, size = sizeof value - 1;
  if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)value, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  value[size] = 0;  // a stored value need not carry its terminator
  CopyText(buffer, PathCapacity, value);
  return true;
}

static HKEY OpenCurrentVersionKey() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return NULL;
  return key;
}

static void ExpandCommonFiles(char* buffer) {
  HKEY key = OpenCurrentVersionKey();
  if (!key) return;
  if (!ReadFolderValue(key, "CommonFilesDir", buffer)) {
    char programFiles[PathCapacity];
    if (ReadFolderValue(key, "ProgramFilesDir", programFiles)) {
      AddBackslash(programFiles, sizeof programFiles);
      AppendText(programFiles, sizeof programFiles, "Common Files");
      CopyText(buffer, PathCapacity, programFiles);
    }
  }
  RegCloseKey(key);
}

static void ExpandProgramFiles(char* buffer) {
  HKEY key = OpenCurrentVersionKey();
  if (!key) return;
  ReadFolderValue(key, "ProgramFilesDir", buffer);
  RegCloseKey(key);
}

// The Windows directory with a profile path of the older systems after it.
static void WindowsSubfolder(char* buffer, const char* ntTail, const char* olderTail) {
  WindowsDirectory(buffer);
  AddBackslash(buffer, PathCapacity);
  AppendText(buffer, PathCapacity, g_run.isNt ? ntTail : olderTail);
}

static void ExpandAppData(char* buffer) {
  if (GetSpecialFolder(buffer, FolderAppData)) return;
  WindowsSubfolder(buffer, "Profiles\\Administrator\\Application Data", "Application Data");
}

static void ExpandLocalAppData(char* buffer) {
  if (GetSpecialFolder(buffer, FolderLocalAppData)) return;
  if (g_run.isNt) {
    // Systems without that folder keep it beside the roaming one.
    char roaming[PathCapacity];
    if (GetSpecialFolder(roaming, FolderAppData)) {
      char* last = (char*)FindLastChar(roaming, '\\');
      if (last) {
        *last = 0;
        AppendText(roaming, sizeof roaming, "\\Local Settings\\Application Data");
        CopyText(buffer, PathCapacity, roaming);
        return;
      }
    }
  }
  WindowsSubfolder(buffer, "Profiles\\Administrator\\Local Settings\\Application Data",
                   "Application Data");
}

static void ExpandUserDir(char* buffer) {
  if (GetSpecialFolder(buffer, FolderProfile)) return;
  if (!g_run.isNt) {
    WindowsDirectory(buffer);
    return;
  }
  char roaming[PathCapacity] = "";
  GetSpecialFolder(roaming, FolderAppData);
  char* last = (char*)FindLastChar(roaming, '\\');
  if (last) {
    *last = 0;
    CopyText(buffer, PathCapacity, roaming);
  } else {
    CopyText(buffer, PathCapacity, "c:\\");
  }
}

static void ExpandSourceDir(char* buffer) {
  const char* last = FindLastChar(g_run.sourcePath, '\\');
  CopyTextPart(buffer, PathCapacity, g_run.sourcePath, last ? (size_t)(last - g_run.sourcePath) : 0);
}

static void ExpandDatePart(char* buffer, TokenKind kind) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatDateToken(buffer, kind - TokenDate, now.wYear, now.wMonth, now.wDay);
}

void FormatDateToken(char* buffer, int part, unsigned year, unsigned month, unsigned day) {
  uint32_t values[4] = {year * 10000 + month * 100 + day, year, month, day};
  FormatArg value = UnsignedArg(values[part < 0 || part > 3 ? 0 : part]);
  FormatText(buffer, PathCapacity, "%lu", &value, 1);
}

void ExpandMacroToken(char* buffer) {
  TokenKind kind = KindOfToken(buffer);
  switch (kind) {
    case TokenWindows: WindowsDirectory(buffer); break;
    case TokenSystem: SystemDirectory(buffer); break;
    case TokenCommonFiles: ExpandCommonFiles(buffer); break;
    case TokenProgramFiles: ExpandProgramFiles(buffer); break;
    case TokenMyDocuments: GetSpecialFolder(buffer, FolderPersonal); break;
    case TokenDesktop: GetSpecialFolder(buffer, FolderDesktopDirectory); break;
    case TokenAppData: ExpandAppData(buffer); break;
    case TokenLocalAppData: ExpandLocalAppData(buffer); break;
    case TokenUserDir: ExpandUserDir(buffer); break;
    case TokenInstallDir: CopyText(buffer, PathCapacity, g_run.installDirectory); break;
    case TokenSourceDir: ExpandSourceDir(buffer); break;
    case TokenDate:
    case TokenYear:
    case TokenMonth:
    case TokenDay: ExpandDatePart(buffer, kind); break;
    case TokenUnknown: buffer[0] = 0; break;
  }
  // So that "#InstallDir#\name" has one backslash between folder and name; "C:\" keeps its own.
  RemoveBackslash(buffer);
}

// ---------------------------------------------------------------------------------------------
// Expansion of a whole text

uint32_t ExpandPathMacros(char* dst, const char* src, uint32_t size) {
  if (!src) src = "";
  char* work = (char*)AllocateMemory(WorkCapacity);
  if (!work) {
    // Without room to work in, the text goes through unexpanded.
    if (dst && size) CopyText(dst, size, src);
    return (uint32_t)TextLength(src);
  }
  size_t used = 0;
  const char* p = src;
  for (;;) {
    const char* open = p;
    while (*open && *open != '#') ++open;
    used += CopyTextPart(work + used, WorkCapacity - used, p, (size_t)(open - p));
    if (!*open) break;
    const char* close = open + 1;
    while (*close && *close != '#') ++close;
    if (!*close) {
      used += CopyText(work + used, WorkCapacity - used, open);  // a lone # stays
      break;
    }
    char token[PathCapacity];
    // A token too long for the buffer cannot be a known name: it is cut and then removed.
    CopyTextPart(token, sizeof token, open, (size_t)(close - open) + 1);
    ExpandMacroToken(token);
    used += CopyText(work + used, WorkCapacity - used, token);
    p = close + 1;
  }
  if (dst && size) CopyText(dst, size, work);
  FreeMemory(work);
  return (uint32_t)used;
}

// ---------------------------------------------------------------------------------------------
// Shell folders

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

// ---------------------------------------------------------------------------------------------
// File entries

const char* FindEntryString(const FileEntry* entry, int index) {
  uint32_t offset = sizeof(FileEntry);
  if (entry->flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) offset += sizeof(VersionBlock);
  if (entry->flags & FileFlags::HasFileTimes) offset += sizeof(FileTimesBlock);
  const char* record = (const char*)entry;
  uint32_t end = entry->recordSize;
  for (int i = 0; offset < end; ++i) {
    uint32_t start = offset;
    while (offset < end && record[offset]) ++offset;
    if (offset >= end) break;  // not terminated inside the record
    if (i == index) return record + start;
    ++offset;
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// Destinations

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
