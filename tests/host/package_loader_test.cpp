// The loader on packages written by the builder, and on damaged packages made from the builder's
// pieces: every chunk kind read back, language sets and the preview record, the page sequence,
// the background choice, the signature search, truncated files and records that do not fit.
#include <string.h>

#include <string>
#include <vector>

#include "common/failure_reason.h"
#include "common/memory.h"
#include "common/seams.h"
#include "package/background_choice.h"
#include "package/messages.h"
#include "state/wizard_hooks.h"
#include "tests/host/package_test_support.h"
#include "tools/builder/builder.h"

using nlohmann::json;

namespace {

std::vector<std::string> g_shown;  // the message boxes of the test, text then caption

int RecordMessage(void* owner, const char* text, const char* caption, unsigned type) {
  g_shown.push_back(text);
  return AnswerOk;
}

void PatchU32(Bytes* record, size_t at, uint32_t value) { memcpy(record->data() + at, &value, 4); }
void PatchU16(Bytes* record, size_t at, uint16_t value) { memcpy(record->data() + at, &value, 2); }
uint32_t U32At(const Bytes& record, size_t at) {
  uint32_t value;
  memcpy(&value, record.data() + at, 4);
  return value;
}

Bytes Compressed(uint16_t id, const Bytes& record, uint8_t method = MethodZlib) {
  Bytes chunk;
  AppendCompressedChunk(&chunk, id, record, method);
  return chunk;
}
Bytes Stored(uint16_t id, const Bytes& record) {
  Bytes chunk;
  AppendStoredChunk(&chunk, id, record);
  return chunk;
}

// Signature, the chunks in order, and a data stream holding data.
Bytes PackageOf(const std::vector<Bytes>& chunks, const Bytes& data = TextBytes("data")) {
  Bytes package;
  AppendSignature(&package);
  for (const Bytes& chunk : chunks) package.insert(package.end(), chunk.begin(), chunk.end());
  AppendDataStreamChunk(&package, data);
  return package;
}

class LoaderTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    saved_ = g_seams;
    g_seams.messageBox = RecordMessage;
    g_shown.clear();
  }
  void TearDown() override {
    g_seams = saved_;
    PackageTest::TearDown();
  }
  // The package after an image of imageSize bytes, as the source path.
  void WriteSetup(const Bytes& package, size_t imageSize = 1020) {
    Bytes file(imageSize, 'I');
    file.insert(file.end(), package.begin(), package.end());
    WriteBytes(PathOf("setup.exe"), file);
    SetSource(PathOf("setup.exe"));
  }
  bool Load(const Bytes& package) {
    WriteSetup(package);
    return LoadPackage();
  }
  Bytes Build(const json& manifest) {
    BuiltPackage built;
    std::string error;
    EXPECT_TRUE(BuildPackage(manifest, folder_, &built, &error)) << error;
    return built.package;
  }
  Seams saved_;
};

// A small package: no page images and no backgrounds, one file.
json SmallManifest() {
  return {{"product", "Small"},
          {"pageImages", nullptr},
          {"backgrounds", json::array()},
          {"files", {{{"text", "some file data"}, {"name", "a.txt"}}}}};
}

std::vector<std::string> FileNames() {
  std::vector<std::string> names;
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; i < g_language.fileCount; ++i, entry = NextFileEntry(entry))
    names.push_back((const char*)entry + sizeof(FileEntry));
  return names;
}

