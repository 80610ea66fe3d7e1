#include "uninstaller/place_check.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/checks.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

typedef int(WINAPI* CompareOrdinalFunction)(LPCWSTR, int, LPCWSTR, int, BOOL);

// Two paths compared as the file system compares names: each letter against its capital, in the
// system's code page (letters beyond ASCII and double-byte names included), never by locale.
static bool SamePath(const char* a, const char* b) {
  WCHAR wideA[UninstallPathCapacity], wideB[UninstallPathCapacity];
  int lengthA = MultiByteToWideChar(CP_ACP, 0, a, -1, wideA, UninstallPathCapacity);
  int lengthB = MultiByteToWideChar(CP_ACP, 0, b, -1, wideB, UninstallPathCapacity);
  if (!lengthA || !lengthB) return false;
  // Windows Vista and later.
  CompareOrdinalFunction compare =
      (CompareOrdinalFunction)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "CompareStringOrdinal");
  if (compare) return compare(wideA, -1, wideB, -1, TRUE) == CSTR_EQUAL;
  if (lengthA != lengthB) return false;
  CharUpperBuffW(wideA, (DWORD)lengthA);
  CharUpperBuffW(wideB, (DWORD)lengthB);
  for (int i = 0; i < lengthA; i++)
    if (wideA[i] != wideB[i]) return false;
  return true;
}

enum EntryAnswer { NoEntry, EntryNamesUs, EntryNamesOther };

// What the product's uninstall entries (machine and user) say; an entry that names another
// program is copied to other.
static int AskEntries(const UninstallProduct& product, char* other, size_t capacity) {
  char key[UninstallPathCapacity * 2];
  if (!product.present || !UninstallKeyOf(key, sizeof key, product.displayName)) return NoEntry;
  int answer = NoEntry;
  const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  for (HKEY root : roots) {
    HKEY entry;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) continue;
    char value[UninstallPathCapacity + 2];
    DWORD type = 0, size = sizeof value - 1;
    LONG read = RegQueryValueExA(entry, "UninstallString", NULL, &type, (BYTE*)value, &size);
    RegCloseKey(entry);
    if (read != ERROR_SUCCESS || type != REG_SZ) continue;
    value[size] = 0;
    if (!NamesThisProgram(value)) {
      CopyText(other, capacity, value);
      return EntryNamesOther;
    }
    answer = EntryNamesUs;
  }
  return answer;
}

static bool HasRelativeRecords(const UninstallData& data, const UninstallGroupIndex& group) {
  RecordReader reader = FileRecordsOf(data, group);
  UninstallFileItem item;
  while (ReadFileItem(&reader, &item))
    if (IsRelativeDirectory(item.directory)) return true;
  return false;
}

bool CheckOwnPlace(const UninstallData& data, int g, char* reason, size_t capacity) {
  const UninstallGroupIndex& group = data.groups[g];
  char named[UninstallPathCapacity + 2];
  if (group.hasUninstallerPath) {
    CopyTextPart(named, sizeof named, group.uninstallerPath.text, group.uninstallerPath.length);
    char normal[UninstallPathCapacity];
    NormalisePath(normal, named);
    if (group.uninstallerPath.length < UninstallPathCapacity && SamePath(normal, g_uninstall.ownPath)) return true;
    FormatArg args[] = {NumberArg(g + 1), TextArg(named)};
    FormatText(reason, capacity,
               "group %d: its data names the uninstaller %s, not this copy (a copy elsewhere, or an install "
               "folder that was moved, would remove other files)", args, 2);
    return false;
  }
  int answer = AskEntries(group.product, named, sizeof named);
  if (answer == EntryNamesOther) {
    FormatArg args[] = {NumberArg(g + 1), TextArg(named)};
    FormatText(reason, capacity, "group %d: its uninstall entry names the uninstaller %s, not this copy", args, 2);
    return false;
  }
  if (answer == NoEntry && HasRelativeRecords(data, group)) {
    FormatArg args[] = {NumberArg(g + 1)};
    FormatText(reason, capacity,
               "group %d: its records are relative to the uninstaller's folder, but neither the data nor an "
               "uninstall entry says where the uninstaller was installed", args, 1);
    return false;
  }
  return true;
}
