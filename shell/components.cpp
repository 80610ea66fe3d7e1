// Registering components once they are in place, or at the next restart when the new file waits
// for it.
#include <windows.h>
#include <oleauto.h>

#include "common/guarded_call.h"
#include "common/system_library.h"
#include "common/text.h"
#include "engine/engine_state.h"
#include "shell/actions.h"
#include "shell/components.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"

typedef HRESULT(WINAPI* LoadTypeLibExFunction)(LPCOLESTR, REGKIND, ITypeLib**);

// The file a registration reads: a library replaced at restart is still under its temporary name.
static const char* PathUsed(const FileEntry* entry, const char* pendingName) {
  if (entry->status == FileStatus::ReplaceAtRestart) {
    if (pendingName) return pendingName;
    if (g_engine.tempName && g_engine.tempName[0]) return g_engine.tempName;
  }
  return g_run.destination;
}

// Arguments: switches, a space, path in double quotes (DestinationCapacity). False when too long.
static bool QuotedPathArguments(char* output, const char* switches, const char* path) {
  size_t needed = TextLength(switches) + 3 + TextLength(path);
  output[0] = 0;
  if (needed >= DestinationCapacity) return false;
  CopyText(output, DestinationCapacity, switches);
  AppendText(output, DestinationCapacity, " \"");
  AppendText(output, DestinationCapacity, path);
  AppendText(output, DestinationCapacity, "\"");
  return true;
}

static bool RegisterTypeLibrary(const char* path) {
  HMODULE library = (HMODULE)LoadSystemLibrary("oleaut32.dll");
  if (!library) return false;
  bool registered = false;
  LoadTypeLibExFunction load = (LoadTypeLibExFunction)GetProcAddress(library, "LoadTypeLibEx");
  WCHAR widePath[PathCapacity];
  if (load && MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, PathCapacity)) {
    ITypeLib* typeLibrary = nullptr;
    if (SUCCEEDED(load(widePath, REGKIND_REGISTER, &typeLibrary)) && typeLibrary) {
      typeLibrary->Release();
      registered = true;
    }
  }
  FreeLibrary(library);
  return registered;
}

void* OpenRunOnceKey() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, RunOnceKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) == ERROR_SUCCESS)
    return key;
  if (RegCreateKeyA(HKEY_CURRENT_USER, RunOnceKey, &key) == ERROR_SUCCESS) return key;
  return NULL;
}

// A RunOnce value that registers the destination after the restart. 0 when it cannot be written.
static int DeferRegistration(const char* program, const char* switches, bool selfRegistering) {
  HKEY key = (HKEY)OpenRunOnceKey();
  if (!key) {
    LogLineWithText("Cannot open RunOnce to register %s", g_run.destination);
    return 0;
  }
  char programPath[PathCapacity];
  SystemProgramPath(programPath, program, InSystemFolder);
  char arguments[DestinationCapacity];
  char command[DestinationCapacity];
  if (!QuotedPathArguments(arguments, switches, g_run.destination) ||
      !BuildCommandLine(command, sizeof command, programPath, arguments)) {
    LogLineWithText("The registration command for %s is too long", g_run.destination);
    RegCloseKey(key);
    return 0;
  }
  while (g_runOnceCounter < RunOnceNameLimit) {
    char name[32];
    FormatWithNumber(name, sizeof name, RunOnceNameFormat, g_runOnceCounter++);
    // Any value of that name, whatever its size, belongs to someone else.
    if (RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) continue;
    if (RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)command, (DWORD)TextLength(command) + 1) != ERROR_SUCCESS) {
      LogLineWithText("Cannot write the RunOnce value %s", name);
      RegCloseKey(key);
      return 0;
    }
    // The old library stays at the destination until the restart: it is unregistered now.
    if (selfRegistering) RegisterServer(0);
    break;
  }
  RegCloseKey(key);
  return 1;
}

int RegisterComponent(FileEntry* entry, const char* pendingName) {
  bool replacedAtRestart = entry->status == FileStatus::ReplaceAtRestart;
  char arguments[DestinationCapacity];
  if (entry->options & FileOptions::RegistryFile) {
    if (QuotedPathArguments(arguments, "-s", PathUsed(entry, pendingName)))
      RunSystemProgram("regedit.exe", InWindowsFolder, arguments, 1);
    return 1;
  }
  if (entry->options & FileOptions::TypeLibrary) {
    if (RegisterTypeLibrary(PathUsed(entry, pendingName))) return 1;
    if (replacedAtRestart) return DeferRegistration(TypeLibraryTool, "-q", false);
    if (QuotedPathArguments(arguments, "-q", g_run.destination))
      RunSystemProgram(TypeLibraryTool, InSystemFolder, arguments, 1);
    return 1;
  }
  if (entry->status == FileStatus::Updated || entry->status == FileStatus::Installed) {
    RegisterServer(1);
    return 1;
  }
  if (replacedAtRestart) return DeferRegistration("regsvr32.exe", "/s", true);
  return 1;
}

// regsvr32 in a process of its own; false when it cannot be started.
static bool RegisterOutOfProcess(int registerSwitch) {
  char program[PathCapacity];
  SystemProgramPath(program, "regsvr32.exe", InSystemFolder);
  char arguments[DestinationCapacity];
  char commandLine[DestinationCapacity];
  if (!QuotedPathArguments(arguments, registerSwitch ? "/s" : "/u /s", g_run.destination) ||
      !BuildCommandLine(commandLine, sizeof commandLine, program, arguments))
    return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS, NULL, NULL, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  return true;
}

// The library loaded into the installer and its entry point called, from the library's folder.
static void RegisterInProcess(int registerSwitch) {
  char previous[PathCapacity];
  DWORD kept = GetCurrentDirectoryA(sizeof previous, previous);
  const char* destination = g_run.destination;
  char folder[PathCapacity];
  if (FolderOfPath(folder, destination)) SetCurrentDirectoryA(folder);
  HMODULE library = LoadLibraryA(destination);
  if (library) {
    GuardedEntry entry =
        (GuardedEntry)GetProcAddress(library, registerSwitch ? "DllRegisterServer" : "DllUnregisterServer");
    // The entry point may fault; the installer goes on.
    if (entry && !CallGuarded(entry))
      LogLineWithText("The registration entry point of %s faulted", destination);
    FreeLibrary(library);
  } else {
    LogLineWithText("Cannot load %s to register it", destination);
  }
  if (kept && kept < sizeof previous) SetCurrentDirectoryA(previous);
}

void RegisterServer(int registerSwitch) {
  // No critical-error or missing-file boxes while libraries are loaded.
  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (!g_run.isNt6OrLater || !RegisterOutOfProcess(registerSwitch)) RegisterInProcess(registerSwitch);
  SetErrorMode(previousMode);
}
