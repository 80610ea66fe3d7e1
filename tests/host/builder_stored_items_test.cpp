// Data that its method does not shrink goes into the package in zlib's stored form, unless the
// manifest forces the method. Every package is read back by the installer's own loader and
// stream layer, across data-stream volumes.
#include <cstring>

#include "common/checksum.h"
#include "tests/host/package_test_support.h"
#include "tools/builder/builder.h"

using nlohmann::json;

namespace {

// Bytes that neither method shrinks: the top byte of each step (the lower bytes of this generator
// repeat with short periods, which bzip2 finds).
Bytes Noise(size_t count, uint32_t seed) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = (uint8_t)(seed >> 24);
  }
  return out;
}

struct UnpackedEntry {
  Bytes item;  // [method][stream] as it lies in the data stream
  Bytes data;  // what the stream layer wrote
  uint32_t checksum = 0;
  int result = -1;
};

class BuilderStoredItems : public PackageTest {
 protected:
  // Builds the manifest into setup.exe (and its volumes) in the test's folder and loads it.
  bool BuildAndLoad(const json& manifest) {
    std::string error;
    if (!BuildSetupFile(manifest, folder_, "", PathOf("setup.exe"), &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    SetSource(PathOf("setup.exe"));
    FreePackage();
    return LoadPackage();
  }

  // The fixed fields of the loaded file list's records, in order.
  std::vector<FileEntry> Entries() const {
    const uint8_t* list = g_package.languages[0].fileList;
    uint32_t count;
    memcpy(&count, list, 4);
    std::vector<FileEntry> entries(count);
    uint32_t at = 4;
    for (FileEntry& e : entries) {
      memcpy(&e, list + at, sizeof e);
      at += e.recordSize;
    }
    return entries;
  }

  // The entry's item read raw, then unpacked to a file through the stream layer.
  UnpackedEntry Unpack(const FileEntry& e) {
    UnpackedEntry out;
    EXPECT_TRUE(OpenDataStream());
    EXPECT_EQ(SeekToEntryData(e.dataOffset), SeekDone);
    out.item.resize(e.storedLength);
    EXPECT_EQ(ReadStream(&g_stream.data.handle, out.item.data(), e.storedLength), 0);
    EXPECT_EQ(SeekToEntryData(e.dataOffset), SeekDone);
    FileHandle file = CreateNewFile(PathOf("out").c_str());
    out.result = UnpackToFile(file, &g_stream.data.handle, e.storedLength, nullptr, &out.checksum);
    CloseFile(file);
    CloseDataStream();
    out.data = ReadBytes(PathOf("out"));
    return out;
  }
};

// zlib's stored form: method 1, the header of level 0, a first block of type 0, and the data
// itself right after the block's LEN and NLEN.
bool InStoredForm(const Bytes& item, const Bytes& data) {
  size_t firstBlock = std::min(data.size(), (size_t)65535);
  return item.size() >= 8 + firstBlock && item[0] == MethodZlib && item[1] == 0x78 && item[2] == 0x01 &&
         (item[3] & 6) == 0 && std::equal(data.begin(), data.begin() + firstBlock, item.begin() + 8);
}

TEST_F(BuilderStoredItems, WhatTheMethodDoesNotShrinkIsStoredAndUnpacksToItsBytes) {
  const Bytes noise = Noise(150000, 3);  // three stored blocks, across volumes
  const Bytes text = SampleData(60000, 4);
  WriteBytes(PathOf("noise.bin"), noise);
  WriteBytes(PathOf("text.txt"), text);
  WriteBytes(PathOf("empty.txt"), {});
  WriteBytes(PathOf("uninstaller.bin"), Noise(20000, 5));
  const struct {
    const char* method;
    bool emptyStored;  // zlib's own stream of nothing is 8 bytes, the stored form 11, bzip2's 14
  } cases[] = {{"zlib", false}, {"bzip2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    uint8_t method = std::string(c.method) == "zlib" ? MethodZlib : MethodBzip2;
    json manifest = {{"product", "Stored"},
                     {"backgrounds", json::array()},
                     {"method", c.method},
                     {"volumeSize", 40000},
                     {"uninstallerImage", "uninstaller.bin"},
                     {"files",
                      {{{"source", "noise.bin"}},
                       {{"source", "text.txt"}},
                       {{"source", "empty.txt"}},
                       {{"source", "noise.bin"}, {"name", "forced.bin"}, {"method", c.method}},
                       {{"directory", "logs"}}}}};
    ASSERT_TRUE(BuildAndLoad(manifest));
    std::vector<FileEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 5u);
    const struct {
      const Bytes& data;
      bool stored;
    } expected[] = {{noise, true}, {text, false}, {Bytes(), c.emptyStored}, {noise, false}};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      UnpackedEntry got = Unpack(entries[i]);
      EXPECT_EQ(got.result, StreamOk);
      EXPECT_EQ(got.data, expected[i].data);
      EXPECT_EQ(entries[i].size, expected[i].data.size());
      EXPECT_EQ(got.checksum, entries[i].checksum);
      EXPECT_EQ(got.checksum, RollingChecksum(0, expected[i].data.data(), expected[i].data.size()));
      EXPECT_EQ(InStoredForm(got.item, expected[i].data), expected[i].stored);
      if (!expected[i].stored) EXPECT_EQ(got.item[0], method);
    }
    EXPECT_EQ(Bytes(g_package.uninstallerImage, g_package.uninstallerImage + g_package.uninstallerImageSize),
              ReadBytes(PathOf("uninstaller.bin")));

    // The dump names each entry's method and the packing of each chunk; the same manifest gives
    // the same bytes.
    std::string dump, error;
    ASSERT_TRUE(DumpSetupFile(PathOf("setup.exe"), &dump, &error)) << error;
    std::string methods;
    const std::string line = "\n        method ";
    for (size_t at = dump.find(line); at != std::string::npos; at = dump.find(line, at + 1))
      methods += dump.substr(at + line.size(), dump.find('\n', at + 1) - at - line.size()) + "; ";
    // zlib left to itself stores the blocks it cannot shrink too (under its own level-9 header),
    // so the forced zlib entry is shown as stored blocks as well.
    std::string forced = method == MethodZlib ? "zlib, stored" : "bzip2";
    EXPECT_EQ(methods, std::string("zlib, stored; ") + c.method + "; " + (c.emptyStored ? "zlib, stored" : "zlib") +
                           "; " + forced + "; ")
        << dump;
    EXPECT_NE(dump.find("ChunkUninstallerImage  kind 1  size 20016  unpacked 20000  zlib, stored\n"),
              std::string::npos)
        << dump;
    Bytes first = ReadBytes(PathOf("setup.exe")), firstVolume = ReadBytes(PathOf("setup.D01"));
    ASSERT_TRUE(BuildAndLoad(manifest));
    EXPECT_EQ(ReadBytes(PathOf("setup.exe")), first);
    EXPECT_EQ(ReadBytes(PathOf("setup.D01")), firstVolume);
  }
}

// A method named for a chunk is kept as it stands, also where storing would be smaller.
TEST_F(BuilderStoredItems, ChunkMethodsNamedInTheManifestAreKept) {
  Bytes image = Noise(20000, 6);
  WriteBytes(PathOf("uninstaller.bin"), image);
  for (const char* method : {"zlib", "bzip2"}) {
    SCOPED_TRACE(method);
    json manifest = {{"product", "Forced"},
                     {"backgrounds", json::array()},
                     {"uninstallerImage", "uninstaller.bin"},
                     {"chunkMethods", {{"uninstallerImage", method}}}};
    ASSERT_TRUE(BuildAndLoad(manifest));
    EXPECT_EQ(Bytes(g_package.uninstallerImage, g_package.uninstallerImage + g_package.uninstallerImageSize),
              image);
    Bytes file = ReadBytes(PathOf("setup.exe"));
    size_t at = PackageSearchStart + PackageMagicSize;
    ChunkHeader header = {};
    while (at + sizeof header <= file.size()) {
      memcpy(&header, &file[at], sizeof header);
      if (header.id == ChunkUninstallerImage) break;
      at += sizeof header + header.size;
    }
    ASSERT_EQ(header.id, ChunkUninstallerImage);
    const uint8_t* payload = &file[at + sizeof header];
    EXPECT_EQ(payload[4], std::string(method) == "zlib" ? MethodZlib : MethodBzip2);
    if (std::string(method) == "zlib") EXPECT_EQ(payload[5 + 1], 0xDA) << "level 9, not the stored form";
  }
}

// The method that the dump shows for the first chunk of that name ("zlib", "bzip2", ...).
std::string ChunkMethodInDump(const std::string& dump, const std::string& chunk) {
  size_t at = dump.find(chunk + " ");
  if (at == std::string::npos) return "(no " + chunk + ")";
  size_t end = dump.find('\n', at);
  size_t unpacked = dump.find("unpacked ", at);
  if (unpacked == std::string::npos || unpacked > end) return "(not compressed)";
  size_t method = dump.find("  ", unpacked) + 2;
  return dump.substr(method, end - method);
}

// The images are unpacked at every start, so they default to zlib, which decodes them faster,
// unless bzip2 makes one smaller by more than an eighth; a method the manifest names is kept.
TEST_F(BuilderStoredItems, ImagesDefaultToZlibUnlessBzip2SavesAnEighth) {
  // Rows that repeat beyond zlib's 32 KiB window: bzip2's block sees the repeats, zlib cannot.
  Bytes repeating = GeneratedBmpFile(200, 200, 1);
  const size_t pixels = repeating.size() - 120000;
  Bytes noise = Noise(40000, 7);
  for (size_t i = 0; i < 120000; ++i) repeating[pixels + i] = noise[i % noise.size()];
  WriteBytes(PathOf("repeating.bmp"), repeating);
  const struct {
    const char* name;
    json backgrounds;
    json chunkMethods;
    const char* background;
    const char* pageImages;
  } cases[] = {
      {"generated images", nullptr, json::object(), "zlib", "zlib"},
      {"repeating rows", {{{"file", "repeating.bmp"}}}, json::object(), "bzip2", "zlib"},
      {"named methods", nullptr, {{"background", "bzip2"}, {"pageImages", "bzip2"}}, "bzip2", "bzip2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json manifest = {{"product", "Images"}, {"chunkMethods", c.chunkMethods}};
    if (!c.backgrounds.is_null()) manifest["backgrounds"] = c.backgrounds;
    ASSERT_TRUE(BuildAndLoad(manifest));
    ASSERT_NE(g_package.background, nullptr);
    EXPECT_EQ(Bytes((uint8_t*)g_package.background, (uint8_t*)g_package.background + g_package.backgroundSize),
              c.backgrounds.is_null() ? GeneratedBmpFile(800, 600, 7) : repeating);
    std::string dump, error;
    ASSERT_TRUE(DumpSetupFile(PathOf("setup.exe"), &dump, &error)) << error;
    EXPECT_EQ(ChunkMethodInDump(dump, "ChunkBackground"), c.background) << dump;
    EXPECT_EQ(ChunkMethodInDump(dump, "ChunkPageImages"), c.pageImages) << dump;
  }
}

}  // namespace
