#include "uninstaller/system_places.h"

#include <windows.h>
#include <shlobj.h>

#include "common/memory.h"
#include "common/text.h"
#include "uninstaller/name_compare.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/uninstall_state.h"

// The folders where the installer puts shortcuts.
static const int s_shortcutFolderIds[] = {
    CSIDL_PROGRAMS,         CSIDL_STARTMENU,        CSIDL_STARTUP,        CSIDL_DESKTOPDIRECTORY,
    CSIDL_COMMON_PROGRAMS,  CSIDL_COMMON_STARTMENU, CSIDL_COMMON_STARTUP, CSIDL_COMMON_DESKTOPDIRECTORY,
};
// The other shell folders of the current user and of all users, and the system's own places.
static const int s_folderIds[] = {
    CSIDL_DESKTOP,          CSIDL_PERSONAL,          CSIDL_FAVORITES,        CSIDL_RECENT,
    CSIDL_SENDTO,           CSIDL_MYMUSIC,           CSIDL_MYVIDEO,          CSIDL_NETHOOD,
    CSIDL_FONTS,            CSIDL_TEMPLATES,         CSIDL_APPDATA,          CSIDL_PRINTHOOD,
    CSIDL_LOCAL_APPDATA,    CSIDL_COMMON_FAVORITES,  CSIDL_INTERNET_CACHE,   CSIDL_COOKIES,
    CSIDL_HISTORY,          CSIDL_COMMON_APPDATA,    CSIDL_WINDOWS,          CSIDL_SYSTEM,
    CSIDL_PROGRAM_FILES,    CSIDL_MYPICTURES,        CSIDL_PROFILE,          CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_COMMON_TEMPLATES, CSIDL_COMMON_DOCUMENTS,  CSIDL_COMMON_ADMINTOOLS, CSIDL_ADMINTOOLS,
    CSIDL_COMMON_MUSIC,     CSIDL_COMMON_PICTURES,   CSIDL_COMMON_VIDEO,     CSIDL_RESOURCES,
    CSIDL_CDBURN_AREA,
};
constexpr int ShortcutPlaceCount = sizeof s_shortcutFolderIds / sizeof s_shortcutFolderIds[0];
// With the Windows, system and temporary folders, SysWOW64, the users' folder and its two
// junctions, and up to four of the other view.
constexpr int PlaceCount = ShortcutPlaceCount + sizeof s_folderIds / sizeof s_folderIds[0] + 12;

struct Place {
  char path[UninstallPathCapacity];
  bool shortcuts;  // a shortcut place
};
// Allocated: zero-filled statics take room in the file of this toolchain's images.
static Place* s_places;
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

static void AddPlace(const char* path, bool shortcuts) {
  if (!path[0] || s_placeCount == PlaceCount) return;
  Place& place = s_places[s_placeCount++];
  NormalisePath(place.path, path);
  place.shortcuts = shortcuts;
}

void AddSystemPlace(const char* path) { AddPlace(path, false); }

// The Windows folder and a name below it.
static void AddBelowWindows(const char* name) {
  char path[UninstallPathCapacity];
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (!n || n >= sizeof path) return;
  AddBackslash(path, sizeof path);
  AppendText(path, sizeof path, name);
  AddSystemPlace(path);
}

// The users' folder, as the system names it, and the junctions of its older names.
static void AddUsersFolder() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return;
  char value[UninstallPathCapacity], users[UninstallPathCapacity];
  DWORD type = 0, size = sizeof value - 1;
  LONG read = RegQueryValueExA(key, "ProfilesDirectory", NULL, &type, (BYTE*)value, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  value[size] = 0;
  DWORD n = ExpandEnvironmentStringsA(value, users, sizeof users);
  if (!n || n > sizeof users) return;
  AddSystemPlace(users);
  char junction[UninstallPathCapacity];
  CopyText(junction, sizeof junction, users);
  AddBackslash(junction, sizeof junction);
  AppendText(junction, sizeof junction, "All Users");
  AddSystemPlace(junction);
  if (users[0] && users[1] == ':') {
    CopyTextPart(junction, sizeof junction, users, 2);
    AppendText(junction, sizeof junction, "\\Documents and Settings");
    AddSystemPlace(junction);
  }
}

void ReadSystemFolders() {
  s_placeCount = 0;
  if (!s_places) s_places = (Place*)AllocateMemory(PlaceCount * sizeof(Place));
  if (!s_places) return;
  char path[UninstallPathCapacity];
  for (int id : s_shortcutFolderIds)
    if (SHGetSpecialFolderPathA(NULL, path, id, FALSE)) AddPlace(path, true);
  for (int id : s_folderIds)
    if (SHGetSpecialFolderPathA(NULL, path, id, FALSE)) AddSystemPlace(path);
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n && n < sizeof path) AddSystemPlace(path);
  n = GetSystemDirectoryA(path, sizeof path);
  if (n && n < sizeof path) AddSystemPlace(path);
  n = GetTempPathA(sizeof path, path);
  if (n && n < sizeof path) AddSystemPlace(path);
  // The 32-bit system folder of 64-bit Windows, whichever view this build sees.
  AddBelowWindows("SysWOW64");
  AddUsersFolder();
  AddOtherViewPlaces();
}

bool IsSystemFolder(const char* path) {
  char normal[UninstallPathCapacity];
  NormalisePath(normal, path);
  if (IsRootFolder(normal)) return true;
  for (int i = 0; i < s_placeCount; i++)
    if (SamePathNoCase(normal, s_places[i].path)) return true;
  return false;
}

bool IsInShortcutPlace(const char* folder) {
  char normal[UninstallPathCapacity];
  NormalisePath(normal, folder);
  for (int i = 0; i < s_placeCount; i++)
    if (s_places[i].shortcuts && IsAtOrBelow(normal, s_places[i].path)) return true;
  return false;
}
