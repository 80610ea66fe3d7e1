// Runs of setup.exe that cannot get at a usable package end with exit code -1 and wait for
// nobody (a message box would hold the run until the harness's safety bound); the /L log records
// the options and the exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

const nlohmann::json SampleManifest = {
    {"product", "Exit Sample"},
    {"files", {{{"text", std::string(3000, 'x')}, {"name", "readme.txt"}}}},
};

}  // namespace

TEST(StartupExitCodes, NoUsablePackageGivesMinusOne) {
  std::string dir = FreshFolder("exit_codes");
  Bytes whole = PackageOf(SampleManifest);
  size_t stream = DataStreamChunkOffset(whole);
  ASSERT_GT(stream, 100u);

  Bytes signatureOnly;
  AppendSignature(&signatureOnly);
  // A layout chunk whose zlib data is noise, followed by an empty data stream.
  Bytes damaged = signatureOnly;
  AppendChunkHeader(&damaged, ChunkLayout, ChunkKind::Compressed, 5 + 12);
  AppendU32(&damaged, 170);
  AppendU8(&damaged, MethodZlib);
  for (uint8_t b : {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE, 0x11, 0x33, 0x55, 0x77}) AppendU8(&damaged, b);
  AppendDataStreamChunk(&damaged, {});

  struct Case {
    const char* label;
    Bytes package;
    std::string arguments;
    const char* reason;  // part of the log's failure line
  } cases[] = {
      {"bare program, no package", {}, "", "no package signature between offsets 1020 and "},
      {"signature only", signatureOnly, "", "the chunk chain ends at offset"},
      {"damaged layout chunk", damaged, "", "the payload does not unpack to 170 bytes"},
      {"cut inside the first chunk", Bytes(whole.begin(), whole.begin() + 20), "", "chunk "},
      {"cut before the data stream", Bytes(whole.begin(), whole.begin() + stream), "",
       "the chunk chain ends at offset"},
      {"cut inside the data stream, quiet", Bytes(whole.begin(), whole.end() - 10), "/Q",
       "the data stream is shorter than it must be"},
      {"quiet mode, no package", {}, "/Q", "no package signature"},
      {"package file named by /S is missing", {}, "/S \"C:\\tovik_e2e\\no such file.exe\"",
       "the package file C:\\tovik_e2e\\no such file.exe cannot be opened"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string setup = dir + "\\setup" + std::to_string(++n) + ".exe";
    std::string log = dir + "\\run" + std::to_string(n) + ".log";
    ASSERT_TRUE(WriteSetupFile(setup, c.package)) << c.label;
    RunResult run = RunWindows(setup, c.arguments + " /L \"" + log + "\"", "", 60);
    ASSERT_TRUE(run.finished) << c.label << ": " << run.output;
    EXPECT_EQ(run.exitCode, -1) << c.label;
    // The reason comes before the exit code.
    std::string text = ReadText(log);
    size_t failure = text.find("Failure: ");
    EXPECT_NE(failure, std::string::npos) << c.label << ": " << text;
    EXPECT_NE(text.find(c.reason, failure), std::string::npos) << c.label << ": " << text;
    EXPECT_LT(failure, text.find("Exit code: -1")) << c.label;
  }
}

TEST(StartupExitCodes, QuietRunOfACompletePackageEndsWithZero) {
  std::string dir = FreshFolder("exit_quiet");
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, PackageOf(SampleManifest)));
  RunResult run = RunWindows(setup, "/Q /I \"" + dir + "\\app\" /L run.log", dir, 60);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(ReadText(dir + "\\run.log").find("Exit code: 0\r\n"), std::string::npos);
}

TEST(StartupExitCodes, LogHoldsTheOptionsAndTheExitCode) {
  std::string dir = FreshFolder("exit_log");
  std::string setup = dir + "\\setup.exe";
  Bytes whole = PackageOf(SampleManifest);
  ASSERT_TRUE(WriteSetupFile(setup, Bytes(whole.begin(), whole.end() - 10)));
  // A relative log name counts from the working folder; /I is logged as given.
  RunResult run = RunWindows(setup, "/Q /I \"#Program Files#\\Sample App\" /L run.log /N", dir, 60);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, -1);
  std::string log = ReadText(dir + "\\run.log");
  EXPECT_NE(log.find("Q=1"), std::string::npos) << log;
  EXPECT_NE(log.find("launch=0"), std::string::npos) << log;
  EXPECT_NE(log.find("#Program Files#\\Sample App"), std::string::npos) << log;
  // The incomplete package's message was logged, not shown.
  EXPECT_NE(log.find("Message (not shown): "), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: -1\r\n"), std::string::npos) << log;
}

// Without any display driver no window can be made: the run ends with -1 and says which window.
// In a prefix of its own, whose display driver setting is removed.
TEST(StartupExitCodes, AWindowThatCannotBeMadeIsNamed) {
  SeparatePrefix prefix("no_display");
  ASSERT_TRUE(prefix.ok());
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  ASSERT_EQ(std::system("wine reg delete 'HKCU\\Software\\Wine\\Drivers' /v Graphics /f >/dev/null 2>&1;"
                        " wineserver -k; wineserver -w"),
            0);
  std::string dir = FreshFolder("no_display");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(SampleManifest)));
  for (const char* options : {"/Q", ""}) {
    RunResult run = RunWindows(dir + "\\setup.exe", std::string(options) + " /L run.log", dir, 60);
    ASSERT_TRUE(run.finished) << options << ": " << run.output;
    EXPECT_EQ(run.exitCode, -1) << options;
    std::string log = ReadText(dir + "\\run.log");
    EXPECT_NE(log.find("Failure: the background window cannot be created (error "), std::string::npos)
        << options << ": " << log;
  }
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}
