/*
 * Checks RollingChecksum on small inputs worked out by hand and on data fed in two pieces, where
 * the first sum is the second call's start value.
 */
#include "common/checksum.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RollingChecksum, KnownValues) {
  EXPECT_EQ(RollingChecksum(0, "", 0), 0u);
  // Each step rotates the sum left by one bit and adds the byte: 97, then 194 + 98 = 292, then 584
  // + 99 = 683.
  EXPECT_EQ(RollingChecksum(0, "abc", 3), 683u);
  // The rotation carries the top bit round: 0x80000000 rotated is 1.
  const uint8_t one[1] = {0};
  EXPECT_EQ(RollingChecksum(0x80000000u, one, 1), 1u);
}

TEST(RollingChecksum, PiecesGiveTheSameAsTheWhole) {
  std::vector<uint8_t> data(1001);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 37 + 11);
  uint32_t whole = RollingChecksum(0, data.data(), data.size());
  for (size_t cut : {1u, 3u, 4u, 5u, 500u, 1000u}) {
    uint32_t sum = RollingChecksum(0, data.data(), cut);
    sum = RollingChecksum(sum, data.data() + cut, data.size() - cut);
    EXPECT_EQ(sum, whole) << "cut at " << cut;
  }
}
