#include "uninstaller/removal.h"

#include <windows.h>

#include "common/memory.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/file_deletion.h"
#include "uninstaller/folder_chain.h"
#include "uninstaller/progress_window.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/removal_decisions.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

static uint32_t StepsOfKind(UninstallRecordKind kind, const UninstallGroupIndex& group) {
  switch (kind) {
    case RecordFiles: return group.fileCount;
    case RecordShortcuts: return group.shortcutCount;
    case RecordRegistryKeys: return 0;  // one step for the whole registry side, counted with the product
    case RecordProduct: return 1;       // its entries and remembered folder, the last of the group
    case RecordUninstallerPath: return 0;
  }
  return 0;
}

uint32_t StepsOf(const UninstallGroupIndex& group) {
  uint32_t steps = 0;
  for (int kind = 0; kind < UninstallRecordKindCount; kind++) steps += StepsOfKind(UninstallRecordKind(kind), group);
  return steps;
}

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
  uint32_t error, probe;
  switch (DeleteFileOnce(path, &error, &probe)) {
    case DeletionGone:
      if (!error) LogLineWithText("Removed %s", path);
      return true;
    case DeletionAtRestart:
      // In use: the system deletes it while it restarts, before anyone can hold it.
      if (MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        g_uninstall.restartNeeded = true;
        LogLineWithText("In use, removed at the next restart: %s", path);
        return true;
      }
      break;
    case DeletionFailed:
      // Its permissions forbid the deletion; a restart would not change them.
      if (error == ERROR_ACCESS_DENIED) LogLineWithText("Access denied, and not in use: %s", path);
      break;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path, attributes);
  NoteFailure(path, error);
  return false;
}

// Deletes a file: read-only attribute cleared first; a file in use is left for the next restart.
// False (and noted) when it stays.
static bool DeleteOrSchedule(const char* path) { return DeleteKnownFile(path, GetFileAttributesA(path)); }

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
// The way to a record: no link is followed (uninstaller/folder_chain.h)

// The folder chain of one walk over records, and the base of the last record's folder.
struct RecordWalk {
  FolderChain chain;
  bool relative;
  char parent[UninstallPathCapacity];  // the folder whose base is known
  char base[UninstallPathCapacity];
};

static void StartWalk(RecordWalk* walk) {
  InitFolderChain(&walk->chain);
  walk->relative = false;
  walk->parent[0] = walk->base[0] = 0;
}

// The deepest system place above the path of a full record, or its root; the uninstaller's own
// folder for a relative one.
static void FindBase(RecordWalk* walk, bool relative) {
  if (relative) {
    CopyText(walk->base, sizeof walk->base, g_uninstall.ownFolder);
    return;
  }
  CopyText(walk->base, sizeof walk->base, walk->parent);
  for (;;) {
    char asked[UninstallPathCapacity];
    CopyText(asked, sizeof asked, walk->base);
    // "X:" alone would be that drive's current folder.
    if (TextLength(asked) == 2 && asked[1] == ':') AppendText(asked, sizeof asked, "\\");
    if (IsSystemFolder(asked)) return;
    char* slash = (char*)FindLastChar(walk->base, '\\');
    if (!slash) break;
    *slash = 0;
  }
  walk->base[0] = 0;  // nothing to stop at: the chain refuses it
}

enum RecordReach { RecordReached, RecordIsBase, RecordStays };

// Holds the folders from the record's base down to the folder that holds it. RecordStays, after
// saying why, when a folder on the way is a link (the record is kept), is gone (so is the record)
// or cannot be examined (a failure).
static int ReachRecord(RecordWalk* walk, const char* path, bool relative) {
  char parent[UninstallPathCapacity];
  CopyText(parent, sizeof parent, path);
  char* slash = (char*)FindLastChar(parent, '\\');
  if (slash) *slash = 0;
  if (relative != walk->relative || !TextsEqualNoCase(parent, walk->parent)) {
    walk->relative = relative;
    CopyText(walk->parent, sizeof walk->parent, parent);
    FindBase(walk, relative);
  }
  size_t baseLength = TextLength(walk->base);
  if (baseLength && walk->base[baseLength - 1] == '\\') baseLength--;
  if (walk->base[0] && TextLength(path) <= baseLength) {
    ReleaseFolderChain(&walk->chain);
    return RecordIsBase;
  }
  uint32_t error;
  char stoppedAt[FolderChainPathCapacity];
  switch (ReachFolder(&walk->chain, walk->base, parent, &error, stoppedAt)) {
    case ReachClear:
      return RecordReached;
    case ReachBehindLink:
      LogLineWithText("Kept (behind a link): %s", path);
      break;
    case ReachGone:
      LogLineWithText("Already gone: %s", path);
      break;
    case ReachUnchecked: {
      FormatArg args[] = {TextArg(stoppedAt), UnsignedArg(error)};
      LogLine("Cannot examine the folder %s (system error %u)", args, 2);
      NoteFailure(path, error);
      break;
    }
  }
  return RecordStays;
}

