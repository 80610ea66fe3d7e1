// Shortcuts of the installed files, recorded in the uninstall data (chunk 4662).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

// Creates every entry's shortcuts; with an uninstaller file (not INVALID_FILE) records them.
void CreateShortcuts(FileHandle uninstallerFile);

// One shortcut named name in the folder of folderSpec ("#Start Menu#\sub", "#Startup#",
// "#Desktop#\sub", or a folder of the Programs menu). showCommand is a SW_ value. With a log file
// (not INVALID_FILE) a ShortcutRecord is appended to it. 1 when the link was written, else 0.
int CreateShortcut(const char* target, const char* folderSpec, const char* name, const char* arguments,
                   const char* iconFile, int iconIndex, int showCommand, FileHandle logFile);

// Writes a shell link at linkPath (PathCapacity, in/out: the extension may become the one the
// system stored, such as ".pif"). savedPath (PathCapacity, or null) receives the path the system
// stored the link under, "" when unknown. Gives the COM result (negative on failure).
long CreateShellLink(char* savedPath, const char* target, char* linkPath, const char* arguments,
                     const char* iconFile, int iconIndex, int showCommand);

// The icon file of a shortcut (PathCapacity): iconText beside the setup program (OnSourceMedia in
// entryFlags) or in the install directory; "" when iconText is empty.
void BuildIconPath(char* output, const char* iconText, uint32_t entryFlags);

// The SW_ value of a window state of the file list: 1 minimised, 2 maximised, others normal.
int ShowCommandOfState(uint32_t windowState);
