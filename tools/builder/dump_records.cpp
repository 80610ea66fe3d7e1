#include "tools/builder/dump_records.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tools/builder/names.h"
#include "uninstaller/uninstall_data.h"

namespace {

// Reads little-endian values from a record; reads past the end give 0 and clear ok.
struct Cursor {
  const uint8_t* data;
  uint32_t size;
  bool ok = true;
  bool Has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
  uint32_t U8(uint32_t at) { return Has(at, 1) ? data[at] : (ok = false, 0u); }
  uint32_t U16(uint32_t at) {
    return Has(at, 2) ? (uint32_t)(data[at] | data[at + 1] << 8) : (ok = false, 0u);
  }
  uint32_t U32(uint32_t at) {
    if (!Has(at, 4)) return ok = false, 0u;
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (uint32_t)data[at + 3] << 24;
  }
  // A NUL-terminated text at `at`; *end gets the offset after its NUL. Cut at the record's end.
  std::string Text(uint32_t at, uint32_t* end = nullptr) {
    if (at >= size) {
      ok = false;
      if (end) *end = size;
      return std::string();
    }
    const void* nul = memchr(data + at, 0, size - at);
    uint32_t length = nul ? (uint32_t)((const uint8_t*)nul - (data + at)) : size - at;
    if (!nul) ok = false;
    if (end) *end = at + length + (nul ? 1 : 0);
    return std::string((const char*)data + at, length);
  }
};

std::string Colour(uint32_t colour) {
  if (colour == ColourNotGiven) return "not given";
  char text[16];
  snprintf(text, sizeof text, "0x%06X", colour);
  return text;
}

void PrintFont(std::string* out, const PackedLogFont& font) {
  char face[33] = {};
  memcpy(face, font.faceName, 32);
  Print(out,
        "font %s height %d width %d escapement %d orientation %d weight %d italic %u underline %u "
        "strikeOut %u charSet %u outPrecision %u clipPrecision %u quality %u pitchAndFamily 0x%02X",
        Quoted(face).c_str(), font.height, font.width, font.escapement, font.orientation, font.weight,
        font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision, font.clipPrecision,
        font.quality, font.pitchAndFamily);
}

void PrintControls(std::string* out, Cursor& c, uint32_t start, uint32_t count, const char* indent) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = start + i * (uint32_t)sizeof(ControlTemplate);
    if (!c.Has(at, sizeof(ControlTemplate))) {
      Print(out, "%scontrol %u at %u: beyond the record\n", indent, i, at);
      return;
    }
    ControlTemplate t;
    memcpy(&t, c.data + at, sizeof t);
    const char* kind = NameOf(ControlKindNames, t.kind);
    Print(out, "%s%s (%u) id %u style 0x%08X exStyle 0x%08X controlFlags %s at %d,%d - ", indent,
          kind ? kind : "unknown kind", t.kind, t.id, t.style, t.exStyle,
          FlagNames(ControlFlagNames, t.controlFlags).c_str(), t.left, t.top);
    if (t.right == ControlFill)
      Print(out, "fill\n");
    else
      Print(out, "%d,%d\n", t.right, t.bottom);
  }
}

void PrintBitmapInfo(std::string* out, Cursor& c, uint32_t at) {
  if (!c.Has(at, sizeof(BitmapInfoHeader))) {
    Print(out, "header beyond the record\n");
    return;
  }
  BitmapInfoHeader info;
  memcpy(&info, c.data + at, sizeof info);
  Print(out, "%d x %d, %u bits, compression %u, colours used %u\n", info.biWidth, info.biHeight,
        info.biBitCount, info.biCompression, info.biClrUsed);
}

}  // namespace

void Print(std::string* out, const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return;
  if ((size_t)length < sizeof buffer) {
    out->append(buffer, (size_t)length);
    return;
  }
  std::string big((size_t)length + 1, '\0');
  va_start(args, format);
  vsnprintf(&big[0], big.size(), format, args);
  va_end(args);
  out->append(big.data(), (size_t)length);
}

std::string Quoted(const char* text, size_t length) {
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += (char)c;
  }
  return out + "\"";
}

std::string Quoted(const std::string& text) { return Quoted(text.data(), text.size()); }

