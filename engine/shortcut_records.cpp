// The menu and desktop shortcuts of the file list, and their records in the uninstall data.
#include "engine/shortcut_records.h"

#include <windows.h>

#include "common/text.h"
#include "engine/destination.h"
#include "engine/uninstall_records.h"
#include "package/format.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "shell/shortcuts.h"
#include "state/run_state.h"

int ShowCommandOfState(uint32_t windowState) {
  if (windowState == 1) return SW_SHOWMINNOACTIVE;
  if (windowState == 2) return SW_SHOWMAXIMIZED;
  return SW_SHOWNORMAL;
}

void BuildIconPath(char* output, const char* iconText, uint32_t entryFlags) {
  output[0] = 0;
  if (!iconText[0]) return;
  if (entryFlags & FileFlags::OnSourceMedia) {
    CopyText(output, PathCapacity, g_run.sourcePath);
    char* slash = (char*)FindLastChar(output, '\\');
    if (slash) *slash = 0;
  } else {
    CopyText(output, PathCapacity, g_run.installDirectory);
  }
  AddBackslash(output, PathCapacity);
  AppendText(output, PathCapacity, iconText);
}

// A ShortcutRecord of a shortcut that was made, unless its entry's shortcuts are not recorded
// (logFile INVALID_FILE).
static void RecordShortcut(ShortcutChunk& chunk, FileHandle logFile, const MadeShortcut& made) {
  if (logFile == INVALID_FILE) return;
  WriteShortcutRecord(logFile, made);
  chunk.count++;
}

// Arguments of a shortcut (DestinationCapacity), path macros expanded.
static void ExpandArguments(char* output, const char* arguments) {
  output[0] = 0;
  if (arguments[0]) ExpandPathMacros(output, arguments, DestinationCapacity);
}

static void CreateEntryShortcuts(FileEntry* entry, ShortcutChunk& chunk) {
  const char* menuName = FindEntryString(entry, StringMenuShortcutName);
  const char* desktopName = FindEntryString(entry, StringDesktopShortcutName);
  if (!menuName[0] && !desktopName[0]) return;
  ResolveDestination(entry);
  char target[DestinationCapacity];
  CopyText(target, sizeof target, g_run.destination);
  OpenShortcutChunk(chunk);
  FileHandle logFile = (entry->flags & FileFlags::NeverRemove) ? INVALID_FILE : chunk.file;
  char iconPath[PathCapacity];
  char arguments[DestinationCapacity];
  MadeShortcut made;

  if (menuName[0]) {
    BuildIconPath(iconPath, FindEntryString(entry, StringMenuIcon), entry->flags);
    ExpandArguments(arguments, FindEntryString(entry, StringMenuArguments));
    int showCommand = ShowCommandOfState(entry->options & FileOptions::MenuWindowStateMask);
    const char* folders = FindEntryString(entry, StringMenuFolders);
    // Each ";"-separated folder in turn; an empty text is one folder, a trailing ";" adds none.
    do {
      const char* end = folders;
      while (*end && *end != ';') end++;
      char folder[PathCapacity];
      CopyTextPart(folder, sizeof folder, folders, (size_t)(end - folders));
      if (CreateShortcut(target, folder, menuName, arguments, iconPath, entry->iconIndex, showCommand, &made))
        RecordShortcut(chunk, logFile, made);
      folders = *end ? end + 1 : end;
    } while (*folders);
  }
  if (desktopName[0]) {
    BuildIconPath(iconPath, FindEntryString(entry, StringDesktopIcon), entry->flags);
    ExpandArguments(arguments, FindEntryString(entry, StringDesktopArguments));
    int showCommand = ShowCommandOfState((entry->options & FileOptions::DesktopWindowStateMask) >> 2);
    if (CreateShortcut(target, "#Desktop#", desktopName, arguments, iconPath, 0, showCommand, &made))
      RecordShortcut(chunk, logFile, made);
  }
}

void CreateShortcuts(FileHandle uninstallerFile) {
  ShortcutChunk chunk = {uninstallerFile, false, 0, 0};
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
    if (entry->flags & g_run.osKind) CreateEntryShortcuts(entry, chunk);
  }
  CloseShortcutChunk(chunk);
}
