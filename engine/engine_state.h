// Run-wide state of the install engine. One instance (g_engine).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"

struct EngineState {
  // File loop.
  FileEntry* currentEntry;
  int currentIndex;       // -1 before the first call
  char* tempName;         // PathCapacity; empty when no temporary file exists
  FileHandle output;      // the temporary file being written
  int runResultCode;      // 0, or the index of the section-7 message that says why
  // Placement.
  int restartNeeded;      // 0, 1; run control stores 16 once the user accepted the restart
  // Run driver.
  bool runFlag;           // a run is in progress
  bool directoryAccepted;
  bool readOnlyFound;
};

extern EngineState g_engine;
