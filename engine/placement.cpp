// Putting a written temporary file in place of its destination, now or at the next restart.
#include "engine/placement.h"

#include <string.h>
#include <windows.h>

#include "common/file_ops.h"
#include "common/memory.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/file_loop.h"
#include "engine/pending_temps.h"
#include "engine/restart_schedule.h"
#include "engine/run_report.h"
#include "package/texts.h"
#include "shell/components.h"
#include "shell/fonts.h"
#include "state/run_result.h"
#include "state/run_state.h"

static const uint32_t CompareBlockSize = 0x2000;

bool IsIdenticalFile(const char* path, uint32_t size, uint32_t checksum) {
  FileHandle file = OpenForReading(path);
  if (file == INVALID_FILE) return false;
  // A checksum of 0 over a non-empty file can also mean that the block buffer was not had.
  bool identical = FileSize(file) == size && ComputeFileChecksum(file) == checksum &&
                   (checksum != 0 || size == 0);
  CloseFile(file);
  return identical;
}

// True when both files hold the same size bytes; any read failure means they differ.
static bool SameContents(const char* first, const char* second, uint32_t size) {
  FileHandle a = OpenForReading(first);
  if (a == INVALID_FILE) return false;
  FileHandle b = INVALID_FILE;
  uint8_t* blocks = nullptr;
  bool same = FileSize(a) == size && (b = OpenForReading(second)) != INVALID_FILE &&
              FileSize(b) == size && (blocks = (uint8_t*)AllocateMemory(2 * CompareBlockSize));
  for (uint32_t done = 0; same && done < size;) {
    uint32_t take = size - done < CompareBlockSize ? size - done : CompareBlockSize;
    same = ReadExact(a, blocks, take) == ReadOk && ReadExact(b, blocks + CompareBlockSize, take) == ReadOk &&
           memcmp(blocks, blocks + CompareBlockSize, take) == 0;
    done += take;
  }
  ReleaseMemory(blocks);
  CloseFile(b);
  CloseFile(a);
  return same;
}

void CompareOrSchedule(FileEntry* entry, const char* temporaryName) {
  const char* destination = g_run.destination;
  if (SameContents(destination, temporaryName, entry->size)) {
    DeleteFileA(temporaryName);
    entry->status = FileStatus::Updated;
    return;
  }
  if (ScheduleReplaceAtRestart(destination, temporaryName)) {
    g_engine.restartNeeded = RestartNeeded;
    entry->status = FileStatus::ReplaceAtRestart;
  }
}

typedef BOOL(WINAPI* SetInformationFunction)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// Looked up once: the call renames every file the run writes.
static SetInformationFunction SetInformationEntry() {
  static SetInformationFunction function;
  static bool looked;
  if (!looked) {
    looked = true;
    function = (SetInformationFunction)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"),
                                                             "SetFileInformationByHandle");
  }
  return function;
}

// MoveFileExA would open the temporary file again by name before renaming it; under Wine that
// second open, with its look-ups, costs more than writing a small file. The handle that wrote the
// file can rename it at once.
bool RenameOpenFile(FileHandle file, const char* destination) {
  SetInformationFunction setInformation = SetInformationEntry();
  if (!setInformation) return false;
  struct {
    FILE_RENAME_INFO info;
    WCHAR room[DestinationCapacity];
  } rename;
  // The ANSI code page, as every file call of the program takes its names in.
  int length = MultiByteToWideChar(CP_ACP, 0, destination, -1, rename.info.FileName, DestinationCapacity);
  if (length <= 1) return false;
  rename.info.ReplaceIfExists = FALSE;  // an existing destination goes the way of ReplaceNow
  rename.info.RootDirectory = NULL;
  rename.info.FileNameLength = (DWORD)(length - 1) * sizeof(WCHAR);
  return setInformation((HANDLE)file, FileRenameInfo, &rename, sizeof rename) != 0;
}

