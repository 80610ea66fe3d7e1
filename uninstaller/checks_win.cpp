#include "uninstaller/checks.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/place_check.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/system_places.h"
#include "uninstaller/uninstall_state.h"

static const char UninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool UninstallKeyOf(char* output, size_t capacity, CountedText displayName) {
  CopyText(output, capacity, UninstallKeyPrefix);
  size_t used = TextLength(output);
  if (!displayName.length || used + displayName.length >= capacity) return false;
  CopyTextPart(output + used, capacity - used, displayName.text, displayName.length);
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
  return TextsEqualNoCase(normal, g_uninstall.ownPath) || TextsEqualNoCase(path, g_uninstall.ownPath);
}

// "group G, file record N: " before a rule's text.
static void Refuse(char* reason, size_t capacity, const char* what, int group, uint32_t record, const char* detail) {
  FormatArg args[] = {NumberArg(group + 1), TextArg(what), UnsignedArg(record + 1), TextArg(detail)};
  FormatText(reason, capacity, "group %d, %s %u: %s", args, 4);
}

static bool CheckFiles(const UninstallData& data, int g, char* reason, size_t capacity) {
  RecordReader reader = FileRecordsOf(data, data.groups[g]);
  UninstallFileItem item;
  char path[UninstallPathCapacity];
  for (uint32_t i = 0; ReadFileItem(&reader, &item); i++) {
    int rule = ResolveFileRecord(path, sizeof path, g_uninstall.ownFolder, item);
    if (rule == RuleOk && IsSystemFolder(path)) {
      Refuse(reason, capacity, "file record", g, i, "it names a system folder");
      AppendText(reason, capacity, " (");
      AppendText(reason, capacity, path);
      AppendText(reason, capacity, ")");
      return false;
    }
    if (rule != RuleOk) {
      Refuse(reason, capacity, "file record", g, i, RecordRuleText(rule));
      return false;
    }
  }
  return true;
}

static bool CheckShortcuts(const UninstallData& data, int g, char* reason, size_t capacity) {
  RecordReader reader = ShortcutRecordsOf(data, data.groups[g]);
  UninstallShortcutItem item;
  char link[UninstallPathCapacity], folder[UninstallPathCapacity];
  for (uint32_t i = 0; ReadShortcutItem(&reader, &item); i++) {
    int rule = ResolveShortcutRecord(link, folder, sizeof link, item);
    if (rule != RuleOk) {
      Refuse(reason, capacity, "shortcut record", g, i, RecordRuleText(rule));
      return false;
    }
  }
  return true;
}

static bool CheckRegistryKeys(const UninstallData& data, int g, char* reason, size_t capacity) {
  uint32_t at = data.groups[g].blockStart;
  ChunkHeader header;
  const uint8_t* payload;
  while (NextBlockChunk(data, data.groups[g], &at, &header, &payload)) {
    if (header.id != UninstallRegistryKeys) continue;
    RecordReader reader = RegistryKeysOf(payload, header.size);
    UninstallRegistryKey key;
    char normalised[UninstallPathCapacity * 2];
    for (uint32_t i = 0; ReadRegistryKey(&reader, &key); i++) {
      int rule = CheckRegistryKey(key.root, key.path, normalised, sizeof normalised);
      if (rule != RuleOk) {
        Refuse(reason, capacity, "registry key", g, i, RecordRuleText(rule));
        return false;
      }
    }
  }
  return true;
}

bool CheckBeforeRemoval(const UninstallData& data, char* reason, size_t capacity) {
  for (int g = 0; g < data.groupCount; g++) {
    if (!CheckFiles(data, g, reason, capacity) || !CheckShortcuts(data, g, reason, capacity) ||
        !CheckRegistryKeys(data, g, reason, capacity) || !CheckOwnPlace(data, g, reason, capacity))
      return false;
  }
  return true;
}
