// Shortcuts of the installed files, recorded in the uninstall data (chunk 4662).
#pragma once
#include "common/file_ops.h"

// Creates every entry's shortcuts; with an uninstaller file (not INVALID_FILE) records them.
void CreateShortcuts(FileHandle uninstallerFile);
