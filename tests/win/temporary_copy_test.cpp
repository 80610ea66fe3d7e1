// The temporary copy under Wine: the first free name in the temporary folder, how much of a
// program file a hand-over copy takes, the continuation copy with its RunOnce value, and the
// copy of a signed program, which names no certificate table.
#include <stddef.h>
#include <string.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/format.h"
#include "package/store.h"
#include "package/texts.h"
#include "state/run_state.h"
#include "run/temporary_copy.h"
#include "shell/components.h"
#include "tests/win/scratch_folder.h"

namespace {

typedef std::vector<uint8_t> Bytes;

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, NULL));
  DWORD got = 0;
  if (!ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, NULL)) got = 0;
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

// This process's temporary folder (TMP and TEMP) moved to a fresh scratch folder for one test.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const char* name) : scratch_(name) {
    for (int i = 0; i < 2; ++i) {
      char value[MAX_PATH] = "";
      had_[i] = GetEnvironmentVariableA(Names[i], value, sizeof value) > 0;
      saved_[i] = value;
      SetEnvironmentVariableA(Names[i], scratch_.Path("").c_str());
    }
  }
  ~TemporaryFolder() {
    for (int i = 0; i < 2; ++i) SetEnvironmentVariableA(Names[i], had_[i] ? saved_[i].c_str() : NULL);
  }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }

 private:
  static constexpr const char* Names[2] = {"TMP", "TEMP"};
  ScratchFolder scratch_;
  bool had_[2] = {};
  std::string saved_[2];
};

std::string CopyName(int n) { return "_inst" + std::to_string(n) + ".exe"; }

TEST(TemporaryCopyFile, TakesTheFirstNumberWhoseNameIsFree) {
  struct Case {
    const char* label;
    std::vector<int> files;    // _instN.exe present, readable
    std::vector<int> folders;  // _instN.exe present as a folder
    int held;                  // _instN.exe held open without sharing (0: none)
    int expected;
  } cases[] = {
      {"empty folder", {}, {}, 0, 1},
      {"two copies present", {1, 2}, {}, 0, 3},
      {"a gap is taken", {2, 3}, {}, 0, 1},
      {"a name that can be neither read nor replaced", {1}, {}, 2, 3},
      {"a folder of that name", {}, {1}, 0, 2},
  };
  for (const Case& c : cases) {
    TemporaryFolder temp("temporary_copy_name");
    for (int n : c.files) ASSERT_TRUE(WriteBytes(temp.Path(CopyName(n)), {1, 2, 3})) << c.label;
    for (int n : c.folders) ASSERT_TRUE(CreateDirectoryA(temp.Path(CopyName(n)).c_str(), NULL)) << c.label;
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.held)
      holder = CreateFileA(temp.Path(CopyName(c.held)).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);

    char path[PathCapacity] = "";
    FileHandle file = CreateTemporaryCopyFile(path, TemporaryCopyNameFormat);
    ASSERT_NE(file, INVALID_FILE) << c.label;
    CloseFile(file);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(std::string(path), temp.Path(CopyName(c.expected))) << c.label;
    EXPECT_TRUE(ReadBytes(path).empty()) << c.label;
    // The files that were there are left alone.
    for (int n : c.files) EXPECT_EQ(ReadBytes(temp.Path(CopyName(n))).size(), 3u) << c.label;
  }
}

TEST(TemporaryCopyFile, NoFreeNumberGivesAnInvalidHandle) {
  TemporaryFolder temp("temporary_copy_full");
  for (int n = 1; n <= TemporaryCopyLimit; ++n) ASSERT_TRUE(WriteBytes(temp.Path(CopyName(n)), {}));
  char path[PathCapacity] = "x";
  EXPECT_EQ(CreateTemporaryCopyFile(path, TemporaryCopyNameFormat), INVALID_FILE);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(GetFileAttributesA(temp.Path(CopyName(TemporaryCopyLimit + 1)).c_str()), INVALID_FILE_ATTRIBUTES);
}

