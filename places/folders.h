// Creating the folders of a path, and telling which folder a path lies in.
#pragma once
#include <stddef.h>

// 0 when every folder of path up to its last backslash exists or was created, 1 on failure,
// -1 when memory runs out. The current directory is left in the deepest folder.
int CreateFolderPath(const char* path);

// The length of path's folder part: up to and including its last backslash (0 without one).
size_t FolderPartLength(const char* path);

// True when folder (with its trailing backslash) is exactly path's folder part, in any case.
bool IsInFolder(const char* path, const char* folder);
