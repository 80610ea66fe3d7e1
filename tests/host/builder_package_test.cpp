// The builder's output read back byte by byte: the chunk chain, the records, the data stream
// and its volumes, determinism, and the manifest errors.
#include <bzlib.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "common/checksum.h"
#include "tests/host/scratch_dir.h"
#include "tools/builder/builder.h"
#include "windows_build.h"

using nlohmann::json;

namespace {

uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint16_t U16At(const Bytes& b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

Bytes Unpack(const uint8_t* packed, size_t length, uint8_t method, uint32_t size) {
  Bytes out(size);
  if (method == MethodZlib) {
    uLongf got = size;
    EXPECT_EQ(uncompress(out.data(), &got, packed, (uLong)length), Z_OK);
    out.resize(got);
  } else {
    unsigned int got = size;
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress((char*)out.data(), &got, (char*)packed, (unsigned)length, 0, 0),
              BZ_OK);
    out.resize(got);
  }
  return out;
}

struct WalkedChunk {
  size_t offset;
  ChunkHeader header;
  Bytes record;  // unpacked (or stored) record; for the data stream, the L0 data bytes
  uint8_t method;
};

// Walks the chain the way a reader does: from just after the signature to the data stream.
std::vector<WalkedChunk> WalkChunks(const Bytes& file, size_t firstHeader) {
  std::vector<WalkedChunk> chunks;
  size_t at = firstHeader;
  while (at + 8 <= file.size()) {
    WalkedChunk c = {at, {U16At(file, at), U16At(file, at + 2), U32At(file, at + 4)}, {}, 0};
    size_t payload = at + 8;
    if (c.header.id == ChunkDataStream) {
      uint32_t length = U32At(file, payload);
      EXPECT_EQ(c.header.size, length);
      EXPECT_EQ(file.size(), payload + 4 + length) << "the data stream runs to the end of the file";
      c.record.assign(file.begin() + payload + 4, file.end());
      chunks.push_back(c);
      return chunks;
    }
    EXPECT_LE(payload + c.header.size, file.size());
    if (c.header.kind & ChunkKind::Compressed) {
      c.method = file[payload + 4];
      c.record = Unpack(&file[payload + 5], c.header.size - 5, c.method, U32At(file, payload));
      EXPECT_EQ(c.record.size(), U32At(file, payload)) << "chunk " << c.header.id;
    } else {
      c.record.assign(file.begin() + payload, file.begin() + payload + c.header.size);
    }
    chunks.push_back(c);
    at = payload + c.header.size;
  }
  ADD_FAILURE() << "no data stream chunk";
  return chunks;
}

Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
  return bytes;
}

std::string TextAt(const Bytes& record, uint32_t offset) { return std::string((const char*)&record[offset]); }

// The strings of a FileEntry, from its first string on.
std::vector<std::string> EntryStrings(const Bytes& list, size_t entry) {
  uint32_t flags = U32At(list, entry + 8), recordSize = U32At(list, entry);
  size_t at = entry + sizeof(FileEntry);
  if (flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) at += sizeof(VersionBlock);
  if (flags & FileFlags::HasFileTimes) at += sizeof(FileTimesBlock);
  std::vector<std::string> strings;
  while (at < entry + recordSize) {
    strings.push_back(TextAt(list, (uint32_t)at));
    at += strings.back().size() + 1;
  }
  return strings;
}

struct Entry {
  FileEntry fixed;
  std::vector<std::string> strings;
  size_t offset;
};

std::vector<Entry> Entries(const Bytes& list) {
  std::vector<Entry> entries;
  size_t at = 4;
  for (uint32_t i = 0; i < U32At(list, 0); ++i) {
    Entry e;
    memcpy(&e.fixed, &list[at], sizeof e.fixed);
    e.strings = EntryStrings(list, at);
    e.offset = at;
    entries.push_back(e);
    at += e.fixed.recordSize;
  }
  EXPECT_EQ(at, list.size()) << "the records fill the file list exactly";
  return entries;
}

const WalkedChunk* FindChunk(const std::vector<WalkedChunk>& chunks, uint16_t id) {
  for (const WalkedChunk& c : chunks)
    if (c.header.id == id) return &c;
  return nullptr;
}

}  // namespace

