#include "package/texts.h"

#include "common/text.h"
#include "state/run_state.h"

CurrentLanguage g_language = CurrentLanguageStart;

// Every missing text is this one; callers test its first character.
static const char kEmptyText[] = "";

// The sections were checked at load time: every one of their count texts ends inside the record.
const char* GetText(int section, int index) {
  const LanguageSet* set = g_language.set;
  if (!set || section < 0 || section >= TextSectionCount || !set->sections[section]) return kEmptyText;
  const uint8_t* at = set->sections[section];
  uint16_t count = (uint16_t)(at[0] | at[1] << 8);
  if (index < 0 || index >= count) return kEmptyText;
  const char* text = (const char*)at + 2;
  while (index-- > 0) text += TextLength(text) + 1;
  return text;
}

const char* SettingsText(int field) {
  const LanguageSet* set = g_language.set;
  if (!set || field < 0 || field >= 8 || !set->texts[field]) return kEmptyText;
  return set->texts[field];
}

void SelectLanguage(int index) {
  // The set that is left keeps the directory chosen while it was current.
  if (g_language.set) CopyText(g_language.set->defaultDirectory, PathCapacity, g_run.installDirectory);
  if (g_package.languageCount == 0) {
    ResetCurrentLanguage();
    return;
  }
  if (index < 0 || index >= g_package.languageCount) index = 0;  // no such set: the first one
  LanguageSet& set = g_package.languages[index];
  g_language.index = index;
  g_language.set = &set;
  g_language.fileCount = 0;
  g_language.firstFileEntry = nullptr;
  if (set.fileList) {
    const uint8_t* list = set.fileList;
    g_language.fileCount = (uint32_t)list[0] | list[1] << 8 | list[2] << 16 | (uint32_t)list[3] << 24;
    g_language.firstFileEntry = (FileEntry*)(set.fileList + 4);
  }
  CopyText(g_run.installDirectory, PathCapacity, set.defaultDirectory);
}

FileEntry* NextFileEntry(FileEntry* entry) { return (FileEntry*)((uint8_t*)entry + entry->recordSize); }

const char* FindEntryString(const FileEntry* entry, int index) {
  uint32_t offset = EntryStringsOffset(entry->flags);
  const char* record = (const char*)entry;
  uint32_t end = entry->recordSize;
  for (int i = 0; offset < end; ++i) {
    uint32_t start = offset;
    while (offset < end && record[offset]) ++offset;
    if (offset >= end) break;  // not terminated inside the record
    if (i == index) return record + start;
    ++offset;
  }
  return "";
}