void AppendU16(Bytes* out, uint16_t v) {
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
}
void AppendU32(Bytes* out, uint32_t v) {
  AppendU16(out, (uint16_t)v);
  AppendU16(out, (uint16_t)(v >> 16));
}
void AppendChunk(Bytes* out, uint16_t id, uint32_t size, uint8_t fill) {
  AppendU16(out, id);
  AppendU16(out, 0);
  AppendU32(out, size);
  out->insert(out->end(), size, fill);
}

// A program file: an image of 3000 bytes, the signature, a few chunks (one of size 0), and the
// data stream with 20 bytes of data. *copyLength receives where the copy must end: right after
// the data stream's L0.
Bytes ProgramFile(uint32_t* copyLength) {
  Bytes file(3000, 0x4D);
  AppendU32(&file, PackageMagicHead);
  AppendU16(&file, PackageMagicTail);
  AppendChunk(&file, ChunkLayout, 40, 0x11);
  AppendChunk(&file, ChunkTitle, 0, 0);
  AppendChunk(&file, 5180, 7, 0x22);  // an id this program does not know
  AppendChunk(&file, ChunkFileList, 300, 0x33);
  AppendU16(&file, ChunkDataStream);
  AppendU16(&file, 0);
  AppendU32(&file, 0);
  AppendU32(&file, 20);
  *copyLength = (uint32_t)file.size();
  file.insert(file.end(), 20, 0x44);
  return file;
}

TEST(HandOverCopyLength, EndsRightAfterTheDataStreamLength) {
  uint32_t copyLength = 0;
  Bytes whole = ProgramFile(&copyLength);
  Bytes noSignature = whole;
  noSignature[3000] = 0;
  // The file list's size now points past the end of the file.
  Bytes sizePastEnd = whole;
  size_t fileListSize = 3000 + 6 + 8 + 40 + 8 + 8 + 7 + 4;
  sizePastEnd[fileListSize + 2] = 0x10;

  struct Case {
    const char* label;
    Bytes file;
    uint32_t expected;
  } cases[] = {
      {"whole program file", whole, copyLength},
      {"cut after L0", Bytes(whole.begin(), whole.begin() + copyLength), copyLength},
      {"no signature", noSignature, 0},
      {"cut inside a chunk header", Bytes(whole.begin(), whole.begin() + 3000 + 6 + 8 + 40 + 5), 0},
      {"a chunk size past the end", sizePastEnd, 0},
  };
  ScratchFolder folder("hand_over_length");
  for (const Case& c : cases) {
    std::string path = folder.Path("setup.exe");
    ASSERT_TRUE(WriteBytes(path, c.file)) << c.label;
    FileHandle file = OpenForReading(path.c_str());
    ASSERT_NE(file, INVALID_FILE) << c.label;
    EXPECT_EQ(HandOverCopyLength(file), c.expected) << c.label;
    CloseFile(file);
  }
}

const HKEY Machine = HKEY_LOCAL_MACHINE;

std::string RunOnceName(int n) {
  std::string digits = std::to_string(n);
  return "TovikLaunch" + std::string(3 - digits.size(), '0') + digits;
}

