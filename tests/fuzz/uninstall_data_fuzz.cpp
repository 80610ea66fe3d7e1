// The uninstaller's reader of its own data, and the rules for what records may name, over
// arbitrary bytes: the input stands for a whole installed uninstaller (a program image or not,
// then the groups). Everything the reader promises to be safe to walk is walked.
#include <stdint.h>
#include <string.h>

#include "uninstaller/record_rules.h"
#include "uninstaller/registry_rules.h"
#include "uninstaller/uninstall_data.h"

static volatile uint32_t g_sink;

static void Consume(CountedText text) {
  for (uint32_t i = 0; i < text.length; i++) g_sink += (uint8_t)text.text[i];
}

static void WalkGroup(const UninstallData& data, const UninstallGroupIndex& group) {
  char path[260], folder[260];
  KeyCheck key;
  RecordReader files = FileRecordsOf(data, group);
  UninstallFileItem item;
  while (ReadFileItem(&files, &item)) {
    Consume(item.directory);
    g_sink += (uint32_t)ResolveFileRecord(path, sizeof path, "C:\\Program Files\\Product\\", item);
    g_sink += (uint32_t)strlen(path) + IsRootFolder(path);
  }
  RecordReader shortcuts = ShortcutRecordsOf(data, group);
  UninstallShortcutItem link;
  while (ReadShortcutItem(&shortcuts, &link))
    g_sink += (uint32_t)ResolveShortcutRecord(path, folder, sizeof path, link) + (uint32_t)strlen(folder);
  uint32_t at = group.blockStart;
  RecordReader keys;
  while (NextRegistryKeys(data, group, &at, &keys)) {
    UninstallRegistryKey registryKey;
    while (ReadRegistryKey(&keys, &registryKey))
      g_sink += (uint32_t)CheckRegistryKey(registryKey.root, registryKey.path, nullptr, &key);
  }
  const UninstallProduct& product = group.product;
  CountedText fields[] = {product.displayName, product.dirRegKey,     product.dirRegValue,
                          product.dirIniFile,  product.dirIniSection, product.dirIniKey};
  for (CountedText field : fields) Consume(field);
  for (uint32_t i = 0; i <= product.textCount && i < 64; i++) Consume(ProductText(product, i));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 20) return 0;
  static UninstallData data;
  uint32_t start = ProgramImageLength(bytes, (uint32_t)size);
  const UninstallSearch searches[] = {FirstCandidateOnly, AnyCandidate};
  for (UninstallSearch search : searches) {
    uint32_t failedAt = 0;
    if (ParseUninstallData(bytes, (uint32_t)size, start, search, &data, &failedAt) != UninstallDataOk) {
      g_sink += failedAt;
      continue;
    }
    for (int g = 0; g < data.groupCount; g++) WalkGroup(data, data.groups[g]);
  }
  return 0;
}
