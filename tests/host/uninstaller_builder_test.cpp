// What the builder gives the uninstaller: its image as chunk 5183 (by default from the build
// tree of the stub), and in every language set's uninstall block a product chunk with the set's
// display name, remembered-folder settings and the uninstaller's texts.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/builder/builder.h"
#include "uninstaller/uninstall_data.h"
#include "uninstaller/uninstaller_texts.h"

using nlohmann::json;

namespace {

struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/uninstaller_builder_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Scratch() { system(("rm -rf '" + path + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& content) const {
    std::string full = path + "/" + name;
    system(("mkdir -p '" + full.substr(0, full.find_last_of('/')) + "'").c_str());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
};

struct Chunk {
  uint16_t id, kind;
  Bytes payload;
};

// The chunks of a package (from the signature on) or of an uninstall block.
std::vector<Chunk> Chunks(const Bytes& bytes, size_t at) {
  std::vector<Chunk> chunks;
  while (at + 8 <= bytes.size()) {
    Chunk c;
    c.id = (uint16_t)(bytes[at] | bytes[at + 1] << 8);
    c.kind = (uint16_t)(bytes[at + 2] | bytes[at + 3] << 8);
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | (uint32_t)bytes[at + 7] << 24;
    if (c.id == ChunkDataStream || size > bytes.size() - at - 8) break;
    c.payload.assign(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
    chunks.push_back(c);
    at += 8 + size;
  }
  return chunks;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Str(CountedText t) { return std::string(t.text, t.length); }

}  // namespace

TEST(UninstallerBuilder, TheImageComesFromTheStubsBuildTreeUnlessTheManifestNamesOne) {
  Scratch dir;
  std::string stub = dir.Write("win/run/setup.exe", std::string(2000, 'S'));
  dir.Write("win/uninstaller/uninstall.exe", std::string(3000, 'U'));
  std::string bareStub = dir.Write("bare/run/setup.exe", std::string(2000, 'S'));  // a tree without one
  std::string other = dir.Write("other.exe", std::string(1234, 'O'));
  const struct {
    const char* label;
    const std::string& stub;
    json image;  // null: the field is left out
    bool explicitNull;
    uint32_t size;  // of chunk 5183's record, 0: no chunk
    bool warned;    // that the package carries no uninstaller
  } cases[] = {
      {"default", stub, nullptr, false, 3000, false},
      {"named", stub, other, false, 1234, false},
      {"none asked for", stub, nullptr, true, 0, false},
      {"default missing from the stub's tree", bareStub, nullptr, false, 0, true},
      {"none asked for, none in the tree", bareStub, nullptr, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json manifest = {{"product", "Image"}, {"backgrounds", json::array()}, {"chunkMethods", {{"uninstallerImage", "stored"}}}};
    if (!c.image.is_null() || c.explicitNull) manifest["uninstallerImage"] = c.image;
    std::string error, output = dir.path + "/setup.exe";
    std::vector<std::string> warnings;
    ASSERT_TRUE(BuildSetupFile(manifest, dir.path, c.stub, output, &error, &warnings)) << error;
    Bytes file = ReadAll(output);
    uint32_t size = 0;
    for (const Chunk& chunk : Chunks(file, 2000 + 6))
      if (chunk.id == ChunkUninstallerImage) size = (uint32_t)chunk.payload.size();
    EXPECT_EQ(size, c.size);
    ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
    if (c.warned)
      EXPECT_NE(warnings[0].find("bare/uninstaller/uninstall.exe\" does not exist"), std::string::npos) << warnings[0];
  }
}

TEST(UninstallerBuilder, EveryLanguageSetsBlockCarriesItsProduct) {
  Scratch dir;
  json manifest = {
      {"product", "Texts"},
      {"backgrounds", json::array()},
      {"chunkMethods", {{"uninstallBlock", "stored"}}},
      {"languages",
       {{{"settings",
          {{"flags", {"RememberDirInRegistry", "RememberDirInIni"}},
           {"dirRegRoot", "HKEY_LOCAL_MACHINE+HKEY_CURRENT_USER"},
           {"dirRegKey", "Software\\Texts"},
           {"dirRegValue", "Machine\\User"},
           {"dirIniFile", "texts.ini"},
           {"dirIniSection", "Texts"},
           {"dirIniKey", "Dir"}}},
         {"uninstallBlock", {{{"id", 4666}, {"hex", "01"}}}}},
        {{"settings", {{"displayName", "Textes"}}},
         {"uninstallerTexts", {{"confirm", "Supprimer %s ?"}, {"caption", "Désinstaller %s"}}}}}}};
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, dir.path, &built, &error)) << error;
  std::vector<UninstallProduct> products;
  std::vector<std::vector<uint16_t>> blockIds;
  for (const Chunk& chunk : Chunks(built.package, 6)) {
    if (chunk.id != ChunkUninstallBlock) continue;
    blockIds.emplace_back();
    for (const Chunk& inner : Chunks(chunk.payload, 0)) {
      blockIds.back().push_back(inner.id);
      if (inner.id != UninstallProductChunk) continue;
      static Bytes kept[2];
      kept[products.size()] = inner.payload;
      UninstallProduct product = {};
      ASSERT_TRUE(ReadUninstallProduct(kept[products.size()].data(), (uint32_t)inner.payload.size(), &product));
      products.push_back(product);
    }
  }
  ASSERT_EQ(products.size(), 2u);
  // The second set shares the first set's chunks and brings its own product.
  EXPECT_EQ(blockIds[0], (std::vector<uint16_t>{4666, UninstallProductChunk}));
  EXPECT_EQ(blockIds[1], blockIds[0]);
  EXPECT_EQ(products[0].version, UninstallProductVersion);
  EXPECT_EQ(Str(products[0].displayName), "Texts");
  EXPECT_EQ(products[0].settingsFlags, SettingsFlags::RememberDirInRegistry | SettingsFlags::RememberDirInIni);
  EXPECT_EQ(products[0].dirRegRoot, (uint32_t)RootMachineThenUser);
  EXPECT_EQ(Str(products[0].dirRegValue), "Machine\\User");
  EXPECT_EQ(Str(products[0].dirIniFile), "texts.ini");
  EXPECT_EQ(Str(products[0].dirIniKey), "Dir");
  ASSERT_EQ(products[0].textCount, (uint32_t)UninstallerTextCount);
  for (uint32_t i = 0; i < UninstallerTextCount; ++i)
    EXPECT_EQ(Str(ProductText(products[0], i)), DefaultUninstallerTexts[i]) << i;
  EXPECT_EQ(Str(products[1].displayName), "Textes");
  EXPECT_EQ(Str(ProductText(products[1], TextConfirm)), "Supprimer %s ?");
  EXPECT_EQ(Str(ProductText(products[1], TextCaption)), "Désinstaller %s");
  EXPECT_EQ(Str(ProductText(products[1], TextRemoved)), DefaultUninstallerTexts[TextRemoved]);
}

TEST(UninstallerBuilder, ShortcutNamesAreLinks) {
  for (const char* name : {"A.lnk", "B.PIF", "Site.url"}) {
    json manifest = {{"product", "Links"},
                     {"backgrounds", json::array()},
                     {"files",
                      {{{"text", "a"}, {"name", "a.txt"}, {"menuShortcutName", name}, {"desktopShortcutName", name}}}}};
    BuiltPackage built;
    std::string error;
    EXPECT_TRUE(BuildPackage(manifest, ".", &built, &error)) << name << ": " << error;
  }
}

// The uninstaller passes over chunks of the lists' ids whose kind is not 0 as the vendor's.
TEST(UninstallerBuilder, KeepsVendorChunksOfTheListsIdsWithAnotherKind) {
  for (int id : {4661, 4662}) {
    json manifest = {{"product", "Kinds"},
                     {"backgrounds", json::array()},
                     {"uninstallBlock", {{{"id", id}, {"kind", 2}, {"hex", "01"}}}}};
    BuiltPackage built;
    std::string error;
    EXPECT_TRUE(BuildPackage(manifest, ".", &built, &error)) << id << ": " << error;
  }
}

TEST(UninstallerBuilder, RefusesWhatTheUninstallerCouldNotRead) {
  const struct {
    const char* label;
    json change;
    const char* error;
  } cases[] = {
      {"a product chunk of the vendor's", {{"uninstallBlock", {{{"id", 4670}, {"hex", "01"}}}}}, "uninstallBlock[0].id"},
      {"an uninstaller path chunk of the vendor's", {{"uninstallBlock", {{{"id", 4666}}, {{"id", 4671}, {"hex", "01"}}}}},
       "uninstallBlock[1].id"},
      {"a file list of the vendor's", {{"uninstallBlock", {{{"id", 4661}, {"hex", "00000000"}}}}},
       "uninstallBlock[0].id: chunk 4661"},
      {"a shortcut list of the vendor's", {{"uninstallBlock", {{{"id", 4662}, {"hex", "00000000"}}}}},
       "uninstallBlock[0].id: chunk 4662"},
      {"an unknown text", {{"uninstallerTexts", {{"farewell", "Bye"}}}}, "uninstallerTexts.farewell"},
      {"too many texts", {{"uninstallerTexts", json::array({"1", "2", "3", "4", "5", "6", "7", "8", "9"})}},
       "uninstallerTexts"},
      {"an uninstaller entry whose data looks like uninstall data",
       {{"files", {{{"uninstaller", true}, {"name", "u.exe"}, {"text", std::string("ab\x35\x12\0\0cd", 8)}}}}},
       "files[0]"},
      {"a menu shortcut that is no link", {{"files", {{{"text", "a"}, {"name", "a.txt"}, {"menuShortcutName", "A"}}}}},
       "files[0].menuShortcutName: \"A\" is no link's name"},
      {"a desktop shortcut that is no link",
       {{"files", {{{"text", "a"}, {"name", "a.txt"}, {"desktopShortcutName", "A.lnk.exe"}}}}},
       "files[0].desktopShortcutName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json manifest = {{"product", "Refused"}, {"backgrounds", json::array()}};
    manifest.update(c.change);
    BuiltPackage built;
    std::string error;
    EXPECT_FALSE(BuildPackage(manifest, ".", &built, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
