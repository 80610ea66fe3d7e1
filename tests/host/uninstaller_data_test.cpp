// The uninstaller's reader of its own data: the program image's length from the PE headers, the
// groups after it, and the refusal of every damaged or truncated form.
#include <string>

#include <gtest/gtest.h>

#include "tools/builder/builder.h"
#include "uninstaller/uninstall_data.h"

namespace {

// Both writers patch bytes in place and do not grow the vector, so the whole field must lie inside
// it. They copy in the host's byte order, which matches the file formats on a little-endian host.
void Put16(Bytes* b, size_t at, uint16_t v) { memcpy(&(*b)[at], &v, 2); }
void Put32(Bytes* b, size_t at, uint32_t v) { memcpy(&(*b)[at], &v, 4); }

// A PE image of headers (0x200 bytes) and one section of 0x100 bytes: 0x300 bytes in all.
Bytes MinimalProgram() {
  Bytes image(0x300, 0);
  image[0] = 'M';
  image[1] = 'Z';
  // Offset 0x3C of the DOS header points to the PE signature, here at 0x40.
  Put32(&image, 0x3C, 0x40);
  memcpy(&image[0x40], "PE\0\0", 4);
  Put16(&image, 0x40 + 6, 1);     // one section
  Put16(&image, 0x40 + 20, 224);  // the optional header of PE32
  // 4 bytes of signature and 20 of file header come before the optional header, so it starts at
  // 0x58.
  size_t optional = 0x40 + 24;
  Put16(&image, optional, 0x10B);
  Put32(&image, optional + 60, 0x200);  // SizeOfHeaders
  Put32(&image, optional + 92, 16);     // data directories
  size_t section = optional + 224;
  // The section's data ends at 0x200 + 0x100 = 0x300, the image length the tests expect.
  Put32(&image, section + 16, 0x100);  // SizeOfRawData
  Put32(&image, section + 20, 0x200);  // PointerToRawData
  // A header of chunk 4661 inside the image must not be taken for the data.
  AppendChunkHeader(&image, 0, 0, 0);
  image.resize(0x300);
  // 4661 is 0x1235, written here in little-endian order within the section's data, so a search
  // that started inside the program would meet it.
  image[0x250] = 0x35;
  image[0x251] = 0x12;
  return image;
}

void AppendFileRecord(Bytes* out, const std::string& directory, const std::string& name, uint8_t options) {
  AppendCountedString(out, directory);
  AppendCountedString(out, name);
  AppendU8(out, options);
}

// Builds the payload by hand so that tests can choose a version and the number of texts. After
// version, flags and root come six counted strings, the display name first and the registry key
// second; the last three stay empty.
Bytes ProductPayload(uint16_t version, const std::string& name, const std::vector<std::string>& texts) {
  Bytes p;
  AppendU16(&p, version);
  AppendU16(&p, SettingsFlags::CreateUninstallEntry | SettingsFlags::RememberDirInRegistry);
  AppendU32(&p, RootCurrentUser);
  for (const std::string& field : {name, std::string("Software\\Vendor"), std::string("Dir"), std::string(),
                                   std::string(), std::string()})
    AppendCountedString(&p, field);
  AppendU16(&p, (uint16_t)texts.size());
  for (const std::string& t : texts) AppendCountedString(&p, t);
  return p;
}

Bytes UninstallerPathPayload(const std::string& path) {
  Bytes p;
  AppendCountedString(&p, path);
  return p;
}

// One group: files, shortcuts (when any), the uninstaller's path (when given), a registry chunk,
// an unknown chunk and the product.
void AppendGroup(Bytes* out, const std::vector<std::string>& names, int shortcuts, const std::string& product,
                 const std::string& uninstallerPath = "") {
  Bytes files;
  AppendU32(&files, (uint32_t)names.size());
  for (const std::string& n : names) AppendFileRecord(&files, ".", n, 0);
  AppendStoredChunk(out, UninstallFileList, files);
  if (shortcuts >= 0) {
    Bytes list;
    AppendU32(&list, (uint32_t)shortcuts);
    for (int i = 0; i < shortcuts; i++) {
      AppendU8(&list, 1);
      AppendCountedString(&list, "C:\\Menu\\" + product);
      AppendCountedString(&list, "");
      AppendCountedString(&list, "Link.lnk");
    }
    AppendStoredChunk(out, UninstallShortcutList, list);
  }
  if (!uninstallerPath.empty()) AppendStoredChunk(out, UninstallerPathChunk, UninstallerPathPayload(uninstallerPath));
  Bytes keys;
  AppendU32(&keys, 1);
  AppendU32(&keys, 0x80000001);
  AppendCountedString(&keys, "Software\\" + product);
  AppendStoredChunk(out, UninstallRegistryKeys, keys);
  AppendStoredChunk(out, 4666, Bytes(12, 0xAB));
  AppendStoredChunk(out, UninstallProductChunk, ProductPayload(1, product, {"%s Removal"}));
}

// The marker has an empty payload and closes the last group; the cut test shows that the data is
// refused without it.
void AppendEndMarker(Bytes* out) { AppendChunkHeader(out, ChunkDataStream, ChunkKind::EndMarker, 0); }

// An installed uninstaller of two groups: the first of an older installer, which did not record
// the uninstaller's path, the second of a newer one.
Bytes TwoGroups() {
  Bytes file = MinimalProgram();
  AppendGroup(&file, {"a.exe", "b.dll"}, 2, "First");
  AppendGroup(&file, {"c.txt"}, -1, "Second", "C:\\Apps\\X\\uninstall.exe");
  AppendEndMarker(&file);
  return file;
}

std::string Str(CountedText t) { return std::string(t.text, t.length); }

// Starts the search where the PE headers say the program ends, so bytes inside the program are not
// candidates. By default only the first candidate after it counts.
int Parse(const Bytes& file, UninstallData* data, UninstallSearch search = FirstCandidateOnly) {
  uint32_t start = ProgramImageLength(file.data(), (uint32_t)file.size());
  return ParseUninstallData(file.data(), (uint32_t)file.size(), start, search, data, nullptr);
}

}  // namespace

