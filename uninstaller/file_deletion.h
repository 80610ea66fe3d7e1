// Deleting one file, and telling a file in use from one that may not be deleted.
#pragma once
#include <stdint.h>

// Deletes the file at path (its read-only attribute already cleared). Gives the DeletionOutcome
// (uninstaller/removal_decisions.h): after an access denied, the file is opened for writing with
// full sharing to tell a mapped program image (in use) from a file the permissions protect.
// *deleteError and *probeError are the system's errors of the two (0 when it went, or when no
// probe was needed).
int DeleteFileOnce(const char* path, uint32_t* deleteError, uint32_t* probeError);
