// A damaged background image stops every run at start-up with the same reason in its log: the
// quiet and passive runs, which keep no background, unpack and check it as the wizard run does.
#include <gtest/gtest.h>

#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

// Where the chunk of this id starts in a package (0 when the chain has none).
size_t ChunkOffset(const Bytes& package, uint16_t wanted) {
  for (size_t at = 6; at + 8 <= package.size();) {
    uint16_t id = (uint16_t)(package[at] | package[at + 1] << 8);
    uint32_t size = package[at + 4] | package[at + 5] << 8 | package[at + 6] << 16 | (uint32_t)package[at + 7] << 24;
    if (id == wanted) return at;
    if (id == ChunkDataStream) return 0;
    at += 8 + size;
  }
  return 0;
}

}  // namespace

TEST(StartupDamagedBackground, EveryModeFailsWithTheSameReason) {
  Bytes package = PackageOf({{"product", "Background Sample"}, {"files", {{{"text", "some text"}, {"name", "a.txt"}}}}});
  size_t background = ChunkOffset(package, ChunkBackground);
  ASSERT_GT(background, 0u) << "the builder's default package has a background";
  uint32_t size = package[background + 4] | package[background + 5] << 8 | package[background + 6] << 16 |
                  (uint32_t)package[background + 7] << 24;
  // The middle of the zlib stream overwritten: it no longer unpacks to the record's size.
  Bytes noise = Noise(64, 5);
  std::copy(noise.begin(), noise.end(), package.begin() + background + 8 + size / 2);

  std::string dir = FreshFolder("damaged_background");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", package));
  std::string reason = "Failure: chunk 5175 at offset ";
  std::string wizardLine;
  for (const char* mode : {"", "/Q", "/P"}) {
    std::string log = dir + "\\run" + std::string(mode[0] ? mode + 1 : "W") + ".log";
    RunResult run = RunWindows(dir + "\\setup.exe", std::string(mode) + " /I \"" + dir + "\\app\" /L \"" + log + "\"",
                               dir, 60);
    ASSERT_TRUE(run.finished) << mode << ": " << run.output;
    EXPECT_EQ(run.exitCode, -1) << mode;
    std::string text = ReadText(log);
    size_t failure = text.find(reason);
    ASSERT_NE(failure, std::string::npos) << mode << ": " << text;
    std::string line = text.substr(failure, text.find("\r\n", failure) - failure);
    EXPECT_NE(line.find("the payload does not unpack to "), std::string::npos) << mode << ": " << line;
    if (!mode[0]) wizardLine = line;
    EXPECT_EQ(line, wizardLine) << mode;
  }
}
