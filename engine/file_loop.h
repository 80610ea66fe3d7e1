// The file loop: one FileEntry per call is resolved, unpacked to a temporary file beside its
// destination, checked and placed.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"
#include "state/run_result.h"

// 1 when an entry was handled and the driver should call again; 0 when the list is exhausted or
// the run stopped (the run result code tells which: 0 = exhausted or cancelled).
int InstallNextEntry();

// The rolling checksum of the whole file, read from its start in 16 KiB blocks; 0 when the block
// buffer cannot be had.
uint32_t ComputeFileChecksum(FileHandle file);

// Turns a StreamResult into a run result code and sets the error file name: out of memory 12
// (readName), read failure 18 (readName), write failure 19 (writeName), bad data 31 (readName).
RunResult MapStreamError(int kind, const char* readName, const char* writeName);

void SetErrorFileName(const char* text);

// Creates the temporary file beside destination: its extension replaced by ".$$A" (appended
// when the file name has none), the last letter counted up while a file of that name exists.
// The name is left in name; INVALID_FILE when it does not fit or no file can be created.
FileHandle CreateTemporaryFile(char* name, uint32_t capacity, const char* destination);

// Back to the first entry, before a run.
void ResetFileLoop();

// The name of a status code for the log ("installed", "unchanged", ...).
const char* StatusName(int status);

// Asks for the disk that holds a missing data volume (temp-copy runs only): true to try again,
// false when the user gave up (the run is then aborted with result code 15).
bool AskForDisk(int diskNumber);
