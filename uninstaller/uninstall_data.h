// The uninstall data of an installed uninstaller, read from the file's bytes in memory. One
// reader for the uninstaller program and for `builder uninstall-data`; it builds on both trees.
//
//   [program image][entry data][group][group]...[end marker: 32639, kind bit 0x2, size 0]
//   group: [4661: u32 count, file records][4662: u32 count, shortcut records]?
//          [4671: the uninstaller's path]? [block chunks]*
//
// The program image's length comes from its PE headers; the entry data that follows it has no
// length of its own, so the data starts at the first header with id 4661 and kind 0 after the
// image. Every chunk of the chain, and every record of the chunks we read, is checked here: a
// record that does not fit its chunk, a chain that does not land exactly on the final end marker,
// or a product chunk out of shape makes the whole data damaged.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "package/format.h"

// A text inside the file's bytes, not terminated.
struct CountedText {
  const char* text;
  uint32_t length;
};
// The text, terminated, into output (capacity bytes), cut where it does not fit.
void CopyCounted(char* output, size_t capacity, CountedText text);
// prefix followed by the text into output; false when the two do not fit.
bool JoinCounted(char* output, size_t capacity, const char* prefix, CountedText text);

struct UninstallFileItem {
  CountedText directory, name;
  uint8_t options;  // UninstallOptions
};

struct UninstallShortcutItem {
  uint8_t depth;
  CountedText linkFolder, savedFolder, fileName;
};

struct UninstallRegistryKey {
  uint32_t root;  // a root key handle value (0x80000000 HKEY_CLASSES_ROOT, ...)
  CountedText path;
};

// The product chunk of a group. Absent fields of an older writer are empty.
struct UninstallProduct {
  bool present;
  uint16_t version;
  uint16_t settingsFlags;
  uint32_t dirRegRoot;
  CountedText displayName, dirRegKey, dirRegValue, dirIniFile, dirIniSection, dirIniKey;
  uint32_t textCount;
  const uint8_t* texts;  // the first counted text
  const uint8_t* textsEnd;
};

// Offsets count from the file's first byte.
struct UninstallGroupIndex {
  uint32_t offset;  // of its chunk 4661
  uint32_t fileCount;
  uint32_t fileRecords;  // of the first file record
  bool hasShortcutList;
  uint32_t shortcutCount;
  uint32_t shortcutRecords;
  bool hasUninstallerPath;  // written by installers since the chunk exists
  CountedText uninstallerPath;
  uint32_t blockStart, blockEnd;  // the block's chunks
  UninstallProduct product;
};

// A product that reinstalls itself over a reused uninstaller adds a group each time.
constexpr int MaxUninstallGroups = 256;

struct UninstallData {
  const uint8_t* file;
  uint32_t size;
  uint32_t dataStart;  // the first group's chunk 4661
  uint32_t endMarker;  // the final end marker
  int groupCount;
  UninstallGroupIndex groups[MaxUninstallGroups];
};

// Results of ParseUninstallData (ours, not Win32 codes); UninstallDataErrorText describes each.
enum UninstallDataResult {
  UninstallDataOk = 0,
  UninstallDataTooShort,
  UninstallDataNoEndMarker,
  UninstallDataNoGroup,        // no header of chunk 4661 after the program
  UninstallDataBrokenChain,    // a chunk runs past the end marker
  UninstallDataBadFileList,    // 4661 does not hold exactly its count of file records
  UninstallDataBadShortcuts,   // 4662 likewise
  UninstallDataBadRegistryKeys,
  UninstallDataBadProduct,
  UninstallDataTooManyGroups,
  UninstallDataBadUninstallerPath,  // 4671 out of shape, or not right after the lists
};
const char* UninstallDataErrorText(int result);

// How the start of the data is found.
enum UninstallSearch {
  // The uninstaller: the first candidate after the program image is the data, or the data is
  // damaged. A damaged first group must never let a later group pass for the whole data.
  FirstCandidateOnly = 0,
  // The dump command: every candidate in turn, until one's chain lands on the end marker.
  AnyCandidate = 1,
};

// The length of a PE program image: the end of its headers, its sections and its certificate
// table, whichever lies last. 0 when the bytes do not start with a whole PE image.
uint32_t ProgramImageLength(const uint8_t* file, uint32_t size);

// Parses the data that starts at or after searchFrom. On failure, *failedAt (when given) names
// the offset of the chunk at fault, or 0.
int ParseUninstallData(const uint8_t* file, uint32_t size, uint32_t searchFrom, UninstallSearch search,
                       UninstallData* data, uint32_t* failedAt);

// A reader over one chunk's records, in file order. Each Read gives false at the end or on
// damage (the parser has checked them all once, so damage means the caller mixed up offsets).
struct RecordReader {
  const uint8_t* at;
  const uint8_t* end;
  uint32_t left;  // records still to read
};
RecordReader FileRecordsOf(const UninstallData& data, const UninstallGroupIndex& group);
RecordReader ShortcutRecordsOf(const UninstallData& data, const UninstallGroupIndex& group);
bool ReadFileItem(RecordReader* reader, UninstallFileItem* item);
bool ReadShortcutItem(RecordReader* reader, UninstallShortcutItem* item);

// The block's chunks in order: start with *at = group.blockStart; each call gives the next
// chunk's header and payload and moves *at past it; false after the last.
bool NextBlockChunk(const UninstallData& data, const UninstallGroupIndex& group, uint32_t* at,
                    ChunkHeader* header, const uint8_t** payload);
// The keys of a chunk 4663 payload.
RecordReader RegistryKeysOf(const uint8_t* payload, uint32_t size);
bool ReadRegistryKey(RecordReader* reader, UninstallRegistryKey* key);
// The block's chunks 4663 in order, each as the reader of its keys: start with
// *at = group.blockStart; false after the last.
bool NextRegistryKeys(const UninstallData& data, const UninstallGroupIndex& group, uint32_t* at, RecordReader* keys);

// True when a file record's directory is relative to the uninstaller's folder ("." or ".\...").
bool IsRelativeDirectory(CountedText directory);

// Reads a product chunk's payload; false when it is out of shape (present stays false).
bool ReadUninstallProduct(const uint8_t* payload, uint32_t size, UninstallProduct* product);
// Text index of a product's uninstaller texts; empty when the product has fewer.
CountedText ProductText(const UninstallProduct& product, uint32_t index);
