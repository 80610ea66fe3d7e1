#include "run/startup.h"

#include <windows.h>
#include <ole2.h>

#include "common/checksum.h"
#include "common/failure_reason.h"
#include "common/memory.h"
#include "common/system_library.h"
#include "common/text.h"
#include "package/store.h"
#include "run/os_facts.h"
#include "state/run_state.h"
#include "wizard/background_window.h"
#include "wizard/link_registry.h"

uint32_t InstanceIdentity(const char* path) {
  return RollingChecksum(0, path, TextLength(path));
}

bool BringOtherRunToFront(uint32_t identity) {
  HWND other = FindWindowA(BackgroundClassName, NULL);
  if (!other) return false;
  LRESULT reply = SendMessageA(other, IdentityQueryMessage, IdentityQueryWParam, IdentityQueryLParam);
  if ((uint32_t)reply != identity) return false;
  HWND popup = GetLastActivePopup(other);
  BringWindowToTop(other);
  if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
  if (popup && popup != other) BringWindowToTop(popup);
  return true;
}

// A run-wide buffer; when it cannot be had, the failure reason names it.
static char* NewPathBuffer(const char* name, uint32_t capacity = PathCapacity) {
  char* buffer = (char*)AllocateMemory(capacity);
  if (!buffer) {
    FormatArg a[2] = {TextArg(name), UnsignedArg(capacity)};
    SetFailureReason("out of memory for the run-wide buffer \"%s\" (%u bytes)", a, 2);
  }
  return buffer;
}

static void LoadLibraries() {
  HMODULE theme = (HMODULE)LoadSystemLibrary("uxtheme.dll");
  g_run.themeLibrary = theme;
  if (theme) g_run.setThemeAppProperties = (void*)GetProcAddress(theme, "SetThemeAppProperties");
  // The common controls are loaded here rather than imported: their start-up code loads the
  // theme library by bare name, which must not happen before the search is restricted.
  typedef void(WINAPI * InitCommonControlsFunction)();
  HMODULE controls = (HMODULE)LoadSystemLibrary("comctl32.dll");
  InitCommonControlsFunction initControls =
      controls ? (InitCommonControlsFunction)GetProcAddress(controls, "InitCommonControls") : nullptr;
  if (initControls) initControls();

  g_run.richEditLibrary = LoadSystemLibrary("riched20.dll");
  g_run.richEdit2Available = g_run.richEditLibrary != nullptr;
  if (!g_run.richEditLibrary) g_run.richEditLibrary = LoadSystemLibrary("riched32.dll");
}

InitResult InitRun(void* instance) {
  // Before anything can load a library on the program's behalf.
  RestrictLibrarySearchToSystem();
  ResetPackageStore();
  g_run.sourcePath = NewPathBuffer("source path");
  if (!g_run.sourcePath) return InitOutOfMemory;
  DWORD n = GetModuleFileNameA(NULL, g_run.sourcePath, PathCapacity);
  if (n >= PathCapacity) g_run.sourcePath[PathCapacity - 1] = 0;
  g_run.instanceIdentity = InstanceIdentity(g_run.sourcePath);
  if (BringOtherRunToFront(g_run.instanceIdentity)) {
    ReleaseMemory(g_run.sourcePath);
    return InitOtherRunActive;
  }

  g_run.instance = instance;
  ReadOsFacts();
  g_run.oleInitialized = SUCCEEDED(OleInitialize(NULL));
  LoadLibraries();

  g_run.packagePath = NewPathBuffer("package path");
  g_run.installDirectory = NewPathBuffer("install directory");
  g_run.destination = NewPathBuffer("destination", DestinationCapacity);
  g_run.scratchPath = NewPathBuffer("scratch path");
  g_run.errorFileName = NewPathBuffer("error file name");
  g_run.uninstallerPath = NewPathBuffer("uninstaller path");
  g_run.uninstallerFolder = NewPathBuffer("uninstaller folder");
  g_run.quietInstallDir = NewPathBuffer("install folder (/I)");
  g_run.logPath = NewPathBuffer("log path (/L)");
  bool allocated = g_run.packagePath && g_run.installDirectory && g_run.destination && g_run.scratchPath &&
         g_run.errorFileName && g_run.uninstallerPath && g_run.uninstallerFolder &&
         g_run.quietInstallDir && g_run.logPath;
  return allocated ? InitProceed : InitOutOfMemory;
}

void EndRun() {
  char** buffers[] = {&g_run.sourcePath,      &g_run.packagePath,     &g_run.installDirectory,
                      &g_run.destination,     &g_run.scratchPath,     &g_run.errorFileName,
                      &g_run.uninstallerPath, &g_run.uninstallerFolder, &g_run.quietInstallDir,
                      &g_run.logPath};
  for (char** buffer : buffers) ReleaseMemory(*buffer);
  ClearLinks();
  if (g_run.richEditLibrary) FreeLibrary((HMODULE)g_run.richEditLibrary);
  g_run.richEditLibrary = nullptr;
  if (g_run.themeLibrary) FreeLibrary((HMODULE)g_run.themeLibrary);
  g_run.themeLibrary = nullptr;
  g_run.setThemeAppProperties = nullptr;
  // Only what InitRun initialised: a run that stopped at its first buffer never started OLE.
  if (g_run.oleInitialized) OleUninitialize();
  g_run.oleInitialized = false;
}
