// What deployment tools see of quiet runs: the exit code with and without /E, the run result and
// exit code in the log; and two packages written differently from ours: file entries with bytes
// after their strings, and a preview package, which installs nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {


uint32_t U32At(const Bytes& bytes, size_t at) {
  uint32_t value;
  memcpy(&value, bytes.data() + at, 4);
  return value;
}
void PutU32At(Bytes* bytes, size_t at, uint32_t value) { memcpy(bytes->data() + at, &value, 4); }

// Runs setup quietly into dir\app with /L, once without and once with /E; gives both exit codes
// and checks that each log names the run result code and the exit code given.
struct Codes {
  int plain;
  int deployment;
};
Codes RunBothProfiles(const std::string& setup, const std::string& dir, const std::string& label) {
  Codes codes = {0, 0};
  int* slots[2] = {&codes.plain, &codes.deployment};
  const char* extra[2] = {"", " /E"};
  for (int profile = 0; profile < 2; ++profile) {
    std::string log = dir + "\\run" + std::to_string(profile) + ".log";
    RunResult run = RunWindows(setup, "/Q /I " + Quoted(dir + "\\app") + " /L " + Quoted(log) + extra[profile], dir, 90);
    EXPECT_TRUE(run.finished) << label << ": " << run.output;
    *slots[profile] = run.exitCode;
    std::string text = ReadText(log);
    EXPECT_NE(text.find("Run result code: "), std::string::npos) << label << ": " << text;
    EXPECT_NE(text.find("Exit code: " + std::to_string(run.exitCode) + "\r\n"), std::string::npos) << label << ": " << text;
  }
  return codes;
}

}  // namespace

TEST(DeploymentExitCodes, BothProfilesForEachOutcome) {
  nlohmann::json plain = {{"product", "Codes Sample"}, {"files", {{{"text", "content"}, {"name", "a.txt"}}}}};

  {
    std::string dir = FreshFolder("codes_success");
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(plain)));
    Codes codes = RunBothProfiles(dir + "\\setup.exe", dir, "success");
    EXPECT_EQ(codes.plain, 0);
    EXPECT_EQ(codes.deployment, 0);
  }
  {
    // A file in use is replaced at the restart: installed, a restart is needed to finish.
    std::string dir = FreshFolder("codes_restart");
    nlohmann::json manifest = {{"product", "Codes Restart"}, {"files", {{{"text", "new"}, {"name", "busy.txt"}}}}};
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
    std::string busy = dir + "\\app\\busy.txt";
    ASSERT_EQ(std::system(("mkdir -p '" + ToUnixPath(dir + "\\app") + "'").c_str()), 0);
    ASSERT_TRUE(WriteBytes(ToUnixPath(busy), Bytes{'o', 'l', 'd'}));
    BackgroundRun holder(HelperProgram("hold_file"), Quoted(busy) + " none");
    ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(busy + ".held")); }, 30));
    Codes codes = RunBothProfiles(dir + "\\setup.exe", dir, "restart needed");
    WriteBytes(ToUnixPath(busy + ".release"), {});
    ASSERT_TRUE(holder.Wait(30).finished);
    EXPECT_EQ(codes.plain, -2);
    EXPECT_EQ(codes.deployment, 3010);
    // The renames this left for the restart must not meet a later test's session.
    DeleteRegistryValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations");
  }
  {
    std::string dir = FreshFolder("codes_damaged");
    Bytes whole = PackageOf(plain);
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", Bytes(whole.begin(), whole.begin() + 40)));
    Codes codes = RunBothProfiles(dir + "\\setup.exe", dir, "damaged package");
    EXPECT_EQ(codes.plain, -1);
    EXPECT_EQ(codes.deployment, 1603);
  }
  {
    // The data continues in a volume that is not there; a quiet run cannot ask for it.
    std::string dir = FreshFolder("codes_volume");
    nlohmann::json manifest = plain;
    // Random letters: they do not shrink below the volume size.
    manifest["files"] = {{{"text", Letters(5000, 1)}, {"name", "big.txt"}}};
    manifest["volumeSize"] = 1000;
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
    Codes codes = RunBothProfiles(dir + "\\setup.exe", dir, "missing volume");
    EXPECT_EQ(codes.plain, 18);
    EXPECT_EQ(codes.deployment, 1603);
  }
}

