// The lasting records of a successful run: uninstall data appended to the installed uninstaller,
// the Windows uninstall entry, and the remembered install directory.
#pragma once
#include "common/file_ops.h"

// Appends chunk 4661, the shortcut chunk, the uninstall block and the end marker to the
// uninstaller at path; writes the uninstall entry.
void WriteUninstallData(const char* uninstallerPath);
// One file record for the entry whose destination is in g_run.destination.
void WriteFileRecord(FileHandle file, unsigned options);
// u16 length and the bytes of text (no terminator).
void WriteCountedString(FileHandle file, const char* text);
void WriteUninstallEntry();
void RememberInstallDirectory();