TEST(BuilderPackage, ChunksFollowTheStubInTheUsualOrder) {
  ScratchDir dir;
  // A stand-in stub: any bytes without the signature.
  Bytes stub(4096);
  for (size_t i = 0; i < stub.size(); ++i) stub[i] = (uint8_t)(i * 7);
  std::string stubPath = dir.Write("stub.exe", stub);
  dir.Write("readme.txt", "Read me first.\r\n");
  dir.Write("uninstall.bin", "stand-in uninstaller");
  json manifest = {
      {"product", "Chain Test"},
      {"settings", {{"flags", {"DirectoryEditable", "CreateUninstallEntry"}}}},
      {"files", {{{"source", "readme.txt"}}, {{"uninstaller", true}, {"name", "uninst.exe"}}}},
      {"uninstallBlock",
       {{{"id", 4663}, {"registryKeys", {{{"root", "HKEY_LOCAL_MACHINE"}, {"key", "Software\\X"}}}}}}},
      {"uninstallerImage", "uninstall.bin"},
      {"preview", {{"page", "directory"}, {"language", 0}}},
  };
  std::string error;
  std::string output = dir.path + "/setup.exe";
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, stubPath, output, &error)) << error;

  Bytes file = ReadFile(output);
  ASSERT_GT(file.size(), stub.size() + 6);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin())) << "the stub comes first, unchanged";
  const uint8_t signature[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
  EXPECT_EQ(memcmp(&file[stub.size()], signature, 6), 0) << "the signature right after the stub";

  std::vector<WalkedChunk> chunks = WalkChunks(file, stub.size() + 6);
  const struct {
    uint16_t id;
    uint16_t kind;
    uint8_t method;
  } expected[] = {
      {ChunkLayout, 1, MethodZlib},
      {ChunkPageImages, 1, MethodZlib},
      {ChunkTitle, 1, MethodZlib},
      {ChunkWindowSettings, 1, MethodZlib},
      {ChunkResolutions, 1, MethodZlib},
      {ChunkBackground, 1, MethodZlib},
      {ChunkSettings, 1, MethodZlib},
      {ChunkUninstallBlock, 1, MethodZlib},
      {ChunkFileList, 1, MethodZlib},
      {ChunkUninstallerImage, 1, MethodZlib},
      {ChunkPreview, 0, 0},
      {ChunkDataStream, 0, 0},
  };
  ASSERT_EQ(chunks.size(), sizeof expected / sizeof expected[0]);
  EXPECT_EQ(chunks[0].offset, stub.size() + 6);
  for (size_t i = 0; i < chunks.size(); ++i) {
    SCOPED_TRACE("chunk " + std::to_string(i));
    EXPECT_EQ(chunks[i].header.id, expected[i].id);
    EXPECT_EQ(chunks[i].header.kind, expected[i].kind);
    EXPECT_EQ(chunks[i].method, expected[i].method);
    if (i > 0) EXPECT_EQ(chunks[i].offset, chunks[i - 1].offset + 8 + chunks[i - 1].header.size);
  }

  // Record sizes and a few fields, read independently of the builder's encoders.
  const Bytes& layout = chunks[0].record;
  ASSERT_GE(layout.size(), sizeof(LayoutRecord));
  EXPECT_EQ(U32At(layout, 12), 490u);
  EXPECT_EQ(U32At(layout, 16), 348u);
  EXPECT_EQ(U32At(layout, 0) & LayoutFlags::FullScreen, LayoutFlags::FullScreen);
  EXPECT_EQ(U32At(layout, 88), 48u);
  EXPECT_EQ(chunks[2].record, Bytes({'C', 'h', 'a', 'i', 'n', ' ', 'T', 'e', 's', 't', 0}));
  EXPECT_EQ(chunks[3].record.size(), sizeof(WindowSettings));
  EXPECT_EQ(chunks[4].record, Bytes({1, 0, 0, 0, 0x20, 3, 0, 0, 0x58, 2, 0, 0}));  // one entry, 800 x 600
  EXPECT_EQ(chunks[5].record[0], 'B');
  EXPECT_EQ(U32At(chunks[5].record, 18), 800u);
  EXPECT_EQ(chunks[10].record, Bytes({3, 0, 0, 0}));

  const Bytes& settings = chunks[6].record;
  EXPECT_EQ(U16At(settings, 0), SettingsFlags::DirectoryEditable | SettingsFlags::CreateUninstallEntry);
  EXPECT_EQ(TextAt(settings, U32At(settings, 10)), "Chain Test");
  EXPECT_EQ(TextAt(settings, U32At(settings, 30)), "#Program Files#\\Chain Test");
  const uint8_t pages[12] = {0, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(memcmp(&settings[50], pages, 12), 0);
  uint32_t messages = U32At(settings, 62 + 4 * 7);
  EXPECT_EQ(U16At(settings, messages), 33u);
  EXPECT_EQ(TextAt(settings, messages + 2), "Chain Test Install Program");

  const Bytes& block = chunks[7].record;
  Bytes expectedBlock = {0x37, 0x12, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x80, 10, 0};
  for (char c : std::string("Software\\X")) expectedBlock.push_back((uint8_t)c);
  // The manifest's chunks, then the builder's product chunk for the uninstaller.
  ASSERT_GT(block.size(), expectedBlock.size());
  EXPECT_EQ(Bytes(block.begin(), block.begin() + expectedBlock.size()), expectedBlock);
  EXPECT_EQ(U16At(block, expectedBlock.size()), UninstallProductChunk);

  std::vector<Entry> entries = Entries(chunks[8].record);
  ASSERT_EQ(entries.size(), 2u);
  const Bytes& data = chunks.back().record;
  const Entry& readme = entries[0];
  EXPECT_EQ(readme.strings.size(), 10u);
  EXPECT_EQ(readme.strings[0], "readme.txt");
  Bytes content = Unpack(&data[readme.fixed.dataOffset + 1], readme.fixed.storedLength - 1,
                         data[readme.fixed.dataOffset], readme.fixed.size);
  EXPECT_EQ(std::string(content.begin(), content.end()), "Read me first.\r\n");
  EXPECT_EQ(readme.fixed.checksum, RollingChecksum(0, content.data(), content.size()));

  const Entry& uninstaller = entries[1];
  EXPECT_EQ(uninstaller.fixed.status, FileStatus::UninstallerEntry);
  EXPECT_EQ(uninstaller.fixed.dataOffset, readme.fixed.storedLength);
  Bytes tail = Unpack(&data[uninstaller.fixed.dataOffset + 1], uninstaller.fixed.storedLength - 1,
                      data[uninstaller.fixed.dataOffset], uninstaller.fixed.size);
  EXPECT_EQ(tail, Bytes({0x7F, 0x7F, 2, 0, 0, 0, 0, 0})) << "the end marker the installer writes over";
  EXPECT_EQ(data.size(), uninstaller.fixed.dataOffset + uninstaller.fixed.storedLength);

  EXPECT_EQ(chunks[9].record, Bytes({'s', 't', 'a', 'n', 'd', '-', 'i', 'n', ' ', 'u',
                                     'n', 'i', 'n', 's', 't', 'a', 'l', 'l', 'e', 'r'}));
}

TEST(BuilderPackage, SameManifestGivesTheSameBytes) {
  ScratchDir dir;
  dir.Write("payload/a.txt", "alpha");
  dir.Write("payload/sub/b.txt", "beta beta beta");
  dir.Write("payload/sub/deeper/c.bin", std::string(3000, 'c'));
  json manifest = {
      {"product", "Twice"},
      {"files", {{{"folder", "payload"}, {"method", "bzip2"}}, {{"text", "inline"}, {"name", "x.txt"}}}},
      {"volumeSize", 100}};
  std::string error;
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, "", dir.path + "/one.exe", &error)) << error;
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, "", dir.path + "/two.exe", &error)) << error;
  EXPECT_EQ(ReadFile(dir.path + "/one.exe"), ReadFile(dir.path + "/two.exe"));
  EXPECT_EQ(ReadFile(dir.path + "/one.D01"), ReadFile(dir.path + "/two.D01"));
}

