// When no temporary name can be had beside a destination, the run stops without touching any
// file it did not create.
#include <gtest/gtest.h>

#include <string>

#include "engine/file_loop.h"
#include "engine/run_driver.h"
#include "tests/win/engine_test_support.h"

using namespace enginetest;

namespace {

TEST(ReviewFileLoop, NoFreeTemporaryNameLeavesEveryExistingFileAlone) {
  EnginePackage package("review_no_temp_name");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  // Every name the loop may try is taken, and so is the one after the last letter.
  std::string taken;
  for (char letter = 'A'; letter <= '['; letter++) {
    std::string name = app + "\\a.$$" + letter;
    WriteFileBytes(name, TextBytes(std::string("kept ") + letter));
    taken += letter;
  }
  package.Build({{"a.txt", TextBytes("new"), FileFlags::OsBits}});
  ASSERT_TRUE(PrepareRun());
  EXPECT_EQ(InstallNextEntry(), 0);
  EXPECT_EQ(g_engine.runResultCode, 17);
  for (char letter : taken)
    EXPECT_EQ(ReadFileText(app + "\\a.$$" + letter), std::string("kept ") + letter) << letter;
  EXPECT_FALSE(Exists(app + "\\a.txt"));
  FinishRun();
}

}  // namespace
