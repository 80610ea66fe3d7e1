// The destination of a FileEntry, and the probe for a destination in use.
#pragma once

#include "package/format.h"

// Writes the entry's destination into g_run.destination; true when the existing destination
// file cannot be opened for writing now (probed for destination kinds 2 and 3 only).
bool ResolveDestination(const FileEntry* entry);

// True when an existing file cannot be opened for reading and writing.
bool IsFileLocked(const char* path);
