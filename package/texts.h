// The text table and the current language set.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "package/store.h"

struct CurrentLanguage {
  int index;  // -1 before the first selection
  LanguageSet* set;
  uint32_t fileCount;          // first u32 of the file list, 0 without one
  FileEntry* firstFileEntry;   // null without a file list
};

extern CurrentLanguage g_language;

// No language set chosen: the state the program starts with, and that of every reset.
constexpr CurrentLanguage CurrentLanguageStart = {-1, nullptr, 0, nullptr};
inline void ResetCurrentLanguage() { g_language = CurrentLanguageStart; }

// The text (section, index) of the current language set; never null, "" when missing.
const char* GetText(int section, int index);

// Makes a language set current; an index beyond the sets falls back to set 0.
void SelectLanguage(int index);

// The record after entry (its address plus its recordSize, checked at load time).
FileEntry* NextFileEntry(FileEntry* entry);

// The index-th string of the entry ("" when the record ends before it).
const char* FindEntryString(const FileEntry* entry, int index);

// A text field of the current settings record ("" when absent).
const char* SettingsText(int field);
