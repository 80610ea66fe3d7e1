// The system's own folders, which no record may name itself and where shortcut folder removal
// stops.
#pragma once

// Reads the folders once; call before the first IsSystemFolder.
void ReadSystemFolders();
// True when path (with or without a trailing backslash) is one of them or a drive root, compared
// without regard to case after normalising both.
bool IsSystemFolder(const char* path);
// The full, long form of path without a trailing backslash (a root keeps it), into output.
void NormalisePath(char* output, const char* path);
