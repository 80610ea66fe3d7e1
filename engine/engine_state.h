// Run-wide state of the install engine. One instance (g_engine).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"
#include "state/run_result.h"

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
  RunResult runResultCode;
  // Placement.
  RestartNeed restartNeeded;  // run control stores RestartAccepted
  // Run driver.
  bool runFlag;           // a run is in progress
  bool directoryAccepted;
  bool readOnlyFound;
  bool cancelledByUser;   // the user's cancel reached the run: CancelRun, or the disk prompt
};

extern EngineState g_engine;

// Back to the state the program starts with (no entry, no temporary file, nothing run yet).
void ResetEngineState();
