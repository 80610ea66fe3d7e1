// The pending temporary names of a run. A shared file or a component written in the first pass
// waits under its temporary name until the second pass places it; the names are kept here, one
// slot per entry of the current language set's file list, by the entry's index in the list. The
// file list's own pendingTemp field is neither read nor written: a package may carry any value
// there, and a 32-bit field cannot hold a 64-bit program's pointer.
#pragma once
#include <stdint.h>

// A table of count empty slots for the run that starts; a table left by an earlier run is
// forgotten first (its files deleted). False when the table cannot be had.
bool PreparePendingTemps(uint32_t count);
// The pending temporary name of entry index, or null when it has none.
const char* PendingTemp(uint32_t index);
// Keeps a copy of name as the pending temporary name of entry index. False when the copy cannot
// be had (or there is no slot for index).
bool KeepPendingTemp(uint32_t index, const char* name);
// Forgets the pending name of entry index; its file is deleted first when deleteFile.
void ForgetPendingTemp(uint32_t index, bool deleteFile);
// Deletes every pending temporary file and frees the table.
void RemovePendingTemps();