// The TovikLaunch values under the machine's RunOnce key put aside for one test, and restored
// afterwards; whatever the test wrote is removed.
class RunOnceValues {
 public:
  RunOnceValues() {
    RegCreateKeyExA(Machine, RunOnceKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key_, NULL);
    for (int n = 0; n < RunOnceNameLimit; ++n) {
      std::string value;
      if (Read(RunOnceName(n), &value)) {
        saved_.push_back({RunOnceName(n), value});
        RegDeleteValueA(key_, RunOnceName(n).c_str());
      }
    }
  }
  ~RunOnceValues() {
    Clear();
    for (auto& v : saved_) Write(v.first, v.second);
    RegCloseKey(key_);
  }
  void Clear() {
    for (int n = 0; n < RunOnceNameLimit; ++n) RegDeleteValueA(key_, RunOnceName(n).c_str());
  }
  bool Write(const std::string& name, const std::string& value) {
    return RegSetValueExA(key_, name.c_str(), 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1) ==
           ERROR_SUCCESS;
  }
  // The value's text; false when absent or not a terminated REG_SZ.
  bool Read(const std::string& name, std::string* value) {
    char data[1024];
    DWORD type = 0, size = sizeof data;
    if (RegQueryValueExA(key_, name.c_str(), NULL, &type, (BYTE*)data, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ || size == 0 || data[size - 1] != '\0') return false;
    *value = data;
    return true;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    std::string ignored;
    for (int n = 0; n < RunOnceNameLimit; ++n)
      if (Read(RunOnceName(n), &ignored)) names.push_back(RunOnceName(n));
    return names;
  }

 private:
  HKEY key_ = NULL;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// The run-wide state a continuation copy reads, for one test.
class ContinuationState {
 public:
  ContinuationState() : run_(g_run), language_(g_language), origin_(g_package.dataStreamOrigin), counter_(g_runOnceCounter) {
    g_run.sourcePath = source_;
    g_run.scratchPath = scratch_;
  }
  ~ContinuationState() {
    g_run = run_;
    g_language = language_;
    g_package.dataStreamOrigin = origin_;
    g_runOnceCounter = counter_;
  }
  void Set(const std::string& source, uint32_t origin, int language, bool launch, int counter) {
    lstrcpynA(source_, source.c_str(), sizeof source_);
    g_package.dataStreamOrigin = origin;
    g_language.index = language;
    g_run.launchSwitch = launch;
    g_runOnceCounter = counter;
  }

 private:
  RunState run_;
  CurrentLanguage language_;
  uint32_t origin_;
  int counter_;
  char source_[PathCapacity] = {};
  char scratch_[PathCapacity] = {};
};

TEST(ContinuationCopy, HoldsThePackageUpToL0AndIsRegisteredToRunOnce) {
  struct Case {
    const char* label;
    std::vector<int> present;  // TovikLaunch values already there
    int counter;               // the run's counter before the copy
    int language;
    bool launch;
    int expectedNumber;        // -1: no value is written
    const char* expectedOptions;
  } cases[] = {
      {"first name free", {}, 0, 0, true, 0, " /B1 /DEL"},
      {"launch switch off, an earlier installation's value present", {0}, 0, 0, false, 1, " /B1 /DEL /N"},
      {"two registrations of this run before it", {}, 2, 1, true, 2, " /B2 /DEL"},
      {"names already taken are skipped", {3, 4}, 3, 0, true, 5, " /B1 /DEL"},
      {"every name used", {}, RunOnceNameLimit, 0, true, -1, ""},
  };
  Bytes source(5000);
  for (size_t i = 0; i < source.size(); ++i) source[i] = (uint8_t)(i * 7 + i / 251);
  const uint32_t origin = 3210;

  for (const Case& c : cases) {
    TemporaryFolder temp("continuation_copy");
    RunOnceValues values;
    ContinuationState state;
    std::string sourcePath = temp.Path("setup.exe");
    ASSERT_TRUE(WriteBytes(sourcePath, source));
    for (int n : c.present) ASSERT_TRUE(values.Write(RunOnceName(n), "earlier")) << c.label;
    state.Set(sourcePath, origin, c.language, c.launch, c.counter);

    EXPECT_TRUE(StartFromTemporaryCopy(SW_SHOWNORMAL, true)) << c.label;
    std::string copy = temp.Path("_inst1.exe");
    EXPECT_EQ(std::string(g_run.scratchPath), copy) << c.label;
    EXPECT_EQ(ReadBytes(copy), Bytes(source.begin(), source.begin() + origin + 4)) << c.label;

    std::vector<std::string> expectedNames;
    for (int n : c.present) expectedNames.push_back(RunOnceName(n));
    if (c.expectedNumber >= 0) {
      std::string value;
      ASSERT_TRUE(values.Read(RunOnceName(c.expectedNumber), &value)) << c.label;
      EXPECT_EQ(value, "\"" + copy + "\"" + c.expectedOptions) << c.label;
      expectedNames.push_back(RunOnceName(c.expectedNumber));
      EXPECT_EQ(g_runOnceCounter, c.expectedNumber + 1) << c.label;
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(values.Names(), expectedNames) << c.label;
    values.Clear();
  }
}

// A signed program file ends with its certificate table, which no copy holds: the copy's
// headers name no table (the security entry of the data directory, PE32 and PE32+ alike), and
// every other byte is the source's.
TEST(ContinuationCopy, ACopyOfASignedProgramNamesNoCertificateTable) {
  for (uint16_t magic : {(uint16_t)IMAGE_NT_OPTIONAL_HDR32_MAGIC, (uint16_t)IMAGE_NT_OPTIONAL_HDR64_MAGIC}) {
    bool wide = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    const uint32_t peAt = 0x80, origin = 90000, tableAt = 100000, tableSize = 2000;
    Bytes source(tableAt + tableSize);
    for (size_t i = 0; i < source.size(); ++i) source[i] = (uint8_t)(i * 13 + i / 241);
    source[0] = 'M';
    source[1] = 'Z';
    memcpy(&source[0x3C], &peAt, 4);
    memcpy(&source[peAt], "PE\0\0", 4);
    uint16_t optionalSize = wide ? sizeof(IMAGE_OPTIONAL_HEADER64) : sizeof(IMAGE_OPTIONAL_HEADER32);
    memcpy(&source[peAt + 20], &optionalSize, 2);
    size_t optional = peAt + 24;
    memcpy(&source[optional], &magic, 2);
    uint32_t directories = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    size_t count = optional + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes)
                                    : offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes));
    memcpy(&source[count], &directories, 4);
    size_t entry = optional + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                    : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)) +
                   IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);
    memcpy(&source[entry], &tableAt, 4);
    memcpy(&source[entry + 4], &tableSize, 4);

    TemporaryFolder temp("continuation_signed");
    RunOnceValues values;
    ContinuationState state;
    std::string sourcePath = temp.Path("setup.exe");
    ASSERT_TRUE(WriteBytes(sourcePath, source));
    state.Set(sourcePath, origin, 0, true, 0);
    ASSERT_TRUE(StartFromTemporaryCopy(SW_SHOWNORMAL, true)) << magic;
    Bytes expected(source.begin(), source.begin() + origin + 4);
    memset(&expected[entry], 0, 8);
    EXPECT_EQ(ReadBytes(temp.Path("_inst1.exe")), expected) << magic;
    values.Clear();
  }
}

TEST(ContinuationCopy, AFailedCopyRegistersNothing) {
  struct Case {
    const char* label;
    bool sourcePresent;
    uint32_t origin;
  } cases[] = {
      {"source file missing", false, 100},
      {"source shorter than the copy", true, 4997},
  };
  for (const Case& c : cases) {
    TemporaryFolder temp("continuation_failed");
    RunOnceValues values;
    ContinuationState state;
    std::string sourcePath = temp.Path("setup.exe");
    if (c.sourcePresent) {
      ASSERT_TRUE(WriteBytes(sourcePath, Bytes(5000, 1)));
    }
    state.Set(sourcePath, c.origin, 0, true, 0);
    EXPECT_FALSE(StartFromTemporaryCopy(SW_SHOWNORMAL, true)) << c.label;
    EXPECT_TRUE(values.Names().empty()) << c.label;
    EXPECT_EQ(g_runOnceCounter, 0) << c.label;
  }
}

}  // namespace
