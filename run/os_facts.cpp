#include "run/os_facts.h"

#include <windows.h>

#include "state/run_log.h"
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

// The version the system reports to this program: from Windows 8.1 on, never newer than the last
// one its manifest declares. False when it does not say.
static bool AskVersion(OSVERSIONINFOA* version) {
  *version = {};
  version->dwOSVersionInfoSize = sizeof *version;
  return GetVersionExA(version) != 0;
}

void ReadOsFacts() {
  OSVERSIONINFOA version;
  OsFacts facts = {OsKindWindows95, false, false, false};
  if (AskVersion(&version))
    facts = ClassifyOs(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
  g_run.osKind = facts.osKind;
  g_run.isNt = facts.isNt;
  g_run.isNt4 = facts.isNt4;
  g_run.isNt6OrLater = facts.isNt6OrLater;
}

static const char* OsKindName(uint32_t osKind) {
  switch (osKind) {
    case OsKindWindows98: return "Windows 98";
    case OsKindWindowsMe: return "Windows Me";
    case OsKindNt4: return "NT 4 or older";
    case OsKindWindows2000: return "Windows 2000";
    case OsKindWindowsXp: return "Windows XP or other 5.x";
    case OsKindNt6: return "NT 6 or later";
    default: return "Windows 95 or unrecognised";
  }
}

void LogOsFacts() {
  OSVERSIONINFOA version;
  const char* kind = OsKindName(g_run.osKind);
  if (!AskVersion(&version)) {
    LogLineWithText("Windows: the system does not say its version (%s)", kind);
    return;
  }
  // The Windows 95 family keeps its version in the build number's upper half.
  FormatArg args[] = {UnsignedArg(version.dwMajorVersion), UnsignedArg(version.dwMinorVersion),
                      UnsignedArg(version.dwBuildNumber & 0xFFFF), TextArg(kind)};
  LogLine("Windows: %u.%u build %u (%s)", args, 4);
}
