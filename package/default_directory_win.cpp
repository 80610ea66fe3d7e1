// The default install directory of a language set: the record's defaultDirectory, unless an
// earlier installation remembered one in the registry or an INI file and that folder still exists.
#include <windows.h>
#include <string.h>

#include "common/memory.h"
#include "common/text.h"
#include "package/default_directory.h"
#include "package/registry_root.h"
#include "places/path_macros.h"
#include "state/run_state.h"

// The value into the scratch path, cut to a terminated text of at most 259 characters (the type
// is not examined). True when the query succeeded.
static bool QueryRemembered(HKEY root, const char* key, const char* valueName) {
  char* scratch = g_run.scratchPath;
  HKEY opened;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  DWORD size = PathCapacity;
  LONG result = RegQueryValueExA(opened, valueName, NULL, NULL, (BYTE*)scratch, &size);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) {
    scratch[0] = '\0';
    return false;
  }
  scratch[size < PathCapacity ? size : PathCapacity - 1] = '\0';
  return true;
}

// Root 4 names two values, "machine\user": the machine's first, then the user's.
static void ReadRegistryRemembered(const LanguageSet& set) {
  const char* key = set.texts[TextDirRegKey];
  if (!key) return;
  uint32_t root = set.settings->dirRegRoot;
  char machineName[PathCapacity];
  CopyText(machineName, sizeof(machineName), set.texts[TextDirRegValue]);
  const char* userName = machineName;
  if (root == RootMachineThenUser) {
    char* slash = strchr(machineName, '\\');
    if (slash) {
      *slash = '\0';
      userName = slash + 1;
    }
  }
  if (!QueryRemembered(RootKeyOf(root), key, machineName) && root == RootMachineThenUser)
    QueryRemembered(HKEY_CURRENT_USER, key, userName);
}

static void ReadIniRemembered(const LanguageSet& set) {
  const char* file = set.texts[TextDirIniFile];
  const char* section = set.texts[TextDirIniSection];
  const char* key = set.texts[TextDirIniKey];
  if (!file || !section || !key) return;
  uint32_t size = ExpandPathMacros(nullptr, file, 0) + 1;
  char* expanded = (char*)AllocateMemory(size);
  if (!expanded) return;
  ExpandPathMacros(expanded, file, size);
  GetPrivateProfileStringA(section, key, "", g_run.scratchPath, PathCapacity, expanded);
  ReleaseMemory(expanded);
}

// "text" in double quotes: the text between them.
static void Unquote(char* text) {
  if (text[0] != '"') return;
  const char* close = strchr(text + 1, '"');
  if (!close) return;
  size_t length = (size_t)(close - text - 1);
  memmove(text, text + 1, length);
  text[length] = '\0';
}

// An existing folder stays (and becomes the current directory); a file name in an existing folder
// gives that folder; anything else is emptied.
static void KeepExistingFolder(char* text) {
  if (SetCurrentDirectoryA(text)) return;
  char* slash = (char*)FindLastChar(text, '\\');
  if (slash && strchr(slash + 1, '.')) {
    *slash = '\0';
    if (SetCurrentDirectoryA(text)) return;
  }
  text[0] = '\0';
}

void ResolveDefaultDirectory(const LanguageSet& set) {
  char* remembered = g_run.scratchPath;
  char* install = g_run.installDirectory;
  remembered[0] = '\0';

  // "#parent#" keeps the directory of the set before (empty for the first) and asks for the
  // parent of a remembered one.
  bool parent = false;
  const char* directory = set.texts[TextDefaultDirectory];
  if (directory) {
    if (TextsEqualNoCase(directory, "#parent#"))
      parent = true;
    else
      CopyText(install, PathCapacity, directory);
  }

  ReadRegistryRemembered(set);
  if (!remembered[0]) ReadIniRemembered(set);
  if (remembered[0]) {
    Unquote(remembered);
    KeepExistingFolder(remembered);
    if (remembered[0]) {
      char* slash = (char*)FindLastChar(remembered, '\\');
      if (parent && slash) *slash = '\0';
      CopyText(install, PathCapacity, remembered);
      if (install[0]) NormalisePathCase(install);
    }
  }
  ExpandPathMacros(install, install, PathCapacity);
}

// Appends "\" and the part of count characters to result, looks it up on disk and puts the name
// found in place of the part. False when it does not fit or is not there.
static bool AppendAsOnDisk(char* result, const char* part, size_t count) {
  size_t start = TextLength(result) + 1;
  if (start + count >= PathCapacity) return false;
  AppendText(result, PathCapacity, "\\");
  CopyTextPart(result + start, PathCapacity - start, part, count);
  RemoveBackslash(result);
  char* last = (char*)FindLastChar(result, '\\');
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(result, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (!last) return false;
  size_t at = (size_t)(last - result) + 1;
  if (at + TextLength(found.cFileName) >= PathCapacity) return false;
  CopyText(result + at, PathCapacity - at, found.cFileName);
  return true;
}

void NormalisePathCase(char* path) {
  char result[PathCapacity];
  size_t at = (path[0] && path[1] == ':') ? 2 : 0;  // the drive part keeps its case
  CopyTextPart(result, sizeof(result), path, at);
  while (path[at] == '\\') at++;
  const char* rest = path + at;
  for (const char* slash; (slash = strchr(rest, '\\')) != nullptr; rest = slash + 1)
    if (!AppendAsOnDisk(result, rest, (size_t)(slash - rest))) return;
  if (!AppendAsOnDisk(result, rest, TextLength(rest))) return;
  CopyText(path, PathCapacity, result);
}
