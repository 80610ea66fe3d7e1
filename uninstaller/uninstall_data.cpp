#include "uninstaller/uninstall_data.h"

#include <string.h>

#include "common/pe_header.h"
#include "common/text.h"

static uint32_t U16At(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
// Low byte first, at any alignment: the bytes 78 56 34 12 give 0x12345678.
static uint32_t U32At(const uint8_t* p) { return U16At(p) | U16At(p + 2) << 16; }

// ---------------------------------------------------------------------------------------------
// Bounded reading with a sticky failure: a run of reads is checked once at its end.

struct Cursor {
  const uint8_t* at;
  const uint8_t* end;
  // Once false it stays false, and each later Take gives null without moving.
  bool ok;
};

static Cursor CursorOver(const uint8_t* start, uint32_t size) { return Cursor{start, start + size, true}; }

// Gives the next count bytes and steps over them, or null when fewer are left. The count is
// compared with the room left instead of being added to the pointer, so a huge count cannot wrap
// past the end.
static const uint8_t* Take(Cursor* c, uint32_t count) {
  if (!c->ok || count > (uint32_t)(c->end - c->at)) {
    c->ok = false;
    return nullptr;
  }
  const uint8_t* p = c->at;
  c->at += count;
  return p;
}
static uint32_t TakeU8(Cursor* c) {
  const uint8_t* p = Take(c, 1);
  return p ? p[0] : 0;
}
static uint32_t TakeU16(Cursor* c) {
  const uint8_t* p = Take(c, 2);
  return p ? U16At(p) : 0;
}
static uint32_t TakeU32(Cursor* c) {
  const uint8_t* p = Take(c, 4);
  return p ? U32At(p) : 0;
}
// A length that cannot be read comes back as 0, but the cursor has failed by then, so the second
// Take gives null and the text is empty. A stored length of 0 is valid and leaves ok true.
static CountedText TakeCounted(Cursor* c) {
  uint32_t length = TakeU16(c);
  const uint8_t* p = Take(c, length);
  return p ? CountedText{(const char*)p, length} : CountedText{"", 0};
}

// ---------------------------------------------------------------------------------------------
// The program image

uint32_t ProgramImageLength(const uint8_t* file, uint32_t size) {
  if (size < 0x40 || file[0] != 'M' || file[1] != 'Z') return 0;
  uint32_t pe = U32At(file + 0x3C);
  if (pe > size || size - pe < 24 || memcmp(file + pe, "PE\0\0", 4) != 0) return 0;
  uint32_t sections = U16At(file + pe + 6);
  uint32_t optionalSize = U16At(file + pe + 20);
  uint32_t optional = pe + 24;
  if (size - optional < optionalSize || optionalSize < 64) return 0;
  uint32_t magic = U16At(file + optional);
  if (magic != 0x10B && magic != 0x20B) return 0;  // PE32 or PE32+
  uint32_t end = U32At(file + optional + 60);  // SizeOfHeaders
  // The certificate table is the one directory whose address is a file offset: a signed image
  // carries it after its sections.
  if (uint32_t entry = CertificateEntryOffset(file, size)) {
    uint32_t offset = U32At(file + entry), length = U32At(file + entry + 4);
    if (length && offset <= size && length <= size - offset && offset + length > end) end = offset + length;
  }
  uint32_t table = optional + optionalSize;
  if (sections > (size - table) / 40) return 0;
  for (uint32_t i = 0; i < sections; i++) {
    const uint8_t* section = file + table + i * 40;
    uint32_t rawSize = U32At(section + 16), rawAt = U32At(section + 20);
    if (!rawSize) continue;
    if (rawAt > size || rawSize > size - rawAt) return 0;
    if (rawAt + rawSize > end) end = rawAt + rawSize;
  }
  return end <= size ? end : 0;
}

// ---------------------------------------------------------------------------------------------
// Records

static bool ReadFile(Cursor* c, UninstallFileItem* item) {
  // The order of the reads is the record's layout. A failure in any of them shows in c->ok, so one
  // test at the end is enough.
  item->directory = TakeCounted(c);
  item->name = TakeCounted(c);
  item->options = (uint8_t)TakeU8(c);
  return c->ok;
}

static bool ReadShortcut(Cursor* c, UninstallShortcutItem* item) {
  item->depth = (uint8_t)TakeU8(c);
  item->linkFolder = TakeCounted(c);
  item->savedFolder = TakeCounted(c);
  item->fileName = TakeCounted(c);
  return c->ok;
}

static bool ReadKey(Cursor* c, UninstallRegistryKey* key) {
  key->root = TakeU32(c);
  key->path = TakeCounted(c);
  return c->ok;
}

// True when a payload is a u32 count followed by exactly that many records.
template <typename Item>
static bool HoldsExactly(const uint8_t* payload, uint32_t size, bool (*read)(Cursor*, Item*)) {
  // The loop stops at the first failed read, so a false count of 0xFFFFFFFF ends when the bytes
  // do. A count of 0 with nothing after it passes; bytes left over after the last record do not.
  Cursor c = CursorOver(payload, size);
  uint32_t count = TakeU32(&c);
  Item item;
  for (uint32_t i = 0; i < count && c.ok; i++) read(&c, &item);
  return c.ok && c.at == c.end;
}

bool ReadUninstallProduct(const uint8_t* payload, uint32_t size, UninstallProduct* product) {
  Cursor c = CursorOver(payload, size);
  product->version = (uint16_t)TakeU16(&c);
  product->settingsFlags = (uint16_t)TakeU16(&c);
  product->dirRegRoot = TakeU32(&c);
  CountedText* texts[] = {&product->displayName, &product->dirRegKey,     &product->dirRegValue,
                          &product->dirIniFile,  &product->dirIniSection, &product->dirIniKey};
  for (CountedText* text : texts) *text = TakeCounted(&c);
  product->textCount = TakeU16(&c);
  // Only the start of the texts is kept. The loop below walks over them to prove that they fit and
  // to find their end; ProductText walks them again on request.
  product->texts = c.at;
  for (uint32_t i = 0; i < product->textCount; i++) TakeCounted(&c);
  product->textsEnd = c.at;
  // Version 1 fills its chunk exactly; a later version may append fields we pass over.
  product->present = c.ok && product->version >= 1 && (c.at == c.end || product->version > UninstallProductVersion);
  return product->present;
}

// ---------------------------------------------------------------------------------------------
// The chain

static ChunkHeader HeaderAt(const uint8_t* file, uint32_t at) {
  // Copied out because a chunk may start at any offset, aligned or not. The caller makes sure that
  // a whole header lies there.
  ChunkHeader h;
  memcpy(&h, file + at, sizeof h);
  return h;
}

static bool IsFileListHeader(const uint8_t* file, uint32_t at) {
  return U16At(file + at) == UninstallFileList && U16At(file + at + 2) == 0;
}

// UninstallDataOk when the chunks from start land exactly on the end marker, each 4661 holding
// whole records; else the reason, with *failedAt at the chunk at fault.
static int ChainLands(const uint8_t* file, uint32_t start, uint32_t marker, uint32_t* failedAt) {
  // Each pass moves on by at least a header, so the walk ends even when chunks have size 0.
  for (uint32_t at = start; at != marker;) {
    *failedAt = at;
    // The order matters: past this test marker - at is at least a header, so the subtraction in
    // the size test below cannot wrap.
    if (at > marker || marker - at < sizeof(ChunkHeader)) return UninstallDataBrokenChain;
    ChunkHeader h = HeaderAt(file, at);
    if (h.size > marker - at - sizeof h) return UninstallDataBrokenChain;
    if (h.id == UninstallFileList && !HoldsExactly(file + at + sizeof h, h.size, ReadFile))
      return UninstallDataBadFileList;
    at += (uint32_t)sizeof h + h.size;
  }
  *failedAt = 0;
  return UninstallDataOk;
}

// Indexes one chunk of a chain that ChainLands accepted into the data's groups, checking the
// chunks we read. The chain starts with a file list, so a group is open for every later chunk.
static int IndexChunk(UninstallData* data, uint32_t at, const ChunkHeader& h) {
  const uint8_t* payload = data->file + at + sizeof h;
  uint32_t next = at + (uint32_t)sizeof h + h.size;
  UninstallGroupIndex* group = data->groupCount ? &data->groups[data->groupCount - 1] : nullptr;
  UninstallRecordKind kind;
  if (RecordKindOf(h.id, &kind)) {
    switch (kind) {
      case RecordFiles:
        if (h.kind != 0) break;  // a block chunk of that id
        if (data->groupCount == MaxUninstallGroups) return UninstallDataTooManyGroups;
        group = &data->groups[data->groupCount++];
        memset(group, 0, sizeof *group);
        group->offset = at;
        group->fileCount = U32At(payload);
        group->fileRecords = at + (uint32_t)sizeof h + 4;
        group->blockStart = group->blockEnd = next;
        return UninstallDataOk;
      case RecordShortcuts:
        if (group->hasShortcutList || group->blockStart != at) break;  // a block chunk of that id
        if (h.kind != 0 || !HoldsExactly(payload, h.size, ReadShortcut)) return UninstallDataBadShortcuts;
        group->hasShortcutList = true;
        group->shortcutCount = U32At(payload);
        group->shortcutRecords = at + (uint32_t)sizeof h + 4;
        group->blockStart = group->blockEnd = next;
        return UninstallDataOk;
      case RecordUninstallerPath: {
        // Ours, once, between the lists and the block: elsewhere it would be a vendor's chunk
        // passing for ours, which the builder refuses.
        Cursor c = CursorOver(payload, h.size);
        CountedText path = TakeCounted(&c);
        if (h.kind != 0 || !c.ok || group->hasUninstallerPath || group->blockStart != at)
          return UninstallDataBadUninstallerPath;
        group->hasUninstallerPath = true;
        group->uninstallerPath = path;
        group->blockStart = group->blockEnd = next;
        return UninstallDataOk;
      }
      case RecordRegistryKeys:
        if (h.kind != 0 || !HoldsExactly(payload, h.size, ReadKey)) return UninstallDataBadRegistryKeys;
        break;
      case RecordProduct:
        if (h.kind != 0 || group->product.present || !ReadUninstallProduct(payload, h.size, &group->product))
          return UninstallDataBadProduct;
        break;
    }
  }
  group->blockEnd = next;  // a chunk of the block
  return UninstallDataOk;
}

static int IndexGroups(UninstallData* data, uint32_t* failedAt) {
  for (uint32_t at = data->dataStart; at != data->endMarker;) {
    ChunkHeader h = HeaderAt(data->file, at);
    *failedAt = at;
    int result = IndexChunk(data, at, h);
    if (result != UninstallDataOk) return result;
    at += (uint32_t)sizeof h + h.size;
  }
  *failedAt = 0;
  return UninstallDataOk;
}

int ParseUninstallData(const uint8_t* file, uint32_t size, uint32_t searchFrom, UninstallSearch search,
                       UninstallData* data, uint32_t* failedAt) {
  uint32_t ignored;
  if (!failedAt) failedAt = &ignored;
  *failedAt = 0;
  data->file = file;
  data->size = size;
  data->groupCount = 0;
  // Without this test the subtraction below would wrap for a file shorter than one header.
  if (size < sizeof(ChunkHeader)) return UninstallDataTooShort;
  data->endMarker = size - (uint32_t)sizeof(ChunkHeader);
  ChunkHeader last = HeaderAt(file, data->endMarker);
  if (last.id != ChunkDataStream || !(last.kind & ChunkKind::EndMarker)) return UninstallDataNoEndMarker;

  int result = UninstallDataNoGroup;
  // Moves one byte at a time, since the entry data before the first group may have any length.
  // With no candidate at all the result stays UninstallDataNoGroup and failedAt 0.
  for (uint32_t at = searchFrom; at + sizeof(ChunkHeader) <= data->endMarker; at++) {
    if (!IsFileListHeader(file, at)) continue;
    result = ChainLands(file, at, data->endMarker, failedAt);
    if (result == UninstallDataOk) {
      data->dataStart = at;
      // Once a chain lands, its index decides: a bad shortcut, key or product chunk is returned as
      // the result, even with AnyCandidate.
      return IndexGroups(data, failedAt);
    }
    if (search == FirstCandidateOnly) break;
  }
  // With AnyCandidate, the result and failedAt are those of the last candidate tried.
  return result;
}

const char* UninstallDataErrorText(int result) {
  switch (result) {
    case UninstallDataOk: return "no error";
    case UninstallDataTooShort: return "the file is too short";
    case UninstallDataNoEndMarker: return "the file does not end with an end marker";
    case UninstallDataNoGroup: return "no uninstall chunk follows the program";
    case UninstallDataBrokenChain:
      return "the chain of uninstall chunks does not end exactly in the end marker";
    case UninstallDataBadFileList: return "a file list does not hold whole file records";
    case UninstallDataBadShortcuts: return "a shortcut list does not hold whole shortcut records";
    case UninstallDataBadRegistryKeys: return "a registry key list does not hold whole keys";
    case UninstallDataBadProduct: return "a product chunk is out of shape, or a group holds two";
    case UninstallDataTooManyGroups: return "the file holds too many groups";
    case UninstallDataBadUninstallerPath:
      return "an uninstaller path chunk is out of shape, out of place, or a group holds two";
  }
  return "unknown error";
}

// ---------------------------------------------------------------------------------------------
// Walking what the parser checked

RecordReader FileRecordsOf(const UninstallData& data, const UninstallGroupIndex& group) {
  // The index keeps no end offset, so the end is worked out again from the chunk's own header.
  ChunkHeader h = HeaderAt(data.file, group.offset);
  return RecordReader{data.file + group.fileRecords, data.file + group.offset + sizeof h + h.size, group.fileCount};
}

RecordReader ShortcutRecordsOf(const UninstallData& data, const UninstallGroupIndex& group) {
  // A group without the list gets a reader with nothing left, so callers need no test of their
  // own.
  if (!group.hasShortcutList) return RecordReader{data.file, data.file, 0};
  // Steps back over the u32 count and the header, undoing the sum made in IndexGroups.
  uint32_t header = group.shortcutRecords - 4 - (uint32_t)sizeof(ChunkHeader);
  ChunkHeader h = HeaderAt(data.file, header);
  return RecordReader{data.file + group.shortcutRecords, data.file + header + sizeof h + h.size,
                      group.shortcutCount};
}

template <typename Item>
static bool ReadNext(RecordReader* reader, Item* item, bool (*read)(Cursor*, Item*)) {
  if (!reader->left) return false;
  // Reads through a cursor of its own, so reader->at moves only after a whole record. After a
  // failure left is 0, and further calls give false as at a normal end.
  Cursor c = {reader->at, reader->end, true};
  if (!read(&c, item)) {
    reader->left = 0;
    return false;
  }
  reader->at = c.at;
  reader->left--;
  return true;
}

bool ReadFileItem(RecordReader* reader, UninstallFileItem* item) { return ReadNext(reader, item, ReadFile); }
bool ReadShortcutItem(RecordReader* reader, UninstallShortcutItem* item) {
  return ReadNext(reader, item, ReadShortcut);
}
bool ReadRegistryKey(RecordReader* reader, UninstallRegistryKey* key) { return ReadNext(reader, key, ReadKey); }

// The count is taken as it stands; ReadNext still stops at the end of the payload if it is too
// high.
RecordReader RegistryKeysOf(const uint8_t* payload, uint32_t size) {
  if (size < 4) return RecordReader{payload, payload, 0};
  return RecordReader{payload + 4, payload + size, U32At(payload)};
}

bool NextBlockChunk(const UninstallData& data, const UninstallGroupIndex& group, uint32_t* at,
                    ChunkHeader* header, const uint8_t** payload) {
  // The chunk sizes were checked by ChainLands and blockEnd is the end of a chunk, so *at meets it
  // exactly. An empty block gives false at once.
  if (*at < group.blockStart || *at >= group.blockEnd) return false;
  *header = HeaderAt(data.file, *at);
  *payload = data.file + *at + sizeof *header;
  *at += (uint32_t)sizeof *header + header->size;
  return true;
}

bool NextRegistryKeys(const UninstallData& data, const UninstallGroupIndex& group, uint32_t* at, RecordReader* keys) {
  ChunkHeader header;
  const uint8_t* payload;
  while (NextBlockChunk(data, group, at, &header, &payload)) {
    if (header.id != ChunkIdOf(RecordRegistryKeys)) continue;
    *keys = RegistryKeysOf(payload, header.size);
    return true;
  }
  return false;
}

void CopyCounted(char* output, size_t capacity, CountedText text) {
  CopyTextPart(output, capacity, text.text, text.length);
}

bool JoinCounted(char* output, size_t capacity, const char* prefix, CountedText text) {
  CopyText(output, capacity, prefix);
  size_t used = TextLength(output);
  if (used + text.length >= capacity) return false;
  CopyCounted(output + used, capacity - used, text);
  return true;
}

bool IsRelativeDirectory(CountedText directory) {
  return directory.length >= 1 && directory.text[0] == '.' &&
         (directory.length == 1 || directory.text[1] == '\\' || directory.text[1] == '/');
}

// Texts differ in length, so the ones before index have to be stepped over: index 2 skips two and
// returns the third. The result points into the file's bytes and is not terminated.
CountedText ProductText(const UninstallProduct& product, uint32_t index) {
  if (!product.present || index >= product.textCount) return CountedText{"", 0};
  Cursor c = {product.texts, product.textsEnd, true};
  for (uint32_t i = 0; i < index; i++) TakeCounted(&c);
  CountedText text = TakeCounted(&c);
  return c.ok ? text : CountedText{"", 0};
}