TEST(UninstallerData, TwoGroupsAfterTheProgram) {
  Bytes file = TwoGroups();
  EXPECT_EQ(ProgramImageLength(file.data(), (uint32_t)file.size()), 0x300u);
  static UninstallData data;
  ASSERT_EQ(Parse(file, &data), UninstallDataOk);
  EXPECT_EQ(data.dataStart, 0x300u);
  ASSERT_EQ(data.groupCount, 2);

  const UninstallGroupIndex& first = data.groups[0];
  EXPECT_EQ(first.fileCount, 2u);
  RecordReader files = FileRecordsOf(data, first);
  UninstallFileItem item;
  ASSERT_TRUE(ReadFileItem(&files, &item));
  EXPECT_EQ(Str(item.directory), ".");
  EXPECT_EQ(Str(item.name), "a.exe");
  ASSERT_TRUE(ReadFileItem(&files, &item));
  EXPECT_EQ(Str(item.name), "b.dll");
  EXPECT_FALSE(ReadFileItem(&files, &item));

  ASSERT_TRUE(first.hasShortcutList);
  RecordReader shortcuts = ShortcutRecordsOf(data, first);
  UninstallShortcutItem link;
  int links = 0;
  while (ReadShortcutItem(&shortcuts, &link)) {
    EXPECT_EQ(Str(link.linkFolder), "C:\\Menu\\First");
    EXPECT_EQ(Str(link.fileName), "Link.lnk");
    links++;
  }
  EXPECT_EQ(links, 2);

  // The block: the registry keys, the unknown chunk, the product.
  uint32_t at = first.blockStart;
  ChunkHeader header;
  const uint8_t* payload;
  std::vector<uint16_t> ids;
  while (NextBlockChunk(data, first, &at, &header, &payload)) {
    ids.push_back(header.id);
    if (header.id != UninstallRegistryKeys) continue;
    RecordReader keys = RegistryKeysOf(payload, header.size);
    UninstallRegistryKey key;
    ASSERT_TRUE(ReadRegistryKey(&keys, &key));
    EXPECT_EQ(key.root, 0x80000001u);
    EXPECT_EQ(Str(key.path), "Software\\First");
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{UninstallRegistryKeys, 4666, UninstallProductChunk}));
  ASSERT_TRUE(first.product.present);
  EXPECT_EQ(Str(first.product.displayName), "First");
  EXPECT_EQ(Str(first.product.dirRegKey), "Software\\Vendor");
  EXPECT_EQ(first.product.dirRegRoot, (uint32_t)RootCurrentUser);
  EXPECT_EQ(Str(ProductText(first.product, 0)), "%s Removal");
  EXPECT_EQ(Str(ProductText(first.product, 1)), "");  // fewer texts: the default applies

  EXPECT_FALSE(first.hasUninstallerPath);

  // The second group's path chunk stands between its list and its block, apart from the block.
  const UninstallGroupIndex& second = data.groups[1];
  EXPECT_FALSE(second.hasShortcutList);
  ASSERT_TRUE(second.hasUninstallerPath);
  EXPECT_EQ(Str(second.uninstallerPath), "C:\\Apps\\X\\uninstall.exe");
  ids.clear();
  for (at = second.blockStart; NextBlockChunk(data, second, &at, &header, &payload);) ids.push_back(header.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{UninstallRegistryKeys, 4666, UninstallProductChunk}));
  EXPECT_EQ(Str(second.product.displayName), "Second");
}