void PrintLayout(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  if (size < sizeof(LayoutRecord)) {
    Print(out, "layout: %u bytes, shorter than the %u-byte record\n", size, (unsigned)sizeof(LayoutRecord));
    return;
  }
  LayoutRecord r;
  memcpy(&r, record, sizeof r);
  Print(out, "layout (%u bytes):\n", size);
  Print(out, "  flags %s, backColour %s, backColourEnd %s\n", FlagNames(LayoutFlagNames, r.flags).c_str(),
        Colour(r.backColour).c_str(), Colour(r.backColourEnd).c_str());
  Print(out, "  frame %d x %d, frameFlags %s\n  frame ", r.frameWidth, r.frameHeight,
        FlagNames(FrameFlagNames, r.frameFlags).c_str());
  PrintFont(out, r.frameFont);
  Print(out, "\n  barColour %s, barHeight %d, %u bar controls at %u\n", Colour(r.barColour).c_str(),
        r.barHeight, r.barControlCount, r.barControlOffset);
  PrintControls(out, c, r.barControlOffset, r.barControlCount, "    ");
  for (int kind = 0; kind < PageKindCount; ++kind) {
    uint32_t at = r.pageTemplateOffsets[kind];
    const char* name = NameOf(PageKindNames, (uint32_t)kind);
    if (at == 0) {
      Print(out, "  page %d (%s): none%s\n", kind, name ? name : "no page",
            kind == PageClosing ? " (the setup program brings its own)" : "");
      continue;
    }
    if (!c.Has(at, sizeof(PageTemplate))) {
      Print(out, "  page %d (%s) at %u: beyond the record\n", kind, name ? name : "no page", at);
      continue;
    }
    PageTemplate t;
    memcpy(&t, record + at, sizeof t);
    Print(out, "  page %d (%s) at %u: pageFlags %s, pageColour %s, pageTextColour %s, editColour %s\n", kind,
          name ? name : "no page", at, FlagNames(PageFlagNames, t.pageFlags).c_str(),
          Colour(t.pageColour).c_str(), Colour(t.pageTextColour).c_str(), Colour(t.editColour).c_str());
    Print(out,
          "    side %d wide, sideColour %s, sideImage %u; header %d high, headerColour %s, headerTextColour "
          "%s, "
          "headerImage %u\n",
          t.sideWidth, Colour(t.sideColour).c_str(), t.sideImage, t.headerHeight,
          Colour(t.headerColour).c_str(), Colour(t.headerTextColour).c_str(), t.headerImage);
    Print(out, "    %u body controls at +%u:\n", t.bodyControlCount, t.bodyControlOffset);
    PrintControls(out, c, at + t.bodyControlOffset, t.bodyControlCount, "      ");
    Print(out, "    %u header controls at +%u:\n", t.headerControlCount, t.headerControlOffset);
    PrintControls(out, c, at + t.headerControlOffset, t.headerControlCount, "      ");
  }
}

void PrintPageImages(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  uint32_t count = c.U32(0);
  Print(out, "page images (%u bytes): %u\n", size, count);
  for (uint32_t n = 1; n <= count && c.Has(4ull * n, 4); ++n) {
    uint32_t at = c.U32(4 * n);
    Print(out, "  image %u at %u: ", n, at);
    PrintBitmapInfo(out, c, at);
  }
  if (!c.Has(0, 4 + 4ull * count)) Print(out, "  (the offset table runs beyond the record)\n");
}

void PrintBackground(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  Print(out, "%u bytes, type %s: ", size, size >= 2 ? Quoted((const char*)record, 2).c_str() : "none");
  PrintBitmapInfo(out, c, 14);
}

void PrintTitle(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  Print(out, "title: %s\n", Quoted(c.Text(0)).c_str());
}

void PrintWindowSettings(std::string* out, const uint8_t* record, uint32_t size) {
  if (size < sizeof(WindowSettings)) {
    Print(out, "window settings: %u bytes, shorter than the record\n", size);
    return;
  }
  WindowSettings w;
  memcpy(&w, record, sizeof w);
  Print(out, "window settings: shadowColour %s, textColour %s, alignRight %u\n  ",
        Colour(w.shadowColour).c_str(), Colour(w.textColour).c_str(), w.alignRight);
  PrintFont(out, w.font);
  Print(out, "\n");
}

void PrintResolutions(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  int32_t count = (int32_t)c.U32(0);
  Print(out, "resolutions: %d\n", count);
  for (int32_t k = 0; k < count && c.Has(4 + 8ull * (uint32_t)k, 8); ++k)
    Print(out, "  %d: %d x %d\n", k, (int32_t)c.U32(4 + 8 * k), (int32_t)c.U32(8 + 8 * k));
}

