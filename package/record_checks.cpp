#include "package/record_checks.h"

#include <string.h>

#include "common/failure_reason.h"

// count items of itemSize bytes from offset lie inside a record of size bytes. Counted in 64 bits,
// so that no product of package values can wrap.
static bool RunFits(uint32_t size, uint64_t offset, uint64_t count, uint64_t itemSize) {
  return offset + count * itemSize <= size;
}

// Each refusal says which field failed and where; the loader adds the chunk.
static bool Refuse(const char* what, uint32_t offset) {
  FormatArg a = UnsignedArg(offset);
  SetFailureReason(what, &a, 1);
  return false;
}

static bool RefuseShort(const char* record, uint32_t size, uint32_t needed) {
  FormatArg a[3] = {TextArg(record), UnsignedArg(size), UnsignedArg(needed)};
  SetFailureReason("the %s is %u bytes, shorter than its %u fixed bytes", a, 3);
  return false;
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
  if (size < sizeof(LayoutRecord)) return RefuseShort("layout record", size, sizeof(LayoutRecord));
  const LayoutRecord* layout = (const LayoutRecord*)record;
  if (!FaceNameTerminated(layout->frameFont))
    return Refuse("frameFont: the face name at offset %u is not terminated",
                  offsetof(LayoutRecord, frameFont) + offsetof(PackedLogFont, faceName));
  if (!ControlRunFits(size, 0, layout->barControlOffset, layout->barControlCount))
    return Refuse("barControlOffset: the button bar's control templates at offset %u run past the record",
                  layout->barControlOffset);
  for (int kind = 0; kind < PageClosing; ++kind) {
    uint32_t offset = layout->pageTemplateOffsets[kind];
    templates[kind] = nullptr;
    if (offset == 0) continue;
    if (!RunFits(size, offset, 1, sizeof(PageTemplate)))
      return Refuse("pageTemplateOffsets: a page template at offset %u runs past the record", offset);
    const PageTemplate* page = (const PageTemplate*)(record + offset);
    if (!ControlRunFits(size, offset, page->bodyControlOffset, page->bodyControlCount))
      return Refuse("bodyControlOffset: the control templates of the page template at offset %u run past the record",
                    offset);
    if (!ControlRunFits(size, offset, page->headerControlOffset, page->headerControlCount))
      return Refuse("headerControlOffset: the header templates of the page template at offset %u run past the record",
                    offset);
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
  if (size < 4) return RefuseShort("page image list", size, 4);
  uint32_t count = ReadU32(record);
  if (!RunFits(size, 4, count, 4)) return Refuse("count: %u image offsets do not fit the record", count);
  for (uint32_t n = 1; n <= count; ++n) {
    uint32_t offset = ReadU32(record + 4 * n);
    if (offset >= size || !PackedBitmapFits(record + offset, size - offset))
      return Refuse("the bitmap at offset %u is not a whole uncompressed bitmap inside the record", offset);
  }
  return true;
}

bool CheckBackground(const BackgroundBitmap& headers, uint32_t size) {
  constexpr uint32_t fileHeader = offsetof(BackgroundBitmap, info);
  if (size < sizeof(BackgroundBitmap)) return RefuseShort("background bitmap", size, sizeof(BackgroundBitmap));
  if (!PackedBitmapFits((const uint8_t*)&headers.info, size - fileHeader))
    return Refuse("info: the bitmap at offset %u is not a whole uncompressed bitmap inside the record", fileHeader);
  return true;
}

bool CheckTitle(const uint8_t* record, uint32_t size) {
  return memchr(record, 0, size) != nullptr || Refuse("the title is not terminated inside its %u bytes", size);
}

bool CheckWindowSettings(const uint8_t* record, uint32_t size) {
  if (size < sizeof(WindowSettings)) return RefuseShort("window settings record", size, sizeof(WindowSettings));
  if (!FaceNameTerminated(((const WindowSettings*)record)->font))
    return Refuse("font: the face name at offset %u is not terminated",
                  offsetof(WindowSettings, font) + offsetof(PackedLogFont, faceName));
  return true;
}

bool CheckResolutions(const uint8_t* record, uint32_t size) {
  if (size < 4) return RefuseShort("resolution list", size, 4);
  int32_t count;
  memcpy(&count, record, sizeof(count));
  if (count > 0 && !RunFits(size, 4, (uint32_t)count, sizeof(Resolution)))
    return Refuse("count: %u entries do not fit the record", (uint32_t)count);
  return true;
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
  if (size < sizeof(SettingsRecord)) return RefuseShort("settings record", size, sizeof(SettingsRecord));
  for (int field = 0; field < 8; ++field) {
    uint32_t offset = ReadU32(record + SettingsTextFieldOffsets[field]);
    set.texts[field] = nullptr;
    if (offset == 0) continue;
    if (!HoldsText(record, size, offset)) {
      FormatArg a[2] = {UnsignedArg(SettingsTextFieldOffsets[field]), UnsignedArg(offset)};
      SetFailureReason("the text field at offset %u names offset %u, which holds no terminated text", a, 2);
      return false;
    }
    set.texts[field] = (const char*)record + offset;
  }
  for (int section = 0; section < TextSectionCount; ++section) {
    uint32_t offset = set.settings->textSectionOffsets[section];
    set.sections[section] = nullptr;
    if (offset == 0) continue;
    if (!SectionFits(record, size, offset)) {
      FormatArg a[2] = {NumberArg(section), UnsignedArg(offset)};
      SetFailureReason("textSectionOffsets: text section %d at offset %u runs past the record", a, 2);
      return false;
    }
    set.sections[section] = record + offset;
  }
  return true;
}

static bool RefuseEntry(const char* what, uint32_t index, uint32_t offset) {
  FormatArg a[2] = {UnsignedArg(index), UnsignedArg(offset)};
  SetFailureReason(what, a, 2);
  return false;
}

// recordSize alone says where the next record starts: bytes after the last string (padding, or
// fields a later writer adds) are allowed. The strings are read within the record, and one that
// is not terminated inside it reads as empty.
bool CheckFileList(const uint8_t* record, uint32_t size) {
  if (size < 4) return RefuseShort("file list", size, 4);
  uint32_t count = ReadU32(record);
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!RunFits(size, at, 1, MinFileEntrySize))
      return RefuseEntry("file entry %u at offset %u runs past the list", i, at);
    const FileEntry* entry = (const FileEntry*)(record + at);
    uint32_t recordSize = entry->recordSize;
    if (recordSize < MinFileEntrySize)
      return RefuseEntry("recordSize: file entry %u at offset %u is shorter than an entry's fixed fields", i, at);
    if (!RunFits(size, at, 1, recordSize))
      return RefuseEntry("recordSize: file entry %u at offset %u runs past the list", i, at);
    if (EntryStringsOffset(entry->flags) > recordSize)
      return RefuseEntry("flags: the optional blocks of file entry %u at offset %u run past its record", i, at);
    at += recordSize;
  }
  return true;
}
