// The package builder as a library: the `builder` program and the tests that make packages at
// test time both call it. Host C++ (the standard library is fine here); every record comes from
// package/format.h.
//
// Whole packages:   BuildSetupFile (manifest -> setup file + volume files), BuildPackage (in memory).
// Pieces, for damaged or hand-made fixtures: the Append* byte writers, PackItem, the record
// encoders (settings record, file entry, file list, layout) and the defaults they start from.
// Manifest fields are documented in tools/builder/MANIFEST.md.
#pragma once
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "package/format.h"

typedef std::vector<uint8_t> Bytes;

// ---------------------------------------------------------------------------------------------
// Whole packages

// A package as it goes after the stub: signature, chunks, data stream (holding volume 0), and
// the volume files NAME.D01, NAME.D02, ... (each [u32 Lk][Lk bytes]).
struct BuiltPackage {
  Bytes package;
  std::vector<Bytes> volumes;          // volumes[0] is NAME.D01
  std::vector<std::string> warnings;   // what the author should know; the package was built
};

// The stub a package is built for. Its architecture (the PE Machine field) decides which
// uninstaller image and which libraries can go with it (tools/builder/architecture.h).
struct StubImage {
  std::string path;
  uint16_t machine = 0;  // 0: no stub, or not a Windows image; nothing is checked against it
};

// Builds the package of a manifest. Relative file names in the manifest count from baseDir.
// False with *error naming the field or file at fault.
bool BuildPackage(const nlohmann::json& manifest, const std::string& baseDir, BuiltPackage* out,
                  std::string* error, const StubImage& stub = StubImage());

// Writes stub + package to outputPath and the volumes beside it (outputPath with its extension
// replaced by .D01, .D02, ...). Files are written under temporary names and renamed at the end,
// so on failure (false, *error set) nothing is left behind. An empty stubPath means no stub: the
// file then starts with 1020 zero bytes so that the signature sits where a reader looks for it.
// warnings (may be null) receives the package's warnings.
bool BuildSetupFile(const nlohmann::json& manifest, const std::string& baseDir, const std::string& stubPath,
                    const std::string& outputPath, std::string* error,
                    std::vector<std::string>* warnings = nullptr);

// The name of data volume k (1, 2, ...) of a setup file: "x/setup.exe" gives "x/setup.D01".
std::string VolumeFileName(const std::string& setupPath, int volume);

// ---------------------------------------------------------------------------------------------
// Byte writers (little-endian)

void AppendU8(Bytes* out, uint8_t value);
void AppendU16(Bytes* out, uint16_t value);
void AppendU32(Bytes* out, uint32_t value);
void AppendBytes(Bytes* out, const void* data, size_t count);
void AppendTerminatedText(Bytes* out, const std::string& text);  // the bytes and a NUL
void AppendCountedString(Bytes* out, const std::string& text);   // u16 length, bytes, no NUL
void AppendSignature(Bytes* out);                                // the six signature bytes
void AppendChunkHeader(Bytes* out, uint16_t id, uint16_t kind, uint32_t size);
// [header kind 0, size = record size][record]
void AppendStoredChunk(Bytes* out, uint16_t id, const Bytes& record);
// A compressed stream and the method byte that goes before it.
struct PackedStream {
  uint8_t method;
  Bytes bytes;
};
// [header kind 1, size = 5 + packed][u32 record size][u8 method][packed], in the method given.
void AppendCompressedChunk(Bytes* out, uint16_t id, const Bytes& record, uint8_t method);
// The same framing around a stream packed already (by PackStream).
void AppendCompressedChunk(Bytes* out, uint16_t id, uint32_t recordSize, const PackedStream& packed);
// The data stream chunk holding volume 0: [header id 32639 kind 0 size L0][u32 L0][bytes].
void AppendDataStreamChunk(Bytes* out, const Bytes& volume0);

// A stored item: [u8 method][zlib or bzip2 stream of data], in the method given. Deterministic.
Bytes PackItem(const Bytes& data, uint8_t method);
// The compressed stream alone (no method byte).
Bytes CompressBytes(const Bytes& data, uint8_t method);
// zlib's stored form of data (deflate level 0): the bytes as they are in blocks of at most
// 65,535, 11 bytes of framing and 5 more per further block. It decodes as fast as a copy.
// Empty when zlib fails.
Bytes StoredZlibStream(const Bytes& data);

// The data packed with method, unless the method is not forced and its stream is no smaller
// than the stored form: then the stored form with method zlib. Deterministic.
PackedStream PackStream(const Bytes& data, uint8_t method, bool forced);
// The default for an image chunk, which the installer unpacks at every start: zlib (or its
// stored form), unless bzip2 makes the image smaller by more than an eighth of zlib's size.
// zlib decodes about ten times as fast, and bzip2's decoder holds 4 bytes per byte of its block
// (3.6 MB for the 900 kB blocks of level 9) while it runs; on the generated images zlib is also
// the smaller one. Deterministic.
PackedStream PackImage(const Bytes& data);
// [u8 method][stream]: the item as it goes into the data stream.
Bytes ItemOf(const PackedStream& packed);

