// The uninstaller's run-wide state: its options, its own file, and how the removal goes.
#pragma once
#include <stdint.h>

#include "uninstaller/uninstall_data.h"

constexpr uint32_t UninstallPathCapacity = 260;

// Exit codes, the ones administrators' tools expect of an uninstaller.
enum UninstallExitCode : int {
  ExitRemoved = 0,
  ExitCancelled = 1602,
  ExitFailed = 1603,
  ExitAnotherRunning = 1618,
  ExitRestartNeeded = 3010,
};

struct UninstallState {
  bool quiet;               // /Q: no window, no question
  bool restartNeeded;       // something waits for the next restart
  bool failed;              // something that should have gone is still there
  char ownPath[UninstallPathCapacity];
  char ownFolder[UninstallPathCapacity];  // with its trailing backslash
  char firstFailure[UninstallPathCapacity];
  uint8_t* file;            // the whole own file
  uint32_t fileSize;
  uint32_t programLength;   // the program image alone, from the PE headers
  UninstallData* data;
  uint32_t stepsDone, stepsTotal;  // records handled, for the progress bar
  // What the messages name: the newest group's product (it is removed first) and the display
  // names of all groups.
  const UninstallProduct* product;
  char productNames[UninstallPathCapacity];
};

// Starts as ResetUninstallState leaves it. What the state points at (the file, the data) is
// its owner's to free.
extern UninstallState g_uninstall;
void ResetUninstallState();

// The program's own path, normalised, and its folder; false when the path names no folder.
bool SetOwnPath(const char* path);

// A removal that did not happen: the run ends with 1603 and the uninstaller stays.
void NoteFailure(const char* what, uint32_t systemError);
