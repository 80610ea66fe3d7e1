// What the run needs to know about the operating system.
#pragma once
#include <stdint.h>

struct OsFacts {
  uint32_t osKind;  // one OsKindBit
  bool isNt;
  bool isNt4;
  bool isNt6OrLater;
};

// The facts for a platform id (1: Windows 95 family, 2: NT family) and version.
OsFacts ClassifyOs(uint32_t platform, uint32_t major, uint32_t minor);

// Asks the system and stores the facts in g_run.
void ReadOsFacts();

// One line of the run's log: the version the system reports and the class the run took from it.
void LogOsFacts();
