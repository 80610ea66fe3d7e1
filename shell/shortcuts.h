// Shortcuts: shell links made in the special folders.
#pragma once
#include <stdint.h>

#include "state/run_state.h"

// Where CreateShortcut made a link: its folder depth below the special folder, its folder, the
// folder the system saved it in ("" when the same), its path and the file name in that path.
struct MadeShortcut {
  uint8_t depth;
  char folder[PathCapacity];
  char savedFolder[PathCapacity];
  char linkPath[PathCapacity];
  const char* fileName;
};

// One shortcut named name in the folder of folderText ("#Start Menu#\sub", "#Startup#",
// "#Desktop#\sub", or a folder of the Programs menu). showCommand is a SW_ value. 1 when the link
// was written (made then says where), else 0.
int CreateShortcut(const char* target, const char* folderText, const char* name, const char* arguments,
                   const char* iconFile, int iconIndex, int showCommand, MadeShortcut* made);

// Writes a shell link at linkPath (PathCapacity, in/out: the extension may become the one the
// system stored, such as ".pif"). savedPath (PathCapacity, or null) receives the path the system
// stored the link under, "" when unknown. Gives the COM result (negative on failure).
long CreateShellLink(char* savedPath, const char* target, char* linkPath, const char* arguments,
                     const char* iconFile, int iconIndex, int showCommand);
