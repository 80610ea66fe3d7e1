// Run-wide state of the install engine. One instance (g_engine).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"

// The file list keeps each entry's pending temporary name in its 32-bit pendingTemp field.
static_assert(sizeof(void*) == 4, "FileEntry::pendingTemp holds a pointer");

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
  bool cancelledByUser;   // the user's cancel reached the run: CancelRun, or the disk prompt
};

extern EngineState g_engine;

// Back to the state the program starts with (no entry, no temporary file, nothing run yet).
void ResetEngineState();

// The pending temporary name of an entry (null when none) and its setter.
inline char* PendingTempOf(const FileEntry* entry) { return (char*)(uintptr_t)entry->pendingTemp; }
inline void SetPendingTemp(FileEntry* entry, char* name) { entry->pendingTemp = (uint32_t)(uintptr_t)name; }
