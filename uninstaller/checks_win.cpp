#include "uninstaller/checks.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/name_compare.h"
#include "uninstaller/place_check.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_removal.h"
#include "uninstaller/registry_rules.h"
#include "uninstaller/service_keys.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

static const char UninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool UninstallKeyOf(char* output, size_t capacity, CountedText displayName) {
  return displayName.length && JoinCounted(output, capacity, UninstallKeyPrefix, displayName);
}

bool ReadUninstallString(uint32_t root, const char* key, char* value, size_t capacity, uint32_t* type) {
  HKEY entry;
  if (RegOpenKeyExA((HKEY)(uintptr_t)root, key, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) return false;
  DWORD size = (DWORD)capacity - 1, valueType = 0;
  LONG read = RegQueryValueExA(entry, "UninstallString", NULL, &valueType, (BYTE*)value, &size);
  RegCloseKey(entry);
  if (read != ERROR_SUCCESS) return false;
  value[size] = 0;
  *type = valueType;
  return true;
}

bool NamesThisProgram(const char* uninstallString) {
  char path[UninstallPathCapacity];
  const char* text = uninstallString;
  size_t length = TextLength(text);
  if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
    text++;
    length -= 2;
  }
  CopyTextPart(path, sizeof path, text, length);
  char normal[UninstallPathCapacity];
  NormalisePath(normal, path);
  return SamePathNoCase(normal, g_uninstall.ownPath) || SamePathNoCase(path, g_uninstall.ownPath);
}

// "group G, file record N: " and a rule's text, then the text at fault in parentheses. Records
// without a number (the remembered folder's) leave it out.
constexpr uint32_t NoNumber = 0xFFFFFFFFu;
static void Refuse(char* reason, size_t capacity, const char* what, int group, uint32_t record, const char* detail,
                   const char* text = "") {
  FormatArg args[] = {NumberArg(group + 1), TextArg(what), UnsignedArg(record + 1), TextArg(detail)};
  if (record == NoNumber) {
    args[2] = args[3];
    FormatText(reason, capacity, "group %d, %s: %s", args, 3);
  } else {
    FormatText(reason, capacity, "group %d, %s %u: %s", args, 4);
  }
  if (!text[0]) return;
  AppendText(reason, capacity, " (");
  AppendText(reason, capacity, text);
  AppendText(reason, capacity, ")");
}

// A refused record as it was written, "folder | name", for the reason: its path may not have
// been made.
static void RecordAsWritten(char* output, size_t capacity, CountedText folder, CountedText name) {
  CopyCounted(output, capacity, folder);
  AppendText(output, capacity, " | ");
  size_t used = TextLength(output);
  CopyCounted(output + used, capacity - used, name);
}

static bool CheckFiles(const UninstallData& data, int g, char* reason, size_t capacity) {
  RecordReader reader = FileRecordsOf(data, data.groups[g]);
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  for (uint32_t i = 0; ReadFileItem(&reader, &item); i++) {
    int rule = ResolveFileRecord(path, sizeof path, g_uninstall.ownFolder, item);
    if (rule == RuleOk && IsSystemFolder(path)) rule = RuleSystemFolder;
    if (rule == RuleOk) continue;
    if (rule != RuleSystemFolder) RecordAsWritten(path, sizeof path, item.directory, item.name);
    Refuse(reason, capacity, "file record", g, i, RecordRuleText(rule), path);
    return false;
  }
  return true;
}

static bool CheckShortcuts(const UninstallData& data, int g, char* reason, size_t capacity) {
  RecordReader reader = ShortcutRecordsOf(data, data.groups[g]);
  UninstallShortcutItem item;
  char link[UninstallPathCapacity], folder[UninstallPathCapacity];
  for (uint32_t i = 0; ReadShortcutItem(&reader, &item); i++) {
    int rule = ResolveShortcutRecord(link, folder, sizeof link, item);
    if (rule == RuleOk && !IsInShortcutPlace(folder)) rule = RuleNotShortcutPlace;
    if (rule == RuleOk && item.savedFolder.length) {
      CopyCounted(folder, sizeof folder, item.linkFolder);
      if (!IsInShortcutPlace(folder)) rule = RuleNotShortcutPlace;
    }
    if (rule == RuleOk) continue;
    RecordAsWritten(link, sizeof link, item.savedFolder.length ? item.savedFolder : item.linkFolder, item.fileName);
    Refuse(reason, capacity, "shortcut record", g, i, RecordRuleText(rule), link);
    return false;
  }
  return true;
}

