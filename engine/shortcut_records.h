// The shortcuts of the file list, recorded in the uninstall data (chunk 4662).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

// Creates every entry's shortcuts; with an uninstaller file (not INVALID_FILE) records them.
void CreateShortcuts(FileHandle uninstallerFile);

// The icon file of a shortcut (PathCapacity): iconText beside the setup program (OnSourceMedia in
// entryFlags) or in the install directory; "" when iconText is empty.
void BuildIconPath(char* output, const char* iconText, uint32_t entryFlags);

// The SW_ value of a window state of the file list: 1 minimised, 2 maximised, others normal.
int ShowCommandOfState(uint32_t windowState);