// ---------------------------------------------------------------------------------------------
// Records

// Ten text sections; section k of a language set's text table.
struct TextTable {
  std::vector<std::string> sections[TextSectionCount];
};

// The English texts: page texts of sections 0 to 6, messages (section 7, with (7, 0) the
// product name + " Install Program"), button captions (section 8); section 9 empty.
TextTable DefaultTextTable(const std::string& productName);

struct SettingsFields {
  uint16_t settingsFlags = 0;
  uint32_t moreSettingsFlags = 0;
  // Text fields; an empty text is written as offset 0 (no text).
  std::string displayName, unreadText = "Default", dirRegKey, dirRegValue, defaultDirectory, dirIniFile,
                           dirIniSection, dirIniKey;
  uint32_t dirRegRoot = RootCurrentUser;
  std::vector<uint8_t> pageSequence = {0, 1, 2, 3, 4, 5, 6};  // written with 0xFF after it
  TextTable texts;
};

// The settings record: fixed part, then the texts, then the ten sections.
Bytes EncodeSettingsRecord(const SettingsFields& fields);

struct FileEntryFields {
  FileEntry fixed = {};       // recordSize is computed
  VersionBlock version = {};  // written when fixed.flags has CheckVersion or CheckLanguage
  FileTimesBlock times = {};  // written when fixed.flags has HasFileTimes
  std::string strings[FileEntryStringCount];
};

Bytes EncodeFileEntry(const FileEntryFields& fields);
// [u32 count][entries]
Bytes EncodeFileList(const std::vector<FileEntryFields>& entries);

// A layout as the builder holds it: the record's fixed fields (its offsets are computed), the
// button bar's controls and one page template per page kind with its controls.
struct PagePlan {
  bool present = false;     // false: offset 0, the page kind has no template
  PageTemplate fixed = {};  // counts and offsets are computed
  std::vector<ControlTemplate> body, header;
};
struct LayoutPlan {
  LayoutRecord fixed = {};  // barControlCount, barControlOffset, pageTemplateOffsets computed
  std::vector<ControlTemplate> bar;
  PagePlan pages[PageKindCount];  // slot 10 is written as given (the loader ignores it)
};

// The product chunk of an uninstall block (header and payload): the set's display name and
// remembered-folder settings, and the uninstaller's texts (in their index order).
Bytes EncodeUninstallProductChunk(const SettingsFields& fields, const std::vector<std::string>& texts);
// The uninstaller's English texts, and the index of a text by its manifest name (-1: unknown).
std::vector<std::string> DefaultUninstallerTextList();
int UninstallerTextIndex(const std::string& name);

// The default layout: 490 x 348, FullScreen, a 48-pixel button bar with Back, Next and Cancel, a
// welcome page with a 139-pixel side pane showing image 1, the other pages with a 60-pixel white
// header holding the title (1046) and subtitle (1047), every control id the pages address.
LayoutPlan DefaultLayout();
// [170-byte record][bar controls][page template, its body controls, its header controls]...
Bytes EncodeLayout(const LayoutPlan& layout);

// The default WindowSettings: black shadow, white text, left aligned, 50-pixel italic Arial.
WindowSettings DefaultWindowSettings();

// A 24-bit bottom-up bitmap of the given size with a gentle generated pattern: the packed form
// (BITMAPINFOHEADER + rows) and the BMP file form (with the 14-byte file header).
Bytes GeneratedPackedBitmap(int width, int height, uint32_t seed);
Bytes GeneratedBmpFile(int width, int height, uint32_t seed);

// ---------------------------------------------------------------------------------------------
// Reading back (the dump commands)

// Prints the package of a setup file (chunks, records, file list, layout, data stream, volumes)
// to out. False with *error when the file cannot be read as a package.
bool DumpSetupFile(const std::string& path, std::string* out, std::string* error);

// Prints the uninstall data appended to an installed uninstaller: each group's file records,
// shortcut records and block chunks.
bool DumpUninstallData(const std::string& path, std::string* out, std::string* error);

// The uninstall data of an uninstaller file, parsed.
struct UninstallFileRecord {
  std::string directory, name;
  uint8_t options;
};
struct UninstallShortcutRecord {
  uint8_t depth;
  std::string linkFolder, savedFolder, fileName;
};
struct UninstallBlockChunk {
  uint32_t offset;
  ChunkHeader header;
  Bytes payload;
};
struct UninstallGroup {
  uint32_t offset;  // of its chunk 4661
  std::vector<UninstallFileRecord> files;
  bool hasShortcutList;
  std::vector<UninstallShortcutRecord> shortcuts;
  bool hasUninstallerPath;
  std::string uninstallerPath;             // chunk 4671, written by the installer
  std::vector<UninstallBlockChunk> block;  // the chunks after 4661/4662/4671 up to the next group
};
// Finds the groups of uninstall data in a file's bytes (see uninstall_data.cpp for the method).
// False with *error when no consistent chain of groups ends in the end marker.
bool ParseUninstallData(const Bytes& file, std::vector<UninstallGroup>* groups, std::string* error);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, Bytes* out);