// A reader passes over block chunks it does not know, also where a later writer puts a chunk of
// its own (as this reader's predecessor passes over the uninstaller's path chunk); the path chunk
// itself is ours only right after the lists, once, and whole.
TEST(UninstallerData, ChunksAfterTheListsKnownAndUnknown) {
  Bytes whole = UninstallerPathPayload("C:\\A\\u.exe");
  Bytes cut(whole.begin(), whole.end() - 1);
  Bytes longer = whole;
  longer.push_back(7);  // a field a later writer appends
  const struct {
    const char* label;
    std::vector<std::pair<uint16_t, Bytes>> chunks;  // after the file list
    uint16_t kind;                                   // of the path chunk
    int expected;
    bool hasPath;
    std::vector<uint16_t> block;
  } cases[] = {
      {"an unknown chunk where the path stands", {{4699, whole}, {4666, {}}}, 0, UninstallDataOk, false, {4699, 4666}},
      {"the path, then a block", {{UninstallerPathChunk, whole}, {4666, {}}}, 0, UninstallDataOk, true, {4666}},
      {"the path with a later field", {{UninstallerPathChunk, longer}}, 0, UninstallDataOk, true, {}},
      {"the path cut", {{UninstallerPathChunk, cut}}, 0, UninstallDataBadUninstallerPath, false, {}},
      {"the path of another kind", {{UninstallerPathChunk, whole}}, 1, UninstallDataBadUninstallerPath, false, {}},
      {"the path twice", {{UninstallerPathChunk, whole}, {UninstallerPathChunk, whole}}, 0,
       UninstallDataBadUninstallerPath, false, {}},
      {"the path inside the block", {{4666, {}}, {UninstallerPathChunk, whole}}, 0, UninstallDataBadUninstallerPath,
       false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file = MinimalProgram();
    Bytes files;
    AppendU32(&files, 1);
    AppendFileRecord(&files, ".", "a.exe", 0);
    AppendStoredChunk(&file, UninstallFileList, files);
    for (const auto& [id, payload] : c.chunks) {
      AppendChunkHeader(&file, id, id == UninstallerPathChunk ? c.kind : 0, (uint32_t)payload.size());
      AppendBytes(&file, payload.data(), payload.size());
    }
    AppendEndMarker(&file);
    static UninstallData data;
    ASSERT_EQ(Parse(file, &data), c.expected);
    if (c.expected != UninstallDataOk) continue;
    const UninstallGroupIndex& group = data.groups[0];
    EXPECT_EQ(group.hasUninstallerPath, c.hasPath);
    if (c.hasPath) EXPECT_EQ(Str(group.uninstallerPath), "C:\\A\\u.exe");
    std::vector<uint16_t> ids;
    ChunkHeader header;
    const uint8_t* payload;
    for (uint32_t at = group.blockStart; NextBlockChunk(data, group, &at, &header, &payload);) ids.push_back(header.id);
    EXPECT_EQ(ids, c.block);
  }
}

TEST(UninstallerData, EveryCutAndDamageIsRefused) {
  Bytes whole = TwoGroups();
  static UninstallData data;
  // A cut anywhere after the program, at record boundaries and between them.
  for (size_t size = 0x300; size < whole.size(); size++) {
    // The first size keeps the program alone, the last lacks one byte of the end marker. Only
    // failure is asked for, as the result code may differ with the place of the cut.
    Bytes cut(whole.begin(), whole.begin() + size);
    EXPECT_NE(Parse(cut, &data), UninstallDataOk) << "cut at " << size;
  }

  struct Case {
    const char* label;
    size_t offset;  // of a u32 to change, counted from the first group's chunk
    uint32_t value;
    int expected;
  };
  const Case cases[] = {
      {"a file list whose size runs past the end marker", 4, 0x10000, UninstallDataBrokenChain},
      {"a file list one byte longer than its records", 4, 20, UninstallDataBadFileList},
      {"a file count too high", 8, 3, UninstallDataBadFileList},
      {"a file count too low", 8, 1, UninstallDataBadFileList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file = whole;
    // The chunk header takes 8 bytes with its size at offset 4, so offset 8 is the file count, 2
    // in the whole file. Counts of 1 and 3 both fail: the records must use up the payload exactly.
    memcpy(&file[0x300 + c.offset], &c.value, 4);
    EXPECT_EQ(Parse(file, &data), c.expected);
  }

  // A damaged first group never lets the second pass for the whole data; the dump command,
  // which searches on, does find the second.
  Bytes file = whole;
  // Changes the low byte of the file count from 2 to 7 while the chain of chunks stays intact.
  file[0x300 + 8] = 7;
  EXPECT_NE(Parse(file, &data), UninstallDataOk);
  ASSERT_EQ(Parse(file, &data, AnyCandidate), UninstallDataOk);
  EXPECT_EQ(data.groupCount, 1);
}

TEST(UninstallerData, ChunksThatWeReadMustBeWhole) {
  const struct {
    const char* label;
    uint16_t id;
    Bytes payload;
    int expected;
  } cases[] = {
      {"shortcut count too high", UninstallShortcutList, Bytes{2, 0, 0, 0}, UninstallDataBadShortcuts},
      {"registry key cut", UninstallRegistryKeys, Bytes{1, 0, 0, 0, 1, 0, 0, 0x80, 9, 0, 'S'},
       UninstallDataBadRegistryKeys},
      {"product of version 1 with bytes after it", UninstallProductChunk, {}, UninstallDataBadProduct},
      {"product of version 0", UninstallProductChunk, ProductPayload(0, "X", {}), UninstallDataBadProduct},
      {"product of a later version with more fields", UninstallProductChunk, {}, UninstallDataOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes file = MinimalProgram();
    Bytes files;
    AppendU32(&files, 0);
    AppendStoredChunk(&file, UninstallFileList, files);
    Bytes payload = c.payload;
    // An empty product payload in the table is built here, one byte longer than its fields.
    // Version 1 refuses the extra byte and version 2 accepts it, so a later version can add fields
    // at the end.
    if (c.id == UninstallProductChunk && payload.empty()) {
      bool later = c.expected == UninstallDataOk;
      payload = ProductPayload(later ? 2 : 1, "X", {"t"});
      payload.push_back(0x55);
    }
    // The shortcut list goes directly after the file list, as AppendGroup writes it; the other
    // chunks belong to the block and follow an unknown one.
    if (c.id != UninstallShortcutList) AppendStoredChunk(&file, 4666, Bytes(1, 0));
    AppendStoredChunk(&file, c.id, payload);
    AppendEndMarker(&file);
    static UninstallData data;
    EXPECT_EQ(Parse(file, &data), c.expected);
  }
}

// A signed uninstaller image ends with its certificate table: the data follows the table.
TEST(UninstallerData, ASignedProgramEndsWithItsCertificateTable) {
  Bytes file = MinimalProgram();
  const size_t entry = 0x40 + 24 + 96 + 4 * 8;
  Put32(&file, entry, 0x300);
  Put32(&file, entry + 4, 0x80);
  file.resize(0x380, 0x5A);
  EXPECT_EQ(ProgramImageLength(file.data(), (uint32_t)file.size()), 0x380u);
  // A table that would run past the file is not believed.
  Put32(&file, entry + 4, 0x81);
  EXPECT_EQ(ProgramImageLength(file.data(), (uint32_t)file.size()), 0x300u);
}

TEST(UninstallerData, RelativeDirectories) {
  const struct {
    const char* directory;
    bool relative;
  } cases[] = {{".", true},      {".\\data", true}, {"./data", true}, {"..", false},
               {".data", false}, {"", false},        {"C:\\X", false}, {"\\\\.\\X", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsRelativeDirectory(CountedText{c.directory, (uint32_t)strlen(c.directory)}), c.relative) << c.directory;
}

// A length of 0 stands for headers that cannot be used. The section case puts 0x100 bytes of data
// at 0x1000, beyond the 0x300 bytes of the file.
TEST(UninstallerData, ProgramLengthOfDamagedHeaders) {
  Bytes program = MinimalProgram();
  EXPECT_EQ(ProgramImageLength(program.data(), (uint32_t)program.size()), 0x300u);
  const struct {
    const char* label;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"PE header beyond the file", 0x3C, 0x7FFFFFF0},
      {"section beyond the file", 0x40 + 24 + 224 + 20, 0x1000},
      {"too many sections", 0x40 + 6, 0xFFFF},
      {"unknown optional header", 0x40 + 24, 0x0107},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes damaged = program;
    // These two fields are 16 bits wide; a 32-bit write would change the bytes after them too.
    if (c.at == 0x40 + 6 || c.at == 0x40 + 24)
      Put16(&damaged, c.at, (uint16_t)c.value);
    else
      Put32(&damaged, c.at, c.value);
    EXPECT_EQ(ProgramImageLength(damaged.data(), (uint32_t)damaged.size()), 0u);
  }
  // Too short even for the field at 0x3C.
  EXPECT_EQ(ProgramImageLength((const uint8_t*)"MZ", 2), 0u);
}
