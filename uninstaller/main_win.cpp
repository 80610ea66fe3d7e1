// The uninstaller: reads the uninstall data appended to its own file, checks all of it, asks
// (unless /Q), removes every group newest first, and ends with the exit code administrators
// expect. Options: /Q quiet (no window; /Q is the consent), /L FILE a log of every action.
#include <windows.h>

#include "common/file_ops.h"
#include "common/memory.h"
#include "common/program_entry.h"
#include "common/seams.h"
#include "common/system_library.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/checks.h"
#include "uninstaller/progress_window.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/removal.h"
#include "uninstaller/self_removal.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"
#include "uninstaller/uninstaller_texts.h"

// One removal at a time on the machine; a quiet run has no window to find.
static const char MutexName[] = "Global\\TovikUninstaller";

// ---------------------------------------------------------------------------------------------
// Command line

struct Options {
  bool quiet;
  bool restartPending;  // the copy: files wait for the restart
  bool copy;            // the copy that removes the uninstaller, given the handle of its process
  char copyHandle[16];
  char logPath[UninstallPathCapacity];
};

// The next word of the command line (quotes group), into word; gives the rest.
static const char* NextWord(const char* p, char* word, size_t capacity) {
  while (*p == ' ' || *p == '\t') p++;
  size_t n = 0;
  bool quoted = false;
  for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
    if (*p == '"') {
      quoted = !quoted;
      continue;
    }
    if (n + 1 < capacity) word[n++] = *p;
  }
  word[n] = 0;
  return p;
}