void PrintSettings(std::string* out, const uint8_t* record, uint32_t size) {
  Cursor c{record, size};
  if (size < sizeof(SettingsRecord)) {
    Print(out, "  settings: %u bytes, shorter than the record\n", size);
    return;
  }
  SettingsRecord r;
  memcpy(&r, record, sizeof r);
  Print(out, "  settings (%u bytes): settingsFlags %s, moreSettingsFlags %s\n", size,
        FlagNames(SettingsFlagNames, r.settingsFlags).c_str(),
        FlagNames(MoreSettingsFlagNames, r.moreSettingsFlags).c_str());
  const char* root = NameOf(RegistryRootNames, r.dirRegRoot);
  Print(out, "    dirRegRoot %u (%s)\n", r.dirRegRoot, root ? root : "HKEY_CURRENT_USER");
  struct {
    const char* name;
    uint32_t offset;
  } texts[] = {{"displayName", r.displayName},
               {"unreadText", r.unreadText},
               {"dirRegKey", r.dirRegKey},
               {"dirRegValue", r.dirRegValue},
               {"defaultDirectory", r.defaultDirectory},
               {"dirIniFile", r.dirIniFile},
               {"dirIniSection", r.dirIniSection},
               {"dirIniKey", r.dirIniKey}};
  for (auto& t : texts) {
    if (t.offset == 0)
      Print(out, "    %s: none\n", t.name);
    else
      Print(out, "    %s: %s\n", t.name, Quoted(c.Text(t.offset)).c_str());
  }
  Print(out, "    pages:");
  for (uint8_t kind : r.pageSequence) {
    if (kind == PageSequenceEnd) break;
    const char* name = NameOf(PageKindNames, kind);
    Print(out, " %u (%s)", kind, name ? name : "no page");
  }
  Print(out, "\n    texts:\n");
  for (int section = 0; section < TextSectionCount; ++section) {
    uint32_t at = r.textSectionOffsets[section];
    const char* name = NameOf(TextSectionNames, (uint32_t)section);
    if (at == 0) {
      Print(out, "      section %d (%s): none\n", section, name);
      continue;
    }
    uint32_t count = c.U16(at);
    Print(out, "      section %d (%s): %u texts\n", section, name, count);
    uint32_t next = at + 2;
    for (uint32_t i = 0; i < count && c.ok; ++i) {
      std::string text = c.Text(next, &next);
      Print(out, "        (%d, %u) %s\n", section, i, Quoted(text).c_str());
    }
    if (!c.ok) {
      Print(out, "        (the section runs beyond the record)\n");
      c.ok = true;
    }
  }
}

void PrintFileList(std::string* out, const uint8_t* record, uint32_t size,
                   const std::function<std::string(const FileEntry&)>& dataMethod) {
  static const char* const stringNames[FileEntryStringCount] = {
      "name",         "menuFolders",         "menuShortcutName", "menuArguments",
      "menuIcon",     "desktopShortcutName", "desktopArguments", "desktopIcon",
      "runArguments", "customFolder"};
  Cursor c{record, size};
  uint32_t count = c.U32(0);
  Print(out, "  file list (%u bytes): %u entries\n", size, count);
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!c.Has(at, sizeof(FileEntry))) {
      Print(out, "    [%u] beyond the record\n", i);
      return;
    }
    FileEntry e;
    memcpy(&e, record + at, sizeof e);
    if (e.recordSize < sizeof(FileEntry) || !c.Has(at, e.recordSize)) {
      Print(out, "    [%u] recordSize %u does not fit the record\n", i, e.recordSize);
      return;
    }
    Cursor entry{record + at, e.recordSize};
    const char* destination = NameOf(DestinationKindNames, e.destinationKind);
    const char* status = NameOf(FileStatusNames, e.status);
    Print(out, "    [%u] at %u: recordSize %u status %u%s%s%s iconIndex %u\n", i, at, e.recordSize, e.status,
          status ? " (" : "", status ? status : "", status ? ")" : "", e.iconIndex);
    Print(out, "        flags %s\n        options %s\n", FlagNames(FileFlagNames, e.flags).c_str(),
          FlagNames(FileOptionNames, e.options).c_str());
    Print(out,
          "        destinationKind %u (%s) checksum 0x%08X size %u dataOffset %u storedLength %u pendingTemp "
          "%u\n",
          e.destinationKind, destination ? destination : "unknown", e.checksum, e.size, e.dataOffset,
          e.storedLength, e.pendingTemp);
    std::string method = dataMethod(e);
    if (!method.empty()) Print(out, "        method %s\n", method.c_str());
    if (e.flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) {
      const uint32_t v = VersionBlockOffset;
      Print(out,
            "        version %u.%u.%u.%u (versionMS 0x%08X versionLS 0x%08X) unread 0x%08X 0x%08X language "
            "0x%04X\n",
            entry.U32(v) >> 16, entry.U32(v) & 0xFFFF, entry.U32(v + 4) >> 16, entry.U32(v + 4) & 0xFFFF,
            entry.U32(v), entry.U32(v + 4), entry.U32(v + 8), entry.U32(v + 12), entry.U32(v + 16));
    }
    if (e.flags & FileFlags::HasFileTimes) {
      auto time = [&](uint32_t o) {
        return (unsigned long long)entry.U32(o) | (unsigned long long)entry.U32(o + 4) << 32;
      };
      const uint32_t t = FileTimesOffset(e.flags);
      Print(out, "        times creation %llu lastAccess %llu lastWrite %llu\n", time(t), time(t + 8), time(t + 16));
    }
    uint32_t next = EntryStringsOffset(e.flags);
    for (int s = 0; s < FileEntryStringCount && next < e.recordSize; ++s) {
      std::string text = entry.Text(next, &next);
      if (s == StringName || !text.empty())
        Print(out, "        %s %s\n", stringNames[s], Quoted(text).c_str());
    }
    if (!entry.ok) Print(out, "        (the strings run beyond the record)\n");
    at += e.recordSize;
  }
}