TEST_F(LoaderTest, EveryChunkKindReadsBackInEveryPayloadForm) {
  WriteBytes(PathOf("uninstall.exe"), TextBytes("MZ the uninstaller"));
  for (const char* method : {"zlib", "bzip2", "stored"}) {
    json chunkMethods;
    for (const char* chunk : {"layout", "pageImages", "title", "windowSettings", "resolutions", "background",
                              "settings", "uninstallBlock", "fileList", "uninstallerImage"})
      chunkMethods[chunk] = method;
    json manifest = {
        {"product", "Round"},
        {"title", "Round Trip"},
        {"chunkMethods", chunkMethods},
        {"backgrounds", {{{"width", 64}, {"height", 48}}, {{"width", 1024}, {"height", 768}}}},
        {"uninstallerImage", "uninstall.exe"},
        {"settings", {{"defaultDirectory", "C:\\Round"}}},
        {"layout", {{"pages", {{"progress", {{"pageColour", 0x123456}, {"sideWidth", 120}}}}}}},
        {"files", {{{"text", "one"}, {"name", "a.txt"}}, {{"text", "two"}, {"name", "b\\c.txt"}}}},
        {"uninstallBlock", {{{"id", 4666}, {"hex", "01 02 03"}}}}};
    Bytes package = Build(manifest);
    ASSERT_TRUE(Load(package)) << method;

    ASSERT_NE(g_package.layout, nullptr);
    EXPECT_EQ(+g_package.layout->frameWidth, 490);
    for (int kind = 0; kind <= PageEnd; ++kind) EXPECT_NE(g_package.pageTemplates[kind], nullptr) << kind;
    EXPECT_EQ(g_package.pageTemplates[PageClosing], ClosingPageTemplate());
    EXPECT_EQ(+g_package.pageTemplates[PageProgress]->pageColour, 0x123456u);
    EXPECT_EQ(+g_package.pageTemplates[PageProgress]->sideWidth, 120);
    EXPECT_EQ(+ClosingPageTemplate()->bodyControlCount, 1);
    ASSERT_NE(g_package.pageImages, nullptr);
    EXPECT_EQ(+g_package.pageImages->count, 1u);
    ASSERT_NE(g_package.background, nullptr);  // the exact match of the two
    EXPECT_EQ(+g_package.background->info.biWidth, 1024);
    EXPECT_STREQ(g_package.title, "Round Trip");
    ASSERT_NE(g_package.windowSettings, nullptr);
    EXPECT_STREQ(g_package.windowSettings->font.faceName, "Arial");
    ASSERT_EQ(g_package.uninstallerImageSize, 18u);
    EXPECT_EQ(memcmp(g_package.uninstallerImage, "MZ the uninstaller", 18), 0);

    EXPECT_EQ(g_package.languageCount, 1);
    EXPECT_EQ(g_language.index, 0);
    EXPECT_STREQ(GetText(SectionMessages, 0), "Round Install Program");
    EXPECT_STREQ(GetText(SectionMessages, 31), "This file contains invalid data.");
    EXPECT_STREQ(SettingsText(TextDisplayName), "Round");
    EXPECT_STREQ(g_run.installDirectory, "C:\\Round");  // the host does not expand macros
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.txt", "b\\c.txt"}));
    const LanguageSet& set = g_package.languages[0];
    ASSERT_NE(set.uninstallBlock, nullptr);
    EXPECT_GT(set.uninstallBlockSize, 8u);

    EXPECT_EQ(g_package.dataStreamOrigin + 4 + g_package.dataStreamLength, 1020 + package.size());
    EXPECT_FALSE(g_package.previewMode);
    EXPECT_EQ(g_package.previewPage, NoPreviewPage);
    EXPECT_TRUE(g_shown.empty());
  }
}

TEST_F(LoaderTest, LanguageSetsAndThePreviewRecord) {
  json manifest = SmallManifest();
  manifest.erase("files");
  manifest["languages"] = {
      {{"settings", {{"defaultDirectory", "C:\\First"}}}, {"files", {{{"text", "1"}, {"name", "one.txt"}}}}},
      {{"settings", {{"defaultDirectory", "#parent#"}}},
       {"texts", {{"messages", {{"0", "Zweite"}}}}},
       {"files", {{{"text", "2"}, {"name", "two.txt"}}, {{"text", "3"}, {"name", "three.txt"}}}}}};
  ASSERT_TRUE(Load(Build(manifest)));
  EXPECT_EQ(g_package.languageCount, 2);
  EXPECT_EQ(g_language.index, 0);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"one.txt"});
  // "#parent#" keeps the directory of the set before it.
  EXPECT_STREQ(g_package.languages[1].defaultDirectory, "C:\\First");

  // Each set keeps the directory chosen while it was current.
  snprintf(g_run.installDirectory, PathCapacity, "D:\\Chosen");
  SelectLanguage(1);
  EXPECT_STREQ(GetText(SectionMessages, 0), "Zweite");
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"two.txt", "three.txt"}));
  EXPECT_STREQ(g_run.installDirectory, "C:\\First");
  SelectLanguage(7);  // no such set: the first one
  EXPECT_EQ(g_language.index, 0);
  EXPECT_STREQ(g_run.installDirectory, "D:\\Chosen");

  for (int language : {1, 9}) {
    manifest["preview"] = {{"page", 3}, {"language", language}};
    ASSERT_TRUE(Load(Build(manifest))) << language;
    EXPECT_TRUE(g_package.previewMode);
    EXPECT_EQ(g_package.previewPage, 3);
    EXPECT_EQ(g_language.index, language == 1 ? 1 : 0);
  }
}

