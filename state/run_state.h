// Run-wide state of the run control: path buffers, switches from the command line, facts about
// the operating system. One instance for the process (g_run); InitRun fills it, EndRun releases
// it. Platform-neutral, so that the package code built for the host can read it too.
#pragma once
#include <stdint.h>

constexpr uint32_t PathCapacity = 260;
constexpr uint32_t DestinationCapacity = 520;  // the destination buffer and command lines

// OsKind: exactly one bit, matched against the OS bits of a FileEntry.
enum OsKindBit : uint32_t {
  OsKindWindows95 = 0x2000,
  OsKindWindows98 = 0x4000,
  OsKindWindowsMe = 0x8000,
  OsKindNt4 = 0x10000,
  OsKindWindows2000 = 0x20000,
  OsKindWindowsXp = 0x40000,
  OsKindNt6 = 0x80000,
};

struct RunState {
  // Path buffers, each PathCapacity bytes unless noted; allocated zero-filled by InitRun.
  char* sourcePath;         // the running program file, or the value of /S
  char* packagePath;        // copy of the source path taken when the package is opened
  char* installDirectory;   // trailing backslash while the engine works with it
  char* destination;        // DestinationCapacity: destination of the entry being handled
  char* scratchPath;
  char* errorFileName;      // fills the "%s" of the run result code's message
  char* uninstallerPath;
  char* uninstallerFolder;  // with a trailing backslash

  // Switches.
  int continuationLanguage;  // /B: non-zero selects a continuation run for set value - 1
  bool tempCopyMode;         // /DEL
  bool registerUnchanged;    // /F
  bool noRelaunch;           // /H
  bool launchSwitch;         // on; /N clears it
  bool ignoreDataErrors;     // /R
  bool quietMode;            // /Q: no window, no question shown
  bool passiveMode;          // /P: the progress page alone, questions answered as in /Q (/Q wins)
  // The passive mode's message box that a person answers (the progress page's Cancel question);
  // null otherwise.
  int (*personMessageBox)(void* owner, const char* text, const char* caption, unsigned type);
  char* quietInstallDir;     // /I value (PathCapacity), empty when not given
  char* logPath;             // /L value (PathCapacity), empty when not given
  bool deploymentCodes;      // /E: exit codes that deployment tools read

  // Operating-system facts.
  uint32_t osKind;
  bool isNt;
  bool isNt4;
  bool isNt6OrLater;
  bool richEdit2Available;
  int screenWidth;
  int screenHeight;
  // The display's DPI, read at start (0 until then counts as 96); lowered once when the wizard
  // would not fit the work area at it. The wizard's pixels are scaled by dpi / 96.
  int dpi;

  // Kept by InitRun, released by EndRun.
  void* instance;
  uint32_t instanceIdentity;
  void* richEditLibrary;
  void* themeLibrary;
  void* setThemeAppProperties;  // entry point in the theme library, or null
  bool oleInitialized;

  // The installed entry flagged ScreenSaver, set by the file loop; run control installs it.
  const struct FileEntry* screenSaverEntry;
};

extern RunState g_run;

// Back to the state the program starts with: the switches as they are before the options are
// read (the launch switch on), no buffers and no facts. Releases nothing.
void ResetRunState();

// Nobody answers questions or reads documents: the quiet and the passive mode.
inline bool NobodyAnswers() { return g_run.quietMode || g_run.passiveMode; }
