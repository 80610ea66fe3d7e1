// Run-wide state of the install engine. One instance (g_engine).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"

// The restart-needed flag.
enum RestartNeed : int {
  NoRestart = 0,
  RestartNeeded = 1,
  RestartAccepted = 16,  // the user accepted the restart dialog
};

struct EngineState {
  // File loop.
  FileEntry* currentEntry;
  int currentIndex;       // -1 before the first call
  char* tempName;         // DestinationCapacity; empty when no temporary file exists
  FileHandle output;      // the temporary file being written
  int runResultCode;      // 0, or the index of the section-7 message that says why
  // Placement.
  int restartNeeded;      // RestartNeed; run control stores RestartAccepted
  // Run driver.
  bool runFlag;           // a run is in progress
  bool directoryAccepted;
  bool readOnlyFound;
  bool cancelledByUser;   // CancelRun ended the run
  // The progress display of the wizard; null when there is none (quiet mode, tests).
  void (*showPercentage)(int percent);
  void (*showCurrentFile)(const char* path);
};

extern EngineState g_engine;

// Back to the state the program starts with (no entry, no temporary file, nothing run yet).
void ResetEngineState();