TEST_F(LoaderTest, PageSequenceGetsTheClosingPage) {
  struct Case {
    std::vector<int> pages;
    std::vector<uint8_t> loaded;  // the 12 bytes after loading
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 10, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0, 6}, {0, 6, 10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0, 1, 2, 3, 4, 5, 6, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 10, 0xFF}},
      // Eleven kinds: no 0xFF among the first eleven bytes, so nothing is appended.
      {{0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 0xFF}},
  };
  for (const Case& c : cases) {
    json manifest = SmallManifest();
    manifest["pages"] = c.pages;
    ASSERT_TRUE(Load(Build(manifest)));
    const uint8_t* sequence = g_language.set->settings->pageSequence;
    EXPECT_EQ(std::vector<uint8_t>(sequence, sequence + 12), c.loaded) << c.pages.size();
  }
}

TEST(BackgroundChoice, TheScreenPicksTheEntry) {
  struct Case {
    std::vector<Resolution> list;
    int chosen;
  } cases[] = {
      {{{800, 600}, {1280, 1024}, {1024, 768}}, 2},  // the exact match
      {{{800, 600}, {1600, 1200}, {1280, 1024}}, 2},  // the smallest large one
      {{{640, 480}, {800, 600}}, 1},                  // the largest small one
      {{{1280, 720}, {1024, 600}}, 1},                // as wide as the screen counts as large
      {{{1280, 1024}, {1280, 1024}}, 0},              // ties keep the earlier entry
      {{}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseBackgroundEntry(c.list.data(), (int32_t)c.list.size(), 1024, 768), c.chosen)
        << c.list.size();
}

TEST_F(LoaderTest, OnlyTheChosenBackgroundIsLoaded) {
  json manifest = SmallManifest();
  manifest["backgrounds"] = {{{"width", 64}, {"height", 48}}, {{"width", 80}, {"height", 60}}};
  ASSERT_TRUE(Load(Build(manifest)));
  ASSERT_NE(g_package.background, nullptr);
  EXPECT_EQ(+g_package.background->info.biWidth, 80);
  EXPECT_EQ(g_package.backgroundSize, 14 + 40 + 80 * 3 * 60u);

  // An empty list, a list with a negative count, and bitmaps before the list: no background.
  Bytes settings = EncodeSettingsRecord(SettingsFields{});
  Bytes bitmap = GeneratedBmpFile(8, 8, 1);
  Bytes emptyList, negativeList;
  PutU32(&emptyList, 0);
  PutU32(&negativeList, (uint32_t)-1);
  PutU32(&negativeList, 8);
  PutU32(&negativeList, 8);
  Bytes oneEntry;
  for (uint32_t v : {1u, 8u, 8u}) PutU32(&oneEntry, v);
  for (const std::vector<Bytes>& chunks : {
           std::vector<Bytes>{Compressed(ChunkResolutions, emptyList), Compressed(ChunkBackground, bitmap)},
           std::vector<Bytes>{Compressed(ChunkResolutions, negativeList), Compressed(ChunkBackground, bitmap)},
           std::vector<Bytes>{Compressed(ChunkBackground, bitmap), Compressed(ChunkResolutions, oneEntry)}}) {
    std::vector<Bytes> all = chunks;
    all.push_back(Compressed(ChunkSettings, settings));
    ASSERT_TRUE(Load(PackageOf(all)));
    EXPECT_EQ(g_package.background, nullptr);
  }
  // A continuation run reads no images at all.
  Bytes package = Build(manifest);
  ASSERT_TRUE(Load(package));
  package.resize(g_package.dataStreamOrigin + 4 - 1020);  // the copy ends right after L0
  g_run.continuationLanguage = 1;
  ASSERT_TRUE(Load(package));
  EXPECT_EQ(g_package.background, nullptr);
  EXPECT_EQ(g_package.pageImages, nullptr);
  EXPECT_NE(g_package.layout, nullptr);
}

TEST_F(LoaderTest, ZeroSizeAndUnknownChunksAreSkipped) {
  Bytes package = Build(SmallManifest());
  Bytes skipped;
  for (uint16_t id = ChunkLayout; id <= ChunkUninstallBlock; ++id) AppendChunkHeader(&skipped, id, 1, 0);
  AppendStoredChunk(&skipped, 4242, TextBytes("not ours"));
  package.insert(package.begin() + PackageMagicSize, skipped.begin(), skipped.end());
  ASSERT_TRUE(Load(package));
  EXPECT_NE(g_package.layout, nullptr);  // the real layout chunk still follows
  EXPECT_EQ(g_package.languageCount, 1);
}

TEST_F(LoaderTest, TheSignatureIsSearchedFrom1020To200000) {
  struct Case {
    size_t at;  // where the signature starts
    bool found;
  } cases[] = {{1019, false}, {1020, true}, {5000, true}, {199994, true}, {199995, false}};
  Bytes signature;
  AppendSignature(&signature);
  for (const Case& c : cases) {
    Bytes file(210000, 0);
    memcpy(&file[c.at], signature.data(), signature.size());
    WriteBytes(PathOf("head"), file);
    FileHandle handle = OpenForReading(PathOf("head").c_str());
    EXPECT_EQ(FindPackageStart(handle), c.found ? c.at + 6 : 0u) << c.at;
    CloseFile(handle);
  }
  // The first occurrence counts; a file too short for the head read has none.
  Bytes twice(3000, 0);
  for (size_t at : {1500, 2000}) memcpy(&twice[at], signature.data(), signature.size());
  WriteBytes(PathOf("twice"), twice);
  FileHandle handle = OpenForReading(PathOf("twice").c_str());
  EXPECT_EQ(FindPackageStart(handle), 1506u);
  CloseFile(handle);
  WriteBytes(PathOf("short"), Bytes(1000, 0));
  handle = OpenForReading(PathOf("short").c_str());
  EXPECT_EQ(FindPackageStart(handle), 0u);
  CloseFile(handle);

  Bytes package = Build(SmallManifest());
  WriteSetup(package, 1019);
  EXPECT_FALSE(LoadPackage());
  WriteSetup(package, 1020);
  EXPECT_TRUE(LoadPackage());
  SetSource(PathOf("missing.exe"));
  EXPECT_FALSE(LoadPackage());
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(LoaderTest, TruncatedPackages) {
  Bytes package = Build(SmallManifest());
  ASSERT_TRUE(Load(package));
  uint32_t lengthWord = g_package.dataStreamOrigin - 1020;  // in the package's bytes
  ASSERT_GT(package.size(), lengthWord + 4);
  for (size_t cut = 0; cut < package.size(); ++cut) {
    g_shown.clear();
    ASSERT_FALSE(Load(Bytes(package.begin(), package.begin() + cut))) << cut;
    // Cut in the chain (up to the data stream's length word): damaged, no message. Cut in the
    // data: an incomplete download, said so.
    if (cut < lengthWord + 4)
      ASSERT_TRUE(g_shown.empty()) << cut;
    else
      ASSERT_EQ(g_shown, std::vector<std::string>{"This file contains invalid data."}) << cut;
    ASSERT_NE(FailureReason()[0], '\0') << cut;
    ASSERT_EQ(g_package.languageCount, 0);  // nothing stays loaded
  }
  // The reason says how much of the data stream is missing.
  Load(Bytes(package.begin(), package.end() - 3));
  EXPECT_NE(std::string(FailureReason()).find("the data stream is shorter than it must be"), std::string::npos)
      << FailureReason();
  // An empty (7, 31) shows nothing.
  json manifest = SmallManifest();
  manifest["texts"] = {{"messages", {{"31", ""}}}};
  Bytes quiet = Build(manifest);
  g_shown.clear();
  EXPECT_FALSE(Load(Bytes(quiet.begin(), quiet.end() - 1)));
  EXPECT_TRUE(g_shown.empty());
  // A continuation run's copy must end right after L0.
  g_run.continuationLanguage = 1;
  EXPECT_FALSE(Load(package));
  EXPECT_EQ(g_shown.size(), 1u);
  EXPECT_TRUE(Load(Bytes(package.begin(), package.begin() + lengthWord + 4)));
}

// Signing appends padding and a certificate table to the setup file: the package, its data
// stream's length and a continuation copy cut after L0 are as without them.
TEST_F(LoaderTest, BytesAfterTheDataStreamAreNoPartOfThePackage) {
  Bytes package = Build(SmallManifest());
  ASSERT_TRUE(Load(package));
  uint32_t origin = g_package.dataStreamOrigin, length = g_package.dataStreamLength;
  Bytes signedPackage = package;
  signedPackage.insert(signedPackage.end(), 1503, 0x30);
  ASSERT_TRUE(Load(signedPackage)) << FailureReason();
  EXPECT_EQ(g_package.dataStreamOrigin, origin);
  EXPECT_EQ(g_package.dataStreamLength, length);
  EXPECT_EQ(g_stream.data.unread, length);
  g_run.continuationLanguage = 1;
  EXPECT_TRUE(Load(Bytes(signedPackage.begin(), signedPackage.begin() + (origin - 1020) + 4)));
}

// The pieces of a valid package; each damaged case changes one of them.
struct Pieces {
  Bytes layout = EncodeLayout(DefaultLayout());
  Bytes pageImages, background = GeneratedBmpFile(4, 3, 2), resolutions, title = TextBytes(std::string("T\0", 2));
  Bytes windowSettings, settings, fileList;
  Pieces() {
    PutU32(&pageImages, 1);
    PutU32(&pageImages, 8);
    Bytes bitmap = GeneratedPackedBitmap(4, 3, 1);
    pageImages.insert(pageImages.end(), bitmap.begin(), bitmap.end());
    for (uint32_t v : {1u, 4u, 3u}) PutU32(&resolutions, v);
    WindowSettings w = DefaultWindowSettings();
    windowSettings.assign((uint8_t*)&w, (uint8_t*)&w + sizeof w);
    SettingsFields fields;
    fields.displayName = "Damaged";
    fields.defaultDirectory = "C:\\D";
    fields.texts = DefaultTextTable("Damaged");
    settings = EncodeSettingsRecord(fields);
    FileEntryFields a, b;
    a.strings[0] = "a.txt";
    b.strings[0] = "b.txt";
    fileList = EncodeFileList({a, b});
  }
  std::vector<Bytes> Chunks() const {
    return {Compressed(ChunkLayout, layout),       Compressed(ChunkPageImages, pageImages, MethodBzip2),
            Compressed(ChunkTitle, title),         Compressed(ChunkWindowSettings, windowSettings),
            Compressed(ChunkResolutions, resolutions), Compressed(ChunkBackground, background),
            Compressed(ChunkSettings, settings),   Compressed(ChunkFileList, fileList)};
  }
};

TEST_F(LoaderTest, RecordsThatDoNotFitMakeThePackageDamaged) {
  Pieces valid;
  ASSERT_TRUE(Load(PackageOf(valid.Chunks())));
  ASSERT_NE(g_package.background, nullptr);
  ASSERT_EQ(FileNames(), (std::vector<std::string>{"a.txt", "b.txt"}));

  const uint32_t firstTemplate = U32At(valid.layout, offsetof(LayoutRecord, pageTemplateOffsets));
  const uint32_t messages = U32At(valid.settings, offsetof(SettingsRecord, textSectionOffsets) + 4 * 7);
  const uint32_t secondEntry = 4 + U32At(valid.fileList, 4);
  struct Case {
    const char* label;
    const char* reason;  // part of the failure reason it must give
    void (*damage)(Pieces& p, uint32_t firstTemplate, uint32_t messages, uint32_t secondEntry);
  } cases[] = {
      {"layout shorter than its fixed part", "chunk 5173 at offset 1026: the layout record is 169 bytes", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.layout.resize(169); }},
      {"page template past the record", "pageTemplateOffsets: a page template at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.layout, offsetof(LayoutRecord, pageTemplateOffsets) + 4, (uint32_t)p.layout.size() - 55);
       }},
      {"body controls past the record", "bodyControlOffset:",
       [](Pieces& p, uint32_t t, uint32_t, uint32_t) {
         PatchU16(&p.layout, t + offsetof(PageTemplate, bodyControlCount), 0xFFFF);
       }},
      {"header controls past the record", "headerControlOffset:",
       [](Pieces& p, uint32_t t, uint32_t, uint32_t) {
         PatchU32(&p.layout, t + offsetof(PageTemplate, headerControlOffset), 0xFFFFFFF0);
         PatchU16(&p.layout, t + offsetof(PageTemplate, headerControlCount), 1);
       }},
      {"bar controls past the record", "barControlOffset:",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.layout, offsetof(LayoutRecord, barControlCount), 0x08000001);
       }},
      {"frame font face without its NUL", "frameFont: the face name at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         memset(&p.layout[offsetof(LayoutRecord, frameFont) + offsetof(PackedLogFont, faceName)], 'A', 32);
       }},
      {"settings shorter than the fixed part", "chunk 5182 at offset", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.settings.resize(109); }},
      {"text field past the record", "the text field at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.settings, offsetof(SettingsRecord, displayName), (uint32_t)p.settings.size());
       }},
      {"text field without a NUL before the end", "holds no terminated text",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         p.settings.push_back('X');
         PatchU32(&p.settings, offsetof(SettingsRecord, dirRegKey), (uint32_t)p.settings.size() - 1);
       }},
      {"text section past the record", "textSectionOffsets: text section 8",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.settings, offsetof(SettingsRecord, textSectionOffsets) + 4 * 8, (uint32_t)p.settings.size() - 1);
       }},
      {"text section counting more texts than it holds", "textSectionOffsets: text section 7",
       [](Pieces& p, uint32_t, uint32_t m, uint32_t) { PatchU16(&p.settings, m, 60000); }},
      {"file entry shorter than 40 bytes", "recordSize: file entry 0 at offset 4 is shorter",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.fileList, 4, 39); }},
      {"file entry past the list", "recordSize: file entry 1 at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t e) { PatchU32(&p.fileList, e, U32At(p.fileList, e) + 1); }},
      {"file list counting more entries than it holds", "file entry 2 at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.fileList, 0, 3); }},
      {"file entry too short for its version block", "flags: the optional blocks of file entry 0",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.fileList, 4 + offsetof(FileEntry, flags), FileFlags::CheckVersion | FileFlags::HasFileTimes);
       }},
      {"page image table past the list", "count: 1000 image offsets", [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.pageImages, 0, 1000); }},
      {"page image past the list", "the bitmap at offset",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.pageImages, 4, (uint32_t)p.pageImages.size()); }},
      {"page image header of another size", "the bitmap at offset 8", [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.pageImages, 8, 41); }},
      {"page image rows past the list", "the bitmap at offset 8",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.pageImages, 8 + offsetof(BitmapInfoHeader, biHeight), 4); }},
      {"page image top-down", "the bitmap at offset 8",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.pageImages, 8 + offsetof(BitmapInfoHeader, biHeight), (uint32_t)-3);
       }},
      {"page image colour table past the list", "the bitmap at offset 8",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) {
         PatchU32(&p.pageImages, 8 + offsetof(BitmapInfoHeader, biClrUsed), 0x40000000);
       }},
      {"background shorter than its headers", "the background bitmap is 53 bytes", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.background.resize(53); }},
      {"background rows past the record", "info: the bitmap at offset 14",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.background.resize(p.background.size() - 1); }},
      {"resolution list counting more entries than it holds", "count: 2 entries",
       [](Pieces& p, uint32_t, uint32_t, uint32_t) { PatchU32(&p.resolutions, 0, 2); }},
      {"resolution list without its count", "the resolution list is 3 bytes", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.resolutions.resize(3); }},
      {"title without a NUL", "the title is not terminated", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.title = TextBytes("Title"); }},
      {"window settings cut short", "the window settings record is 71 bytes", [](Pieces& p, uint32_t, uint32_t, uint32_t) { p.windowSettings.resize(71); }},
  };
  for (const Case& c : cases) {
    Pieces damaged;
    c.damage(damaged, firstTemplate, messages, secondEntry);
    g_shown.clear();
    EXPECT_FALSE(Load(PackageOf(damaged.Chunks()))) << c.label;
    EXPECT_NE(std::string(FailureReason()).find(c.reason), std::string::npos) << c.label << ": " << FailureReason();
    EXPECT_TRUE(g_shown.empty()) << c.label;
    EXPECT_EQ(g_package.languageCount, 0) << c.label;
  }
}

