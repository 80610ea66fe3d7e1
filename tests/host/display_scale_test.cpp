// The scale that a frame too large for the room takes: the highest DPI that fits, never below 96
// (and never raised when the display's DPI is lower). The scale itself is compared with the
// system's MulDiv in the Windows tests.
#include "common/display_scale.h"

#include <gtest/gtest.h>

TEST(DpiThatFits, TheHighestThatFitsFromTheDisplaysDownTo96) {
  struct {
    const char* label;
    int dpi, width, height, roomWidth, roomHeight, expected;
  } cases[] = {
      {"fits as it is", 192, 490, 348, 1018, 737, 192},
      {"too tall: 348 rows take 555 at 153 DPI, 558 at 154", 192, 490, 348, 794, 556, 153},
      {"too wide: 490 columns take 781 at 153 DPI, 786 at 154", 192, 490, 348, 782, 2000, 153},
      {"exactly the room", 144, 490, 348, 735, 522, 144},
      {"one pixel short", 144, 490, 348, 734, 522, 143},
      {"not even at 96", 144, 490, 348, 400, 300, 96},
      {"96 stays", 96, 490, 348, 10, 10, 96},
      {"a lower DPI is not raised", 72, 490, 348, 10, 10, 72},
      {"not known (0)", 0, 490, 348, 10, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DpiThatFits(c.dpi, c.width, c.height, c.roomWidth, c.roomHeight), c.expected) << c.label;
}

TEST(ScaleToDpi, RoundsHalvesAwayFromZeroAndKeepsValuesWithoutAKnownDpi) {
  EXPECT_EQ(ScaleToDpi(11, 144), 17);    // 16.5
  EXPECT_EQ(ScaleToDpi(-11, 144), -17);  // a font height
  EXPECT_EQ(ScaleToDpi(2, 120), 3);      // 2.5
  EXPECT_EQ(ScaleToDpi(1, 120), 1);      // 1.25
  EXPECT_EQ(ScaleToDpi(20000000, 144), 30000000);  // the product does not fit 32 bits
  EXPECT_EQ(ScaleToDpi(-20000000, 144), -30000000);
  EXPECT_EQ(ScaleToDpi(348, 0), 348);
  EXPECT_EQ(ScaleToDpi(348, -5), 348);
}
