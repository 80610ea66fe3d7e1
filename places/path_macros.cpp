#include "places/path_macros.h"

#include <windows.h>

#include "common/memory.h"
#include "common/text.h"
#include "places/system_folders.h"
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

