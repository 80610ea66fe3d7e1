// Stand-ins for functions of other folders that are not merged yet. Removed at the next merge.
#include <windows.h>
#include <shlobj.h>

#include "common/text.h"
#include "engine/folders.h"
#include "engine/path_macros.h"
#include "package/texts.h"
#include "run/run_state.h"

// pending: package
CurrentLanguage g_language;

// pending: package
const char* SettingsText(int field) {
  // No language set, a field outside 0 to 7 or a null text all give "", so callers need no null
  // test.
  if (!g_language.set || field < 0 || field >= 8 || !g_language.set->texts[field]) return "";
  return g_language.set->texts[field];
}

// pending: package
FileEntry* NextFileEntry(FileEntry* entry) { return (FileEntry*)((uint8_t*)entry + entry->recordSize); }

// pending: run
bool GetSpecialFolder(char* path, int folderId) {
  char found[MAX_PATH];
  // On failure path is left as it was, because the lookup writes to a local buffer first.
  if (FAILED(SHGetFolderPathA(NULL, folderId, NULL, 0, found))) return false;
  CopyText(path, PathCapacity, found);
  return true;
}

// pending: run (only #InstallDir#, #SourceDir# and #Windows#)
uint32_t ExpandPathMacros(char* dst, const char* src, uint32_t size) {
  // The text is built here and copied out at the end, so dst may be the same buffer as src.
  char out[2048] = "";
  const char* p = src;
  while (*p) {
    if (StartsWithNoCase(p, "#InstallDir#")) {
      char dir[MAX_PATH];
      CopyText(dir, sizeof dir, g_run.installDirectory);
      // The macro is normally followed by a backslash in the text; keeping the directory's own
      // would double it.
      RemoveBackslash(dir);
      AppendText(out, sizeof out, dir);
      // The length of "#InstallDir#". Text between # signs that matches neither macro is copied
      // unchanged, character by character.
      p += 12;
    } else if (StartsWithNoCase(p, "#Windows#")) {
      char dir[MAX_PATH];
      GetWindowsDirectoryA(dir, sizeof dir);
      AppendText(out, sizeof out, dir);
      p += 9;
    } else {
      char one[2] = {*p++, 0};
      AppendText(out, sizeof out, one);
    }
  }
  // With a null dst or a size of 0 the call only measures the expanded text.
  if (dst && size) CopyText(dst, size, out);
  return (uint32_t)TextLength(out);
}

// pending: run
const char* FindEntryString(const FileEntry* entry, int index) {
  const char* p = (const char*)entry + sizeof(FileEntry);
  // Either flag, or both, means one VersionBlock; the optional blocks lie between the fixed part
  // and the strings, in this order.
  if (entry->flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) p += sizeof(VersionBlock);
  if (entry->flags & FileFlags::HasFileTimes) p += sizeof(FileTimesBlock);
  // The strings follow each other, each ended by a zero, so index 2 skips two of them. The index
  // is not checked against the record's end.
  for (int i = 0; i < index; i++) p += TextLength(p) + 1;
  return p;
}

// pending: run (kinds 0, 1, 4 and OnSourceMedia)
bool ResolveDestination(const FileEntry* entry) {
  const char* name = FindEntryString(entry, StringName);
  const char* part = FindLastChar(name, '\\');
  part = part ? part + 1 : name;
  // A file left on the media is found beside the source: "D:\setup.exe" and "docs\a.pdf" give
  // "D:\docs\a.pdf".
  if (entry->flags & FileFlags::OnSourceMedia) {
    CopyText(g_run.destination, DestinationCapacity, g_run.sourcePath);
    char* slash = (char*)FindLastChar(g_run.destination, '\\');
    if (slash) slash[1] = 0;
    AppendText(g_run.destination, DestinationCapacity, name);
    return false;
  }
  if (entry->destinationKind == DestWindows) {
    GetWindowsDirectoryA(g_run.destination, MAX_PATH);
  } else if (entry->destinationKind == DestFonts) {
    GetSpecialFolder(g_run.destination, CSIDL_FONTS);
  } else {
    CopyText(g_run.destination, DestinationCapacity, g_run.installDirectory);
  }
  AddBackslash(g_run.destination, DestinationCapacity);
  // Only the tree kind keeps subfolders: "sub\a.txt" stays whole there and becomes "a.txt" for the
  // other kinds.
  AppendText(g_run.destination, DestinationCapacity, entry->destinationKind == DestInstallDirTree ? name : part);
  return false;
}

// pending: run
int CreateFolderPath(const char* path) {
  char folder[MAX_PATH];
  CopyText(folder, sizeof folder, path);
  for (char* p = folder; *p; p++) {
    // Each backslash ends one parent folder: "C:\a\b\f.txt" creates "C:\a" and "C:\a\b". The drive
    // root is skipped, and "f.txt" is not created as no backslash follows it.
    if (*p != '\\' || p == folder || p[-1] == ':') continue;
    *p = 0;
    // The result is ignored because an existing folder also makes the call fail; the attribute
    // check below decides.
    CreateDirectoryA(folder, NULL);
    *p = '\\';
  }
  char* last = (char*)FindLastChar(folder, '\\');
  if (last) *last = 0;
  DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
  // Success returns 0 and leaves the new folder as the current directory.
  SetCurrentDirectoryA(folder);
  return 0;
}