// A folder record that is itself a link stays: removing it is not removing what was recorded.
static bool IsKeptLink(const char* folder) {
  if (!IsLinkAt(folder)) return false;
  LogLineWithText("Kept (a link): %s", folder);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Shortcuts

static void RemoveShortcuts(const UninstallData& data, const UninstallGroupIndex& group) {
  RecordReader reader = ShortcutRecordsOf(data, group);
  UninstallShortcutItem item;
  char link[UninstallPathCapacity], folder[UninstallPathCapacity];
  RecordWalk walk;
  StartWalk(&walk);
  while (ReadShortcutItem(&reader, &item)) {
    if (ResolveShortcutRecord(link, folder, sizeof link, item) != RuleOk) continue;  // refused before
    if (ReachRecord(&walk, link, false) == RecordReached) {
      DeleteOrSchedule(link);
      // The link's folder and up to depth of its parents, made for the shortcut, go when empty.
      for (int level = 0; level <= item.depth; level++) {
        if (IsSystemFolder(folder) || ReachRecord(&walk, folder, false) != RecordReached || IsKeptLink(folder) ||
            !RemoveEmptyFolder(folder))
          break;
        char* slash = (char*)FindLastChar(folder, '\\');
        if (!slash) break;
        *slash = 0;
      }
    }
    StepDone(link);
  }
  ReleaseFolderChain(&walk.chain);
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
  // A link put in the file's place goes as a link: loading it would load what it names.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkAt(path)) {
    LogLineWithText("A link, removed without loading it: %s", path);
  } else {
    if (options & UninstallOptions::Font) UnregisterFont(path);
    if (options & UninstallOptions::SelfRegistering) UnregisterServer(path);
  }
  DeleteKnownFile(path, attributes);
}

static int DepthOf(const char* path) {
  int depth = 0;
  for (; *path; path++) depth += *path == '\\';
  return depth;
}

// Folders go deepest first, and only when empty: what a user saved in them stays.
static void RemoveFolders(const UninstallData& data, const UninstallGroupIndex& group, const uint32_t* folders,
                          uint32_t count, int deepest, RecordWalk* walk) {
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  for (int depth = deepest; depth >= 0; depth--) {
    for (uint32_t i = count; i-- > 0;) {
      if (!ItemAt(data, group, folders[i], &item, path) || DepthOf(path) != depth) continue;
      int reach = ReachRecord(walk, path, IsRelativeDirectory(item.directory));
      if (reach == RecordStays || (reach == RecordReached && IsKeptLink(path))) continue;
      if (RemoveEmptyFolder(path)) continue;
      // Files in it wait for the restart: the folder can go after them.
      if (g_uninstall.restartNeeded && MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
        LogLineWithText("Not empty yet, removed at the next restart when empty: %s", path);
      else
        LogLineWithText("Kept folder (not empty): %s", path);
    }
  }
}

// Files newest first, then the folders the records name, deepest first and only when empty.
static void RemoveFilesAndFolders(const UninstallData& data, const UninstallGroupIndex& group) {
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
  RecordWalk walk;
  StartWalk(&walk);
  for (uint32_t i = count; i-- > 0;) {
    if (!ItemAt(data, group, offsets[i], &item, path)) continue;
    if (ReachRecord(&walk, path, IsRelativeDirectory(item.directory)) == RecordStays) {
      StepDone(path);
      continue;
    }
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
  RemoveFolders(data, group, offsets + count - folders, folders, deepest, &walk);
  ReleaseFolderChain(&walk.chain);
  FreeMemory(offsets);
}

// ---------------------------------------------------------------------------------------------
// A group

// The shortcuts first, then the files and their folders, then the registry side.
static constexpr UninstallRecordKind RemovalOrder[] = {RecordShortcuts, RecordFiles, RecordRegistryKeys,
                                                       RecordProduct, RecordUninstallerPath};

static constexpr bool NamesEveryKindOnce() {
  int seen[UninstallRecordKindCount] = {};
  for (UninstallRecordKind kind : RemovalOrder) seen[kind]++;
  for (int count : seen)
    if (count != 1) return false;
  return sizeof RemovalOrder / sizeof *RemovalOrder == UninstallRecordKindCount;
}
static_assert(NamesEveryKindOnce(), "RemovalOrder names every record kind once");

void RemoveGroup(const UninstallData& data, const UninstallGroupIndex& group) {
  bool failedBefore = g_uninstall.failed;
  // A group that left something behind keeps its registry: its entry lets removal be tried
  // again, and the keys may be what its files need until then.
  bool keepRegistry = false;
  for (UninstallRecordKind kind : RemovalOrder) {
    switch (kind) {
      case RecordShortcuts:
        RemoveShortcuts(data, group);
        keepRegistry = g_uninstall.failed && !failedBefore;
        break;
      case RecordFiles:
        RemoveFilesAndFolders(data, group);
        keepRegistry = g_uninstall.failed && !failedBefore;
        break;
      case RecordRegistryKeys:
        if (!keepRegistry) RemoveBlockKeys(data, group);
        break;
      case RecordProduct:
        if (keepRegistry) break;
        RemoveUninstallEntries(group.product);
        RemoveRememberedFolder(group.product);
        StepDone(nullptr);
        break;
      case RecordUninstallerPath:
        break;  // only compared, before the removal
    }
  }
}
