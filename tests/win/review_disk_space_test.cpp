// Sizes near 4 GiB in the space estimate: rounding up to whole clusters must not wrap to nothing.
#include <gtest/gtest.h>

#include "engine/run_driver.h"

namespace {

TEST(ReviewDiskSpace, SizesNearFourGiBNeverRoundToNothing) {
  const uint32_t cluster = 4096;
  struct Case {
    const char* label;
    uint32_t size;
    bool exists;
    uint32_t existing;
  } cases[] = {
      {"largest size", 0xFFFFFFFFu, false, 0},
      {"one byte into the last cluster", 0xFFFFF001u, false, 0},
      {"replacing a small file", 0xFFFFFFFFu, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_GE(RoundUpToCluster(c.size, cluster), c.size) << c.label;
    EXPECT_GE(AddedBytes(c.size, c.exists, c.existing, cluster), c.size - cluster) << c.label;
  }
  // Such a file does not fit a drive with 1 GiB free.
  uint32_t added = AddedBytes(0xFFFFFFFFu, false, 0, cluster);
  EXPECT_TRUE(SpaceTooSmall(added, RoundUpToCluster(0xFFFFFFFFu, cluster), 1024 * 1024));
}

}  // namespace
