// The actions of the file list: an installed program started, or a document opened through the
// shell, at the moment the entry names.
#include <windows.h>
#include <shellapi.h>

#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "package/format.h"
#include "package/store.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "shell/actions.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"

// ReadDefaultValue takes no buffer size and assumes this many bytes, so a smaller output buffer
// would be overrun.
constexpr DWORD DefaultValueCapacity = 260;

bool ActionIsDue(uint32_t actionKind, uint32_t entryFlags, int normalRun, int restartNeeded) {
  bool deferred = (entryFlags & FileFlags::DeferAfterRestart) != 0;
  bool document = (entryFlags & FileFlags::OpenAsDocument) != 0;
  // With a restart pending, a deferred AfterInstall entry gives false in the normal run and true
  // in the continuation; one without the flag gives the reverse.
  switch (actionKind) {
    case AfterInstall:
    case EndPageShown:
      // Held back while a restart is pending; the continuation run does what was held back.
      return normalRun ? !(restartNeeded && deferred) : deferred;
    // The deferral flag plays no part here: a pending restart holds back the whole group, and the
    // continuation run takes all of it.
    case WizardClosed:
      return !(normalRun && restartNeeded);
    // A document opens on request even while a restart is pending; a program has to wait for the
    // continuation run.
    case OnRequest:
      return document || !(normalRun && restartNeeded);
  }
  return false;
}

bool BuildPackageArguments(char* output, size_t capacity, const char* packagePath, const char* arguments) {
  // The 5 counts /i, a space and two quotes. A path of 10 characters with arguments of 3 needs 5 +
  // 10 + 1 + 3 = 19, so capacity must be at least 20 to leave room for the final zero.
  size_t needed = 5 + TextLength(packagePath) + (arguments[0] ? 1 + TextLength(arguments) : 0);
  output[0] = 0;
  if (needed >= capacity) return false;
  FormatWithText(output, capacity, "/i \"%s\"", packagePath);
  if (arguments[0]) {
    AppendText(output, capacity, " ");
    AppendText(output, capacity, arguments);
  }
  return true;
}

bool BuildOpenCommand(char* output, size_t capacity, const char* command, const char* target) {
  CopyText(output, capacity, command);
  char* placeholder = (char*)FindText(output, "\"%1\"");
  // The quoted form is searched first so that the cut removes its opening quote too; finding the
  // bare %1 first would leave a lone quote in the command.
  if (!placeholder) placeholder = (char*)FindText(output, "%1");
  if (placeholder) *placeholder = 0;
  size_t needed = TextLength(output) + 1 + TextLength(target);
  // The command's own length is tested as well, because the copy above is limited to capacity and
  // the length of the result alone would not show a cut.
  if (TextLength(command) >= capacity || needed >= capacity) {
    output[0] = 0;
    return false;
  }
  AppendText(output, capacity, " ");
  AppendText(output, capacity, target);
  return true;
}

long ReadDefaultValue(void* rootKey, const char* keyPath, char* output) {
  HKEY key;
  LONG error = RegOpenKeyExA((HKEY)rootKey, keyPath, 0, KEY_QUERY_VALUE, &key);
  if (error != ERROR_SUCCESS) return error;
  LONG size = DefaultValueCapacity;
  // A key without a readable default value still counts as opened: output becomes empty and the
  // result stays 0.
  if (RegQueryValueA(key, NULL, output, &size) != ERROR_SUCCESS) output[0] = 0;
  output[DefaultValueCapacity - 1] = 0;
  RegCloseKey(key);
  return 0;
}

void OpenDocument(const char* target, const char* extension) {
  // A file opens in its own folder; a web address has none.
  char folder[PathCapacity] = "";
  if (!StartsWithNoCase(target, "http://") && !StartsWithNoCase(target, "https://")) FolderOfPath(folder, target);
  // ShellExecuteA reports success by a value above 32; smaller values are error codes and lead to
  // the fallback below.
  if ((INT_PTR)ShellExecuteA(NULL, "open", target, NULL, folder[0] ? folder : NULL, SW_SHOW) > 32) return;

  // The shell could not open it: start the registered open command of the extension ourselves.
  char key[DefaultValueCapacity + 24];
  if (ReadDefaultValue(HKEY_CLASSES_ROOT, extension, key) != 0) return;
  // The extension's default value names its file type, so ".txt" may give "txtfile" and then
  // "txtfile\shell\open\command". The suffix has 19 characters: with a value of 259 and the final
  // zero that makes 279 of the 284 bytes.
  AppendText(key, sizeof key, "\\shell\\open\\command");
  char command[DefaultValueCapacity];
  if (ReadDefaultValue(HKEY_CLASSES_ROOT, key, command) != 0) return;
  char commandLine[DestinationCapacity];
  if (!BuildOpenCommand(commandLine, sizeof commandLine, command, target)) {
    LogLineWithText("The open command for %s is too long", target);
    return;
  }
  WinExec(commandLine, SW_SHOW);
}

static void OpenInstalledDocument(const char* path) {
  WIN32_FIND_DATAA found;
  // The search serves only as an existence test; a document that was not installed is passed over
  // silently.
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  // The extension comes from the long path, since a short name cuts it to three characters
  // (".html" becomes ".HTM") and another registry key would be read.
  const char* dot = FindLastChar(path, '.');
  char shortPath[PathCapacity];
  DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
  // The call returns 0 on failure and the needed size when the buffer is too small; in both cases
  // the long path is used.
  if (!length || length >= sizeof shortPath) CopyText(shortPath, sizeof shortPath, path);
  OpenDocument(shortPath, dot ? dot : ".");
}

static void RunInstalledProgram(const FileEntry* entry, const char* path) {
  char directory[PathCapacity];
  CopyText(directory, sizeof directory, g_run.installDirectory);
  RemoveBackslash(directory);
  // msiexec inherits this directory, while RunProgram switches to the program's own folder for the
  // start and then comes back here.
  SetCurrentDirectoryA(directory);
  char arguments[DestinationCapacity];
  ExpandPathMacros(arguments, FindEntryString(entry, StringRunArguments), sizeof arguments);
  int wait = (entry->flags & FileFlags::WaitForExit) != 0;
  // A package cannot be executed itself, so msiexec gets it as an argument.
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
  // Entries vary in size, so the list is walked record by record. The step sits in the loop header
  // so that the continue statements below also advance it.
  for (uint32_t i = 0; i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
    // The action kind is a value within the masked bits, not a flag of its own, hence the
    // comparison for equality.
    if ((entry->flags & FileFlags::ActionKindMask) != actionKind) continue;
    bool document = (entry->flags & FileFlags::OpenAsDocument) != 0;
    if ((kindFilter == DocumentsOnly && !document) || (kindFilter == ProgramsOnly && document)) continue;
    if (!ActionIsDue(actionKind, entry->flags, normalRun, g_engine.restartNeeded)) continue;
    ResolveDestination(entry);
    char path[DestinationCapacity];
    // ResolveDestination leaves its result in the shared g_run.destination. The local copy keeps
    // the path steady while a waited-for program lets window messages be handled.
    CopyText(path, sizeof path, g_run.destination);
    if (document)
      OpenInstalledDocument(path);
    else
      RunInstalledProgram(entry, path);
  }
}