TEST(BuilderPackage, FolderTakenWholeGivesFolderEntriesBeforeTheirFiles) {
  ScratchDir dir;
  dir.Write("payload/b.txt", "b");
  dir.Write("payload/a.txt", "a");
  dir.Write("payload/sub/c.txt", "c");
  json manifest = {{"product", "Folders"},
                   {"files", {{{"folder", "payload"}, {"into", "data"}, {"flags", "NeverRemove"}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << error;
  std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
  std::vector<Entry> entries = Entries(FindChunk(chunks, ChunkFileList)->record);
  const struct {
    const char* name;
    uint32_t flags;
  } expected[] = {{"data\\", FileFlags::DirectoryEntry | FileFlags::NeverRemove | FileFlags::OsBits},
                  {"data\\a.txt", FileFlags::NeverRemove | FileFlags::OsBits},
                  {"data\\b.txt", FileFlags::NeverRemove | FileFlags::OsBits},
                  {"data\\sub\\", FileFlags::DirectoryEntry | FileFlags::NeverRemove | FileFlags::OsBits},
                  {"data\\sub\\c.txt", FileFlags::NeverRemove | FileFlags::OsBits}};
  ASSERT_EQ(entries.size(), 5u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].strings[0], expected[i].name);
    EXPECT_EQ(entries[i].fixed.flags, expected[i].flags) << expected[i].name;
    if (expected[i].flags & FileFlags::DirectoryEntry) EXPECT_EQ(entries[i].fixed.storedLength, 0u);
  }
}

// An entry that names no system is for every system; one that names systems is for those only.
TEST(BuilderPackage, EntriesAreForEverySystemUnlessTheyNameSome) {
  ScratchDir dir;
  dir.Write("tree/x.txt", "x");
  const uint32_t nt = FileFlags::OsNt4 | FileFlags::OsWindows2000 | FileFlags::OsWindowsXp | FileFlags::OsNt6;
  const struct {
    const char* what;
    json item;
    uint32_t osBits;  // of every entry the item gives
  } cases[] = {
      {"plain file", {{"text", "a"}, {"name", "a.txt"}}, FileFlags::OsBits},
      {"other flags only", {{"text", "a"}, {"name", "a.txt"}, {"flags", {"NeverRemove", "CheckVersion"}}},
       FileFlags::OsBits},
      {"number without OS bits", {{"text", "a"}, {"name", "a.txt"}, {"flags", "0x80"}}, FileFlags::OsBits},
      {"folder entry", {{"directory", "logs"}}, FileFlags::OsBits},
      {"uninstaller", {{"uninstaller", true}, {"name", "u.exe"}}, FileFlags::OsBits},
      {"os list", {{"text", "a"}, {"name", "a.txt"}, {"os", {"Nt6"}}}, FileFlags::OsNt6},
      {"os list of NT systems",
       {{"text", "a"}, {"name", "a.txt"}, {"os", {"Nt4", "Windows2000", "WindowsXp", "Nt6"}}},
       nt},
      {"OS flag", {{"text", "a"}, {"name", "a.txt"}, {"flags", {"OsWindows98", "NeverRemove"}}},
       FileFlags::OsWindows98},
      {"os list joins OS flags", {{"text", "a"}, {"name", "a.txt"}, {"flags", "OsNt4"}, {"os", {"WindowsMe"}}},
       FileFlags::OsNt4 | FileFlags::OsWindowsMe},
      {"OsAll", {{"text", "a"}, {"name", "a.txt"}, {"flags", "OsAll"}}, FileFlags::OsBits},
      {"empty os list: no system", {{"text", "a"}, {"name", "a.txt"}, {"os", json::array()}}, 0},
      {"folder item", {{"folder", "tree"}, {"into", "t"}}, FileFlags::OsBits},
      {"folder item with os", {{"folder", "tree"}, {"into", "t"}, {"os", {"WindowsXp"}}},
       FileFlags::OsWindowsXp},
  };
  for (const auto& c : cases) {
    json manifest = {{"product", "Systems"}, {"backgrounds", json::array()}, {"files", {c.item}}};
    BuiltPackage built;
    std::string error;
    ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << c.what << ": " << error;
    std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
    std::vector<Entry> entries = Entries(FindChunk(chunks, ChunkFileList)->record);
    ASSERT_FALSE(entries.empty()) << c.what;
    for (const Entry& e : entries) EXPECT_EQ(e.fixed.flags & FileFlags::OsBits, c.osBits) << c.what;
  }

  json bad = {{"product", "Systems"}, {"files", {{{"text", "a"}, {"name", "a.txt"}, {"os", {"Nt5"}}}}}};
  BuiltPackage built;
  std::string error;
  EXPECT_FALSE(BuildPackage(bad, dir.path, &built, &error));
  EXPECT_EQ(error, "files[0].os[0]: unknown system \"Nt5\"");
}

TEST(BuilderPackage, EveryEntryFieldIsSettable) {
  ScratchDir dir;
  json manifest = {{"product", "Fields"},
                   {"files",
                    {{{"text", "abc"},
                      {"name", "bin\\tool.exe"},
                      {"status", 0},
                      {"iconIndex", 3},
                      {"flags", {"CheckLanguage", "Component", "OsNt6", "AfterInstall", "WaitForExit"}},
                      {"options", {"MenuMaximized", "DesktopMinimized", "ReadOnly"}},
                      {"destinationKind", "CustomFolder"},
                      {"method", "bzip2"},
                      {"version", {{"ms", "0x00020001"}, {"ls", 7}, {"language", "0x0409"}}},
                      {"times", {{"creation", 1}, {"lastAccess", "0x100000002"}, {"lastWrite", 3}}},
                      {"menuFolders", "Tools;#Startup#"},
                      {"menuShortcutName", "Tool.lnk"},
                      {"menuArguments", "/a #InstallDir#"},
                      {"menuIcon", "tool.ico"},
                      {"desktopShortcutName", "Tool on desktop.lnk"},
                      {"desktopArguments", "/d"},
                      {"desktopIcon", "desk.ico"},
                      {"runArguments", "/run"},
                      {"customFolder", "#Windows#\\Custom"},
                      {"pendingTemp", 9}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << error;
  std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
  const Bytes& list = FindChunk(chunks, ChunkFileList)->record;
  std::vector<Entry> entries = Entries(list);
  ASSERT_EQ(entries.size(), 1u);
  const FileEntry& e = entries[0].fixed;
  EXPECT_EQ(e.iconIndex, 3);
  EXPECT_EQ(e.flags, FileFlags::CheckLanguage | FileFlags::Component | FileFlags::OsNt6 | AfterInstall |
                         FileFlags::WaitForExit | FileFlags::HasFileTimes);
  EXPECT_EQ(e.options, 0x2u | 0x4u | FileOptions::ReadOnly);
  EXPECT_EQ(e.destinationKind, (uint32_t)DestCustomFolder);
  EXPECT_EQ(e.size, 3u);
  EXPECT_EQ(e.checksum, 683u);
  EXPECT_EQ(e.pendingTemp, 9u);
  EXPECT_EQ(e.recordSize, list.size() - 4);
  VersionBlock version;
  memcpy(&version, &list[entries[0].offset + 40], sizeof version);
  EXPECT_EQ(version.versionMS, 0x00020001u);
  EXPECT_EQ(version.versionLS, 7u);
  EXPECT_EQ(version.language, 0x409u);
  FileTimesBlock times;
  memcpy(&times, &list[entries[0].offset + 60], sizeof times);
  EXPECT_EQ(times.creation[0], 1u);
  EXPECT_EQ(times.lastAccess[0], 2u);
  EXPECT_EQ(times.lastAccess[1], 1u);
  EXPECT_EQ(times.lastWrite[0], 3u);
  const std::vector<std::string> strings = {
      "bin\\tool.exe", "Tools;#Startup#",     "Tool.lnk", "/a #InstallDir#",
      "tool.ico",      "Tool on desktop.lnk", "/d",       "desk.ico",
      "/run",          "#Windows#\\Custom"};
  EXPECT_EQ(entries[0].strings, strings);
  EXPECT_EQ(FindChunk(chunks, ChunkDataStream)->record[0], MethodBzip2);
}

TEST(BuilderPackage, FileTimesTakenFromTheFile) {
  ScratchDir dir;
  std::string path = dir.Write("dated.txt", "dated");
  // 2001-09-09 01:46:40 UTC plus half a second, in FILETIME: (1e9 + 11644473600) * 1e7 + 5e6.
  const struct timespec times[2] = {{1000000000, 500000000}, {1000000000, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  json manifest = {{"product", "Times"},
                   {"backgrounds", json::array()},
                   {"files", {{{"source", "dated.txt"}, {"times", "fromFile"}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << error;
  std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
  const Bytes& list = FindChunk(chunks, ChunkFileList)->record;
  EXPECT_EQ(U32At(list, 4 + 8), (uint32_t)(FileFlags::HasFileTimes | FileFlags::OsBits));
  FileTimesBlock block;
  memcpy(&block, &list[4 + 40], sizeof block);
  const uint64_t expected = (1000000000ull + 11644473600ull) * 10000000ull + 5000000ull;
  EXPECT_EQ(block.lastWrite[0] | (uint64_t)block.lastWrite[1] << 32, expected);
  // Reading the file may move its access time; the creation time stands in as the last write.
  EXPECT_EQ(block.creation[0] | (uint64_t)block.creation[1] << 32, expected);
}

TEST(BuilderPackage, VolumesSplitTheDataStreamAtTheGivenSize) {
  ScratchDir dir;
  std::string big;
  uint32_t seed = 1;
  for (int i = 0; i < 5000; ++i) big += (char)('a' + (seed = seed * 1103515245 + 12345) % 26);
  dir.Write("big.txt", big);
  dir.Write("small.txt", "small");
  json manifest = {{"product", "Volumes"},
                   {"files", {{{"source", "big.txt"}}, {{"source", "small.txt"}}}},
                   {"volumeSize", 1000}};
  std::string error;
  std::string output = dir.path + "/out/setup.exe";
  mkdir((dir.path + "/out").c_str(), 0755);
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, "", output, &error)) << error;

  Bytes file = ReadFile(output);
  std::vector<WalkedChunk> chunks = WalkChunks(file, PackageSearchStart + 6);
  Bytes stream = chunks.back().record;
  EXPECT_EQ(stream.size(), 1000u) << "L0 is the volume size";
  for (int k = 1;; ++k) {
    Bytes volume;
    std::string name = VolumeFileName(output, k);
    if (!ReadWholeFile(name, &volume)) {
      EXPECT_GT(k, 2) << "the data needs more than one volume file";
      break;
    }
    ASSERT_GE(volume.size(), 4u);
    uint32_t length = U32At(volume, 0);
    EXPECT_EQ(volume.size(), 4 + length) << name;
    EXPECT_LE(length, 1000u) << name;
    stream.insert(stream.end(), volume.begin() + 4, volume.end());
  }
  EXPECT_EQ(VolumeFileName(output, 2), dir.path + "/out/setup.D02");

  // The logical stream holds each entry's item at its dataOffset.
  std::vector<Entry> entries = Entries(FindChunk(chunks, ChunkFileList)->record);
  ASSERT_EQ(entries.size(), 2u);
  const FileEntry& last = entries[1].fixed;
  EXPECT_EQ(stream.size(), last.dataOffset + last.storedLength);
  Bytes content = Unpack(&stream[entries[0].fixed.dataOffset + 1], entries[0].fixed.storedLength - 1,
                         stream[entries[0].fixed.dataOffset], entries[0].fixed.size);
  EXPECT_EQ(std::string(content.begin(), content.end()), big);
}

TEST(BuilderPackage, VersionBlockReadFromAProgramsVersionResource) {
  std::string stub = WindowsBuild() + "/run/setup.exe";
  if (access(stub.c_str(), R_OK) != 0) GTEST_SKIP() << "no Windows build with " << stub;
  json manifest = {{"product", "Version"},
                   {"files", {{{"source", stub}, {"flags", "CheckVersion"}, {"version", "fromFile"}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, "", &built, &error)) << error;
  std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
  const Bytes& list = FindChunk(chunks, ChunkFileList)->record;
  VersionBlock version;
  memcpy(&version, &list[4 + 40], sizeof version);
  // The stub's resources say version 1.0.0.0, translation 0x409 (US English).
  EXPECT_EQ(version.versionMS, 0x00010000u);
  EXPECT_EQ(version.versionLS, 0u);
  EXPECT_EQ(version.language, 0x409u);

  json notAProgram = {{"product", "Version"},
                      {"files", {{{"text", "MZ but nothing else"}, {"name", "x"}, {"version", "fromFile"}}}}};
  EXPECT_FALSE(BuildPackage(notAProgram, "", &built, &error));
}

TEST(BuilderPackage, ManifestErrorsNameTheFieldAndWriteNothing) {
  ScratchDir dir;
  dir.Write("present.txt", "here");
  const struct {
    const char* label;
    const char* manifest;
    const char* message;
  } cases[] = {
      {"no product", R"({"files": []})", "product"},
      {"missing file", R"({"product": "P", "files": [{"source": "absent.txt"}]})", "files[0].source"},
      {"missing file names it", R"({"product": "P", "files": [{"source": "absent.txt"}]})", "absent.txt"},
      {"bad flag name", R"({"product": "P", "files": [{"source": "present.txt", "flags": ["Nope"]}]})",
       "files[0].flags[0]: unknown file flag \"Nope\""},
      {"bad settings flag", R"({"product": "P", "settings": {"flags": "Sometimes"}})", "settings.flags"},
      {"bad method", R"({"product": "P", "files": [{"source": "present.txt", "method": "lzma"}]})",
       "files[0].method"},
      {"misspelt field", R"({"product": "P", "files": [{"sourc": "present.txt"}]})",
       "files[0].sourc: unknown field"},
      {"bad page kind", R"({"product": "P", "pages": ["welcome", "goodbye"]})", "pages[1]"},
      {"missing image", R"({"product": "P", "pageImages": ["side.bmp"]})", "pageImages[0]"},
      {"not a bitmap", R"({"product": "P", "backgrounds": [{"file": "present.txt"}]})",
       "backgrounds[0].file"},
      {"missing uninstaller image", R"({"product": "P", "uninstallerImage": "u.exe"})", "uninstallerImage"},
      {"bad text section", R"({"product": "P", "texts": {"footer": ["x"]}})", "texts.footer"},
      {"second language", R"({"product": "P", "languages": [{}, {"files": [{"text": "x"}]}]})",
       "languages[1].files[0]: needs a \"name\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string output = dir.path + "/setup.exe";
    std::string error;
    EXPECT_FALSE(BuildSetupFile(json::parse(c.manifest), dir.path, "", output, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
    EXPECT_NE(access(output.c_str(), F_OK), 0) << "nothing written";
  }
  std::string error;
  EXPECT_FALSE(BuildSetupFile(json::parse(R"({"product": "P"})"), dir.path, dir.path + "/no-stub.exe",
                              dir.path + "/setup.exe", &error));
  EXPECT_NE(error.find("no-stub.exe"), std::string::npos) << error;
}

TEST(BuilderPackage, FailedWriteLeavesNoVolumesBehind) {
  ScratchDir dir;
  std::string data;
  for (int i = 0; i < 500; ++i) data += (char)(i * 7919 % 251);
  dir.Write("data.txt", data);
  json manifest = {{"product", "P"}, {"files", {{{"source", "data.txt"}}}}, {"volumeSize", 20}};
  // The setup file cannot be written (its folder is missing); no volume may be left either.
  std::string output = dir.path + "/missing/setup.exe";
  std::string error;
  EXPECT_FALSE(BuildSetupFile(manifest, dir.path, "", output, &error));
  EXPECT_NE(error.find(output), std::string::npos) << error;
  // A folder in place of volume 2 makes the third file's write fail after two were written.
  mkdir((dir.path + "/setup.D02.partial").c_str(), 0755);
  output = dir.path + "/setup.exe";
  EXPECT_FALSE(BuildSetupFile(manifest, dir.path, "", output, &error));
  for (const std::string& name : {output, output + ".partial", VolumeFileName(output, 1),
                                  VolumeFileName(output, 1) + ".partial", VolumeFileName(output, 2)})
    EXPECT_NE(access(name.c_str(), F_OK), 0) << name;
}

TEST(BuilderPackage, LanguageSetsEachCarryTheirRecords) {
  ScratchDir dir;
  json manifest = {
      {"product", "Two"},
      {"languages",
       {{{"files", {{{"text", "one"}, {"name", "a.txt"}}}},
         {"uninstallBlock", {{{"id", 4666}, {"hex", "01 02 03"}}}}},
        {{"settings", {{"displayName", "Zwei"}}}, {"texts", {{"messages", {{"0", "Zwei Setup"}}}}}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << error;
  std::vector<WalkedChunk> chunks = WalkChunks(built.package, 6);
  std::vector<uint16_t> ids;
  for (const WalkedChunk& c : chunks) ids.push_back(c.header.id);
  std::vector<uint16_t> expected = {
      ChunkLayout,         ChunkPageImages, ChunkTitle,          ChunkWindowSettings, ChunkResolutions,
      ChunkBackground,     ChunkSettings,   ChunkUninstallBlock, ChunkFileList,       ChunkSettings,
      ChunkUninstallBlock, ChunkFileList,   ChunkDataStream};
  EXPECT_EQ(ids, expected);
  // The second set keeps the first set's files and block chunks, with its own texts and its own
  // product chunk (display name "Zwei").
  EXPECT_EQ(chunks[11].record, chunks[8].record);
  const Bytes& firstBlock = chunks[7].record;
  const Bytes& secondBlock = chunks[10].record;
  ASSERT_GT(secondBlock.size(), 11u);
  EXPECT_EQ(Bytes(secondBlock.begin(), secondBlock.begin() + 11), Bytes(firstBlock.begin(), firstBlock.begin() + 11));
  EXPECT_EQ(U16At(secondBlock, 11), UninstallProductChunk);
  EXPECT_NE(std::string(secondBlock.begin(), secondBlock.end()).find("Zwei"), std::string::npos);
  const Bytes& second = chunks[9].record;
  EXPECT_EQ(TextAt(second, U32At(second, 10)), "Zwei");
  EXPECT_EQ(TextAt(second, U32At(second, 62 + 4 * 7) + 2), "Zwei Setup");
}

TEST(BuilderPackage, DumpShowsEveryRecord) {
  ScratchDir dir;
  dir.Write("readme.txt", "hello");
  json manifest = {{"product", "Dumped"},
                   {"files", {{{"source", "readme.txt"}, {"menuShortcutName", "Read me.lnk"}}}},
                   {"volumeSize", 10}};
  std::string output = dir.path + "/setup.exe", error, out;
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, "", output, &error)) << error;
  ASSERT_TRUE(DumpSetupFile(output, &out, &error)) << error;
  for (const char* line : {"ChunkLayout", "frame 490 x 348", "id 1045", "page 0 (welcome)", "sideImage 1",
                           "image 1 at 8: 94 x 225, 24 bits", "title: \"Dumped\"", "0: 800 x 600",
                           "(7, 0) \"Dumped Install Program\"", "(8, 1) \"&Next >\"", "name \"readme.txt\"",
                           "flags OsAll\n", "menuShortcutName \"Read me.lnk\"", "L0 10",
                           "volume 1:", "default install directory \"#Program Files#\\\\Dumped\""})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

  // A truncated file is reported, not trusted.
  Bytes file = ReadFile(output);
  file.resize(file.size() - 3);
  dir.Write("cut.exe", file);
  out.clear();
  EXPECT_FALSE(DumpSetupFile(dir.path + "/cut.exe", &out, &error));
  EXPECT_NE(out.find("ChunkFileList"), std::string::npos) << "the chunk table is shown all the same";
  EXPECT_NE(out.find("loader refuses"), std::string::npos) << out;
}

// A signed setup file: what follows the data stream is named for what it is, and is not counted
// as data.
TEST(BuilderPackage, DumpTellsBytesAfterTheDataStreamFromData) {
  ScratchDir dir;
  // A stub of PE headers alone (PE32, 16 directories), 0x200 bytes.
  Bytes stub(0x200, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[0x3C] = 0x80;
  memcpy(&stub[0x80], "PE\0\0", 4);
  stub[0x80 + 20] = 224;
  stub[0x98] = 0x0B;
  stub[0x99] = 0x01;
  stub[0x98 + 92] = 16;
  const size_t entry = 0x98 + 96 + 4 * 8;
  json manifest = {{"product", "Signed"}, {"backgrounds", json::array()}, {"files", {{{"text", "x"}, {"name", "x.txt"}}}}};
  std::string error, out, output = dir.path + "/setup.exe";
  ASSERT_TRUE(BuildSetupFile(manifest, dir.path, dir.Write("stub.exe", stub), output, &error)) << error;
  ASSERT_TRUE(DumpSetupFile(output, &out, &error)) << error;
  size_t l0 = out.find("  L0 ");
  ASSERT_NE(l0, std::string::npos) << out;
  const std::string dataLine = out.substr(l0, out.find('\n', l0) - l0 + 1);
  Bytes file = ReadFile(output);
  uint32_t unsignedSize = (uint32_t)file.size(), table = (unsigned)(unsignedSize + 7) & ~7u;
  struct Case {
    const char* label;
    bool entrySet;
    const char* expected;
  } cases[] = {
      {"signed", true, "after the data stream: 1000 bytes that are not package data (%u bytes of padding, then a "
                       "certificate table of %u bytes at offset %u: the file is signed)"},
      {"bytes without a table", false, "after the data stream: 1000 bytes that are not package data\n"},
  };
  for (const Case& c : cases) {
    Bytes appended = file;
    appended.resize(unsignedSize + 1000, 0x30);
    uint32_t tableSize = unsignedSize + 1000 - table;
    if (c.entrySet) {
      memcpy(&appended[entry], &table, 4);
      memcpy(&appended[entry + 4], &tableSize, 4);
    }
    std::string path = dir.Write("signed.exe", appended);
    out.clear();
    ASSERT_TRUE(DumpSetupFile(path, &out, &error)) << c.label << error;
    char expected[300];
    snprintf(expected, sizeof expected, c.expected, table - unsignedSize, tableSize, table);
    EXPECT_NE(out.find(expected), std::string::npos) << c.label << "\n" << out;
    EXPECT_NE(out.find(dataLine), std::string::npos) << c.label << ": the data as without them\n" << out;
  }
}

TEST(BuilderPackage, CommandLineExitCodesAndMessages) {
  std::string builder = WindowsBuild() + "/../host/tools/builder/builder";
  if (access(builder.c_str(), X_OK) != 0) GTEST_SKIP() << "no builder program at " << builder;
  ScratchDir dir;
  dir.Write("good.json",
            R"({"product": "CLI", "backgrounds": [], "files": [{"text": "x", "name": "x.txt"}]})");
  dir.Write("bad.json", R"({"product": "CLI", "files": [{"text": "x", "name": "x.txt", "method": "lzma"}]})");
  dir.Write("broken.json", R"({"product": )");
  // Runs the builder and gives its exit code; its standard error goes to dir/err.
  auto run = [&](const std::string& arguments) {
    int status = system(
        ("'" + builder + "' " + arguments + " >'" + dir.path + "/out' 2>'" + dir.path + "/err'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto stderrText = [&] {
    Bytes bytes = ReadFile(dir.path + "/err");
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string setup = dir.path + "/setup.exe";
  EXPECT_EQ(run("build '" + dir.path + "/bad.json' -o '" + setup + "'"), 1);
  EXPECT_NE(stderrText().find("files[0].method"), std::string::npos) << stderrText();
  EXPECT_NE(access(setup.c_str(), F_OK), 0);
  EXPECT_EQ(run("build '" + dir.path + "/broken.json' -o '" + setup + "'"), 1);
  EXPECT_NE(stderrText().find("broken.json"), std::string::npos) << stderrText();
  EXPECT_EQ(run("build '" + dir.path + "/absent.json' -o '" + setup + "'"), 1);
  EXPECT_EQ(run("build '" + dir.path + "/good.json' -o '" + setup + "'"), 0) << stderrText();
  EXPECT_EQ(run("dump '" + setup + "'"), 0) << stderrText();
  EXPECT_EQ(run("uninstall-data '" + setup + "'"), 1) << "a setup file holds no uninstall data";
  EXPECT_NE(stderrText().find("end marker"), std::string::npos) << stderrText();
  EXPECT_EQ(run("frobnicate"), 2);
}
