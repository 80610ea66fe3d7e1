// What a registry key of chunk 4663, or the remembered folder's key, may name. A key is removed
// with everything below it, so the rule compares the key in one form whatever its spelling:
// letter case ignored; every Wow6432Node component left out (both builds: the 32-bit and the
// 64-bit view hold the same families); "ControlSet" and digits below System read as
// CurrentControlSet; and every spelling of the class root read as one (HKEY_CLASSES_ROOT,
// HKCU\Software\Classes, HKLM\Software\Classes, HKU\<user>\Software\Classes, HKU\<user>_Classes).
// The form is for comparing only: what is removed is the key as recorded.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "uninstaller/record_rules.h"
#include "uninstaller/uninstall_data.h"

// What the rule asks of the system about the group a key comes from.
struct KeyContext {
  // True when the service of that name (its key below System\CurrentControlSet\Services)
  // belongs to the group: its ImagePath names a file the group records. Null: no service key
  // passes.
  bool (*serviceIsOurs)(const KeyContext& context, CountedText name);
  const UninstallData* data;
  const UninstallGroupIndex* group;
};

struct KeyCheck {
  char key[520];     // the key as recorded, less trailing backslashes: what is removed
  char family[160];  // when a line of the table refused it: that line, as "HKLM\System and below"
};

// root: a root key handle value (0x80000000 HKEY_CLASSES_ROOT ... 0x80000003 HKEY_USERS).
// Refused: another root; an empty component or a control character; fewer than two components
// below the root or the user's hive (one below the class root); and the table's families.
int CheckRegistryKey(uint32_t root, CountedText path, const KeyContext* context, KeyCheck* check);

// True when a service's ImagePath (environment variables already expanded) names file, a full
// path: quoted or not, with arguments after it or not, with "\??\" before it, or as the driver
// forms "\SystemRoot\..." and "System32\..." (relative to the Windows folder, given without a
// trailing backslash).
bool ImagePathNamesFile(const char* imagePath, const char* windowsFolder, const char* file);
