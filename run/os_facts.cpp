#include "run/os_facts.h"

#include <windows.h>

#include "state/run_state.h"

OsFacts ClassifyOs(uint32_t platform, uint32_t major, uint32_t minor) {
  OsFacts facts = {OsKindWindows95, false, false, false};
  if (platform == VER_PLATFORM_WIN32_WINDOWS) {
    if (major > 4 || (major == 4 && minor >= 90))
      facts.osKind = OsKindWindowsMe;
    else if (major == 4 && minor >= 1)
      facts.osKind = OsKindWindows98;
  } else if (platform == VER_PLATFORM_WIN32_NT) {
    facts.isNt = true;
    if (major <= 4) {
      facts.osKind = OsKindNt4;
      facts.isNt4 = major == 4;
    } else if (major == 5) {
      facts.osKind = minor == 0 ? OsKindWindows2000 : OsKindWindowsXp;
    } else {
      facts.osKind = OsKindNt6;
      facts.isNt6OrLater = true;
    }
  }
  return facts;
}

void ReadOsFacts() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  OsFacts facts = {OsKindWindows95, false, false, false};
  if (GetVersionExA(&version))
    facts = ClassifyOs(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
  g_run.osKind = facts.osKind;
  g_run.isNt = facts.isNt;
  g_run.isNt4 = facts.isNt4;
  g_run.isNt6OrLater = facts.isNt6OrLater;
}
