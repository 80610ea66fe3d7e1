/*
 * Keeps a table of folder paths that removal must leave alone and answers whether a given path is
 * one of them or a drive root. ReadSystemFolders fills the table through AddPlace, and
 * IsSystemFolder searches it. Both pass their paths through NormalisePath first, so that different
 * spellings of one folder compare equal. Until the table has been read, only drive roots are
 * recognised.
 */
#include "uninstaller/system_places.h"

#include <windows.h>
#include <shlobj.h>

#include "common/memory.h"
#include "common/text.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/uninstall_state.h"

// The shell folders of the current user and of all users, and the system's own places.
static const int s_folderIds[] = {
    CSIDL_DESKTOP,          CSIDL_PROGRAMS,          CSIDL_PERSONAL,         CSIDL_FAVORITES,
    CSIDL_STARTUP,          CSIDL_RECENT,            CSIDL_SENDTO,           CSIDL_STARTMENU,
    CSIDL_MYMUSIC,          CSIDL_MYVIDEO,           CSIDL_DESKTOPDIRECTORY, CSIDL_NETHOOD,
    CSIDL_FONTS,            CSIDL_TEMPLATES,         CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS,
    CSIDL_COMMON_STARTUP,   CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA,   CSIDL_PRINTHOOD,
    CSIDL_LOCAL_APPDATA,    CSIDL_COMMON_FAVORITES,  CSIDL_INTERNET_CACHE,   CSIDL_COOKIES,
    CSIDL_HISTORY,          CSIDL_COMMON_APPDATA,    CSIDL_WINDOWS,          CSIDL_SYSTEM,
    CSIDL_PROGRAM_FILES,    CSIDL_MYPICTURES,        CSIDL_PROFILE,          CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_COMMON_TEMPLATES, CSIDL_COMMON_DOCUMENTS,  CSIDL_COMMON_ADMINTOOLS, CSIDL_ADMINTOOLS,
    CSIDL_COMMON_MUSIC,     CSIDL_COMMON_PICTURES,   CSIDL_COMMON_VIDEO,     CSIDL_RESOURCES,
    CSIDL_CDBURN_AREA,
};
// The 3 extra places are the Windows, system and temporary folders, which ReadSystemFolders asks
// for separately.
constexpr int PlaceCount = sizeof s_folderIds / sizeof s_folderIds[0] + 3;

// Allocated: zero-filled statics take room in the file of this toolchain's images.
static char (*s_places)[UninstallPathCapacity];
static int s_placeCount;

void NormalisePath(char* output, const char* path) {
  char full[UninstallPathCapacity];
  DWORD n = GetFullPathNameA(path, sizeof full, full, NULL);
  // A result of sizeof full or more is the room needed, not a length written, so full holds no
  // usable path then.
  if (n == 0 || n >= sizeof full) CopyText(full, sizeof full, path);
  // The long form costs a look at the disk: only a path with a short (8.3) name in it needs it,
  // and thousands of records have none.
  n = FindText(full, "~") ? GetLongPathNameA(full, output, UninstallPathCapacity) : 0;
  // n is also 0 when the lookup was skipped or failed, for instance because the path no longer
  // exists; the full form serves then.
  if (n == 0 || n >= UninstallPathCapacity) CopyText(output, UninstallPathCapacity, full);
  RemoveBackslash(output);
}

static void AddPlace(const char* path) {
  if (!path[0] || s_placeCount == PlaceCount) return;
  NormalisePath(s_places[s_placeCount++], path);
}

// A second call reuses the allocation and refills it from the first place.
void ReadSystemFolders() {
  s_placeCount = 0;
  if (!s_places) s_places = (char(*)[UninstallPathCapacity])AllocateMemory(PlaceCount * UninstallPathCapacity);
  if (!s_places) return;
  char path[UninstallPathCapacity];
  // FALSE: a folder that does not exist is not created just to be listed. Windows and system
  // folders found here are added again below, which changes no answer.
  for (int id : s_folderIds)
    if (SHGetSpecialFolderPathA(NULL, path, id, FALSE)) AddPlace(path);
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n && n < sizeof path) AddPlace(path);
  n = GetSystemDirectoryA(path, sizeof path);
  if (n && n < sizeof path) AddPlace(path);
  n = GetTempPathA(sizeof path, path);
  if (n && n < sizeof path) AddPlace(path);
}

// Only the whole path counts: with C:\Program Files in the table, C:\Program Files\App is not a
// system folder.
bool IsSystemFolder(const char* path) {
  char normal[UninstallPathCapacity];
  NormalisePath(normal, path);
  if (IsRootFolder(normal)) return true;
  for (int i = 0; i < s_placeCount; i++)
    if (TextsEqualNoCase(normal, s_places[i])) return true;
  return false;
}
