#include "uninstaller/place_check.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/checks.h"
#include "uninstaller/name_compare.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

enum EntryAnswer { NoEntry, EntryNamesUs, EntryNamesOther };

// What the product's uninstall entries (machine and user) say; an entry that names another
// program is copied to other.
static int AskEntries(const UninstallProduct& product, char* other, size_t capacity) {
  char key[UninstallPathCapacity * 2];
  if (!product.present || !UninstallKeyOf(key, sizeof key, product.displayName)) return NoEntry;
  int answer = NoEntry;
  const uint32_t roots[] = {0x80000002u, 0x80000001u};
  for (uint32_t root : roots) {
    char value[UninstallPathCapacity + 2];
    uint32_t type;
    if (!ReadUninstallString(root, key, value, sizeof value, &type) || type != REG_SZ) continue;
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
    CopyCounted(named, sizeof named, group.uninstallerPath);
    char normal[UninstallPathCapacity];
    NormalisePath(normal, named);
    if (group.uninstallerPath.length < UninstallPathCapacity && SamePathNoCase(normal, g_uninstall.ownPath))
      return true;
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
