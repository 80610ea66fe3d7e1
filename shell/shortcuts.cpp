// Shortcuts made in the special folders, and where the system saved them.
#include "shell/shortcuts.h"

#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "places/folders.h"
#include "places/system_folders.h"
#include "state/run_log.h"
#include "state/run_state.h"

// The special folder and the sub-folder (into subFolder, PathCapacity) of one folder text of
// an entry, such as "#Start Menu#\\Tools".
static int SplitFolderText(const char* folder, char* subFolder) {
  // Text without a known marker is taken whole, as a path below the Programs menu.
  const char* rest = folder;
  int folderId = CSIDL_PROGRAMS;
  if (StartsWithNoCase(folder, "#Start Menu#")) {
    folderId = CSIDL_STARTMENU;
    // 12 is the length of "#Start Menu#", as 9 is that of "#Desktop#" below.
    rest = folder + 12;
  } else if (TextsEqualNoCase(folder, "#Startup#")) {
    folderId = CSIDL_STARTUP;
    rest = "";
  } else if (StartsWithNoCase(folder, "#Desktop#")) {
    folderId = CSIDL_DESKTOPDIRECTORY;
    rest = folder + 9;
  }
  // The caller joins the parts with its own backslash, so "#Start Menu#\Tools" must leave "Tools"
  // here, not "\Tools".
  if (folderId != CSIDL_PROGRAMS && *rest == '\\') rest++;
  CopyText(subFolder, PathCapacity, rest);
  return folderId;
}

// Gives the depth stored in the shortcut record: "Apps\Tools" counts 1, while "Apps" and an empty
// text both count 0.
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
  // A saved path longer than the name leaves a folder length of at least 1, which the index below
  // relies on.
  if (savedLength <= nameLength || !EndsWithNoCase(savedPath, fileName)) return;
  size_t folderLength = savedLength - nameLength;
  // For "D:\Menu\App.lnk", 15 - 7 = 8 characters remain; dropping the backslash leaves the 7 of
  // "D:\Menu".
  if (savedPath[folderLength - 1] == '\\') folderLength--;
  CopyTextPart(savedFolder, PathCapacity, savedPath, folderLength);
}

// Makes folder the current directory of the whole process, creating it if the first try fails. The
// second try alone decides the result, so a failed creation shows up there. The previous directory
// is not restored.
static bool EnterFolder(const char* folder) {
  if (SetCurrentDirectoryA(folder)) return true;
  char withBackslash[PathCapacity];
  CopyText(withBackslash, sizeof withBackslash, folder);
  AddBackslash(withBackslash, sizeof withBackslash);
  CreateFolderPath(withBackslash);
  return SetCurrentDirectoryA(folder) != 0;
}

int CreateShortcut(const char* target, const char* folderText, const char* name, const char* arguments,
                   const char* iconFile, int iconIndex, int showCommand, MadeShortcut* made) {
  char subFolder[PathCapacity];
  int folderId = SplitFolderText(folderText, subFolder);
  made->depth = CountBackslashes(subFolder);
  char* folder = made->folder;
  if (!GetSpecialFolder(folder, folderId)) {
    LogLineWithNumber("Shortcut: no special folder %d", folderId);
    return 0;
  }
  if (subFolder[0]) {
    AddBackslash(folder, PathCapacity);
    AppendText(folder, PathCapacity, subFolder);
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
  char* linkPath = made->linkPath;
  CopyText(linkPath, PathCapacity, folder);
  AddBackslash(linkPath, PathCapacity);
  AppendText(linkPath, PathCapacity, name);
  char savedPath[PathCapacity];
  if (CreateShellLink(savedPath, target, linkPath, arguments, iconFile, iconIndex, showCommand) < 0) {
    LogLineWithText("Shortcut: cannot write %s", linkPath);
    return 0;
  }
  made->fileName = FindLastChar(linkPath, '\\') + 1;
  SavedFolderOf(made->savedFolder, savedPath, linkPath, made->fileName);
  return 1;
}
