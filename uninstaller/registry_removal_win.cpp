#include "uninstaller/registry_removal.h"

#include <windows.h>

#include "common/file_ops.h"
#include "common/guarded_call.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/checks.h"
#include "uninstaller/record_rules.h"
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
  uint32_t at = group.blockStart;
  ChunkHeader header;
  const uint8_t* payload;
  while (NextBlockChunk(data, group, &at, &header, &payload)) {
    if (header.id != UninstallRegistryKeys) continue;
    RecordReader reader = RegistryKeysOf(payload, header.size);
    UninstallRegistryKey key;
    char path[UninstallPathCapacity * 2];
    while (ReadRegistryKey(&reader, &key))
      if (CheckRegistryKey(key.root, key.path, path, sizeof path) == RuleOk) RemoveKey(key.root, path);
  }
}

void RemoveUninstallEntries(const UninstallProduct& product) {
  char path[UninstallPathCapacity * 2];
  if (!product.present || !UninstallKeyOf(path, sizeof path, product.displayName)) return;
  const uint32_t roots[] = {0x80000002u, 0x80000001u};
  for (uint32_t root : roots) {
    HKEY entry;
    if (RegOpenKeyExA((HKEY)(uintptr_t)root, path, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) continue;
    char value[UninstallPathCapacity + 2];
    DWORD type = 0, size = sizeof value - 1;
    LONG read = RegQueryValueExA(entry, "UninstallString", NULL, &type, (BYTE*)value, &size);
    RegCloseKey(entry);
    if (read != ERROR_SUCCESS) continue;
    value[size] = 0;
    // Another product of the same name may have written the entry since: it stays.
    if (NamesThisProgram(value)) RemoveKey(root, path);
  }
}

// ---------------------------------------------------------------------------------------------
// The remembered folder

static void CountedCopy(char* output, size_t capacity, CountedText text) {
  CopyTextPart(output, capacity, text.text, text.length);
}

// Deletes one value, then the key when nothing is left in it and it may go as a whole.
static void RemoveValue(uint32_t root, const char* keyPath, const char* valueName) {
  HKEY key;
  if (RegOpenKeyExA((HKEY)(uintptr_t)root, keyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  LONG deleted = RegDeleteValueA(key, valueName);
  DWORD subkeys = 1, values = 1;
  RegQueryInfoKeyA(key, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
  RegCloseKey(key);
  FormatArg args[] = {TextArg(valueName), TextArg(RootName(root)), TextArg(keyPath)};
  if (deleted == ERROR_SUCCESS) LogLine("Removed the remembered folder %s of %s\\%s", args, 3);
  char normalised[UninstallPathCapacity * 2];
  CountedText path = {keyPath, (uint32_t)TextLength(keyPath)};
  if (!subkeys && !values && CheckRegistryKey(root, path, normalised, sizeof normalised) == RuleOk)
    RemoveKey(root, normalised);
}

static void RemoveRememberedValue(const UninstallProduct& product) {
  char key[UninstallPathCapacity * 2], machineValue[UninstallPathCapacity];
  CountedCopy(key, sizeof key, product.dirRegKey);
  CountedCopy(machineValue, sizeof machineValue, product.dirRegValue);
  if (!key[0]) return;
  const char* userValue = machineValue;
  uint32_t root;
  switch (product.dirRegRoot) {
    case RootClasses: root = 0x80000000u; break;
    case RootLocalMachine: root = 0x80000002u; break;
    case RootUsers: root = 0x80000003u; break;
    case RootMachineThenUser: {
      // "MachineValue\UserValue": the installer wrote one of the two.
      root = 0x80000002u;
      char* slash = (char*)FindText(machineValue, "\\");
      if (slash) {
        *slash = 0;
        userValue = slash + 1;
      }
      RemoveValue(0x80000001u, key, userValue);
      break;
    }
    default: root = 0x80000001u;
  }
  RemoveValue(root, key, machineValue);
}

// The INI file as the installer named it: a bare name lives in the Windows folder; of the path
// macros the folder ones a vendor uses for INI files are known here.
static bool IniFilePath(char* path, CountedText file) {
  char text[UninstallPathCapacity];
  CountedCopy(text, sizeof text, file);
  path[0] = 0;
  const char* rest = text;
  if (StartsWithNoCase(text, "#Windows#")) {
    GetWindowsDirectoryA(path, UninstallPathCapacity);
    rest = text + 9;
  } else if (StartsWithNoCase(text, "#System#")) {
    GetSystemDirectoryA(path, UninstallPathCapacity);
    rest = text + 8;
  } else if (!FindText(text, "\\")) {
    GetWindowsDirectoryA(path, UninstallPathCapacity);
    AddBackslash(path, UninstallPathCapacity);
  }
  if (FindText(rest, "#")) {
    LogLineWithText("The remembered folder stays in %s: its folder is not known here", text);
    return false;
  }
  if (path[0] && rest[0] != '\\') AddBackslash(path, UninstallPathCapacity);
  AppendText(path, UninstallPathCapacity, rest[0] == '\\' && path[0] ? rest + 1 : rest);
  return true;
}

static void RemoveRememberedIniKey(const UninstallProduct& product) {
  char path[UninstallPathCapacity], section[UninstallPathCapacity], key[UninstallPathCapacity];
  CountedCopy(section, sizeof section, product.dirIniSection);
  CountedCopy(key, sizeof key, product.dirIniKey);
  if (!section[0] || !key[0] || !product.dirIniFile.length || !IniFilePath(path, product.dirIniFile)) return;
  if (!FileExists(path)) return;
  WritePrivateProfileStringA(section, key, NULL, path);
  char probe[4];
  if (GetPrivateProfileSectionA(section, probe, sizeof probe, path) == 0)
    WritePrivateProfileStringA(section, NULL, NULL, path);  // the section held only our key
  WritePrivateProfileStringA(NULL, NULL, NULL, path);      // flush the profile cache
  LogLineWithText("Removed the remembered folder from %s", path);
  // A file that held nothing else was made by the installation.
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (GetFileAttributesExA(path, GetFileExInfoStandard, &facts) && !facts.nFileSizeHigh && !facts.nFileSizeLow &&
      DeleteFileA(path))
    LogLineWithText("Removed %s (empty)", path);
}

void RemoveRememberedFolder(const UninstallProduct& product) {
  if (!product.present) return;
  if (product.settingsFlags & SettingsFlags::RememberDirInRegistry) RemoveRememberedValue(product);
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
