// A run nobody watches (quiet or passive) unpacks and checks the chosen background as the wizard
// run does, but keeps none of it: the same packages load or fail, with the same reasons.
#include <string.h>

#include <string>
#include <vector>

#include "common/failure_reason.h"
#include "tests/host/package_test_support.h"
#include "tools/builder/builder.h"

namespace {

enum class Mode { Wizard, Quiet, Passive };

struct Outcome {
  bool loaded;
  std::string reason;
  bool kept;
};

class UnkeptBackgroundTest : public PackageTest {
 protected:
  Outcome LoadIn(Mode mode, const Bytes& file) {
    FreePackage();
    g_run.quietMode = mode == Mode::Quiet;
    g_run.passiveMode = mode == Mode::Passive;
    WriteBytes(PathOf("setup.exe"), file);
    SetSource(PathOf("setup.exe"));
    bool loaded = LoadPackage();
    g_run.quietMode = g_run.passiveMode = false;
    return {loaded, FailureReason(), g_package.background != nullptr};
  }
};

// An image of 1020 bytes, the signature, a one-entry resolution list, then the background chunk
// as given, the settings, and the data stream; keep, when not 0, ends the file after that many
// bytes of the background chunk.
Bytes SetupFile(const Bytes& backgroundChunk, size_t keep = 0) {
  Bytes file(1020, 'I');
  AppendSignature(&file);
  Bytes resolutions;
  for (uint32_t v : {1u, 64u, 48u}) PutU32(&resolutions, v);
  AppendCompressedChunk(&file, ChunkResolutions, resolutions, MethodZlib);
  file.insert(file.end(), backgroundChunk.begin(), keep ? backgroundChunk.begin() + keep : backgroundChunk.end());
  if (keep) return file;
  SettingsFields fields;
  fields.texts = DefaultTextTable("Background");
  AppendCompressedChunk(&file, ChunkSettings, EncodeSettingsRecord(fields), MethodZlib);
  AppendDataStreamChunk(&file, TextBytes("data"));
  return file;
}

Bytes StreamChunk(const Bytes& stream, uint8_t method, uint32_t declaredSize) {
  Bytes chunk;
  AppendCompressedChunk(&chunk, ChunkBackground, declaredSize, PackedStream{method, stream});
  return chunk;
}

Bytes CompressedChunk(const Bytes& record, uint8_t method, uint32_t declaredSize) {
  return StreamChunk(CompressBytes(record, method), method, declaredSize);
}

Bytes StoredChunk(const Bytes& record) {
  Bytes chunk;
  AppendStoredChunk(&chunk, ChunkBackground, record);
  return chunk;
}

Bytes Noise(size_t count) {
  Bytes bytes;
  uint32_t state = 7;
  for (size_t i = 0; i < count; ++i) bytes.push_back((uint8_t)((state = state * 1103515245u + 12345u) >> 16));
  return bytes;
}

TEST_F(UnkeptBackgroundTest, OnlyTheWizardKeepsTheBackground) {
  Bytes bitmap = GeneratedBmpFile(64, 48, 3);
  for (const Bytes& chunk : {CompressedChunk(bitmap, MethodZlib, (uint32_t)bitmap.size()),
                             CompressedChunk(bitmap, MethodBzip2, (uint32_t)bitmap.size()), StoredChunk(bitmap)}) {
    Bytes file = SetupFile(chunk);
    Outcome wizard = LoadIn(Mode::Wizard, file);
    ASSERT_TRUE(wizard.loaded) << wizard.reason;
    EXPECT_TRUE(wizard.kept);
    EXPECT_EQ(g_package.backgroundSize, bitmap.size());
    EXPECT_EQ(memcmp(g_package.background, bitmap.data(), bitmap.size()), 0);
    for (Mode mode : {Mode::Quiet, Mode::Passive}) {
      Outcome unwatched = LoadIn(mode, file);
      EXPECT_TRUE(unwatched.loaded) << unwatched.reason;
      EXPECT_FALSE(unwatched.kept);
      EXPECT_EQ(g_package.backgroundSize, 0u);
      EXPECT_EQ(g_package.languageCount, 1);
    }
  }
}

TEST_F(UnkeptBackgroundTest, DamagedBackgroundsFailAlikeInEveryMode) {
  Bytes bitmap = GeneratedBmpFile(64, 48, 5);
  const uint32_t size = (uint32_t)bitmap.size();
  Bytes otherHeader = bitmap;
  otherHeader[14] = 41;  // biSize
  Bytes shortBitmap(bitmap.begin(), bitmap.begin() + 53);
  Bytes cutStream = CompressedChunk(bitmap, MethodZlib, size);
  cutStream.resize(cutStream.size() - 20);  // the chunk claims what the file still holds
  const uint32_t cutLength = (uint32_t)cutStream.size() - 8;
  memcpy(&cutStream[4], &cutLength, 4);
  Bytes tooShort;
  AppendChunkHeader(&tooShort, ChunkBackground, ChunkKind::Compressed, 4);
  PutU32(&tooShort, size);
  Bytes noise = Noise(400);
  struct Case {
    const char* label;
    Bytes file;
    const char* reason;  // part of the failure reason; null: the package loads
  } cases[] = {
      {"zlib noise", SetupFile(StreamChunk(noise, MethodZlib, size)), "the payload does not unpack to"},
      {"zlib stream cut short", SetupFile(cutStream), "the payload does not unpack to"},
      {"bzip2 noise", SetupFile(StreamChunk(noise, MethodBzip2, size)), "the payload does not unpack to"},
      {"not zlib, not bzip2", SetupFile(CompressedChunk(bitmap, 7, size)), "the payload does not unpack to"},
      {"more bytes than its size", SetupFile(CompressedChunk(bitmap, MethodZlib, size - 1)),
       "the payload does not unpack to"},
      {"fewer bytes than its size", SetupFile(CompressedChunk(bitmap, MethodBzip2, size + 100)), nullptr},
      {"compressed payload too short", SetupFile(tooShort), "a compressed payload of 4 bytes is too short"},
      {"header of another size, zlib", SetupFile(CompressedChunk(otherHeader, MethodZlib, size)),
       "info: the bitmap at offset 14"},
      {"header of another size, stored", SetupFile(StoredChunk(otherHeader)), "info: the bitmap at offset 14"},
      {"shorter than its headers", SetupFile(CompressedChunk(shortBitmap, MethodZlib, 53)),
       "the background bitmap is 53 bytes"},
      {"stored, the file ends inside it", SetupFile(StoredChunk(bitmap), 8 + 1000),
       "ends with the file"},
      {"compressed, the file ends inside it", SetupFile(CompressedChunk(bitmap, MethodZlib, size), 40),
       "chunk 5175 at offset"},
  };
  for (const Case& c : cases) {
    Outcome wizard = LoadIn(Mode::Wizard, c.file);
    EXPECT_EQ(wizard.loaded, c.reason == nullptr) << c.label << ": " << wizard.reason;
    if (c.reason) EXPECT_NE(wizard.reason.find(c.reason), std::string::npos) << c.label << ": " << wizard.reason;
    for (Mode mode : {Mode::Quiet, Mode::Passive}) {
      Outcome unwatched = LoadIn(mode, c.file);
      EXPECT_EQ(unwatched.loaded, wizard.loaded) << c.label;
      EXPECT_EQ(unwatched.reason, wizard.reason) << c.label;
      EXPECT_FALSE(unwatched.kept) << c.label;
    }
  }
}

}  // namespace