// recordSize alone says where the next entry starts: bytes after the last string (padding, or
// fields a later writer adds) are accepted with every optional block, and an unterminated last
// string is bounded by the record.
TEST_F(LoaderTest, FileEntriesMayCarryBytesAfterTheirStrings) {
  struct Case {
    const char* label;
    uint32_t flags;
    Bytes padding;
  } cases[] = {
      {"no optional block, zero padding", 0, Bytes(3, 0)},
      {"version block, padding", FileFlags::CheckVersion, TextBytes("later field")},
      {"language check, padding", FileFlags::CheckLanguage, TextBytes("x")},
      {"file times, padding", FileFlags::HasFileTimes, TextBytes("padding!")},
      {"both blocks, padding", FileFlags::CheckVersion | FileFlags::HasFileTimes, Bytes(7, 0xEE)},
      {"both blocks, last string unterminated", FileFlags::CheckLanguage | FileFlags::HasFileTimes, TextBytes("abc")},
  };
  for (const Case& c : cases) {
    FileEntryFields padded, next;
    padded.fixed.flags = c.flags;
    padded.strings[0] = "a.txt";
    next.strings[0] = "b.txt";
    Bytes entry = EncodeFileEntry(padded);
    if (c.label == cases[5].label) entry.pop_back();  // the last string loses its NUL
    entry.insert(entry.end(), c.padding.begin(), c.padding.end());
    PatchU32(&entry, offsetof(FileEntry, recordSize), (uint32_t)entry.size());
    Bytes second = EncodeFileEntry(next);
    Pieces pieces;
    pieces.fileList.clear();
    PutU32(&pieces.fileList, 2);
    pieces.fileList.insert(pieces.fileList.end(), entry.begin(), entry.end());
    pieces.fileList.insert(pieces.fileList.end(), second.begin(), second.end());
    ASSERT_TRUE(Load(PackageOf(pieces.Chunks()))) << c.label << ": " << FailureReason();
    ASSERT_EQ(g_language.fileCount, 2u) << c.label;
    const FileEntry* after = NextFileEntry(g_language.firstFileEntry);
    EXPECT_EQ((const uint8_t*)after - (const uint8_t*)g_language.firstFileEntry, (ptrdiff_t)entry.size()) << c.label;
    EXPECT_STREQ((const char*)after + sizeof(FileEntry), "b.txt") << c.label;
  }
}

