// Starting programs, and waiting for them while the wizard keeps painting.
#include <windows.h>

#include "common/text.h"
#include "places/system_folders.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"

constexpr DWORD WaitPollMilliseconds = 200;

bool BuildCommandLine(char* output, size_t capacity, const char* program, const char* arguments) {
  size_t length = FormatWithText(output, capacity, "\"%s\"", program);
  if (arguments[0]) {
    AppendText(output, capacity, " ");
    length = AppendText(output, capacity, arguments);
  }
  bool fits = length == 2 + TextLength(program) + (arguments[0] ? 1 + TextLength(arguments) : 0);
  if (!fits) output[0] = 0;
  return fits;
}

bool BuildPackageArguments(char* output, size_t capacity, const char* packagePath, const char* arguments) {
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

// CreateProcessA in the installer's current directory and environment. Null on failure.
static HANDLE StartCommandLine(char* commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS, NULL, NULL, &startup, &process)) {
    LogLineWithText("Cannot start %s", commandLine);
    return NULL;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

void* StartProcess(const char* program, const char* arguments) {
  char commandLine[DestinationCapacity];
  if (!BuildCommandLine(commandLine, sizeof commandLine, program, arguments)) {
    LogLineWithText("The command line of %s is too long", program);
    return NULL;
  }
  char previous[PathCapacity];
  DWORD kept = GetCurrentDirectoryA(sizeof previous, previous);
  char folder[PathCapacity];
  if (FolderOfPath(folder, program)) SetCurrentDirectoryA(folder);  // the program starts in its own folder
  HANDLE process = StartCommandLine(commandLine);
  if (kept && kept < sizeof previous) SetCurrentDirectoryA(previous);
  return process;
}

bool FolderOfPath(char* output, const char* path) {
  const char* slash = FindLastChar(path, '\\');
  output[0] = 0;
  if (!slash) return false;
  size_t length = (size_t)(slash - path);
  if (length == 2 && path[1] == ':') length++;
  CopyTextPart(output, PathCapacity, path, length);
  return true;
}

bool IsProcessRunning(void* process) {
  DWORD code;
  return GetExitCodeProcess((HANDLE)process, &code) && code == STILL_ACTIVE;
}

// Waits for the process without freezing the windows: pending messages are handled between
// polls, and the wizard's input is held so that nobody moves on or cancels meanwhile.
static void WaitWhilePainting(HANDLE process) {
  HoldWizardInput(true);
  while (IsProcessRunning(process)) {
    PumpWizardMessages(false);
    Sleep(WaitPollMilliseconds);
  }
  HoldWizardInput(false);
}

static int FinishStart(HANDLE process, int wait) {
  if (!process) return 0;
  if (wait == WaitBlocked)
    WaitForSingleObject(process, INFINITE);
  else if (wait)
    WaitWhilePainting(process);
  CloseHandle(process);
  return 1;
}

int RunProgram(const char* program, const char* arguments, int wait) {
  return FinishStart((HANDLE)StartProcess(program, arguments), wait);
}

int RunCommandLine(char* commandLine, int wait) { return FinishStart(StartCommandLine(commandLine), wait); }

void SystemProgramPath(char* output, const char* name, int folder) {
  if (folder == InWindowsFolder)
    WindowsDirectory(output);
  else
    SystemDirectory(output);
  // Without the folder nothing is run: a bare name would be looked for along the search path.
  if (!output[0]) return;
  AddBackslash(output, PathCapacity);
  AppendText(output, PathCapacity, name);
}

int RunSystemProgram(const char* name, int folder, const char* arguments, int wait) {
  char program[PathCapacity];
  SystemProgramPath(program, name, folder);
  if (!program[0]) return 0;
  char commandLine[DestinationCapacity];
  if (!BuildCommandLine(commandLine, sizeof commandLine, program, arguments)) {
    LogLineWithText("The command line of %s is too long", name);
    return 0;
  }
  return RunCommandLine(commandLine, wait);
}
