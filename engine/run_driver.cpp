// One install run: prepare (checks, version scan, package data), drive the file loop, finish.
#include "engine/run_driver.h"

#include <windows.h>

#include "common/share_alias.h"
#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/file_loop.h"
#include "engine/pending_temps.h"
#include "engine/placement.h"
#include "engine/run_actions.h"
#include "engine/shortcut_records.h"
#include "engine/uninstall_records.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "package/volumes.h"
#include "places/folders.h"
#include "state/run_log.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"

static bool FolderExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

RunResult CheckInstallDirectory() {
  char* directory = g_run.installDirectory;
  RemoveBackslash(directory);
  if (!directory[0]) return RunInvalidDirectory;
  DWORD n = GetFullPathNameA(directory, PathCapacity, g_run.destination, NULL);
  if (n > 0 && n < PathCapacity) CopyText(directory, PathCapacity, g_run.destination);
  // The uninstaller refuses every record below such a folder: nothing goes there.
  if (IsShareAlias(directory)) {
    LogLineWithText("The install folder %s is an administrative share or the redirector's form", directory);
    return RunInvalidDirectory;
  }
  if (SetCurrentDirectoryA(directory)) {
    AddBackslash(directory, PathCapacity);
    return RunSucceeded;
  }
  const char* question = GetText(Text::CreateFolderQuestion);
  if (question[0] && ShowMessage(question, MessageYesNoQuestion) != AnswerYes) return RunFolderDeclined;
  AddBackslash(directory, PathCapacity);
  if (g_package.previewMode) return RunSucceeded;
  CreateFolderPath(directory);
  RemoveBackslash(directory);
  bool exists = FolderExists(directory);
  AddBackslash(directory, PathCapacity);
  return exists ? RunSucceeded : RunInvalidDirectory;
}

// Before anything is written, the version rules of every entry that carries them: an entry
// whose existing file must stay becomes OnlyIfAbsent, so all questions come first.
static void ScanVersions() {
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
    if ((entry->flags & (FileFlags::OnSourceMedia | FileFlags::DirectoryEntry)) ||
        (entry->status & FileStatus::UninstallerEntry))
      continue;
    bool inUse = ResolveDestination(entry);
    const char* destination = g_run.destination;
    if (!destination[0] || ((entry->flags & FileFlags::OnlyIfAbsent) && FileExists(destination))) continue;
    if (inUse && IsIdenticalFile(destination, entry->size, entry->checksum)) continue;
    if ((entry->flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) && !CheckExistingVersion(entry))
      entry->flags |= FileFlags::OnlyIfAbsent;
  }
}

bool PrepareRun() {
  ResetFileLoop();
  g_stream.data.volumeNumber = 0;
  g_engine.runResultCode = RunSucceeded;
  g_engine.cancelledByUser = false;
  if (!g_engine.directoryAccepted) {
    g_engine.runResultCode = CheckInstallDirectory();
    if (g_engine.runResultCode != RunSucceeded) return false;
    if (EstimateSpace()) {
      g_engine.runResultCode = RunNotEnoughSpace;
      return false;
    }
    g_engine.directoryAccepted = true;
  }
  ScanVersions();
  CopyText(g_run.packagePath, PathCapacity, g_run.sourcePath);
  if (!OpenDataStream()) {
    g_engine.runResultCode = RunCannotOpenPackage;
    SetErrorFileName(g_run.packagePath);
    return false;
  }
  if (!PreparePendingTemps(g_language.fileCount)) {
    CloseDataStream();
    g_engine.runResultCode = RunOutOfMemory;
    SetErrorFileName("");
    return false;
  }
  // Only a run from a temporary copy may ask for another disk, and never an unattended one.
  g_stream.askForDisk = NobodyAnswers() ? nullptr : AskForDisk;
  g_engine.runFlag = true;
  return true;
}

void RunInstall() {
  if (!PrepareRun()) return;
  while (InstallNextEntry() == 1) {
    // Between entries as while reading: the waiting messages a few dozen times a second. After
    // every entry, a run of small files would spend a tenth of its time asking for messages (a
    // server call and a yield each under Wine).
    PumpWhileReading();
    // A cancel that arrived while the messages were handled has ended the run already.
    if (!g_engine.runFlag) break;
  }
  FinishRun();
}

void AbortRun() {
  CloseDataStream();
  RemovePendingTemps();
  g_engine.runFlag = false;
}

void CancelRun() {
  g_engine.runResultCode = RunCancelled;
  g_engine.cancelledByUser = true;
  AbortRun();
  // What was placed stays until the uninstaller removes it, so it must be recorded; without an
  // uninstaller written so far there is nothing to record it in.
  if (g_run.uninstallerPath[0] && FileExists(g_run.uninstallerPath)) WriteUninstallData(g_run.uninstallerPath);
}

void FinishRun() {
  if (g_engine.runResultCode == RunSucceeded && g_engine.runFlag) PlaceDeferredFiles();
  // What the second pass did not place (after a successful one, nothing) goes, and the table too.
  RemovePendingTemps();
  CloseDataStream();
  if (g_engine.runResultCode == RunSucceeded) {
    if (g_run.uninstallerPath[0])
      WriteUninstallData(g_run.uninstallerPath);
    else
      CreateShortcuts(INVALID_FILE);
    if (!g_package.previewMode) RememberInstallDirectory();
    // An unattended run opens no document: nobody is there to read it.
    RunActions(AfterInstall, NobodyAnswers() ? ProgramsOnly : EveryEntry, 1);
  }
  // A run cancelled during an entry's read ends here too: CancelRun has done the rest.
  g_engine.runFlag = false;
}
