// The lasting records of a successful run. Nothing here is reported to the user: a record that
// cannot be written is passed over, and the run log says so.
#include <windows.h>

#include "engine/destination.h"
#include "engine/shortcut_records.h"
#include "engine/uninstall_records.h"
#include "package/format.h"
#include "package/registry_root.h"
#include "package/store.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "state/run_log.h"
#include "state/run_state.h"

static const char UninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

static void WriteLogged(FileHandle file, const void* data, uint32_t size) {
  if (WriteExact(file, data, size) != WriteOk) LogLine("Uninstall data: a write failed");
}

void WriteCountedString(FileHandle file, const char* text) {
  size_t length = TextLength(text);
  uint16_t counted = (uint16_t)(length > 0xFFFF ? 0xFFFF : length);
  WriteLogged(file, &counted, sizeof counted);
  if (counted) WriteLogged(file, text, counted);
}

void WriteFileRecord(FileHandle file, unsigned options) {
  const char* destination = g_run.destination;
  const char* folder = g_run.uninstallerFolder;
  char directory[DestinationCapacity] = "";
  const char* name = destination;
  if (folder[0] && StartsWithNoCase(destination, folder)) {
    // Inside the uninstaller's folder: ".", or ".\" and the subfolders.
    const char* rest = destination + TextLength(folder);
    const char* slash = FindLastChar(rest, '\\');
    if (slash) {
      CopyText(directory, sizeof directory, ".\\");
      CopyTextPart(directory + 2, sizeof directory - 2, rest, (size_t)(slash - rest));
      name = slash + 1;
    } else {
      CopyText(directory, sizeof directory, ".");
      name = rest;
    }
  } else {
    const char* slash = FindLastChar(destination, '\\');
    if (slash) {
      CopyTextPart(directory, sizeof directory, destination, (size_t)(slash - destination));
      name = slash + 1;
    }
  }
  WriteCountedString(file, directory);
  WriteCountedString(file, name);
  uint8_t optionsByte = (uint8_t)options;
  WriteLogged(file, &optionsByte, 1);
}

static unsigned RecordOptions(const FileEntry* entry) {
  unsigned options = 0;
  if ((entry->flags & FileFlags::SharedCount) && entry->destinationKind != DestInstallDirTree)
    options |= UninstallOptions::SharedFile;
  if (entry->destinationKind == DestFonts) options |= UninstallOptions::Font;
  if ((entry->flags & FileFlags::Component) &&
      !(entry->options & (FileOptions::RegistryFile | FileOptions::TypeLibrary)))
    options |= UninstallOptions::SelfRegistering;
  if (entry->flags & FileFlags::AlwaysCompareExisting) options |= UninstallOptions::CompareExisting;
  return options;
}

static bool IsRecorded(const FileEntry* entry) {
  if (entry->flags & FileFlags::DirectoryEntry) return true;
  if (entry->flags & FileFlags::NeverRemove) return false;
  switch (entry->status) {
    case FileStatus::Updated:
    case FileStatus::Installed:
    case FileStatus::ReplaceAtRestart:
    case FileStatus::Unchanged:
      return true;
  }
  return false;
}

// True when the last 8 bytes before end are an end marker.
static bool EndsWithEndMarker(FileHandle file, uint32_t end) {
  ChunkHeader last;
  if (end < sizeof last || !SeekTo(file, end - sizeof last) || ReadExact(file, &last, sizeof last) != ReadOk)
    return false;
  return last.id == ChunkDataStream && (last.kind & ChunkKind::EndMarker);
}

