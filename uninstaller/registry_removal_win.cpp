#include "uninstaller/registry_removal.h"

#include <windows.h>

#include "common/file_ops.h"
#include "common/guarded_call.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/checks.h"
#include "uninstaller/name_compare.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_rules.h"
#include "uninstaller/service_keys.h"
#include "uninstaller/uninstall_state.h"

static const char SharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// ---------------------------------------------------------------------------------------------
// Keys

// Deletes parent\name with everything below it. True when it is gone (or was not there).
static bool DeleteKeyTree(HKEY parent, const char* name) {
  HKEY key;
  LONG opened = RegOpenKeyExA(parent, name, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  char child[256];
  bool ok = true;
  while (ok && RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS) ok = DeleteKeyTree(key, child);
  RegCloseKey(key);
  return ok && RegDeleteKeyA(parent, name) == ERROR_SUCCESS;
}

static const char* RootName(uint32_t root) {
  static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
  return names[root & 3];
}

static void RemoveKey(uint32_t root, const char* path) {
  FormatArg args[] = {TextArg(RootName(root)), TextArg(path)};
  HKEY parent = (HKEY)(uintptr_t)root, key;
  LONG opened = RegOpenKeyExA(parent, path, 0, KEY_QUERY_VALUE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) {
    LogLine("Registry key %s\\%s: not there", args, 2);
    return;
  }
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  if (DeleteKeyTree(parent, path)) {
    LogLine("Removed registry key %s\\%s", args, 2);
    return;
  }
  char what[UninstallPathCapacity * 2];
  FormatText(what, sizeof what, "registry key %s\\%s", args, 2);
  NoteFailure(what, 0);
}

void RemoveBlockKeys(const UninstallData& data, const UninstallGroupIndex& group) {
  KeyContext context = KeyContextOf(data, group);
  uint32_t at = group.blockStart;
  RecordReader reader;
  while (NextRegistryKeys(data, group, &at, &reader)) {
    UninstallRegistryKey key;
    KeyCheck check;
    while (ReadRegistryKey(&reader, &key))
      if (CheckRegistryKey(key.root, key.path, &context, &check) == RuleOk) RemoveKey(key.root, check.key);
  }
}

void RemoveUninstallEntries(const UninstallProduct& product) {
  char path[UninstallPathCapacity * 2];
  if (!product.present || !UninstallKeyOf(path, sizeof path, product.displayName)) return;
  const uint32_t roots[] = {0x80000002u, 0x80000001u};
  for (uint32_t root : roots) {
    char value[UninstallPathCapacity + 2];
    uint32_t type;
    // Another product of the same name may have written the entry since: it stays.
    if (ReadUninstallString(root, path, value, sizeof value, &type) && NamesThisProgram(value)) RemoveKey(root, path);
  }
}

// ---------------------------------------------------------------------------------------------
// The remembered folder

// Deletes one value, then the key when nothing is left in it and it may go as a whole (the
// check before the removal has passed the key under this root).
static void RemoveValue(uint32_t root, const KeyCheck& check, const char* valueName) {
  HKEY key;
  if (RegOpenKeyExA((HKEY)(uintptr_t)root, check.key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  LONG deleted = RegDeleteValueA(key, valueName);
  DWORD subkeys = 1, values = 1;
  RegQueryInfoKeyA(key, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
  RegCloseKey(key);
  FormatArg args[] = {TextArg(valueName), TextArg(RootName(root)), TextArg(check.key)};
  if (deleted == ERROR_SUCCESS) LogLine("Removed the remembered folder %s of %s\\%s", args, 3);
  if (!subkeys && !values) RemoveKey(root, check.key);
}

// The group whose product chunk this is: its file records tell which service keys are its own.
static const UninstallGroupIndex* GroupOf(const UninstallProduct& product) {
  const UninstallData* data = g_uninstall.data;
  for (int g = 0; data && g < data->groupCount; g++)
    if (&data->groups[g].product == &product) return &data->groups[g];
  return nullptr;
}

static void RemoveRememberedValues(const UninstallProduct& product) {
  const UninstallGroupIndex* group = GroupOf(product);
  KeyContext context = {};
  if (group) context = KeyContextOf(*g_uninstall.data, *group);
  RememberedValue values[2];
  int count = RememberedValuesOf(product, values);
  for (int i = 0; i < count; i++) {
    KeyCheck check;
    char valueName[UninstallPathCapacity];
    CopyCounted(valueName, sizeof valueName, values[i].value);
    if (CheckRegistryKey(values[i].root, product.dirRegKey, &context, &check) == RuleOk)
      RemoveValue(values[i].root, check, valueName);
  }
}

int RememberedIniPath(char* path, CountedText file) {
  char windows[UninstallPathCapacity], system[UninstallPathCapacity];
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (!n || n >= sizeof windows) windows[0] = 0;
  n = GetSystemDirectoryA(system, sizeof system);
  if (!n || n >= sizeof system) system[0] = 0;
  // As the installer's macros give them.
  RemoveBackslash(windows);
  RemoveBackslash(system);
  return ExpandIniFile(path, UninstallPathCapacity, file, windows, system);
}

// True when the INI file holds one section, the remembered folder's, and that one key in it: a
// file the installation made, which may go.
static bool HoldsOnlyTheKey(const char* path, const char* section, const char* key) {
  char names[UninstallPathCapacity];
  DWORD n = GetPrivateProfileSectionNamesA(names, sizeof names, path);
  if (!n || n >= sizeof names - 2 || !SamePathNoCase(names, section) || names[TextLength(names) + 1]) return false;
  char lines[UninstallPathCapacity * 2];
  n = GetPrivateProfileSectionA(section, lines, sizeof lines, path);
  if (!n || n >= sizeof lines - 2 || lines[TextLength(lines) + 1]) return false;
  const char* equals = FindText(lines, "=");
  return equals && SameNameNoCase(lines, (size_t)(equals - lines), key, TextLength(key));
}

static void RemoveRememberedIniKey(const UninstallProduct& product) {
  char path[UninstallPathCapacity], section[UninstallPathCapacity], key[UninstallPathCapacity];
  CopyCounted(section, sizeof section, product.dirIniSection);
  CopyCounted(key, sizeof key, product.dirIniKey);
  if (!section[0] || !key[0] || !product.dirIniFile.length) return;
  if (RememberedIniPath(path, product.dirIniFile) != IniExpanded) {
    CopyCounted(path, sizeof path, product.dirIniFile);
    LogLineWithText("The remembered folder stays in %s: its folder is not known here", path);
    return;
  }
  if (!FileExists(path)) {
    LogLineWithText("The remembered folder's INI file is not there: %s", path);
    return;
  }
  if (HoldsOnlyTheKey(path, section, key) && !IsSystemIniFile(path)) {
    // Flushed first: the profile cache may hold the file open.
    WritePrivateProfileStringA(NULL, NULL, NULL, path);
    if (DeleteFileA(path)) {
      LogLineWithText("Removed %s (it held only the remembered folder)", path);
      return;
    }
  }
  WritePrivateProfileStringA(section, key, NULL, path);
  char probe[4];
  if (GetPrivateProfileSectionA(section, probe, sizeof probe, path) == 0)
    WritePrivateProfileStringA(section, NULL, NULL, path);  // the section held only our key
  WritePrivateProfileStringA(NULL, NULL, NULL, path);      // flush the profile cache
  LogLineWithText("Removed the remembered folder from %s", path);
}

void RemoveRememberedFolder(const UninstallProduct& product) {
  if (!product.present) return;
  if ((product.settingsFlags & SettingsFlags::RememberDirInRegistry) && product.dirRegKey.length)
    RemoveRememberedValues(product);
  if (product.settingsFlags & SettingsFlags::RememberDirInIni) RemoveRememberedIniKey(product);
}

// ---------------------------------------------------------------------------------------------
// Files with a registration

bool ReleaseSharedCount(const char* path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    LogLineWithText("Kept shared file (no shared counts at all): %s", path);
    return false;
  }
  DWORD type = 0, count = 0, size = sizeof count;
  if (RegQueryValueExA(key, path, NULL, &type, (BYTE*)&count, &size) != ERROR_SUCCESS || size != sizeof count) {
    RegCloseKey(key);
    LogLineWithText("Kept shared file (no count says no one else uses it): %s", path);
    return false;
  }
  bool last = count <= 1;
  LONG written;
  if (last) {
    written = RegDeleteValueA(key, path);
  } else {
    count--;
    written = RegSetValueExA(key, path, 0, type, (const BYTE*)&count, sizeof count);
  }
  RegCloseKey(key);
  if (written != ERROR_SUCCESS) {
    NoteFailure(path, (uint32_t)written);
    return false;
  }
  FormatArg args[] = {TextArg(path), UnsignedArg(count)};
  if (last)
    LogLine("Shared file %s: last user, its count removed", args, 1);
  else
    LogLine("Kept shared file %s: used by %u more", args, 2);
  return last;
}

void UnregisterFont(const char* path) {
  RemoveFontResourceA(path);
  const char* name = FindLastChar(path, '\\');
  name = name ? name + 1 : path;
  bool isNt = (GetVersion() & 0x80000000u) == 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    isNt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                         : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
                    0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    // The installer named the value after the font and gave it the file's name: every value
    // that names this file goes. Walked from the end, so that a deletion moves nothing unseen.
    DWORD values = 0;
    RegQueryInfoKeyA(key, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    for (DWORD i = values; i-- > 0;) {
      char valueName[512], data[UninstallPathCapacity];
      DWORD nameSize = sizeof valueName, dataSize = sizeof data - 1, type = 0;
      if (RegEnumValueA(key, i, valueName, &nameSize, NULL, &type, (BYTE*)data, &dataSize) != ERROR_SUCCESS ||
          type != REG_SZ)
        continue;
      data[dataSize] = 0;
      if (TextsEqualNoCase(data, name) || TextsEqualNoCase(data, path)) {
        RegDeleteValueA(key, valueName);
        LogLineWithText("Removed the font entry %s", valueName);
      }
    }
    RegCloseKey(key);
  }
  // No window may hold up the removal: a hung one misses the news.
  SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 2000, NULL);
}

// regsvr32 /u in a process of its own; false when it cannot be started.
static bool UnregisterOutOfProcess(const char* path) {
  char program[UninstallPathCapacity];
  UINT n = GetSystemDirectoryA(program, sizeof program);
  if (n == 0 || n >= sizeof program) return false;
  AddBackslash(program, sizeof program);
  AppendText(program, sizeof program, "regsvr32.exe");
  char command[UninstallPathCapacity * 2 + 32];
  FormatArg args[] = {TextArg(program), TextArg(path)};
  FormatText(command, sizeof command, "\"%s\" /u /s \"%s\"", args, 2);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program, command, NULL, NULL, FALSE, NORMAL_PRIORITY_CLASS, NULL, NULL, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  return true;
}

void UnregisterServer(const char* path) {
  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  bool vistaOrLater = (GetVersion() & 0xFF) >= 6 && (GetVersion() & 0x80000000u) == 0;
  if (vistaOrLater && UnregisterOutOfProcess(path)) {
    LogLineWithText("Unregistered %s", path);
  } else {
    // Older systems: in this process, from the library's folder, guarded against its faults.
    HMODULE library = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    GuardedEntry entry = library ? (GuardedEntry)GetProcAddress(library, "DllUnregisterServer") : nullptr;
    if (entry && !CallGuarded(entry)) LogLineWithText("The unregistration entry point of %s faulted", path);
    if (library) FreeLibrary(library);
    LogLineWithText(entry ? "Unregistered %s" : "Cannot unregister %s (no entry point)", path);
  }
  SetErrorMode(previousMode);
}
