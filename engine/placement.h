// Placing what the file loop wrote: the overwrite rules, the second pass for shared files and
// components, the shared-file reference counts and the question on damaged data. Every operation
// works on the destination in g_run.destination.
#pragma once
#include "common/file_ops.h"
#include "package/format.h"

// True when the entry may overwrite the existing destination; false keeps the existing file (the
// existing version is newer, or its language differs, and the user did not agree).
bool CheckExistingVersion(const FileEntry* entry);

// The written temporary file, still open (with delete access), takes the destination's name in
// one rename through its handle. True when it did; false, with nothing changed, when the
// destination exists, the system has no such call (before Windows Vista) or the rename fails
// for another reason: the caller then closes the file and places it by name (ReplaceNow).
bool RenameOpenFile(FileHandle file, const char* destination);

// Replaces the destination by the temporary file now; status becomes 23, 25, 27 or 500. The old
// file is never lost: when the temporary file cannot take its place, the destination is left as
// it was and status says so (27, or 500 when the replacement was scheduled at restart).
void ReplaceNow(FileEntry* entry, const char* temporaryName);

// For a destination that cannot be replaced now: identical content drops the temporary file
// (status 23); otherwise the replacement is scheduled at restart (status 500). A failure to
// schedule leaves status as it was.
void CompareOrSchedule(FileEntry* entry, const char* temporaryName);

// The second pass: places, schedules or deletes every entry's pending temporary file.
void PlaceDeferredFiles();

// Registers the entry's component, from its temporary name while it waits for the restart
// (pendingName: the entry's file under its temporary name while it waits to be placed, or null).
// 1, or 0 when a deferred registration cannot be written to the registry.
int RegisterComponent(FileEntry* entry, const char* pendingName);

// True to continue with a file whose size or checksum is wrong; false sets result code 21.
bool AskOnDataError();

// Adds one to the SharedDLLs count of the destination (the key is never created).
void IncrementSharedCount();

// True when the destination exists with exactly size bytes and the given checksum.
bool IsIdenticalFile(const char* path, uint32_t size, uint32_t checksum);