// Chunk 4661 at the end of the file: over the old end marker when there is one. A file that does
// not end with one keeps all its bytes and gets the chunk appended.
static void WriteFileList(FileHandle file, uint32_t end) {
  uint32_t chunkStart = end;
  if (EndsWithEndMarker(file, end))
    chunkStart = end - sizeof(ChunkHeader);
  else
    LogLineWithText("Uninstall data: %s does not end with an end marker", g_run.uninstallerPath);
  SeekTo(file, chunkStart + sizeof(ChunkHeader));
  uint32_t count = 0;
  WriteLogged(file, &count, sizeof count);
  if (g_language.firstFileEntry) {
    FileEntry* entry = g_language.firstFileEntry;
    for (uint32_t i = 0; i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
      ResolveDestination(entry);
      if (!g_run.destination[0] || !IsRecorded(entry)) continue;
      WriteFileRecord(file, (entry->flags & FileFlags::DirectoryEntry) ? 0 : RecordOptions(entry));
      count++;
    }
  }
  uint32_t chunkEnd = FilePosition(file);
  ChunkHeader header = {UninstallFileList, 0, chunkEnd - chunkStart - (uint32_t)sizeof(ChunkHeader)};
  SeekTo(file, chunkStart);
  WriteLogged(file, &header, sizeof header);
  WriteLogged(file, &count, sizeof count);
  SeekTo(file, chunkEnd);
}

// Where the uninstaller was placed, for its check that it runs there and is not a copy.
static void WriteUninstallerPath(FileHandle file) {
  size_t length = TextLength(g_run.uninstallerPath);
  ChunkHeader header = {UninstallerPathChunk, 0, (uint32_t)(2 + length)};
  WriteLogged(file, &header, sizeof header);
  WriteCountedString(file, g_run.uninstallerPath);
}

void WriteUninstallData(const char* uninstallerPath) {
  FileHandle file = OpenForReadWrite(uninstallerPath);
  uint32_t end = file == INVALID_FILE ? 0xFFFFFFFF : FileSize(file);
  if (end == 0xFFFFFFFF) {
    if (file != INVALID_FILE) CloseFile(file);
    LogLineWithText("Uninstall data: cannot open %s", uninstallerPath);
    CreateShortcuts(INVALID_FILE);
    WriteUninstallEntry();
    return;
  }
  AddBackslash(g_run.installDirectory, PathCapacity);
  // Ours in the order of the kinds, which is the group's order: the lists, then the path.
  for (int kind = 0; kind < UninstallRecordKindCount; kind++) {
    switch (UninstallRecordKind(kind)) {
      case RecordFiles: WriteFileList(file, end); break;
      case RecordShortcuts: CreateShortcuts(file); break;
      case RecordUninstallerPath: WriteUninstallerPath(file); break;
      case RecordRegistryKeys:
      case RecordProduct: break;  // in the package's block, appended below
    }
  }
  WriteUninstallEntry();
  LanguageSet* set = g_language.set;
  if (set && set->uninstallBlock && set->uninstallBlockSize)
    WriteLogged(file, set->uninstallBlock, set->uninstallBlockSize);
  WriteLogged(file, &UninstallEndMarker, sizeof UninstallEndMarker);
  CloseFile(file);
}

static bool SetTextValue(HKEY key, const char* name, const char* text) {
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)TextLength(text) + 1) == ERROR_SUCCESS;
}

static bool CreateKey(HKEY root, const char* path, HKEY* key) {
  return RegCreateKeyExA(root, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, key, NULL) == ERROR_SUCCESS;
}

void WriteUninstallEntry() {
  const char* displayName = SettingsText(TextDisplayName);
  if (!g_language.set || !displayName[0]) return;
  uint16_t flags = g_language.set->settings->settingsFlags;
  if (!(flags & SettingsFlags::CreateUninstallEntry)) return;
  char path[DestinationCapacity];
  CopyText(path, sizeof path, UninstallKeyPrefix);
  AppendText(path, sizeof path, displayName);

  HKEY root = HKEY_LOCAL_MACHINE;
  if (g_run.isNt && !(flags & SettingsFlags::MachineUninstallEntry)) {
    // The entry goes to the user; an older machine-wide entry of the same name would show twice.
    root = HKEY_CURRENT_USER;
    HKEY machine;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &machine) == ERROR_SUCCESS) {
      RegDeleteValueA(machine, "DisplayName");
      RegDeleteValueA(machine, "UninstallString");
      RegCloseKey(machine);
    }
  }
  HKEY key;
  if (!CreateKey(root, path, &key) && !CreateKey(HKEY_CURRENT_USER, path, &key)) {
    LogLineWithText("Uninstall entry: cannot create %s", path);
    return;
  }
  if (!SetTextValue(key, "DisplayName", displayName) || !SetTextValue(key, "UninstallString", g_run.uninstallerPath))
    LogLineWithText("Uninstall entry: cannot set the values of %s", path);
  RegCloseKey(key);
}

