#include "uninstaller/self_removal.h"

#include <windows.h>

#include "common/file_ops.h"
#include "common/system_library.h"
#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

const char CopyOption[] = "/TOVIKCOPY=";

// Writes the program image alone to a new file of the temporary folder; its path goes to copy.
static bool WriteCopy(char* copy, char* folder) {
  DWORD n = GetTempPathA(UninstallPathCapacity, folder);
  if (n == 0 || n >= UninstallPathCapacity) return false;
  for (int number = 0; number < 1000; number++) {
    FormatArg args[] = {TextArg(folder), NumberArg(number)};
    FormatText(copy, UninstallPathCapacity, "%sTovikUninstall%d.exe", args, 2);
    HANDLE file = CreateFileA(copy, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    bool written = WriteExact(file, g_uninstall.file, g_uninstall.programLength) == WriteOk;
    CloseHandle(file);
    if (written) return true;
    DeleteFileA(copy);
    return false;
  }
  return false;
}

bool StartSelfRemoval(bool restartPending) {
  char copy[UninstallPathCapacity], folder[UninstallPathCapacity];
  if (!g_uninstall.programLength || !WriteCopy(copy, folder)) {
    LogLine("Cannot write the temporary copy that removes the uninstaller");
    return false;
  }
  HANDLE self;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_INFORMATION, TRUE, 0)) {
    DeleteFileA(copy);
    return false;
  }
  char command[UninstallPathCapacity + 64];
  FormatArg args[] = {TextArg(copy), TextArg(CopyOption), UnsignedArg((uint32_t)(uintptr_t)self),
                      TextArg(restartPending ? " /R" : "")};
  FormatText(command, sizeof command, "\"%s\" %s%u%s", args, 4);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The copy's current folder is the temporary one: nothing holds the install folder.
  bool started = CreateProcessA(copy, command, NULL, NULL, TRUE, 0, NULL, folder, &startup, &process) != 0;
  CloseHandle(self);
  if (!started) {
    LogLineWithText("Cannot start %s", copy);
    DeleteFileA(copy);
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  LogLineWithText("Started %s to remove the uninstaller once this run has ended", copy);
  return true;
}

// The file of a process, asked of the system (never taken from a command line).
static bool ImageOfProcess(HANDLE process, char* path) {
  typedef BOOL(WINAPI * QueryImageName)(HANDLE, DWORD, LPSTR, PDWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  QueryImageName query = kernel ? (QueryImageName)GetProcAddress(kernel, "QueryFullProcessImageNameA") : nullptr;
  DWORD size = UninstallPathCapacity;
  if (query) return query(process, 0, path, &size) && size < UninstallPathCapacity;
  // Systems before that call: the process-status library of the system folder.
  typedef DWORD(WINAPI * ModuleFileName)(HANDLE, HMODULE, LPSTR, DWORD);
  HMODULE status = (HMODULE)LoadSystemLibrary("psapi.dll");
  ModuleFileName name = status ? (ModuleFileName)GetProcAddress(status, "GetModuleFileNameExA") : nullptr;
  DWORD n = name ? name(process, NULL, path, UninstallPathCapacity) : 0;
  return n && n < UninstallPathCapacity;
}

int RunSelfRemoval(const char* handleText, bool restartPending) {
  uint32_t value = 0;
  for (const char* p = handleText; *p >= '0' && *p <= '9'; p++) value = value * 10 + (uint32_t)(*p - '0');
  HANDLE original = (HANDLE)(uintptr_t)value;
  char path[UninstallPathCapacity];
  if (!value || !ImageOfProcess(original, path)) return ExitFailed;
  WaitForSingleObject(original, INFINITE);
  CloseHandle(original);
  // The system may hold the image a moment after the process has ended.
  bool deleted = false;
  for (int attempt = 0; attempt < 100 && !deleted; attempt++) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    deleted = DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!deleted) Sleep(100);
  }
  if (!deleted) MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  char* slash = (char*)FindLastChar(path, '\\');
  if (slash) {
    *slash = 0;
    // The install folder goes when empty; files in it that wait for the restart go first then.
    ReadSystemFolders();
    if (!IsSystemFolder(path) && !RemoveDirectoryA(path) && restartPending)
      MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  char self[UninstallPathCapacity];
  DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
  if (n && n < sizeof self) MoveFileExA(self, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  return deleted ? ExitRemoved : ExitFailed;
}
