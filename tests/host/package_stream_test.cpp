// The stream layer on real files: unpacking stored items to files and to memory, the result codes
// and the last stream error code, the message countdown, and reads across data-stream volumes.
#include <bzlib.h>
#include <zlib.h>

#include "common/checksum.h"
#include "common/memory.h"
#include "tests/host/package_test_support.h"

namespace {

Bytes Compress(const Bytes& data, uint8_t method) {
  Bytes out(data.size() * 2 + 1024);
  if (method == MethodZlib) {
    uLongf size = out.size();
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
    out.resize(size);
  } else {
    unsigned size = out.size();
    EXPECT_EQ(BZ2_bzBuffToBuffCompress((char*)out.data(), &size, (char*)data.data(), data.size(), 9, 0, 0),
              BZ_OK);
    out.resize(size);
  }
  return out;
}

// [u8 method][stream]
Bytes Item(const Bytes& data, uint8_t method) {
  Bytes item = {method};
  Bytes packed = Compress(data, method);
  item.insert(item.end(), packed.begin(), packed.end());
  return item;
}

class StreamTest : public PackageTest {
 protected:
  // Unpacks the item (or the first packedLength bytes of it) into a file; gives the result.
  int UnpackFile(const Bytes& item, uint32_t packedLength, Bytes* output, uint32_t* checksum = nullptr,
                 uint32_t* progress = nullptr) {
    WriteBytes(PathOf("item"), item);
    FileHandle in = OpenForReading(PathOf("item").c_str());
    FileHandle out = CreateNewFile(PathOf("out").c_str());
    int result = UnpackToFile(out, &in, packedLength, progress, checksum);
    CloseFile(in);
    CloseFile(out);
    *output = ReadBytes(PathOf("out"));
    return result;
  }
  int UnpackMemory(const Bytes& item, uint32_t packedLength, Bytes* buffer) {
    WriteBytes(PathOf("item"), item);
    FileHandle in = OpenForReading(PathOf("item").c_str());
    int result = UnpackToMemory(buffer->data(), &in, (uint32_t)buffer->size(), packedLength);
    CloseFile(in);
    return result;
  }
};

TEST_F(StreamTest, FileOutputCarriesChecksumAndProgress) {
  for (uint8_t method : {MethodZlib, MethodBzip2}) {
    Bytes data = SampleData(200000, method);
    Bytes item = Item(data, method), written;
    uint32_t checksum = 7, progress = 7;
    g_stream.lastStreamErrorCode = 0x1234;
    EXPECT_EQ(UnpackFile(item, (uint32_t)item.size(), &written, &checksum, &progress), StreamOk);
    EXPECT_EQ(written, data);
    EXPECT_EQ(checksum, RollingChecksum(0, data.data(), data.size()));
    EXPECT_EQ(progress, data.size());
    // Only a good zlib unpack clears the code of an earlier failure.
    EXPECT_EQ(g_stream.lastStreamErrorCode, method == MethodZlib ? 0u : 0x1234u);
  }
}

// Each of the unpack buffers (input, then output) may be refused: out of memory, nothing written,
// nothing kept (ASan finds what leaks).
TEST_F(StreamTest, EveryUnpackBufferCanBeRefused) {
  for (uint8_t method : {MethodZlib, MethodBzip2}) {
    Bytes item = Item(SampleData(50000, method), method), written;
    for (int succeeding : {0, 1}) {
      g_allocationsBeforeFailure = succeeding;
      EXPECT_EQ(UnpackFile(item, (uint32_t)item.size(), &written), StreamOutOfMemory) << (int)method << succeeding;
      EXPECT_TRUE(written.empty());
    }
    g_allocationsBeforeFailure = -1;
    Bytes memory(50000);
    g_allocationsBeforeFailure = 0;
    EXPECT_EQ(UnpackMemory(item, (uint32_t)item.size(), &memory), StreamOutOfMemory) << (int)method;
    g_allocationsBeforeFailure = -1;
  }
}

TEST_F(StreamTest, ResultCodesAndLastErrorCodes) {
  Bytes data = SampleData(100000);
  Bytes zlib = Item(data, MethodZlib), bzip2 = Item(data, MethodBzip2);
  Bytes zlibDamaged = zlib;
  for (size_t i = zlib.size() / 2; i < zlib.size() / 2 + 16; ++i) zlibDamaged[i] ^= 0x5A;
  Bytes bzipDamaged = bzip2;
  for (size_t i = bzip2.size() / 2; i < bzip2.size() / 2 + 16; ++i) bzipDamaged[i] ^= 0x5A;
  Bytes method0 = zlib, method3 = zlib;
  method0[0] = 0;
  method3[0] = 3;
  Bytes zlibCut(zlib.begin(), zlib.begin() + zlib.size() / 2);
  Bytes bzipCut(bzip2.begin(), bzip2.begin() + bzip2.size() / 2);
  uint32_t whole = (uint32_t)zlib.size();

  struct Case {
    const char* label;
    Bytes item;
    uint32_t packedLength;  // 0: up to the end of the file
    int fileResult;
    uint32_t fileCode;  // expected last stream error code after file output; 0xFFFF: unchanged
    int memoryResult;
    uint32_t memoryCode;
  } cases[] = {
      {"method byte only", zlib, 1, StreamOk, 0xFFFF, StreamOk, 0xFFFF},
      {"method 0", method0, (uint32_t)zlib.size(), StreamDataError, 0xFFFF, StreamDataError, 0xFFFF},
      {"method 3", method3, (uint32_t)zlib.size(), StreamDataError, 0xFFFF, StreamDataError, 0xFFFF},
      {"zlib cut short", zlibCut, (uint32_t)zlibCut.size(), StreamDataError, 0x11FB, StreamDataError,
       0x31FB},
      {"zlib damaged in the middle", zlibDamaged, whole, StreamDataError, 0x11FD, StreamDataError, 0x31FD},
      {"bzip2 cut short", bzipCut, (uint32_t)bzipCut.size(), StreamDataError, 0xFFFF, StreamDataError,
       0xFFFF},
      {"bzip2 damaged in the middle", bzipDamaged, (uint32_t)bzip2.size(), StreamDataError, 0x21FC,
       StreamDataError, 0x41FC},
      {"packed length past the end of the file", zlib, whole + 1, StreamReadFailed, 0xFFFF,
       StreamReadFailed, 0xFFFF},
      {"no method byte", Bytes(), 5, StreamReadFailed, 0xFFFF, StreamReadFailed, 0xFFFF},
      {"zlib up to the end of the file", zlib, 0, StreamOk, 0, StreamOk, 0},
      {"bzip2 up to the end of the file", bzip2, 0, StreamOk, 0xFFFF, StreamOk, 0xFFFF},
  };
  for (const Case& c : cases) {
    Bytes written;
    g_stream.lastStreamErrorCode = 0xFFFF;
    EXPECT_EQ(UnpackFile(c.item, c.packedLength, &written), c.fileResult) << c.label;
    EXPECT_EQ(g_stream.lastStreamErrorCode, c.fileCode) << c.label;
    if (c.packedLength == 1) EXPECT_TRUE(written.empty()) << c.label;

    // Room to spare, so that damaged data fails on its own and not by overflowing the buffer.
    Bytes buffer(data.size() * 2);
    g_stream.lastStreamErrorCode = 0xFFFF;
    EXPECT_EQ(UnpackMemory(c.item, c.packedLength, &buffer), c.memoryResult) << c.label;
    EXPECT_EQ(g_stream.lastStreamErrorCode, c.memoryCode) << c.label;
    if (c.memoryResult == StreamOk && c.packedLength != 1)
      EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin())) << c.label;
  }
}

