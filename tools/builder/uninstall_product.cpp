// The product chunk the builder adds to every language set's uninstall block: what the
// uninstaller needs to know of the product (its display name, its remembered-folder settings)
// and the uninstaller's texts in the set's language.
#include "tools/builder/builder.h"
#include "uninstaller/uninstaller_texts.h"

std::vector<std::string> DefaultUninstallerTextList() {
  return std::vector<std::string>(DefaultUninstallerTexts, DefaultUninstallerTexts + UninstallerTextCount);
}

int UninstallerTextIndex(const std::string& name) {
  for (int i = 0; i < (int)UninstallerTextCount; ++i)
    if (name == UninstallerTextNames[i]) return i;
  return -1;
}

Bytes EncodeUninstallProductChunk(const SettingsFields& fields, const std::vector<std::string>& texts) {
  Bytes payload;
  AppendU16(&payload, UninstallProductVersion);
  AppendU16(&payload, fields.settingsFlags);
  AppendU32(&payload, fields.dirRegRoot);
  for (const std::string* text : {&fields.displayName, &fields.dirRegKey, &fields.dirRegValue, &fields.dirIniFile,
                                  &fields.dirIniSection, &fields.dirIniKey})
    AppendCountedString(&payload, *text);
  AppendU16(&payload, (uint16_t)texts.size());
  for (const std::string& text : texts) AppendCountedString(&payload, text);
  Bytes chunk;
  AppendStoredChunk(&chunk, UninstallProductChunk, payload);
  return chunk;
}
