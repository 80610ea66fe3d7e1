// Fonts placed in the fonts folder: added to the running system, entered in the registry list of
// installed fonts under their full name, and announced to every window.
#include <windows.h>

#include "common/file_ops.h"
#include "common/text.h"
#include "shell/fonts.h"
#include "state/run_state.h"

// Font files hold big-endian integers:
//   offset table:     [u32 version][u16 numTables][6 bytes]
//   table directory:  numTables x [4-byte tag][u32 checksum][u32 offset][u32 length]
//   name table:       [u16 format][u16 count][u16 stringOffset] count x NameRecord, strings
//   NameRecord:       [u16 platformID][u16 encodingID][u16 languageID][u16 nameID][u16 length][u16 offset]
static uint16_t Big16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }
static uint32_t Big32(const uint8_t* p) { return (uint32_t)Big16(p) << 16 | Big16(p + 2); }

constexpr uint32_t MaxDirectoryEntries = 40;
constexpr uint16_t PlatformMacintosh = 1;
constexpr uint16_t NameIdFullName = 4;

// The offset of the name table, or 0 when the directory's first 40 entries do not list it.
static uint32_t FindNameTable(FileHandle file) {
  uint8_t offsetTable[12];
  if (ReadExact(file, offsetTable, sizeof offsetTable) != ReadOk) return 0;
  uint32_t tables = Big16(offsetTable + 4);
  for (uint32_t i = 0; i < tables && i < MaxDirectoryEntries; i++) {
    uint8_t entry[16];
    if (ReadExact(file, entry, sizeof entry) != ReadOk) return 0;
    if (entry[0] == 'n' && entry[1] == 'a' && entry[2] == 'm' && entry[3] == 'e') return Big32(entry + 8);
  }
  return 0;
}

// Reads the full name of every Macintosh full-name record; the last one stays in name. A name
// longer than the buffer is cut.
static void ReadFullNames(FileHandle file, uint32_t table, char* name) {
  uint8_t header[6];
  if (!SeekTo(file, table) || ReadExact(file, header, sizeof header) != ReadOk) return;
  uint32_t count = Big16(header + 2);
  uint32_t strings = table + Big16(header + 4);
  for (uint32_t i = 0; i < count; i++) {
    uint8_t record[12];
    if (ReadExact(file, record, sizeof record) != ReadOk) return;
    if (Big16(record) != PlatformMacintosh || Big16(record + 6) != NameIdFullName) continue;
    uint32_t next = FilePosition(file);
    uint32_t length = Big16(record + 8);
    if (length > FontNameCapacity - 1) length = FontNameCapacity - 1;
    if (!SeekTo(file, strings + Big16(record + 10)) || ReadExact(file, name, length) != ReadOk) {
      name[0] = 0;
      return;
    }
    name[length] = 0;
    if (!SeekTo(file, next)) return;
  }
}

void ReadFontName(const char* path, char* name) {
  name[0] = 0;
  FileHandle file = OpenForReading(path);
  if (file == INVALID_FILE) return;
  uint32_t table = FindNameTable(file);
  if (table) ReadFullNames(file, table, name);
  CloseFile(file);
}

static const char* FontsKey() {
  return g_run.isNt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                    : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

// The registry value name of the font at path ("Full Name (TrueType)"), or "" without a name.
static void FontValueName(const char* path, char* valueName) {
  ReadFontName(path, valueName);
  if (valueName[0]) AppendText(valueName, FontNameCapacity, " (TrueType)");
}

static void BroadcastFontChange() { SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

void InstallFont(const char* path) {
  char valueName[FontNameCapacity];
  FontValueName(path, valueName);
  AddFontResourceA(path);
  HKEY key;
  if (valueName[0] && RegOpenKeyA(HKEY_LOCAL_MACHINE, FontsKey(), &key) == ERROR_SUCCESS) {
    const char* slash = FindLastChar(path, '\\');
    const char* fileName = slash ? slash + 1 : path;
    RegSetValueExA(key, valueName, 0, REG_SZ, (const BYTE*)fileName, (DWORD)TextLength(fileName) + 1);
    RegCloseKey(key);
  }
  BroadcastFontChange();
}

void RemoveFont(const char* path) {
  char valueName[FontNameCapacity];
  FontValueName(path, valueName);
  RemoveFontResourceA(path);
  HKEY key;
  if (valueName[0] && RegOpenKeyA(HKEY_LOCAL_MACHINE, FontsKey(), &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, valueName);
    RegCloseKey(key);
  }
  BroadcastFontChange();
}