// A record's declared size is the capacity: more data is an error, less is accepted and the
// rest of the buffer stays as it was.
TEST_F(StreamTest, MemoryCapacityAgainstTheDeclaredSize) {
  Bytes data = SampleData(50000);
  for (uint8_t method : {MethodZlib, MethodBzip2}) {
    Bytes item = Item(data, method);
    Bytes small(data.size() - 1);
    EXPECT_EQ(UnpackMemory(item, (uint32_t)item.size(), &small), StreamDataError) << int(method);
    Bytes exact(data.size());
    EXPECT_EQ(UnpackMemory(item, (uint32_t)item.size(), &exact), StreamOk) << int(method);
    EXPECT_EQ(exact, data);
    Bytes large(data.size() + 100, 0xEE);
    EXPECT_EQ(UnpackMemory(item, (uint32_t)item.size(), &large), StreamOk) << int(method);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), large.begin()));
    EXPECT_EQ(large.back(), 0xEE);
  }
}

TEST_F(StreamTest, PendingMessagesAreHandledEvery4096BytesRead) {
  static int pumped;
  pumped = 0;
  g_wizardHooks.pumpWhileReading = [] { ++pumped; };
  Bytes data = SampleData(100000);
  WriteBytes(PathOf("plain"), data);
  FileHandle in = OpenForReading(PathOf("plain").c_str());
  Bytes buffer(1000);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(ReadStream(&in, buffer.data(), 1000), 0);
  // The countdown starts at 0: the first read pumps, then every 4,096 bytes or more (5 reads).
  EXPECT_EQ(pumped, 8);
  EXPECT_EQ(buffer, Bytes(data.begin() + 39000, data.begin() + 40000));
  SeekTo(in, 99990);
  EXPECT_EQ(ReadStream(&in, buffer.data(), 1000), 1);  // a failed read counts too
  EXPECT_EQ(pumped, 9);
  CloseFile(in);
}

