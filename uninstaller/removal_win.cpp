#include "uninstaller/removal.h"

#include <windows.h>

#include "common/memory.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/progress_window.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

uint32_t StepsOf(const UninstallGroupIndex& group) { return group.fileCount + group.shortcutCount + 1; }

void StepDone(const char* what) {
  g_uninstall.stepsDone++;
  ShowProgress(what, g_uninstall.stepsDone, g_uninstall.stepsTotal);
}

// attributes: of the file, as read once for it.
static bool DeleteKnownFile(const char* path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    LogLineWithText("Already gone: %s", path);
    return true;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileA(path)) {
    LogLineWithText("Removed %s", path);
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  // In use (Windows says access denied for a running program, a sharing violation for an open
  // file): the system deletes it while it restarts, before anyone can hold it.
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
      MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    g_uninstall.restartNeeded = true;
    LogLineWithText("In use, removed at the next restart: %s", path);
    return true;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, attributes);
  NoteFailure(path, error);
  return false;
}

bool DeleteOrSchedule(const char* path) { return DeleteKnownFile(path, GetFileAttributesA(path)); }

// Removes an empty folder; true when it is gone (or was).
static bool RemoveEmptyFolder(const char* path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return true;
  if (RemoveDirectoryA(path)) {
    LogLineWithText("Removed folder %s", path);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Shortcuts

void RemoveShortcuts(const UninstallData& data, const UninstallGroupIndex& group) {
  RecordReader reader = ShortcutRecordsOf(data, group);
  UninstallShortcutItem item;
  char link[UninstallPathCapacity], folder[UninstallPathCapacity];
  while (ReadShortcutItem(&reader, &item)) {
    if (ResolveShortcutRecord(link, folder, sizeof link, item) != RuleOk) continue;  // refused before
    DeleteOrSchedule(link);
    // The link's folder and up to depth of its parents, made for the shortcut, go when empty.
    for (int level = 0; level <= item.depth; level++) {
      if (IsSystemFolder(folder) || !RemoveEmptyFolder(folder)) break;
      char* slash = (char*)FindLastChar(folder, '\\');
      if (!slash) break;
      *slash = 0;
    }
    StepDone(link);
  }
}

// ---------------------------------------------------------------------------------------------
// Files

// The offsets of a group's file records, so that they can be walked backwards.
static uint32_t* RecordOffsets(const UninstallData& data, const UninstallGroupIndex& group, uint32_t* count) {
  *count = 0;
  uint32_t* offsets = (uint32_t*)AllocateMemory(group.fileCount * 4 + 4);
  if (!offsets) return nullptr;
  RecordReader reader = FileRecordsOf(data, group);
  UninstallFileItem item;
  for (uint32_t at = (uint32_t)(reader.at - data.file); ReadFileItem(&reader, &item);
       at = (uint32_t)(reader.at - data.file))
    offsets[(*count)++] = at;
  return offsets;
}

static bool ItemAt(const UninstallData& data, const UninstallGroupIndex& group, uint32_t offset,
                   UninstallFileItem* item, char* path) {
  RecordReader reader = FileRecordsOf(data, group);
  reader.at = data.file + offset;
  reader.left = 1;
  return ReadFileItem(&reader, item) &&
         ResolveFileRecord(path, UninstallPathCapacity, g_uninstall.ownFolder, *item) == RuleOk;
}

// attributes: of the file, as read once for the record.
static void RemoveFile(const char* path, DWORD attributes, uint8_t options) {
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    LogLineWithText("Already gone: %s", path);
    return;
  }
  if ((options & UninstallOptions::SharedFile) && !ReleaseSharedCount(path)) return;
  if (options & UninstallOptions::Font) UnregisterFont(path);
  if (options & UninstallOptions::SelfRegistering) UnregisterServer(path);
  DeleteKnownFile(path, attributes);
}

static int DepthOf(const char* path) {
  int depth = 0;
  for (; *path; path++) depth += *path == '\\';
  return depth;
}

// Folders go deepest first, and only when empty: what a user saved in them stays.
static void RemoveFolders(const UninstallData& data, const UninstallGroupIndex& group, const uint32_t* folders,
                          uint32_t count, int deepest) {
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  for (int depth = deepest; depth >= 0; depth--) {
    for (uint32_t i = count; i-- > 0;) {
      if (!ItemAt(data, group, folders[i], &item, path) || DepthOf(path) != depth) continue;
      if (RemoveEmptyFolder(path)) continue;
      // Files in it wait for the restart: the folder can go after them.
      if (g_uninstall.restartNeeded && MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
        LogLineWithText("Not empty yet, removed at the next restart when empty: %s", path);
      else
        LogLineWithText("Kept folder (not empty): %s", path);
    }
  }
}

void RemoveFilesAndFolders(const UninstallData& data, const UninstallGroupIndex& group) {
  uint32_t count;
  uint32_t* offsets = RecordOffsets(data, group, &count);
  if (!offsets) {
    NoteFailure("the list of files (out of memory)", ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  // Files newest first; the folder records are kept aside in the same list.
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  uint32_t folders = 0;
  int deepest = -1;
  for (uint32_t i = count; i-- > 0;) {
    if (!ItemAt(data, group, offsets[i], &item, path)) continue;
    DWORD attributes = GetFileAttributesA(path);
    bool folder = !item.name.length ||
                  (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    if (folder) {
      // Kept at the back, where the records already handled were: nothing unread is overwritten.
      offsets[count - 1 - folders++] = offsets[i];
      if (DepthOf(path) > deepest) deepest = DepthOf(path);
    } else {
      RemoveFile(path, attributes, item.options);
    }
    StepDone(path);
  }
  RemoveFolders(data, group, offsets + count - folders, folders, deepest);
  FreeMemory(offsets);
}
