// Encoders of the settings record and the file list.
#include <cstring>

#include "tools/builder/builder.h"

namespace {

// Appends a text and gives its offset, or 0 for an empty text (no text).
uint32_t AppendTextField(Bytes* out, const std::string& text) {
  if (text.empty()) return 0;
  uint32_t offset = (uint32_t)out->size();
  AppendTerminatedText(out, text);
  return offset;
}

}  // namespace

Bytes EncodeSettingsRecord(const SettingsFields& fields) {
  SettingsRecord fixed = {};
  fixed.settingsFlags = fields.settingsFlags;
  fixed.moreSettingsFlags = fields.moreSettingsFlags;
  fixed.dirRegRoot = fields.dirRegRoot;
  memset(fixed.pageSequence, PageSequenceEnd, sizeof fixed.pageSequence);
  for (size_t i = 0; i < fields.pageSequence.size() && i < sizeof fixed.pageSequence - 1; ++i)
    fixed.pageSequence[i] = fields.pageSequence[i];

  Bytes out(sizeof(SettingsRecord));
  fixed.displayName = AppendTextField(&out, fields.displayName);
  fixed.unreadText = AppendTextField(&out, fields.unreadText);
  fixed.dirRegKey = AppendTextField(&out, fields.dirRegKey);
  fixed.dirRegValue = AppendTextField(&out, fields.dirRegValue);
  fixed.defaultDirectory = AppendTextField(&out, fields.defaultDirectory);
  fixed.dirIniFile = AppendTextField(&out, fields.dirIniFile);
  fixed.dirIniSection = AppendTextField(&out, fields.dirIniSection);
  fixed.dirIniKey = AppendTextField(&out, fields.dirIniKey);
  for (int section = 0; section < TextSectionCount; ++section) {
    const std::vector<std::string>& texts = fields.texts.sections[section];
    fixed.textSectionOffsets[section] = (uint32_t)out.size();
    AppendU16(&out, (uint16_t)texts.size());
    for (const std::string& text : texts) AppendTerminatedText(&out, text);
  }
  memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}

Bytes EncodeFileEntry(const FileEntryFields& fields) {
  Bytes out(sizeof(FileEntry));
  if (fields.fixed.flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage))
    AppendBytes(&out, &fields.version, sizeof fields.version);
  if (fields.fixed.flags & FileFlags::HasFileTimes) AppendBytes(&out, &fields.times, sizeof fields.times);
  for (const std::string& text : fields.strings) AppendTerminatedText(&out, text);
  FileEntry fixed = fields.fixed;
  fixed.recordSize = (uint32_t)out.size();
  memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}

Bytes EncodeFileList(const std::vector<FileEntryFields>& entries) {
  Bytes out;
  AppendU32(&out, (uint32_t)entries.size());
  for (const FileEntryFields& entry : entries) {
    Bytes record = EncodeFileEntry(entry);
    AppendBytes(&out, record.data(), record.size());
  }
  return out;
}

WindowSettings DefaultWindowSettings() {
  WindowSettings settings = {};
  settings.shadowColour = 0x000000;
  settings.textColour = 0xFFFFFF;
  settings.alignRight = 0;
  settings.font.height = 50;
  settings.font.weight = 900;
  settings.font.italic = 1;
  settings.font.charSet = 1;
  settings.font.quality = 2;
  memcpy(settings.font.faceName, "Arial", 6);
  return settings;
}