// The package's data stream: volume 0 inside the setup file, then setup.D01, setup.D02.
class VolumeTest : public StreamTest {
 protected:
  // Cuts the logical stream into volumes of the given lengths and writes them.
  void WriteVolumes(const Bytes& stream, std::vector<uint32_t> lengths, bool writeLast = true) {
    Bytes setup(333, 'x');  // whatever lies before the data stream
    size_t at = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
      Bytes volume = k == 0 ? setup : Bytes();
      PutU32(&volume, lengths[k]);
      volume.insert(volume.end(), stream.begin() + at, stream.begin() + at + lengths[k]);
      at += lengths[k];
      if (k == lengths.size() - 1 && !writeLast) break;
      char suffix[8];
      snprintf(suffix, sizeof suffix, ".D%02d", (int)k);
      WriteBytes(PathOf(k == 0 ? "setup.exe" : std::string("setup") + suffix), volume);
    }
    SetSource(PathOf("setup.exe"));
    snprintf(package_, sizeof package_, "%s", source_);
    g_package.dataStreamOrigin = 333;
    g_package.dataStreamLength = lengths[0];
  }
  int UnpackEntry(uint32_t dataOffset, uint32_t storedLength, Bytes* output, uint32_t* checksum) {
    EXPECT_TRUE(OpenDataStream());
    SeekResult seek = SeekToEntryData(dataOffset);
    if (seek != SeekDone) return 100 + seek;
    FileHandle out = CreateNewFile(PathOf("out").c_str());
    int result = UnpackToFile(out, &g_stream.data.handle, storedLength, nullptr, checksum);
    CloseFile(out);
    *output = ReadBytes(PathOf("out"));
    return result;
  }
};

