// The lasting records of a successful run: uninstall data appended to the installed uninstaller,
// the Windows uninstall entry, and the remembered install directory.
#pragma once
#include "common/file_ops.h"
#include "shell/shortcuts.h"

// Appends chunk 4661, the shortcut chunk, the uninstall block and the end marker to the
// uninstaller at path; writes the uninstall entry.
void WriteUninstallData(const char* uninstallerPath);
// One file record for the entry whose destination is in g_run.destination.
void WriteFileRecord(FileHandle file, unsigned options);
// u16 length and the bytes of text (no terminator).
void WriteCountedString(FileHandle file, const char* text);

// Chunk 4662 of the shortcuts: opened at the first entry that names a shortcut, completed after
// the last one. Without a file (INVALID_FILE) nothing is written.
struct ShortcutChunk {
  FileHandle file;
  bool open;
  uint32_t start;  // file position of the chunk header
  uint32_t count;
};
void OpenShortcutChunk(ShortcutChunk& chunk);
void CloseShortcutChunk(ShortcutChunk& chunk);
// One ShortcutRecord of a shortcut that was made: the link's folder depth below its special
// folder, its folder, the folder the system saved it in, and its file name.
void WriteShortcutRecord(FileHandle file, const MadeShortcut& made);
void WriteUninstallEntry();
void RememberInstallDirectory();
