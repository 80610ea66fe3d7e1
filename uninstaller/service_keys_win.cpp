#include "uninstaller/service_keys.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/uninstall_state.h"

static const char ServicesKey[] = "System\\CurrentControlSet\\Services\\";

static bool ServiceIsOurs(const KeyContext& context, CountedText name) {
  char keyPath[UninstallPathCapacity * 2];
  if (!JoinCounted(keyPath, sizeof keyPath, ServicesKey, name)) return false;
  HKEY key;
  LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key);
  // No such service: removing its key touches nothing of anyone's.
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  char value[UninstallPathCapacity * 2], imagePath[UninstallPathCapacity * 2];
  DWORD type = 0, size = sizeof value - 1;
  LONG read = RegQueryValueExA(key, "ImagePath", NULL, &type, (BYTE*)value, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  value[size] = 0;
  CopyText(imagePath, sizeof imagePath, value);
  if (type == REG_EXPAND_SZ) {
    DWORD n = ExpandEnvironmentStringsA(value, imagePath, sizeof imagePath);
    if (!n || n > sizeof imagePath) return false;
  }
  char windows[UninstallPathCapacity];
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (!n || n >= sizeof windows) return false;
  RemoveBackslash(windows);
  RecordReader reader = FileRecordsOf(*context.data, *context.group);
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  while (ReadFileItem(&reader, &item))
    if (item.name.length && ResolveFileRecord(path, sizeof path, g_uninstall.ownFolder, item) == RuleOk &&
        ImagePathNamesFile(imagePath, windows, path))
      return true;
  return false;
}

KeyContext KeyContextOf(const UninstallData& data, const UninstallGroupIndex& group) {
  return KeyContext{ServiceIsOurs, &data, &group};
}
