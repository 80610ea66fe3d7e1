// The temporary copy of the setup program, in whole runs:
// - a quiet installation that must replace a file in use at the restart leaves a copy in the temporary folder, registered
//   under RunOnce with /B1 /DEL; run as Windows would run it after the restart, the copy loads
//   its package (which ends right after L0) and performs the action that waited for the restart;
// - started from a CD-ROM, the run hands over to a copy started with /S naming the file on the
//   CD-ROM and ends with 0, and the copy performs the quiet installation.
// Either copy schedules its own deletion at the next restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

const char* RunOnceKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* SessionManagerKey = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";

bool DeletionIsPending(const std::string& windowsPath) {
  std::string pending;
  return ReadRegistryValue(SessionManagerKey, "PendingFileRenameOperations", &pending) &&
         pending.find(windowsPath) != std::string::npos;
}

// How long a copy of the setup file must be: the stub, and the package up to and including the
// data stream's L0.
size_t CopyLength(const Bytes& package) { return StubBytes().size() + DataStreamChunkOffset(package) + 8 + 4; }

// The RunOnce values this run added are removed again: the shared prefix must not run them at
// its next session.
struct RunOnceCleanup {
  std::vector<std::string> names;
  ~RunOnceCleanup() {
    for (const std::string& name : names) DeleteRegistryValue(RunOnceKey, name);
  }
};

}  // namespace

TEST(StartupTemporaryCopy, ContinuationCopyRunsTheActionDeferredToTheRestart) {
  std::string dir = FreshFolder("continuation_copy");
  std::string marker = dir + "\\marker.txt";
  Bytes package = PackageOf(ContinuationManifest("Continuation Sample", dir, marker));
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, package));

  // in_use.txt is held open: it can only be replaced at the restart.
  FreshFolder("continuation_copy\\app");
  BackgroundRun holder(ToWindowsPath(HelperProgram("hold_until")), dir + " " + dir + "\\app\\in_use.txt");
  struct ReleaseHolder {
    std::string stop;
    ~ReleaseHolder() { WriteBytes(ToUnixPath(stop), {}); }
  } release{dir + "\\stop"};
  ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(dir + "\\held")); }, 60));

  std::map<std::string, std::string> before = ReadRegistryValues(RunOnceKey);
  RunResult run = RunWindows(setup, "/Q /L run.log", dir, 60);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, -2);
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(dir + "\\app\\write_named_marker.exe")));
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(marker)));  // held back for the restart
  WriteBytes(ToUnixPath(dir + "\\stop"), {});
  EXPECT_EQ(holder.Wait().exitCode, 0);

  // The one new value: the quoted copy, then the continuation options.
  RunOnceCleanup cleanup;
  std::string command;
  for (const auto& value : ReadRegistryValues(RunOnceKey)) {
    if (before.count(value.first)) continue;
    cleanup.names.push_back(value.first);
    EXPECT_TRUE(std::regex_match(value.first, std::regex("TovikLaunch0[0-9][0-9]"))) << value.first;
    command = value.second;
  }
  ASSERT_EQ(cleanup.names.size(), 1u) << ReadText(dir + "\\run.log");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(command, parts, std::regex("\"(.*\\\\_inst[0-9]+\\.exe)\" (.*)"))) << command;
  std::string copy = parts[1];
  EXPECT_EQ(parts[2], "/B1 /DEL");

  Bytes setupBytes = ReadBytes(ToUnixPath(setup));
  size_t length = CopyLength(package);
  ASSERT_LT(length, setupBytes.size());
  EXPECT_TRUE(ReadBytes(ToUnixPath(copy)) == Bytes(setupBytes.begin(), setupBytes.begin() + length))
      << "the copy is not the setup file up to L0";

  // After the restart: the command as the registry holds it.
  RunResult continuation = RunWindows(copy, parts[2], "", 60);
  ASSERT_TRUE(continuation.finished) << continuation.output;
  EXPECT_EQ(continuation.exitCode, 0);
  EXPECT_EQ(ReadText(marker), "after restart");
  EXPECT_TRUE(DeletionIsPending(copy));
}

TEST(StartupTemporaryCopy, FromACdRomTheRunIsHandedOverToACopy) {
  // Changing a drive's type restarts the session: in a prefix of this test's own.
  SeparatePrefix prefix("cdrom");
  ASSERT_TRUE(prefix.ok());
  std::string media = std::filesystem::absolute(WinBuild() + "/../cdrom-media");
  std::filesystem::remove_all(media);
  std::filesystem::create_directories(media);
  ASSERT_TRUE(prefix.MapDrive('e', media, "cdrom"));

  std::string dir = FreshFolder("hand_over");
  nlohmann::json manifest = {
      {"product", "Hand Over Sample"},
      {"backgrounds", nlohmann::json::array()},
      {"settings", {{"defaultDirectory", dir + "\\app"}}},
      {"files", {{{"text", "handed over"}, {"name", "readme.txt"}, {"flags", "OsNt6"}}}},
  };
  Bytes package = PackageOf(manifest);
  Bytes setupBytes = StubBytes();
  setupBytes.insert(setupBytes.end(), package.begin(), package.end());
  ASSERT_TRUE(WriteBytes(media + "/setup.exe", setupBytes));

  // A quiet run never hands over: nobody can change a disk in it, and its caller waits for this
  // process's exit code.
  std::string quietLog = dir + "\\quiet.log";
  RunResult quiet = RunWindows("E:\\setup.exe", "/Q /E /L \"" + quietLog + "\"", dir, 60);
  ASSERT_TRUE(quiet.finished) << quiet.output;
  EXPECT_EQ(quiet.exitCode, 0);
  std::string quietText = ReadText(quietLog);
  EXPECT_EQ(quietText.find("Handed over"), std::string::npos) << quietText;
  EXPECT_NE(quietText.find("Program: E:\\setup.exe\r\n"), std::string::npos) << quietText;
  EXPECT_EQ(ReadText(dir + "\\app\\readme.txt"), "handed over");

  // An interactive run lets go of the disk: the copy goes on, this run ends with 0, and the log
  // says so.
  std::string log = dir + "\\run.log";
  RunResult first = RunWindows("E:\\setup.exe", "/E /L \"" + log + "\"", dir, 60);
  ASSERT_TRUE(first.finished) << first.output;
  EXPECT_EQ(first.exitCode, 0);
  std::string text = ReadText(log);
  std::smatch handOver;
  ASSERT_TRUE(std::regex_search(
      text, handOver, std::regex("Handed over to \"(C:\\\\[^\"]*\\\\_inst[0-9]+\\.exe)\" /S\"E:\\\\setup.exe\" /DEL: the copy")))
      << text;
  EXPECT_NE(text.find("Exit code: 0\r\n"), std::string::npos) << text;
  std::string copy = handOver[1];
  EXPECT_TRUE(ReadBytes(ToUnixPath(copy)) == Bytes(setupBytes.begin(), setupBytes.begin() + CopyLength(package)))
      << "the copy is not the setup file up to L0";
  EXPECT_TRUE(PollUntil([&] { return DeletionIsPending(copy); }, 30));
}
