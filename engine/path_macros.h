// Path macros ("#Windows#", "#InstallDir#", ...) and the destination of a FileEntry.
#pragma once
#include <stdint.h>

#include "package/format.h"

// Expands the macros of src into dst (at most size bytes, always terminated); dst may be src
// (in place) or null (measure only). Gives the full expanded length.
uint32_t ExpandPathMacros(char* dst, const char* src, uint32_t size);

// Replaces the token held in buffer (at least PathCapacity bytes) by its expansion.
void ExpandMacroToken(char* buffer);

// The text of a date token for the given local date: part 0 "#Date#" (yyyymmdd), 1 "#Year#",
// 2 "#Month#", 3 "#Day#", each as a plain decimal number. buffer holds PathCapacity bytes.
void FormatDateToken(char* buffer, int part, unsigned year, unsigned month, unsigned day);

// True when the shell folder with the CSIDL number exists; its path goes to path (260 bytes).
bool GetSpecialFolder(char* path, int folderId);

// The index-th string of the entry ("" when the record ends before it).
const char* FindEntryString(const FileEntry* entry, int index);

// Writes the entry's destination into g_run.destination; true when the existing destination
// file cannot be opened for writing now (probed for destination kinds 2 and 3 only).
bool ResolveDestination(const FileEntry* entry);

// True when an existing file cannot be opened for reading and writing.
bool IsFileLocked(const char* path);
