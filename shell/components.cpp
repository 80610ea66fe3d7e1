// Registering components once they are in place, or at the next restart when the new file waits
// for it.
#include <windows.h>
#include <oleauto.h>

#include "common/guarded_call.h"
#include "common/system_library.h"
#include "common/text.h"
#include "shell/components.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"

typedef HRESULT(WINAPI* LoadTypeLibExFunction)(LPCOLESTR, REGKIND, ITypeLib**);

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

// The RunOnce key of the machine, opened or created with full access, else that of the user; null
// when neither can be had.
static HKEY OpenRunOnceKey() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, RunOnceKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) == ERROR_SUCCESS)
    return key;
  if (RegCreateKeyA(HKEY_CURRENT_USER, RunOnceKey, &key) == ERROR_SUCCESS) return key;
  return NULL;
}

RunOnceWrite AddRunOnceCommand(const char* command, char* name) {
  HKEY key = OpenRunOnceKey();
  if (!key) return RunOnceNoKey;
  RunOnceWrite result = RunOnceNoFreeName;
  while (g_runOnceCounter < RunOnceNameLimit) {
    FormatWithNumber(name, RunOnceNameCapacity, RunOnceNameFormat, g_runOnceCounter++);
    // Any value of that name, whatever its size, belongs to someone else.
    if (RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) continue;
    // The size counts the terminating NUL, as the registry expects of a REG_SZ value.
    if (RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)command, (DWORD)TextLength(command) + 1) == ERROR_SUCCESS) {
      result = RunOnceWritten;
    } else {
      LogLineWithText("Cannot write the RunOnce value %s", name);
      result = RunOnceNotWritten;
    }
    break;
  }
  RegCloseKey(key);
  return result;
}

// A RunOnce value that registers destination after the restart. 0 when it cannot be written.
static int DeferRegistration(const char* destination, const char* program, const char* switches,
                             bool selfRegistering) {
  char programPath[PathCapacity];
  SystemProgramPath(programPath, program, InSystemFolder);
  char arguments[DestinationCapacity];
  char command[DestinationCapacity];
  if (!QuotedPathArguments(arguments, switches, destination) ||
      !BuildCommandLine(command, sizeof command, programPath, arguments)) {
    LogLineWithText("The registration command for %s is too long", destination);
    return 0;
  }
  char name[RunOnceNameCapacity];
  RunOnceWrite written = AddRunOnceCommand(command, name);
  if (written == RunOnceNoKey) LogLineWithText("Cannot open RunOnce to register %s", destination);
  if (written == RunOnceNoKey || written == RunOnceNotWritten) return 0;
  // The old library stays at the destination until the restart: it is unregistered now.
  if (written == RunOnceWritten && selfRegistering) RegisterServer(destination, 0);
  return 1;
}

int RegisterComponentFile(const FileEntry* entry, const char* destination, const char* present) {
  bool replacedAtRestart = entry->status == FileStatus::ReplaceAtRestart;
  char arguments[DestinationCapacity];
  if (entry->options & FileOptions::RegistryFile) {
    if (QuotedPathArguments(arguments, "-s", present))
      RunSystemProgram("regedit.exe", InWindowsFolder, arguments, 1);
    return 1;
  }
  if (entry->options & FileOptions::TypeLibrary) {
    if (RegisterTypeLibrary(present)) return 1;
    if (replacedAtRestart) return DeferRegistration(destination, TypeLibraryTool, "-q", false);
    if (QuotedPathArguments(arguments, "-q", destination))
      RunSystemProgram(TypeLibraryTool, InSystemFolder, arguments, 1);
    return 1;
  }
  if (entry->status == FileStatus::Updated || entry->status == FileStatus::Installed) {
    RegisterServer(destination, 1);
    return 1;
  }
  if (replacedAtRestart) return DeferRegistration(destination, "regsvr32.exe", "/s", true);
  return 1;
}

// regsvr32 in a process of its own; false when it cannot be started.
static bool RegisterOutOfProcess(const char* library, int registerSwitch) {
  char program[PathCapacity];
  SystemProgramPath(program, "regsvr32.exe", InSystemFolder);
  char arguments[DestinationCapacity];
  char commandLine[DestinationCapacity];
  if (!QuotedPathArguments(arguments, registerSwitch ? "/s" : "/u /s", library) ||
      !BuildCommandLine(commandLine, sizeof commandLine, program, arguments))
    return false;
  return RunCommandLine(commandLine, WaitBlocked) != 0;
}

// The library loaded into the installer and its entry point called, from the library's folder.
static void RegisterInProcess(const char* library, int registerSwitch) {
  char previous[PathCapacity];
  DWORD kept = GetCurrentDirectoryA(sizeof previous, previous);
  char folder[PathCapacity];
  if (FolderOfPath(folder, library)) SetCurrentDirectoryA(folder);
  HMODULE loaded = LoadLibraryA(library);
  if (loaded) {
    GuardedEntry entry =
        (GuardedEntry)GetProcAddress(loaded, registerSwitch ? "DllRegisterServer" : "DllUnregisterServer");
    // The entry point may fault; the installer goes on.
    if (entry && !CallGuarded(entry))
      LogLineWithText("The registration entry point of %s faulted", library);
    FreeLibrary(loaded);
  } else {
    LogLineWithText("Cannot load %s to register it", library);
  }
  if (kept && kept < sizeof previous) SetCurrentDirectoryA(previous);
}

void RegisterServer(const char* library, int registerSwitch) {
  // No critical-error or missing-file boxes while libraries are loaded.
  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (!g_run.isNt6OrLater || !RegisterOutOfProcess(library, registerSwitch)) RegisterInProcess(library, registerSwitch);
  SetErrorMode(previousMode);
}
