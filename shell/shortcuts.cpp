// The menu and desktop shortcuts of the file list, and their records in the uninstall data.
#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "engine/destination.h"
#include "engine/uninstall_records.h"
#include "package/format.h"
#include "package/texts.h"
#include "places/folders.h"
#include "places/path_macros.h"
#include "places/special_folders.h"
#include "shell/shortcuts.h"
#include "state/run_log.h"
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

// The special folder and the sub-folder (into subFolder, PathCapacity) of one folder text of
// an entry, such as "#Start Menu#\\Tools".
static int SplitFolderText(const char* folder, char* subFolder) {
  const char* rest = folder;
  int folderId = CSIDL_PROGRAMS;
  if (StartsWithNoCase(folder, "#Start Menu#")) {
    folderId = CSIDL_STARTMENU;
    rest = folder + 12;
  } else if (TextsEqualNoCase(folder, "#Startup#")) {
    folderId = CSIDL_STARTUP;
    rest = "";
  } else if (StartsWithNoCase(folder, "#Desktop#")) {
    folderId = CSIDL_DESKTOPDIRECTORY;
    rest = folder + 9;
  }
  if (folderId != CSIDL_PROGRAMS && *rest == '\\') rest++;
  CopyText(subFolder, PathCapacity, rest);
  return folderId;
}

static uint8_t CountBackslashes(const char* text) {
  uint8_t count = 0;
  for (; *text; text++)
    if (*text == '\\') count++;
  return count;
}

// The folder part of the path the system stored the link under, when that differs from the
// link path but names the same file; "" otherwise.
static void SavedFolderOf(char* savedFolder, const char* savedPath, const char* linkPath, const char* fileName) {
  savedFolder[0] = 0;
  if (!g_run.isNt6OrLater || !savedPath[0] || TextsEqualNoCase(savedPath, linkPath)) return;
  size_t savedLength = TextLength(savedPath), nameLength = TextLength(fileName);
  if (savedLength <= nameLength || !EndsWithNoCase(savedPath, fileName)) return;
  size_t folderLength = savedLength - nameLength;
  if (savedPath[folderLength - 1] == '\\') folderLength--;
  CopyTextPart(savedFolder, PathCapacity, savedPath, folderLength);
}

static bool EnterFolder(const char* folder) {
  if (SetCurrentDirectoryA(folder)) return true;
  char withBackslash[PathCapacity];
  CopyText(withBackslash, sizeof withBackslash, folder);
  AddBackslash(withBackslash, sizeof withBackslash);
  CreateFolderPath(withBackslash);
  return SetCurrentDirectoryA(folder) != 0;
}

int CreateShortcut(const char* target, const char* folderSpec, const char* name, const char* arguments,
                   const char* iconFile, int iconIndex, int showCommand, FileHandle logFile) {
  char subFolder[PathCapacity];
  int folderId = SplitFolderText(folderSpec, subFolder);
  uint8_t depth = CountBackslashes(subFolder);
  char folder[PathCapacity];
  if (!GetSpecialFolder(folder, folderId)) {
    LogLineWithNumber("Shortcut: no special folder %d", folderId);
    return 0;
  }
  if (subFolder[0]) {
    AddBackslash(folder, sizeof folder);
    AppendText(folder, sizeof folder, subFolder);
  }
  RemoveBackslash(folder);
  if (!EnterFolder(folder)) {
    LogLineWithText("Shortcut: cannot make the folder %s", folder);
    return 0;
  }
  // A cut link path would name another file: such a shortcut is not made.
  if (TextLength(folder) + 1 + TextLength(name) >= PathCapacity) {
    LogLineWithText("Shortcut: the path of %s is too long", name);
    return 0;
  }
  char linkPath[PathCapacity];
  CopyText(linkPath, sizeof linkPath, folder);
  AddBackslash(linkPath, sizeof linkPath);
  AppendText(linkPath, sizeof linkPath, name);
  char savedPath[PathCapacity];
  if (CreateShellLink(savedPath, target, linkPath, arguments, iconFile, iconIndex, showCommand) < 0) {
    LogLineWithText("Shortcut: cannot write %s", linkPath);
    return 0;
  }
  if (logFile == INVALID_FILE) return 1;
  const char* fileName = FindLastChar(linkPath, '\\') + 1;
  char savedFolder[PathCapacity];
  SavedFolderOf(savedFolder, savedPath, linkPath, fileName);
  WriteShortcutRecord(logFile, depth, folder, savedFolder, fileName);
  return 1;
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
      if (CreateShortcut(target, folder, menuName, arguments, iconPath, entry->iconIndex, showCommand, logFile) &&
          logFile != INVALID_FILE)
        chunk.count++;
      folders = *end ? end + 1 : end;
    } while (*folders);
  }
  if (desktopName[0]) {
    BuildIconPath(iconPath, FindEntryString(entry, StringDesktopIcon), entry->flags);
    ExpandArguments(arguments, FindEntryString(entry, StringDesktopArguments));
    int showCommand = ShowCommandOfState((entry->options & FileOptions::DesktopWindowStateMask) >> 2);
    if (CreateShortcut(target, "#Desktop#", desktopName, arguments, iconPath, 0, showCommand, logFile) &&
        logFile != INVALID_FILE)
      chunk.count++;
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
