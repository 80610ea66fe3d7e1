#include "package/record_checks.h"

#include <string.h>

// count items of itemSize bytes from offset lie inside a record of size bytes. Counted in 64 bits,
// so that no product of package values can wrap.
static bool RunFits(uint32_t size, uint64_t offset, uint64_t count, uint64_t itemSize) {
  return offset + count * itemSize <= size;
}

static bool HoldsText(const uint8_t* record, uint32_t size, uint32_t offset) {
  return offset < size && memchr(record + offset, 0, size - offset) != nullptr;
}

static uint32_t ReadU32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, sizeof(value));
  return value;
}

static bool FaceNameTerminated(const PackedLogFont& font) {
  return memchr(font.faceName, 0, sizeof(font.faceName)) != nullptr;
}

static bool ControlRunFits(uint32_t size, uint64_t base, uint32_t offset, uint32_t count) {
  return count == 0 || RunFits(size, base + offset, count, sizeof(ControlTemplate));
}

bool CheckLayout(const uint8_t* record, uint32_t size, const PageTemplate* templates[PageKindCount]) {
  if (size < sizeof(LayoutRecord)) return false;
  const LayoutRecord* layout = (const LayoutRecord*)record;
  if (!FaceNameTerminated(layout->frameFont)) return false;
  if (!ControlRunFits(size, 0, layout->barControlOffset, layout->barControlCount)) return false;
  for (int kind = 0; kind < PageClosing; ++kind) {
    uint32_t offset = layout->pageTemplateOffsets[kind];
    templates[kind] = nullptr;
    if (offset == 0) continue;
    if (!RunFits(size, offset, 1, sizeof(PageTemplate))) return false;
    const PageTemplate* page = (const PageTemplate*)(record + offset);
    if (!ControlRunFits(size, offset, page->bodyControlOffset, page->bodyControlCount) ||
        !ControlRunFits(size, offset, page->headerControlOffset, page->headerControlCount))
      return false;
    templates[kind] = page;
  }
  // The file's own slot 10 is never used: the closing page is the program's.
  templates[PageClosing] = ClosingPageTemplate();
  return true;
}

// An uncompressed bottom-up bitmap: a 40-byte header, its colour table (biClrUsed entries, else
// 2^bits for 1, 4 and 8 bits per pixel) and its pixel rows, each padded to 4 bytes.
static bool PackedBitmapFits(const uint8_t* bitmap, uint32_t available) {
  BitmapInfoHeader info;
  if (available < sizeof(info)) return false;
  memcpy(&info, bitmap, sizeof(info));
  uint16_t bits = info.biBitCount;
  bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (info.biSize != sizeof(info) || info.biPlanes != 1 || info.biCompression != 0 || !knownDepth ||
      info.biWidth <= 0 || info.biHeight <= 0)
    return false;
  uint64_t colours = info.biClrUsed != 0 ? info.biClrUsed : (bits <= 8 ? 1u << bits : 0);
  uint64_t rowBytes = ((uint64_t)info.biWidth * bits + 31) / 32 * 4;
  return RunFits(available, sizeof(info) + colours * 4, (uint64_t)info.biHeight, rowBytes);
}

bool CheckPageImages(const uint8_t* record, uint32_t size) {
  if (size < 4) return false;
  uint32_t count = ReadU32(record);
  if (!RunFits(size, 4, count, 4)) return false;
  for (uint32_t n = 1; n <= count; ++n) {
    uint32_t offset = ReadU32(record + 4 * n);
    if (offset >= size || !PackedBitmapFits(record + offset, size - offset)) return false;
  }
  return true;
}

bool CheckBackground(const uint8_t* record, uint32_t size) {
  constexpr uint32_t fileHeader = offsetof(BackgroundBitmap, info);
  return size >= sizeof(BackgroundBitmap) && PackedBitmapFits(record + fileHeader, size - fileHeader);
}

bool CheckTitle(const uint8_t* record, uint32_t size) { return memchr(record, 0, size) != nullptr; }

bool CheckWindowSettings(const uint8_t* record, uint32_t size) {
  return size >= sizeof(WindowSettings) && FaceNameTerminated(((const WindowSettings*)record)->font);
}

bool CheckResolutions(const uint8_t* record, uint32_t size) {
  if (size < 4) return false;
  int32_t count;
  memcpy(&count, record, sizeof(count));
  return count <= 0 || RunFits(size, 4, (uint32_t)count, sizeof(Resolution));
}

// [u16 count][count NUL-terminated texts]: every text ends inside the record.
static bool SectionFits(const uint8_t* record, uint32_t size, uint32_t offset) {
  if (!RunFits(size, offset, 1, 2)) return false;
  uint16_t count;
  memcpy(&count, record + offset, sizeof(count));
  uint32_t at = offset + 2;
  for (uint16_t i = 0; i < count; ++i) {
    if (!HoldsText(record, size, at)) return false;
    at += (uint32_t)strlen((const char*)record + at) + 1;
  }
  return true;
}

bool CheckSettings(LanguageSet& set) {
  const uint8_t* record = (const uint8_t*)set.settings;
  uint32_t size = set.settingsSize;
  if (size < sizeof(SettingsRecord)) return false;
  for (int field = 0; field < 8; ++field) {
    uint32_t offset = ReadU32(record + SettingsTextFieldOffsets[field]);
    set.texts[field] = nullptr;
    if (offset == 0) continue;
    if (!HoldsText(record, size, offset)) return false;
    set.texts[field] = (const char*)record + offset;
  }
  for (int section = 0; section < TextSectionCount; ++section) {
    uint32_t offset = set.settings->textSectionOffsets[section];
    set.sections[section] = nullptr;
    if (offset == 0) continue;
    if (!SectionFits(record, size, offset)) return false;
    set.sections[section] = record + offset;
  }
  return true;
}

static uint32_t FixedPartOf(const FileEntry* entry) {
  uint32_t bytes = sizeof(FileEntry);
  if (entry->flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) bytes += sizeof(VersionBlock);
  if (entry->flags & FileFlags::HasFileTimes) bytes += sizeof(FileTimesBlock);
  return bytes;
}

bool CheckFileList(const uint8_t* record, uint32_t size) {
  if (size < 4) return false;
  uint32_t count = ReadU32(record);
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!RunFits(size, at, 1, MinFileEntrySize)) return false;
    const FileEntry* entry = (const FileEntry*)(record + at);
    uint32_t recordSize = entry->recordSize;
    if (recordSize < MinFileEntrySize || !RunFits(size, at, 1, recordSize)) return false;
    uint32_t fixed = FixedPartOf(entry);
    if (fixed > recordSize) return false;
    // The strings end with the record: a NUL as its last byte ends every string that starts in it.
    if (recordSize > fixed && record[at + recordSize - 1] != 0) return false;
    at += recordSize;
  }
  return true;
}
