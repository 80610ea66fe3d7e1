// The first pass of a run: one FileEntry per call of InstallNextEntry.
#include "engine/file_loop.h"

#include <windows.h>

#include "common/checksum.h"
#include "common/memory.h"
#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/pending_temps.h"
#include "engine/placement.h"
#include "engine/restart_schedule.h"
#include "engine/run_driver.h"
#include "engine/run_report.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "package/volumes.h"
#include "places/folders.h"
#include "shell/components.h"
#include "shell/fonts.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"

static const uint32_t ChecksumBlockSize = 0x4000;

uint32_t ComputeFileChecksum(FileHandle file) {
  uint8_t* block = (uint8_t*)AllocateMemory(ChecksumBlockSize);
  if (!block) return 0;
  uint32_t sum = 0;
  uint32_t remaining = FileSize(file);
  if (remaining == 0xFFFFFFFF || !SeekTo(file, 0)) remaining = 0;
  while (remaining > 0) {
    uint32_t take = remaining < ChecksumBlockSize ? remaining : ChecksumBlockSize;
    if (ReadExact(file, block, take) != ReadOk) break;
    sum = RollingChecksum(sum, block, take);
    remaining -= take;
  }
  ReleaseMemory(block);
  return sum;
}

void SetErrorFileName(const char* text) { CopyText(g_run.errorFileName, PathCapacity, text); }

RunResult MapStreamError(int kind, const char* readName, const char* writeName) {
  RunResult code;
  const char* name = readName;
  switch (kind) {
    case StreamOutOfMemory: code = RunOutOfMemory; break;
    case StreamReadFailed: code = RunCannotReadData; break;
    case StreamWriteFailed: code = RunCannotWriteFile; name = writeName; break;
    default: code = RunInvalidData; break;
  }
  SetErrorFileName(name ? name : "");
  return code;
}

const char* StatusName(int status) {
  switch (status) {
    case FileStatus::Updated: return "updated";
    case FileStatus::Installed: return "installed";
    case FileStatus::CannotReplace: return "cannot replace";
    case FileStatus::ReplaceAtRestart: return "replaced at restart";
    case FileStatus::Unchanged: return "unchanged";
    case FileStatus::Deferred: return "deferred";
    default: return "none";
  }
}

