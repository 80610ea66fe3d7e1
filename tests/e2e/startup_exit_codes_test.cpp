// Runs of setup.exe that cannot get at a usable package end with exit code -1 and show nothing;
// the /L log records the options and the exit code.
#include <gtest/gtest.h>

#include <string>

#include "harness/packages.h"
#include "harness/wine.h"
#include "package/format.h"

using namespace e2e;

namespace {

std::string ReadText(const std::string& windowsPath) {
  ByteList bytes = ReadBytes(ToUnixPath(windowsPath));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(StartupExitCodes, NoUsablePackageGivesMinusOne) {
  std::string dir = FreshFolder("exit_codes");
  ByteList signatureOnly;
  AddSignature(&signatureOnly);

  // A layout chunk whose zlib data is noise.
  ByteList damaged = signatureOnly;
  AddChunkHeader(&damaged, ChunkLayout, ChunkKind::Compressed, 5 + 12);
  for (unsigned char b : {0xAA, 0, 0, 0, 1, 0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE, 0x11, 0x33, 0x55, 0x77})
    damaged.push_back(b);
  ByteList damagedWithStream = damaged;
  AddChunkHeader(&damagedWithStream, ChunkDataStream, 0, 0);
  for (int i = 0; i < 4; ++i) damagedWithStream.push_back(0);

  // A settings chunk that promises more bytes than the file holds.
  ByteList truncated = signatureOnly;
  AddChunkHeader(&truncated, ChunkSettings, ChunkKind::Compressed, 5000);
  for (unsigned char b : {0x00, 0x10, 0, 0, 1, 0x78, 0x9C}) truncated.push_back(b);

  struct Case {
    const char* label;
    bool writePackage;
    ByteList package;
    std::string arguments;
  } cases[] = {
      {"bare program, no package", true, {}, ""},
      {"signature only", true, signatureOnly, ""},
      {"damaged layout chunk", true, damaged, ""},
      {"damaged layout chunk, then a data stream", true, damagedWithStream, ""},
      {"chunk cut short", true, truncated, ""},
      {"quiet mode, no package", true, {}, "/Q"},
      {"package file named by /S is missing", true, {}, "/S \"" + dir + "\\no such file.exe\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string setup = dir + "\\setup" + std::to_string(++n) + ".exe";
    ASSERT_TRUE(WriteSetupFile(setup, c.package)) << c.label;
    RunResult run = RunWindows(setup, c.arguments);
    ASSERT_TRUE(run.finished) << c.label << ": " << run.output;
    EXPECT_EQ(run.exitCode, -1) << c.label;
  }
}

TEST(StartupExitCodes, LogHoldsTheOptionsAndTheExitCode) {
  std::string dir = FreshFolder("exit_log");
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, {}));
  // A relative log name counts from the working folder; /I is logged as given.
  RunResult run = RunWindows(setup, "/Q /I \"#Program Files#\\Sample App\" /L run.log /N", dir);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, -1);
  std::string log = ReadText(dir + "\\run.log");
  EXPECT_NE(log.find("Q=1"), std::string::npos) << log;
  EXPECT_NE(log.find("launch=0"), std::string::npos) << log;
  EXPECT_NE(log.find("#Program Files#\\Sample App"), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: -1\r\n"), std::string::npos) << log;
}