// The temporary file takes the destination's place in one rename, so that a failure leaves the
// old file where it was and the new one under its temporary name; a file held open by another
// program (access denied, or a sharing violation) goes the in-use way.
void ReplaceNow(FileEntry* entry, const char* temporaryName) {
  entry->status = FileStatus::CannotReplace;
  const char* destination = g_run.destination;
  // Most files are new: one rename that never replaces settles those.
  if (MoveFileExA(temporaryName, destination, 0)) {
    entry->status = FileStatus::Installed;
    return;
  }
  DWORD attributes = GetFileAttributesA(destination);
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  bool readOnly = existed && (attributes & FILE_ATTRIBUTE_READONLY);
  if (readOnly) SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (MoveFileExA(temporaryName, destination, MOVEFILE_REPLACE_EXISTING)) {
    if (readOnly) SetFileAttributesA(destination, GetFileAttributesA(destination) | FILE_ATTRIBUTE_READONLY);
    entry->status = existed ? FileStatus::Updated : FileStatus::Installed;
    return;
  }
  DWORD error = GetLastError();
  if (readOnly) SetFileAttributesA(destination, attributes);
  if (existed && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
    CompareOrSchedule(entry, temporaryName);
}

static void FailDeferred(uint32_t index) {
  g_engine.runResultCode = RunAccessDenied;
  SetErrorFileName(g_run.destination);
  LogEntryFailure();
  ForgetPendingTemp(index, true);
}

// The file a registration reads: a library replaced at restart is still under its temporary name.
static const char* PathUsed(const FileEntry* entry, const char* pendingName) {
  if (entry->status == FileStatus::ReplaceAtRestart) {
    if (pendingName) return pendingName;
    if (g_engine.tempName && g_engine.tempName[0]) return g_engine.tempName;
  }
  return g_run.destination;
}

int RegisterComponent(FileEntry* entry, const char* pendingName) {
  return RegisterComponentFile(entry, g_run.destination, PathUsed(entry, pendingName));
}

static bool IsSelfRegistering(const FileEntry* entry) {
  return (entry->flags & FileFlags::Component) &&
         !(entry->options & (FileOptions::RegistryFile | FileOptions::TypeLibrary));
}

// One pending file of the second pass: entry index of the list.
static void PlaceDeferredFile(FileEntry* entry, uint32_t index) {
  const char* pending = PendingTemp(index);
  if (g_engine.runResultCode != RunSucceeded) return ForgetPendingTemp(index, true);
  ResolveDestination(entry);
  const char* destination = g_run.destination;
  if (!destination[0]) return ForgetPendingTemp(index, true);

  if (FileExists(destination) && IsFileLocked(destination)) {
    if (!ScheduleReplaceAtRestart(destination, pending)) return FailDeferred(index);
    g_engine.restartNeeded = RestartNeeded;
    entry->status = FileStatus::ReplaceAtRestart;
  } else {
    bool selfRegistering = IsSelfRegistering(entry) && FileExists(destination);
    if (selfRegistering) RegisterServer(destination, 0);
    ReplaceNow(entry, pending);
    if (entry->status == FileStatus::CannotReplace) {
      if (selfRegistering) RegisterServer(destination, 1);
      return FailDeferred(index);
    }
  }
  if (entry->options & FileOptions::ReadOnly) {
    const char* target = entry->status == FileStatus::ReplaceAtRestart ? pending : destination;
    SetFileAttributesA(target, GetFileAttributesA(target) | FILE_ATTRIBUTE_READONLY);
  }
  int status = entry->status;
  if ((entry->flags & FileFlags::SharedCount) && entry->destinationKind != DestInstallDirTree)
    IncrementSharedCount();
  bool placed = status == FileStatus::Updated || status == FileStatus::Installed;
  if (entry->destinationKind == DestFonts && placed) InstallFont(destination);
  LogEntryOutcome(StatusName(status));
  if ((entry->flags & FileFlags::Component) && (placed || status == FileStatus::ReplaceAtRestart) &&
      !RegisterComponent(entry, pending))
    return FailDeferred(index);
  ForgetPendingTemp(index, false);
}

void PlaceDeferredFiles() {
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry))
    if (PendingTemp(i)) PlaceDeferredFile(entry, i);
}
