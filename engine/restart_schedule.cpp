// Replacement and deletion at the next start of Windows: MoveFileExA on the NT family; on the
// older family, lines target=source in section "Rename" of WININIT.INI (short names), where a
// target of NUL deletes the source.
#include "engine/restart_schedule.h"

#include <string.h>
#include <windows.h>

#include "common/file_ops.h"
#include "common/memory.h"
#include "common/text.h"
#include "places/system_folders.h"
#include "state/run_state.h"

static void ShortForm(char* shortName, const char* path) {
  DWORD n = GetShortPathNameA(path, shortName, PathCapacity);
  // A name without a short form (a target that does not exist yet) is written as it is.
  if (n == 0 || n >= PathCapacity) CopyText(shortName, PathCapacity, path);
}

static void ProfilePath(char* path) {
  WindowsDirectory(path);
  AppendText(path, PathCapacity, "\\WININIT.INI");
}

// The profile functions cannot write the key NUL twice in one section, so each deletion is
// written under the placeholder key "xyz" and the placeholder is then overwritten in the file.
static void PatchPlaceholder(const char* profile, const char* shortSource) {
  FileHandle file = OpenForReadWrite(profile);
  if (file == INVALID_FILE) return;
  uint32_t size = FileSize(file);
  char* text = size != 0xFFFFFFFF ? (char*)AllocateMemory(size + 512) : nullptr;
  if (text && ReadExact(file, text, size) == ReadOk) {
    char line[PathCapacity + 8];
    CopyText(line, sizeof line, "xyz=");
    AppendText(line, sizeof line, shortSource);
    size_t length = TextLength(line);
    for (uint32_t at = 0; at + length <= size; at++) {
      if (memcmp(text + at, line, length) == 0) {
        memcpy(text + at, "NUL", 3);
        if (SeekTo(file, 0)) WriteExact(file, text, size);
        break;
      }
    }
  }
  FreeMemory(text);
  CloseFile(file);
}

bool ScheduleReplaceAtRestart(const char* target, const char* source) {
  DWORD attributes = GetFileAttributesA(target);
  if (source && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(target, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (g_run.isNt) {
    if (source) return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    return MoveFileExA(target, NULL, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  }
  char profile[PathCapacity], shortTarget[PathCapacity], shortSource[PathCapacity];
  ProfilePath(profile);
  ShortForm(shortTarget, target);
  if (source) {
    ShortForm(shortSource, source);
    WritePrivateProfileStringA("Rename", shortTarget, shortSource, profile);
    WritePrivateProfileStringA(NULL, NULL, NULL, profile);
    return true;
  }
  WritePrivateProfileStringA("Rename", "xyz", shortTarget, profile);
  WritePrivateProfileStringA(NULL, NULL, NULL, profile);
  PatchPlaceholder(profile, shortTarget);
  return true;
}
