// The package store: every record of the package, loaded once at start-up by LoadPackage and
// read in place by the rest of the program until FreePackage. One instance (g_package).
#pragma once
#include <stdint.h>

#include "common/file_ops.h"
#include "package/format.h"

struct LanguageSet {
  SettingsRecord* settings;  // the record as loaded
  uint32_t settingsSize;
  // The record's text fields and text sections, resolved and checked at load time: null when
  // the field is 0. Indexed by the order of SettingsTextFieldOffsets / section number.
  const char* texts[8];
  const uint8_t* sections[TextSectionCount];
  char* defaultDirectory;  // PathCapacity bytes
  uint8_t* fileList;       // u32 count, then FileEntry records (checked at load time)
  uint32_t fileListSize;
  uint8_t* uninstallBlock;
  uint32_t uninstallBlockSize;
};

// Indexes into LanguageSet::texts.
enum SettingsText : int {
  TextDisplayName = 0,
  TextUnread = 1,
  TextDefaultDirectory = 2,
  TextDirRegKey = 3,
  TextDirRegValue = 4,
  TextDirIniFile = 5,
  TextDirIniSection = 6,
  TextDirIniKey = 7,
};

struct PackageStore {
  LayoutRecord* layout;
  uint32_t layoutSize;
  const PageTemplate* pageTemplates[PageKindCount];  // slot 10: the built-in closing page
  PageImageList* pageImages;
  uint32_t pageImagesSize;
  BackgroundBitmap* background;
  uint32_t backgroundSize;
  char* title;  // NUL-terminated (the loader makes sure of it)
  WindowSettings* windowSettings;
  uint8_t* uninstallerImage;
  uint32_t uninstallerImageSize;

  LanguageSet languages[MaxLanguageSets];
  int languageCount;

  bool previewMode;
  uint16_t previewPage;  // NoPreviewPage when not in preview mode

  // Where the data stream begins: the file offset of its u32 L0 in the source file, and L0.
  uint32_t dataStreamOrigin;
  uint32_t dataStreamLength;
  bool loaded;
};

extern PackageStore g_package;

// Result codes of ReadChunk (0 is success).
enum ChunkResult { ChunkOk = 0, ChunkReadFailed = 1, ChunkOutOfMemory = 2, ChunkUnpackFailed = 3 };

// File offset of the first chunk header (signature offset + 6), or 0 when there is no signature.
uint32_t FindPackageStart(FileHandle file);

// Reads the package from g_run.sourcePath (a continuation run, g_run.continuationLanguage not 0,
// skips the images and expects the data stream cut after L0). True when it was read and is complete; the current
// language set is then selected. False leaves nothing loaded (message (7, 31) was shown when the
// package was read but its data stream is incomplete).
bool LoadPackage();

// Reads the record of the chunk whose header was just read. On success (0) *record is a new
// buffer of *recordSize bytes (unpacked size, or size for a stored payload). recordSize may be
// null. The caller owns the buffer.
int ReadChunk(FileHandle file, const ChunkHeader& header, uint8_t** record, uint32_t* recordSize);
// As ReadChunk, with the same results and reasons, for a record that is checked and not kept:
// the whole payload is read or unpacked, but only the record's first headCapacity bytes are kept
// in head (zero beyond the record's end) and no buffer of its size is needed.
int ReadChunkHead(FileHandle file, const ChunkHeader& header, uint8_t* head, uint32_t headCapacity,
                  uint32_t* recordSize);

// Releases every buffer of the store and clears every reference.
void FreePackage();
// Empties the store and the current language without releasing anything (for records that are
// not the store's own, as tests make them): the state the program starts with.
void ResetPackageStore();

// The built-in page template of the closing page (with its one control template after it).
const PageTemplate* ClosingPageTemplate();