TEST_F(VolumeTest, AnItemCrossesFromVolume0IntoTheNextVolumes) {
  Bytes first = SampleData(3000, 3), second = SampleData(70000, 4);
  Bytes a = Item(first, MethodZlib), b = Item(second, MethodBzip2);
  Bytes stream = a;
  stream.insert(stream.end(), b.begin(), b.end());
  uint32_t third = (uint32_t)b.size() / 3;
  // b starts 10 bytes before the end of volume 0, runs through all of .D01 and into .D02.
  WriteVolumes(stream, {(uint32_t)a.size() + 10, third, (uint32_t)(b.size() - 10 - third)});

  Bytes written;
  uint32_t checksum = 0;
  EXPECT_EQ(UnpackEntry((uint32_t)a.size(), (uint32_t)b.size(), &written, &checksum), StreamOk);
  EXPECT_EQ(written, second);
  EXPECT_EQ(checksum, RollingChecksum(0, second.data(), second.size()));
  EXPECT_EQ(g_stream.data.volumeNumber, 2);
  // Back to an entry of volume 0 after the volumes were passed.
  EXPECT_EQ(UnpackEntry(0, (uint32_t)a.size(), &written, &checksum), StreamOk);
  EXPECT_EQ(written, first);
}

// A signed setup file carries padding and its signature after the data stream. An item whose
// packed length is not given ends with the data: the bytes after it are never asked for.
TEST_F(VolumeTest, AnItemWithoutPackedLengthEndsWithTheDataStream) {
  Bytes data = SampleData(30000, 7);
  for (uint8_t method : {MethodZlib, MethodBzip2}) {
    Bytes item = Item(data, method);
    WriteVolumes(item, {(uint32_t)item.size()});
    Bytes signedFile = ReadBytes(PathOf("setup.exe"));
    signedFile.insert(signedFile.end(), 1500, 0x30);
    WriteBytes(PathOf("setup.exe"), signedFile);
    Bytes written;
    uint32_t checksum = 0;
    EXPECT_EQ(UnpackEntry(0, 0, &written, &checksum), StreamOk) << int(method);
    EXPECT_EQ(written, data) << int(method);
    EXPECT_EQ(g_stream.data.unread, 0u) << int(method);
    CloseDataStream();
  }
}

TEST_F(VolumeTest, AMissingVolumeFailsTheRead) {
  Bytes data = SampleData(20000, 5);
  Bytes item = Item(data, MethodZlib);
  WriteVolumes(item, {100, (uint32_t)item.size() - 100}, false);
  Bytes written;
  uint32_t checksum;
  EXPECT_EQ(UnpackEntry(0, (uint32_t)item.size(), &written, &checksum), StreamReadFailed);
  // An entry that starts in the missing volume: the seek gives 0 and the read fails.
  EXPECT_EQ(UnpackEntry(150, 10, &written, &checksum), StreamReadFailed);
}

TEST_F(VolumeTest, TheDiskPromptRetriesOrGivesUp) {
  Bytes data = SampleData(5000, 6);
  Bytes item = Item(data, MethodZlib);
  Bytes stream(50, 0);
  stream.insert(stream.end(), item.begin(), item.end());
  WriteVolumes(stream, {50, (uint32_t)item.size()}, false);
  static std::vector<int> asked;
  static std::string volumePath;
  static Bytes volume;
  asked.clear();
  volumePath = PathOf("setup.D01");
  PutU32(&volume, (uint32_t)item.size());
  volume.insert(volume.end(), item.begin(), item.end());

  // Without a temporary copy no one is asked.
  g_stream.askForDisk = [](int disk) { asked.push_back(disk); return false; };
  Bytes written;
  uint32_t checksum;
  EXPECT_EQ(UnpackEntry(50, (uint32_t)item.size(), &written, &checksum), StreamReadFailed);
  EXPECT_TRUE(asked.empty());

  g_run.tempCopyMode = true;
  EXPECT_EQ(UnpackEntry(50, (uint32_t)item.size(), &written, &checksum), 100 + SeekGivenUp);
  EXPECT_EQ(asked, std::vector<int>{2});  // volume 1 is on disk 2

  // The user inserts the disk and says OK.
  asked.clear();
  g_stream.askForDisk = [](int disk) {
    asked.push_back(disk);
    WriteBytes(volumePath, volume);
    return true;
  };
  EXPECT_EQ(UnpackEntry(50, (uint32_t)item.size(), &written, &checksum), StreamOk);
  EXPECT_EQ(asked, std::vector<int>{2});
  EXPECT_EQ(written, data);
}

}  // namespace