TEST_F(LoaderTest, ChainsThatDoNotFitTheStore) {
  Pieces p;
  Bytes settings = Compressed(ChunkSettings, p.settings), fileList = Compressed(ChunkFileList, p.fileList);
  Bytes uninstallBlock = Compressed(ChunkUninstallBlock, TextBytes("block"));
  std::vector<Bytes> seventeen(17, settings);
  Bytes tooShort;  // compressed, but no room for the unpacked size and the method byte
  AppendChunkHeader(&tooShort, ChunkTitle, ChunkKind::Compressed, 4);
  PutU32(&tooShort, 2);
  Bytes larger = Compressed(ChunkSettings, p.settings);
  PatchU32(&larger, 8, (uint32_t)p.settings.size() - 1);  // the record unpacks to more than declared
  Bytes compressedPreview = Compressed(ChunkPreview, Bytes(4, 0));
  Bytes longPreview = Stored(ChunkPreview, Bytes(5, 0));
  Bytes compressedData;
  AppendSignature(&compressedData);
  compressedData.insert(compressedData.end(), settings.begin(), settings.end());
  AppendChunkHeader(&compressedData, ChunkDataStream, ChunkKind::Compressed, 0);
  PutU32(&compressedData, 0);

  struct Case {
    const char* label;
    const char* reason;  // part of the failure reason it must give
    Bytes package;
  } cases[] = {
      {"seventeen language sets", "more than 16 language sets", PackageOf(seventeen)},
      {"no language set", "no settings chunk (5182)", PackageOf({Compressed(ChunkLayout, p.layout)})},
      {"file list before the first set", "chunk 5178 at offset 1026: it comes before any settings chunk", PackageOf({fileList, settings})},
      {"uninstall block before the first set", "chunk 5189 at offset 1026: it comes before any settings chunk", PackageOf({uninstallBlock, settings})},
      {"two file lists in one set", "a second chunk of this kind", PackageOf({settings, fileList, fileList})},
      {"two layouts", "chunk 5173 at offset", PackageOf({Compressed(ChunkLayout, p.layout), Compressed(ChunkLayout, p.layout), settings})},
      {"compressed chunk of 4 bytes", "a compressed payload of 4 bytes is too short", PackageOf({settings, tooShort})},
      {"record larger than its declared size", "does not unpack to", PackageOf({larger})},
      {"compressed preview record", "the preview record is not 4 stored bytes", PackageOf({settings, compressedPreview})},
      {"preview record of 5 bytes", "the preview record is not 4 stored bytes", PackageOf({settings, longPreview})},
      {"compressed data stream", "the data stream's header at offset", compressedData},
      {"no data stream", "the chunk chain ends at offset", Bytes(compressedData.begin(), compressedData.end() - 12)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(c.package)) << c.label;
    EXPECT_NE(std::string(FailureReason()).find(c.reason), std::string::npos) << c.label << ": " << FailureReason();
    EXPECT_TRUE(g_shown.empty()) << c.label;
  }

  // Sixteen sets fit; a record that unpacks to fewer bytes than declared is accepted, the rest of
  // its buffer zero.
  std::vector<Bytes> sixteen(16, settings);
  EXPECT_TRUE(Load(PackageOf(sixteen)));
  EXPECT_EQ(g_package.languageCount, 16);
  Bytes smaller = Compressed(ChunkSettings, p.settings);
  PatchU32(&smaller, 8, (uint32_t)p.settings.size() + 64);
  ASSERT_TRUE(Load(PackageOf({smaller})));
  EXPECT_EQ(g_package.languages[0].settingsSize, p.settings.size() + 64);
  EXPECT_STREQ(GetText(SectionMessages, 31), "This file contains invalid data.");
}

