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

Bytes EncodeSettingsRecord(const SettingsSpec& spec) {
  SettingsRecord fixed = {};
  fixed.settingsFlags = spec.settingsFlags;
  fixed.moreSettingsFlags = spec.moreSettingsFlags;
  fixed.dirRegRoot = spec.dirRegRoot;
  memset(fixed.pageSequence, PageSequenceEnd, sizeof fixed.pageSequence);
  for (size_t i = 0; i < spec.pageSequence.size() && i < sizeof fixed.pageSequence - 1; ++i)
    fixed.pageSequence[i] = spec.pageSequence[i];

  Bytes out(sizeof(SettingsRecord));
  fixed.displayName = AppendTextField(&out, spec.displayName);
  fixed.unreadText = AppendTextField(&out, spec.unreadText);
  fixed.dirRegKey = AppendTextField(&out, spec.dirRegKey);
  fixed.dirRegValue = AppendTextField(&out, spec.dirRegValue);
  fixed.defaultDirectory = AppendTextField(&out, spec.defaultDirectory);
  fixed.dirIniFile = AppendTextField(&out, spec.dirIniFile);
  fixed.dirIniSection = AppendTextField(&out, spec.dirIniSection);
  fixed.dirIniKey = AppendTextField(&out, spec.dirIniKey);
  for (int section = 0; section < TextSectionCount; ++section) {
    const std::vector<std::string>& texts = spec.texts.sections[section];
    fixed.textSectionOffsets[section] = (uint32_t)out.size();
    AppendU16(&out, (uint16_t)texts.size());
    for (const std::string& text : texts) AppendTerminatedText(&out, text);
  }
  memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}

Bytes EncodeFileEntry(const FileEntrySpec& spec) {
  Bytes out(sizeof(FileEntry));
  if (spec.fixed.flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage))
    AppendBytes(&out, &spec.version, sizeof spec.version);
  if (spec.fixed.flags & FileFlags::HasFileTimes) AppendBytes(&out, &spec.times, sizeof spec.times);
  for (const std::string& text : spec.strings) AppendTerminatedText(&out, text);
  FileEntry fixed = spec.fixed;
  fixed.recordSize = (uint32_t)out.size();
  memcpy(out.data(), &fixed, sizeof fixed);
  return out;
}

Bytes EncodeFileList(const std::vector<FileEntrySpec>& entries) {
  Bytes out;
  AppendU32(&out, (uint32_t)entries.size());
  for (const FileEntrySpec& entry : entries) {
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
