// The system's own folders, which no record may name itself and where shortcut folder removal
// stops; among them the shortcut places, the only folders where shortcut records may lie.
#pragma once

// Reads the folders once; call before the first IsSystemFolder.
void ReadSystemFolders();
// True when path (with or without a trailing backslash) is one of them or a drive root, compared
// as the file system compares names after normalising both.
bool IsSystemFolder(const char* path);
// True when folder is one of the shortcut places (Programs, Start Menu, Startup and Desktop, of
// the user and of all users) or lies below one.
bool IsInShortcutPlace(const char* folder);
// The full, long form of path without a trailing backslash (a root keeps it), into output.
void NormalisePath(char* output, const char* path);

// For the files of each architecture: a folder of the system, and the folders that only the
// architecture's own view misses (the other view's Program Files and system folder).
void AddSystemPlace(const char* path);
void AddOtherViewPlaces();