static bool SetKeyValue(HKEY root, const char* keyPath, const char* valueName, const char* text) {
  HKEY key;
  if (!CreateKey(root, keyPath, &key)) return false;
  bool done = SetTextValue(key, valueName, text);
  RegCloseKey(key);
  return done;
}

static void RememberInRegistry(const char* directory) {
  const char* keyPath = SettingsText(TextDirRegKey);
  if (!keyPath[0]) return;
  uint32_t index = g_language.set->settings->dirRegRoot;
  // Root 4: "MachineValue\UserValue", or one name for both.
  char machineValue[PathCapacity];
  CopyText(machineValue, sizeof machineValue, SettingsText(TextDirRegValue));
  const char* userValue = machineValue;
  if (index == RootMachineThenUser) {
    char* slash = (char*)FindText(machineValue, "\\");
    if (slash) {
      *slash = 0;
      userValue = slash + 1;
    }
  }
  if (SetKeyValue(RootKeyOf(index), keyPath, machineValue, directory)) return;
  if (index == RootMachineThenUser && SetKeyValue(HKEY_CURRENT_USER, keyPath, userValue, directory)) return;
  LogLineWithText("Remembered folder: cannot write under %s", keyPath);
}

static void RememberInIni(const char* directory) {
  const char* file = SettingsText(TextDirIniFile);
  const char* section = SettingsText(TextDirIniSection);
  const char* key = SettingsText(TextDirIniKey);
  if (!file[0] || !section[0] || !key[0]) return;
  char path[PathCapacity];
  ExpandPathMacros(path, file, sizeof path);
  if (!WritePrivateProfileStringA(section, key, directory, path))
    LogLineWithText("Remembered folder: cannot write %s", path);
  WritePrivateProfileStringA(NULL, NULL, NULL, path);  // flush the profile cache
}

void RememberInstallDirectory() {
  if (!g_language.set) return;
  uint16_t flags = g_language.set->settings->settingsFlags;
  RemoveBackslash(g_run.installDirectory);
  if (flags & SettingsFlags::RememberDirInRegistry) RememberInRegistry(g_run.installDirectory);
  if (flags & SettingsFlags::RememberDirInIni) RememberInIni(g_run.installDirectory);
  AddBackslash(g_run.installDirectory, PathCapacity);
}

void OpenShortcutChunk(ShortcutChunk& chunk) {
  if (chunk.file == INVALID_FILE || chunk.open) return;
  chunk.open = true;
  chunk.start = FilePosition(chunk.file);
  ChunkHeader header = {UninstallShortcutList, 0, 0};
  uint32_t count = 0;
  if (WriteExact(chunk.file, &header, sizeof header) != WriteOk || WriteExact(chunk.file, &count, sizeof count) != WriteOk)
    LogLine("Uninstall data: a write failed");
}

void CloseShortcutChunk(ShortcutChunk& chunk) {
  if (!chunk.open) return;
  uint32_t end = FilePosition(chunk.file);
  ChunkHeader header = {UninstallShortcutList, 0, end - chunk.start - (uint32_t)sizeof(ChunkHeader)};
  SeekTo(chunk.file, chunk.start);
  if (WriteExact(chunk.file, &header, sizeof header) != WriteOk || WriteExact(chunk.file, &chunk.count, sizeof chunk.count) != WriteOk)
    LogLine("Uninstall data: a write failed");
  SeekTo(chunk.file, end);
}

void WriteShortcutRecord(FileHandle file, const MadeShortcut& made) {
  if (WriteExact(file, &made.depth, 1) != WriteOk) LogLine("Uninstall data: a write failed");
  WriteCountedString(file, made.folder);
  WriteCountedString(file, made.savedFolder);
  WriteCountedString(file, made.fileName);
}