// A key's refusal: the rule, the family of the table that refused it, and the key.
static void RefuseKey(char* reason, size_t capacity, const char* what, int g, uint32_t record, int rule,
                      const KeyCheck& check, CountedText path) {
  char detail[256];
  CopyText(detail, sizeof detail, RecordRuleText(rule));
  if (check.family[0]) {
    AppendText(detail, sizeof detail, ": ");
    AppendText(detail, sizeof detail, check.family);
  }
  char key[UninstallPathCapacity];
  CopyCounted(key, sizeof key, path);
  Refuse(reason, capacity, what, g, record, detail, key);
}

static bool CheckRegistryKeys(const UninstallData& data, int g, char* reason, size_t capacity) {
  KeyContext context = KeyContextOf(data, data.groups[g]);
  uint32_t at = data.groups[g].blockStart;
  RecordReader reader;
  while (NextRegistryKeys(data, data.groups[g], &at, &reader)) {
    UninstallRegistryKey key;
    KeyCheck check;
    for (uint32_t i = 0; ReadRegistryKey(&reader, &key); i++) {
      int rule = CheckRegistryKey(key.root, key.path, &context, &check);
      if (rule != RuleOk) {
        RefuseKey(reason, capacity, "registry key", g, i, rule, check, key.path);
        return false;
      }
    }
  }
  return true;
}

// The remembered folder's value and INI key are removed as the records are: every field of them
// is checked first.
static bool CheckRememberedFolder(const UninstallData& data, int g, char* reason, size_t capacity) {
  const UninstallProduct& product = data.groups[g].product;
  if (!product.present) return true;
  if ((product.settingsFlags & SettingsFlags::RememberDirInRegistry) && product.dirRegKey.length) {
    KeyContext context = KeyContextOf(data, data.groups[g]);
    RememberedValue values[2];
    int count = RememberedValuesOf(product, values);
    KeyCheck check;
    for (int i = 0; i < count; i++) {
      int rule = CheckRegistryKey(values[i].root, product.dirRegKey, &context, &check);
      if (rule != RuleOk) {
        RefuseKey(reason, capacity, "remembered folder's registry key", g, NoNumber, rule, check, product.dirRegKey);
        return false;
      }
      if (CheckValueName(values[i].value) != RuleOk) {
        Refuse(reason, capacity, "remembered folder's registry value", g, NoNumber, RecordRuleText(RuleBadCharacter));
        return false;
      }
    }
  }
  if ((product.settingsFlags & SettingsFlags::RememberDirInIni) && product.dirIniFile.length &&
      product.dirIniSection.length && product.dirIniKey.length) {
    char path[UninstallPathCapacity];
    int expansion = RememberedIniPath(path, product.dirIniFile);
    if (expansion == IniUnknownMacro) return true;  // left in place, as the removal says
    int rule = expansion == IniTooLong ? RuleTooLong : CheckIniFile(path, product.dirIniSection);
    if (rule == RuleOk && IsSystemFolder(path)) rule = RuleSystemFolder;
    if (rule != RuleOk) {
      if (expansion == IniTooLong) CopyCounted(path, sizeof path, product.dirIniFile);
      Refuse(reason, capacity, "remembered folder's INI file", g, NoNumber, RecordRuleText(rule), path);
      return false;
    }
  }
  return true;
}

static bool CheckRecords(UninstallRecordKind kind, const UninstallData& data, int g, char* reason, size_t capacity) {
  switch (kind) {
    case RecordFiles: return CheckFiles(data, g, reason, capacity);
    case RecordShortcuts: return CheckShortcuts(data, g, reason, capacity);
    case RecordRegistryKeys: return CheckRegistryKeys(data, g, reason, capacity);
    case RecordProduct: return CheckRememberedFolder(data, g, reason, capacity);
    // Also without the chunk: an older installer's group is judged by its uninstall entry.
    case RecordUninstallerPath: return CheckOwnPlace(data, g, reason, capacity);
  }
  return false;
}

bool CheckBeforeRemoval(const UninstallData& data, char* reason, size_t capacity) {
  for (int g = 0; g < data.groupCount; g++)
    for (int kind = 0; kind < UninstallRecordKindCount; kind++)
      if (!CheckRecords(UninstallRecordKind(kind), data, g, reason, capacity)) return false;
  return true;
}