// A later writer may put bytes after an entry's strings: recordSize alone says where the next
// entry starts. The file list is stored, so that its entries can be padded in place.
TEST(DeploymentExitCodes, EntriesWithBytesAfterTheirStringsInstall) {
  nlohmann::json manifest = {
      {"product", "Padded Sample"},
      {"chunkMethods", {{"fileList", "stored"}}},
      {"files",
       {{{"text", "first file"}, {"name", "one.txt"}},
        {{"text", "second file"}, {"name", "two.txt"}, {"version", {{"ms", 1}, {"ls", 0}, {"productMs", 1}, {"productLs", 0}, {"language", 0}}}},
        {{"text", "third file"}, {"name", "three.txt"}}}},
  };
  Bytes package = PackageOf(manifest);
  // Find the stored file list and pad every entry with bytes that are not strings.
  size_t at = 6;
  while (at + 8 <= package.size() && (package[at] | package[at + 1] << 8) != ChunkFileList) at += 8 + U32At(package, at + 4);
  ASSERT_LT(at + 8, package.size());
  ASSERT_EQ(package[at + 2] & ChunkKind::Compressed, 0);
  Bytes list(package.begin() + at + 8, package.begin() + at + 8 + U32At(package, at + 4));
  Bytes padded(list.begin(), list.begin() + 4);
  for (size_t entry = 4, n = 0; n < U32At(list, 0); ++n) {
    uint32_t size = U32At(list, entry);
    Bytes record(list.begin() + entry, list.begin() + entry + size);
    for (uint8_t b : {0x50, 0x41, 0x44, 0x00, 0x7F}) record.push_back(b);
    PutU32At(&record, offsetof(FileEntry, recordSize), (uint32_t)record.size());
    padded.insert(padded.end(), record.begin(), record.end());
    entry += size;
  }
  Bytes rebuilt(package.begin(), package.begin() + at);
  AppendStoredChunk(&rebuilt, ChunkFileList, padded);
  rebuilt.insert(rebuilt.end(), package.begin() + at + 8 + list.size(), package.end());

  std::string dir = FreshFolder("padded_entries");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", rebuilt));
  RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + " /L run.log", dir, 60);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0) << ReadText(dir + "\\run.log");
  EXPECT_EQ(ReadText(dir + "\\app\\one.txt"), "first file");
  EXPECT_EQ(ReadText(dir + "\\app\\two.txt"), "second file");
  EXPECT_EQ(ReadText(dir + "\\app\\three.txt"), "third file");
}

// A preview package shows one page and installs nothing; its data stream may be cut short.
TEST(DeploymentExitCodes, PreviewPackageInstallsNothing) {
  std::string dir = FreshFolder("preview_quiet");
  std::string remembered = "Software\\Tovik Tests\\Preview Sample";
  nlohmann::json manifest = {
      {"product", "Preview Sample"},
      {"preview", {{"page", 0}, {"language", 0}}},
      {"settings", {{"dirRegKey", remembered}, {"dirRegValue", "Folder"}}},
      {"files",
       {{{"text", "never written"}, {"name", "a.txt"}},
        {{"source", HelperProgram("hold_until")}, {"name", "runner.exe"}, {"flags", {"AfterInstall", "OsNt6"}},
         {"runArguments", dir}}}},
  };
  Bytes whole = PackageOf(manifest);
  struct Case {
    const char* label;
    Bytes package;
  } cases[] = {{"whole", whole}, {"data stream cut short", Bytes(whole.begin(), whole.end() - 20)}};
  for (const Case& c : cases) {
    std::string setup = dir + "\\setup.exe";
    ASSERT_TRUE(WriteSetupFile(setup, c.package));
    RunResult run = RunWindows(setup, "/Q /E /I " + Quoted(dir + "\\app") + " /L run.log", dir, 60);
    ASSERT_TRUE(run.finished) << c.label << ": " << run.output;
    EXPECT_EQ(run.exitCode, 0) << c.label;
    EXPECT_NE(ReadText(dir + "\\run.log").find("Preview package: nothing is installed"), std::string::npos) << c.label;
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\app"))) << c.label;
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\held"))) << c.label;  // no action ran
    std::string value;
    EXPECT_FALSE(ReadRegistryValue("HKCU\\" + remembered, "Folder", &value)) << c.label;
  }
}