namespace {

// With the uninstaller's own reader of them.
void PrintRegistryKeys(std::string* out, const uint8_t* payload, uint32_t size, const char* indent) {
  RecordReader keys = RegistryKeysOf(payload, size);
  uint32_t count = keys.left, read = 0;
  UninstallRegistryKey key;
  for (; ReadRegistryKey(&keys, &key); ++read) {
    const char* rootName = NameOf(RootKeyHandleNames, key.root);
    Print(out, "%s  registry key %s %s\n", indent, rootName ? rootName : "unknown root",
          Quoted(key.path.text, key.path.length).c_str());
  }
  if (size < 4 || read != count || keys.at != keys.end)
    Print(out, "%s  (the registry keys do not fill the chunk exactly)\n", indent);
}

void PrintProduct(std::string* out, const uint8_t* payload, uint32_t size, const char* indent) {
  UninstallProduct product = {};
  if (!ReadUninstallProduct(payload, size, &product)) {
    Print(out, "%s  (the product chunk is out of shape)\n", indent);
    return;
  }
  auto text = [](CountedText t) { return Quoted(t.text, t.length); };
  Print(out, "%s  version %u flags %s dirRegRoot %u\n", indent, product.version,
        FlagNames(SettingsFlagNames, product.settingsFlags).c_str(), product.dirRegRoot);
  Print(out, "%s  displayName %s dirRegKey %s dirRegValue %s\n", indent, text(product.displayName).c_str(),
        text(product.dirRegKey).c_str(), text(product.dirRegValue).c_str());
  Print(out, "%s  dirIniFile %s dirIniSection %s dirIniKey %s\n", indent, text(product.dirIniFile).c_str(),
        text(product.dirIniSection).c_str(), text(product.dirIniKey).c_str());
  for (uint32_t i = 0; i < product.textCount; ++i)
    Print(out, "%s  text %u %s\n", indent, i, text(ProductText(product, i)).c_str());
}

}  // namespace

void PrintBlockChunk(std::string* out, uint32_t offset, const ChunkHeader& h, const uint8_t* payload,
                     const char* indent) {
  const char* name = NameOf(ChunkIdNames, h.id);
  Print(out, "%schunk at %u: id %u%s%s%s kind %u size %u\n", indent, offset, h.id, name ? " (" : "",
        name ? name : "", name ? ")" : "", h.kind, h.size);
  UninstallRecordKind kind;
  if (RecordKindOf(h.id, &kind)) {
    switch (kind) {
      case RecordRegistryKeys: return PrintRegistryKeys(out, payload, h.size, indent);
      case RecordProduct: return PrintProduct(out, payload, h.size, indent);
      // The installer's: inside a block, bytes like a vendor's chunk.
      case RecordFiles:
      case RecordShortcuts:
      case RecordUninstallerPath: break;
    }
  }
  std::string hex;
  for (uint32_t i = 0; i < h.size && i < 64; ++i) {
    char byte[4];
    snprintf(byte, sizeof byte, "%02X ", payload[i]);
    hex += byte;
  }
  if (h.size) Print(out, "%s  bytes %s%s\n", indent, hex.c_str(), h.size > 64 ? "..." : "");
}

void PrintBlockChunks(std::string* out, const uint8_t* block, uint32_t size, const char* indent) {
  uint32_t at = 0;
  while (at + sizeof(ChunkHeader) <= size) {
    ChunkHeader h;
    memcpy(&h, block + at, sizeof h);
    if (h.size > size - at - sizeof h) {
      Print(out, "%schunk at %u: id %u size %u runs beyond the block\n", indent, at, h.id, h.size);
      return;
    }
    PrintBlockChunk(out, at, h, block + at + sizeof h, indent);
    at += (uint32_t)sizeof h + h.size;
  }
  if (at != size) Print(out, "%s%u bytes after the last chunk\n", indent, size - at);
}