static void ReadOptions(Options* options, const char* arguments) {
  char word[UninstallPathCapacity];
  const char* p = arguments;
  while (*p) {
    p = NextWord(p, word, sizeof word);
    if (TextsEqualNoCase(word, "/Q") || TextsEqualNoCase(word, "-Q")) options->quiet = true;
    if (TextsEqualNoCase(word, "/R")) options->restartPending = true;
    if (StartsWithNoCase(word, CopyOption)) {
      CopyText(options->copyHandle, sizeof options->copyHandle, word + TextLength(CopyOption));
      options->copy = true;
    }
    if (TextsEqualNoCase(word, "/L") || TextsEqualNoCase(word, "-L")) p = NextWord(p, options->logPath, sizeof options->logPath);
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

static void Text(char* output, size_t capacity, uint32_t index, const char* second = "") {
  const char* format = DefaultUninstallerTexts[index];
  char own[1024];
  if (g_uninstall.product) {
    CountedText text = ProductText(*g_uninstall.product, index);
    if (text.length) {
      CopyCounted(own, sizeof own, text);
      format = own;
    }
  }
  const char* names = g_uninstall.productNames;
  FormatArg args[] = {TextArg(names[0] ? names : "this program"), TextArg(second)};
  FormatText(output, capacity, format, args, 2);
}

static void CollectNames() {
  char* names = g_uninstall.productNames;
  size_t capacity = sizeof g_uninstall.productNames;
  names[0] = 0;
  for (int g = g_uninstall.data->groupCount; g-- > 0;) {
    const UninstallProduct& product = g_uninstall.data->groups[g].product;
    if (!product.present || !product.displayName.length) continue;
    if (!g_uninstall.product) g_uninstall.product = &product;
    char name[UninstallPathCapacity];
    CopyCounted(name, sizeof name, product.displayName);
    if (FindText(names, name)) continue;
    if (names[0]) AppendText(names, capacity, ", ");
    AppendText(names, capacity, name);
  }
}

static void Tell(uint32_t index, const char* second, unsigned icon) {
  char text[2048], caption[UninstallPathCapacity];
  Text(text, sizeof text, index, second);
  LogLineWithText("%s", text);
  if (g_uninstall.quiet) return;
  Text(caption, sizeof caption, TextCaption);
  g_seams.messageBox(ProgressWindowHandle(), text, caption, MB_OK | icon);
}

// ---------------------------------------------------------------------------------------------
// The run

static bool ReadOwnFile() {
  char path[UninstallPathCapacity];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  if (n == 0 || n >= sizeof path || !SetOwnPath(path)) return false;
  FileHandle file = OpenForReading(g_uninstall.ownPath);
  if (file == INVALID_FILE) return false;
  uint32_t size = FileSize(file);
  bool read = false;
  if (size != 0xFFFFFFFF && size < 0x40000000u) {
    g_uninstall.file = (uint8_t*)AllocateMemory(size + 1);
    read = g_uninstall.file && ReadExact(file, g_uninstall.file, size) == ReadOk;
  }
  CloseFile(file);
  g_uninstall.fileSize = size;
  return read;
}

// Finds and checks the data; false (after telling why) when nothing may be removed.
static bool LoadData() {
  char reason[1024];
  if (!ReadOwnFile()) {
    Tell(TextDamaged, "the program cannot read its own file", MB_ICONERROR);
    return false;
  }
  g_uninstall.programLength = ProgramImageLength(g_uninstall.file, g_uninstall.fileSize);
  if (!g_uninstall.programLength) {
    Tell(TextDamaged, "the program's own headers are damaged", MB_ICONERROR);
    return false;
  }
  // Allocated: zero-filled statics take room in the file of this toolchain's images.
  g_uninstall.data = (UninstallData*)AllocateMemory(sizeof(UninstallData));
  if (!g_uninstall.data) {
    Tell(TextDamaged, "out of memory", MB_ICONERROR);
    return false;
  }
  uint32_t failedAt = 0;
  int result = ParseUninstallData(g_uninstall.file, g_uninstall.fileSize, g_uninstall.programLength,
                                  FirstCandidateOnly, g_uninstall.data, &failedAt);
  if (result != UninstallDataOk) {
    FormatArg args[] = {TextArg(UninstallDataErrorText(result)), UnsignedArg(failedAt)};
    FormatText(reason, sizeof reason, failedAt ? "%s, at offset %u" : "%s", args, failedAt ? 2 : 1);
    Tell(TextDamaged, reason, MB_ICONERROR);
    return false;
  }
  CollectNames();
  ReadSystemFolders();
  if (!CheckBeforeRemoval(*g_uninstall.data, reason, sizeof reason)) {
    Tell(TextDamaged, reason, MB_ICONERROR);
    return false;
  }
  LogLineWithNumber("Uninstall data: %d group(s), all records accepted", g_uninstall.data->groupCount);
  return true;
}

static void RemoveEverything() {
  for (int g = 0; g < g_uninstall.data->groupCount; g++) g_uninstall.stepsTotal += StepsOf(g_uninstall.data->groups[g]);
  for (int g = g_uninstall.data->groupCount; g-- > 0;) {
    const UninstallGroupIndex& group = g_uninstall.data->groups[g];
    LogLineWithNumber("Group %d", g + 1);
    RemoveGroup(*g_uninstall.data, group);
  }
}

static int Run(const Options& options) {
  if (!LoadData()) return ExitFailed;
  char text[1024], caption[UninstallPathCapacity];
  Text(caption, sizeof caption, TextCaption);
  Text(text, sizeof text, TextRemoving);
  CreateProgressWindow(caption, text);
  if (!g_uninstall.quiet) {
    Text(text, sizeof text, TextConfirm);
    if (g_seams.messageBox(ProgressWindowHandle(), text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      LogLine("Cancelled: nothing removed");
      return ExitCancelled;
    }
  }
  ShowProgressWindow();
  RemoveEverything();
  int code = g_uninstall.failed ? ExitFailed : g_uninstall.restartNeeded ? ExitRestartNeeded : ExitRemoved;
  if (code != ExitFailed && !StartSelfRemoval(g_uninstall.restartNeeded)) LogLine("The uninstaller itself stays");
  DestroyProgressWindow();
  if (code == ExitFailed)
    Tell(TextFailed, g_uninstall.firstFailure, MB_ICONERROR);
  else
    Tell(code == ExitRestartNeeded ? TextRemovedRestart : TextRemoved, "", MB_ICONINFORMATION);
  return code;
}

// An interactive second start brings the running one forward, question or progress.
static void BringFirstForward() {
  HWND first = FindWindowA(UninstallWindowClass, NULL);
  if (!first) return;
  HWND popup = GetLastActivePopup(first);
  SetForegroundWindow(popup ? popup : first);
}

int ProgramMain(HINSTANCE, const char* arguments, int) {
  RestrictLibrarySearchToSystem();
  Options options = {};
  ReadOptions(&options, arguments);
  if (options.copy) return RunSelfRemoval(options.copyHandle, options.restartPending);
  g_uninstall.quiet = options.quiet;
  if (options.logPath[0] && !OpenRunLog(options.logPath)) options.logPath[0] = 0;
  HANDLE mutex = CreateMutexA(NULL, TRUE, MutexName);
  if (!mutex) mutex = CreateMutexA(NULL, TRUE, MutexName + 7);  // no global names: this session's
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    LogLine(DefaultUninstallerTexts[TextAlreadyRunning]);
    if (!options.quiet) BringFirstForward();
    CloseRunLog();
    return ExitAnotherRunning;
  }
  int code = Run(options);
  FormatArg exitCode = NumberArg(code);
  LogLine("Exit code %d", &exitCode, 1);
  CloseRunLog();
  if (mutex) CloseHandle(mutex);
  return code;
}