// Every allocation of the loader may be refused: the package does not load, the reason says
// which allocation, and nothing is kept (ASan finds what leaks). The count of allocations is
// found by failing each in turn until the load goes through.
TEST_F(LoaderTest, EveryAllocationOfTheLoaderCanBeRefused) {
  Pieces pieces;
  WriteSetup(PackageOf(pieces.Chunks()));
  int refused = 0;
  for (;; ++refused) {
    ASSERT_LT(refused, 100) << "the load never went through";
    g_allocationsBeforeFailure = refused;
    bool loaded = LoadPackage();
    bool hookUsed = g_allocationsBeforeFailure < 0;
    g_allocationsBeforeFailure = -1;
    if (loaded) {
      EXPECT_FALSE(hookUsed);
      break;
    }
    EXPECT_NE(std::string(FailureReason()).find("out of memory for the "), std::string::npos)
        << refused << ": " << FailureReason();
    EXPECT_EQ(g_package.languageCount, 0);
    EXPECT_EQ(g_package.layout, nullptr);
  }
  EXPECT_GE(refused, 8);  // the head, one buffer per record, the default directory
}

TEST_F(LoaderTest, MissingTextsAreEmpty) {
  json manifest = SmallManifest();
  manifest["texts"] = {{"unused", json::array()}};
  ASSERT_TRUE(Load(Build(manifest)));
  struct Case {
    int section, index;
    bool empty;
  } cases[] = {{7, 0, false}, {7, 32, false}, {7, 33, true}, {7, -1, true}, {9, 0, true},
               {10, 0, true}, {-1, 0, true},  {8, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(GetText(c.section, c.index)[0] == '\0', c.empty) << c.section << "," << c.index;
  EXPECT_STREQ(GetText(8, 1), "&Next >");
  EXPECT_EQ(GetText(7, 33), GetText(10, 0));  // one shared empty text
  FreePackage();
  EXPECT_STREQ(GetText(7, 0), "");  // nothing loaded
}

// The message boxes: owner, caption (7, 0), and the question rules.
TEST_F(LoaderTest, MessagesAskAndInform) {
  json manifest = SmallManifest();
  manifest["texts"] = {{"messages", {{"13", "Cancel?"}, {"14", ""}, {"15", "Cancelled."}}}};
  ASSERT_TRUE(Load(Build(manifest)));
  static std::vector<std::string> seen;
  static int answer;
  seen.clear();
  g_seams.messageBox = [](void* owner, const char* text, const char* caption, unsigned type) {
    char line[256];
    snprintf(line, sizeof line, "%p|%s|%s|%x", owner, text, caption, type);
    seen.push_back(line);
    return answer;
  };
  answer = AnswerNo;
  EXPECT_FALSE(AskThenInform(Text::CancelInstallQuestion, Text::NotCompleted));
  answer = AnswerYes;
  EXPECT_TRUE(AskThenInform(Text::CancelInstallQuestion, Text::NotCompleted));
  EXPECT_TRUE(AskThenInform(Text::CancelWizardQuestion, Text::NotCompleted));  // an empty question counts as Yes
  EXPECT_TRUE(AskThenInform(Text::CancelWizardQuestion, Text::None));
  EXPECT_TRUE(AskThenInform(Text::CancelWizardQuestion, TextSlot{SectionMessages, 20}));  // not empty in the English texts
  std::vector<std::string> expected = {
      "(nil)|Cancel?|Small Install Program|24", "(nil)|Cancel?|Small Install Program|24",
      "(nil)|Cancelled.|Small Install Program|40", "(nil)|Cancelled.|Small Install Program|40",
      "(nil)|Disk full!|Small Install Program|40"};
  EXPECT_EQ(seen, expected);

  // The owner comes from the wizard's hook.
  seen.clear();
  static int owner;
  g_wizardHooks.messageOwner = [] { return (void*)&owner; };
  EXPECT_EQ(ShowMessage("one", MessageYesNoDefaultNo), AnswerYes);
  g_wizardHooks.messageOwner = nullptr;
  char first[64];
  snprintf(first, sizeof first, "%p|one|Small Install Program|124", (void*)&owner);
  EXPECT_EQ(seen, (std::vector<std::string>{first}));
}

}  // namespace
