// Creating the folders of a path.
#pragma once

// 0 when every folder of path up to its last backslash exists or was created, 1 on failure,
// -1 when memory runs out. The current directory is left in the deepest folder.
int CreateFolderPath(const char* path);
