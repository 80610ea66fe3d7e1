// The actions of the file list: an installed program started, or a document opened through the
// shell, at the moment the entry names.
#include "engine/run_actions.h"

#include <windows.h>

#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "package/format.h"
#include "package/store.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "shell/documents.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"

bool ActionIsDue(uint32_t actionKind, uint32_t entryFlags, int normalRun, RestartNeed restartNeeded) {
  bool restartPending = restartNeeded != NoRestart;
  bool deferred = (entryFlags & FileFlags::DeferAfterRestart) != 0;
  bool document = (entryFlags & FileFlags::OpenAsDocument) != 0;
  switch (actionKind) {
    case AfterInstall:
    case EndPageShown:
      // Held back while a restart is pending; the continuation run does what was held back.
      return normalRun ? !(restartPending && deferred) : deferred;
    case WizardClosed:
      return !(normalRun && restartPending);
    case OnRequest:
      return document || !(normalRun && restartPending);
  }
  return false;
}

static void RunInstalledProgram(const FileEntry* entry, const char* path) {
  char directory[PathCapacity];
  CopyText(directory, sizeof directory, g_run.installDirectory);
  RemoveBackslash(directory);
  SetCurrentDirectoryA(directory);
  char arguments[DestinationCapacity];
  ExpandPathMacros(arguments, FindEntryString(entry, StringRunArguments), sizeof arguments);
  int wait = (entry->flags & FileFlags::WaitForExit) != 0;
  if (TextLength(path) >= 4 && EndsWithNoCase(path, ".msi")) {
    char packageArguments[DestinationCapacity];
    if (BuildPackageArguments(packageArguments, sizeof packageArguments, path, arguments))
      RunSystemProgram("msiexec.exe", InSystemFolder, packageArguments, wait);
    else
      LogLineWithText("The command line of %s is too long", path);
    return;
  }
  RunProgram(path, arguments, wait);
}

void RunActions(uint32_t actionKind, int kindFilter, int normalRun) {
  if (g_package.previewMode || !g_language.firstFileEntry) return;
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
    if ((entry->flags & FileFlags::ActionKindMask) != actionKind) continue;
    bool document = (entry->flags & FileFlags::OpenAsDocument) != 0;
    if ((kindFilter == DocumentsOnly && !document) || (kindFilter == ProgramsOnly && document)) continue;
    if (!ActionIsDue(actionKind, entry->flags, normalRun, g_engine.restartNeeded)) continue;
    ResolveDestination(entry);
    char path[DestinationCapacity];
    CopyText(path, sizeof path, g_run.destination);
    if (document)
      OpenInstalledDocument(path);
    else
      RunInstalledProgram(entry, path);
  }
}