FileHandle CreateTemporaryFile(char* name, uint32_t capacity, const char* destination) {
  if (CopyText(name, capacity, destination) != TextLength(destination)) return INVALID_FILE;
  const char* dot = FindLastChar(name, '.');
  const char* slash = FindLastChar(name, '\\');
  if (dot && (!slash || dot > slash)) name[dot - name] = '\0';
  size_t length = TextLength(name);
  if (AppendText(name, capacity, ".$$A") != length + 4) return INVALID_FILE;
  // Creating only a new file both finds a free name and claims it, in one call per name; the
  // letters A to Z give up to 26 names beside one destination.
  for (char& letter = name[length + 3]; letter <= 'Z'; letter++) {
    // Delete access lets the handle rename the file into place once it is written.
    HANDLE file = CreateFileA(name, GENERIC_WRITE | DELETE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) return (FileHandle)file;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_FILE;
}

// The folder of the previous entry: entries of one folder follow each other, and a folder made
// (or found) once in a run is not looked for again.
static char s_lastFolder[DestinationCapacity];

static void CreateFoldersOf(const char* destination) {
  if (IsInFolder(destination, s_lastFolder)) return;
  if (CreateFolderPath(destination) == 0)
    CopyTextPart(s_lastFolder, sizeof s_lastFolder, destination, FolderPartLength(destination));
}

void ResetFileLoop() {
  g_engine.currentEntry = g_language.firstFileEntry;
  g_engine.currentIndex = -1;
  g_engine.tempName[0] = '\0';
  s_lastFolder[0] = '\0';
}

bool AskForDisk(int diskNumber) {
  char text[1024];
  FormatWithNumber(text, sizeof text, GetText(Text::InsertDisk), diskNumber);
  if (ShowMessage(text, MessageOkCancelInformation) == AnswerOk) return true;
  const char* confirm = GetText(Text::CancelInstallQuestion);
  if (confirm[0] && ShowMessage(confirm, MessageYesNoQuestion) != AnswerYes) return true;
  g_engine.runResultCode = RunCancelled;
  g_engine.cancelledByUser = true;
  AbortRun();
  return false;
}

// An uninstaller left by an earlier installation can take the new uninstall data when it still
// ends in the end marker.
static bool IsReusableUninstaller(const char* path) {
  FileHandle file = OpenForReading(path);
  if (file == INVALID_FILE) return false;
  ChunkHeader tail = {};
  bool reusable = FileSize(file) >= sizeof tail && SeekFromEnd(file, -(int32_t)sizeof tail) &&
                  ReadExact(file, &tail, sizeof tail) == ReadOk && tail.id == ChunkDataStream &&
                  (tail.kind & ChunkKind::EndMarker);
  CloseFile(file);
  return reusable;
}

static void RecordUninstaller() {
  CopyText(g_run.uninstallerPath, PathCapacity, g_run.destination);
  CopyText(g_run.uninstallerFolder, PathCapacity, g_run.destination);
  const char* slash = FindLastChar(g_run.uninstallerFolder, '\\');
  if (slash) g_run.uninstallerFolder[slash - g_run.uninstallerFolder + 1] = '\0';
}

// The file-times block, when the entry has one that lies inside its record.
static const FileTimesBlock* FileTimesOf(const FileEntry* entry) {
  if (!(entry->flags & FileFlags::HasFileTimes)) return nullptr;
  uint32_t offset = FileTimesOffset(entry->flags);
  if (entry->recordSize < offset + sizeof(FileTimesBlock)) return nullptr;
  return (const FileTimesBlock*)((const uint8_t*)entry + offset);
}

// Ends the call of a stopped run: the temporary file of this entry goes.
static int StopRun() {
  CloseFile(g_engine.output);
  g_engine.output = INVALID_FILE;
  if (g_engine.tempName[0]) DeleteFileA(g_engine.tempName);
  g_engine.tempName[0] = '\0';
  if (g_engine.runResultCode != RunSucceeded) LogEntryFailure();
  return 0;
}

// The next entry that has a destination, or null at the end of the list. *inUse and
// *isUninstaller describe it.
static FileEntry* NextEntryToHandle(bool* inUse, bool* isUninstaller) {
  for (;;) {
    g_engine.tempName[0] = '\0';
    g_engine.currentIndex++;
    if (g_engine.currentIndex >= (int)g_language.fileCount || !g_engine.currentEntry) return nullptr;
    FileEntry* entry = g_engine.currentEntry;
    g_engine.currentEntry = NextFileEntry(entry);
    uint16_t packageStatus = entry->status;
    entry->status = 0;
    *inUse = ResolveDestination(entry);
    if (!g_run.destination[0]) continue;
    *isUninstaller = (packageStatus & FileStatus::UninstallerEntry) != 0;
    if (*isUninstaller) {
      RecordUninstaller();
      if ((g_language.set->settings->settingsFlags & SettingsFlags::ReuseUninstaller) &&
          IsReusableUninstaller(g_run.destination)) {
        LogEntryOutcome("existing uninstaller kept");
        continue;
      }
    }
    return entry;
  }
}

// Writes the temporary file's contents: RunSucceeded, or the run result code that stops the run
// (RunCancelled once a cancel reached the run). *count and *sum receive the unpacked byte count
// and checksum.
static RunResult FillTemporaryFile(const FileEntry* entry, bool isUninstaller, uint32_t* count, uint32_t* sum) {
  const char* name = FindEntryString(entry, StringName);
  if (isUninstaller && g_package.uninstallerImage &&
      WriteExact(g_engine.output, g_package.uninstallerImage, g_package.uninstallerImageSize) != WriteOk) {
    SetErrorFileName(name);
    return RunCannotWriteFile;
  }
  SeekResult seek = SeekToEntryData(entry->dataOffset);
  // The user gave up at the disk prompt; without a prompt a missing volume is a read failure like
  // any other.
  if (seek == SeekGivenUp && g_engine.cancelledByUser) return RunCancelled;
  if (seek != SeekDone || g_stream.data.handle == INVALID_FILE) {
    SetErrorFileName(name);
    return RunCannotReadData;
  }
  int unpacked = UnpackToFile(g_engine.output, &g_stream.data.handle, entry->storedLength, count, sum);
  if (g_engine.cancelledByUser) return RunCancelled;  // the cancel has ended the run already
  if (unpacked != StreamOk) return MapStreamError(unpacked, name, name);
  const FileTimesBlock* times = isUninstaller ? nullptr : FileTimesOf(entry);
  if (times)
    SetFileTime((HANDLE)g_engine.output, (const FILETIME*)times->creation,
                (const FILETIME*)times->lastAccess, (const FILETIME*)times->lastWrite);
  return RunSucceeded;
}

// Files that the second pass places keep their temporary name for now.
static bool WaitsForSecondPass(const FileEntry* entry) {
  return entry->destinationKind == DestSharedFile || (entry->flags & FileFlags::Component);
}

// With the ReadOnly option the placed file gets the attribute: the temporary file when it waits
// for the restart, the destination otherwise.
static void ApplyReadOnlyOption(const FileEntry* entry) {
  if (!(entry->options & FileOptions::ReadOnly) || entry->status == FileStatus::Deferred) return;
  const char* target = entry->status == FileStatus::ReplaceAtRestart ? g_engine.tempName : g_run.destination;
  SetFileAttributesA(target, GetFileAttributesA(target) | FILE_ATTRIBUTE_READONLY);
}

// Hands the closed temporary file to the overwrite rules; status tells what became of it.
static void PlaceTemporaryFile(FileEntry* entry, bool inUse) {
  const char* destination = g_run.destination;
  if (entry->destinationKind == DestFonts && FileExists(destination)) {
    RemoveFont(destination);
    inUse = IsFileLocked(destination);
  }
  if (WaitsForSecondPass(entry)) {
    if (!KeepPendingTemp((uint32_t)g_engine.currentIndex, g_engine.tempName)) {
      g_engine.runResultCode = RunOutOfMemory;
      SetErrorFileName(FindEntryString(entry, StringName));
      return;
    }
    entry->status = FileStatus::Deferred;
    return;
  }
  if (inUse) {
    if (ScheduleReplaceAtRestart(destination, g_engine.tempName)) {
      g_engine.restartNeeded = RestartNeeded;
      entry->status = FileStatus::ReplaceAtRestart;
    } else {
      entry->status = FileStatus::CannotReplace;
    }
  } else {
    ReplaceNow(entry, g_engine.tempName);
  }
  if (entry->status == FileStatus::CannotReplace) {
    g_engine.runResultCode = RunAccessDenied;
    SetErrorFileName(destination);
  }
}

static bool CountsAsPresent(int status) {
  return status == FileStatus::Updated || status == FileStatus::Installed ||
         status == FileStatus::ReplaceAtRestart || status == FileStatus::Unchanged;
}

static void AfterPlacement(FileEntry* entry) {
  int status = entry->status;
  if ((entry->flags & FileFlags::SharedCount) && entry->destinationKind != DestInstallDirTree &&
      CountsAsPresent(status))
    IncrementSharedCount();
  bool placed = status == FileStatus::Updated || status == FileStatus::Installed;
  if (entry->destinationKind == DestFonts && placed) InstallFont(g_run.destination);
  if ((entry->flags & FileFlags::Component) &&
      (placed || status == FileStatus::ReplaceAtRestart ||
       (status == FileStatus::Unchanged && g_run.registerUnchanged)))
    RegisterComponent(entry, nullptr);  // no pending name: a component written now waits for the second pass
  if (entry->flags & FileFlags::ScreenSaver) g_run.screenSaverEntry = entry;
}

int InstallNextEntry() {
  bool inUse = false, isUninstaller = false;
  FileEntry* entry = NextEntryToHandle(&inUse, &isUninstaller);
  if (!entry) return StopRun();
  int percent = (g_engine.currentIndex + 1) * 100 / (int)g_language.fileCount;
  const char* destination = g_run.destination;

  if ((entry->flags & FileFlags::OnSourceMedia) || !(entry->flags & FileFlags::OsBits & g_run.osKind)) {
    LogEntryOutcome((entry->flags & FileFlags::OnSourceMedia) ? "on the source media" : "not for this system");
    ShowProgressPercentage(percent);
    return 1;
  }
  if (entry->flags & FileFlags::DirectoryEntry) {
    CreateFolderPath(destination);
    LogEntryOutcome("folder");
    ShowProgressPercentage(percent);
    return 1;
  }

  bool write = !((entry->flags & FileFlags::OnlyIfAbsent) && FileExists(destination)) &&
               !(inUse && IsIdenticalFile(destination, entry->size, entry->checksum));
  g_engine.runResultCode = RunSucceeded;
  if (!write) {
    entry->status = FileStatus::Unchanged;
  } else {
    if (GetText(Text::ProgressFileLabel)[0]) ShowProgressFile(destination);
    CreateFoldersOf(destination);
    g_engine.output = CreateTemporaryFile(g_engine.tempName, DestinationCapacity, destination);
    if (g_engine.output == INVALID_FILE) {
      g_engine.runResultCode = RunCannotCreateFile;
      SetErrorFileName(g_engine.tempName);
      g_engine.tempName[0] = '\0';  // the name was never ours: nothing is to be deleted
      return StopRun();
    }
    uint32_t count = 0, sum = 0;
    RunResult filled = FillTemporaryFile(entry, isUninstaller, &count, &sum);
    if (filled != RunSucceeded) {
      g_engine.runResultCode = filled;
      return StopRun();
    }
    bool intact = isUninstaller || (count == entry->size && sum == entry->checksum);
    // Most files are new: an intact one that is placed now takes its name before it is closed.
    bool renamed = intact && !inUse && !WaitsForSecondPass(entry) && RenameOpenFile(g_engine.output, destination);
    CloseFile(g_engine.output);
    g_engine.output = INVALID_FILE;
    if (renamed) {
      entry->status = FileStatus::Installed;
    } else {
      if (!intact && !AskOnDataError()) return StopRun();
      PlaceTemporaryFile(entry, inUse);
      if (g_engine.runResultCode != RunSucceeded) return StopRun();
    }
    ApplyReadOnlyOption(entry);
    g_engine.tempName[0] = '\0';
    if (isUninstaller) entry->status = 0;
  }
  AfterPlacement(entry);
  LogEntryOutcome(isUninstaller ? "uninstaller written" : StatusName(entry->status));
  ShowProgressPercentage(percent);
  return 1;
}
