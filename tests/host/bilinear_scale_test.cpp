// The bilinear filter's sums on pictures small enough to work out by hand, and its positions on
// ramps of every direction of scaling.
#include "wizard/bilinear_scale.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

namespace {

std::vector<uint32_t> Scale(const std::vector<uint32_t>& source, int sourceWidth, int sourceHeight, int width,
                            int height) {
  std::vector<uint32_t> target((size_t)width * height, 0xDEADBEEF), rows(ScaleWorkPixels(width));
  ScalePixels(source.data(), sourceWidth, sourceHeight, target.data(), width, height, rows.data());
  return target;
}

struct ScaleCase {
  const char* label;
  int sourceWidth, sourceHeight;
  std::vector<uint32_t> source;
  int width, height;
  std::vector<uint32_t> expected;
};

}  // namespace

TEST(BilinearScale, SmallPicturesTable) {
  const ScaleCase cases[] = {
      {"unscaled: an exact copy", 3, 2, {0x102030, 0xFFFFFF, 0x000000, 0x7F8081, 0x010203, 0xABCDEF}, 3, 2,
       {0x102030, 0xFFFFFF, 0x000000, 0x7F8081, 0x010203, 0xABCDEF}},
      // 0x20 and 0x21 give 32.5, rounded up to 0x21; 0x60 and 0x63 give 97.5, 0x62.
      {"halving averages each pair", 4, 1, {0x000000, 0xFFFFFF, 0x204060, 0x214263}, 2, 1, {0x808080, 0x214162}},
      // The centres of the new pixels lie a quarter and three quarters of the way between the
      // old ones: 63.75 and 191.25 round to 0x40 and 0xBF. The outer halves repeat the edges.
      {"doubling: quarter steps, the edges repeat", 2, 1, {0x000000, 0xFFFFFF}, 4, 1,
       {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}},
      {"red and blue mix without touching each other", 2, 1, {0xFF0000, 0x0000FF}, 4, 1,
       {0xFF0000, 0xBF0040, 0x4000BF, 0x0000FF}},
      {"down as across", 1, 2, {0x000000, 0xFFFFFF}, 1, 4, {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}},
      // Across first (0x20 and 0), then down: half of that, 0x10.
      {"2 x 2 to one pixel averages all four", 2, 2, {0x400000, 0x000000, 0x000000, 0x000040}, 1, 1, {0x100010}},
      {"one pixel fills any size", 1, 1, {0x123456}, 3, 2,
       {0x123456, 0x123456, 0x123456, 0x123456, 0x123456, 0x123456}},
      // The centres fall a quarter past the first pixel and a quarter before the last.
      {"shrinking stays centred", 3, 1, {0x000000, 0x0000FF, 0x000000}, 2, 1, {0x000040, 0x000040}},
      // Bilinear reads the two pixels around each centre, not all it covers.
      {"a third: the middle one of each three", 6, 1, {1, 2, 3, 4, 5, 6}, 2, 1, {2, 5}},
      {"the top byte is cleared", 1, 1, {0xFF102030}, 2, 1, {0x102030, 0x102030}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint32_t> actual = Scale(c.source, c.sourceWidth, c.sourceHeight, c.width, c.height);
    ASSERT_EQ(actual.size(), c.expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
      EXPECT_EQ(actual[i], c.expected[i]) << "pixel " << i << ": " << std::hex << actual[i] << " instead of "
                                          << c.expected[i];
  }
}

// A bilinear filter reproduces a linear ramp: red rises 16 a pixel across, green 16 a pixel
// down, so each target pixel shows where its centre fell in the source, (t + 1/2) * s / d - 1/2,
// held inside the picture; within 1 for the roundings.
TEST(BilinearScale, RampsShowWhereEachCentreFalls) {
  const int sizes[][2] = {{16, 40}, {16, 7}, {13, 13}, {5, 16}, {16, 1}, {2, 3}, {9, 16}};
  for (const auto& across : sizes)
    for (const auto& down : sizes) {
      int sw = across[0], tw = across[1], sh = down[0], th = down[1];
      SCOPED_TRACE(testing::Message() << sw << " x " << sh << " to " << tw << " x " << th);
      std::vector<uint32_t> source((size_t)sw * sh);
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) source[(size_t)y * sw + x] = (uint32_t)(16 * x) << 16 | (uint32_t)(16 * y) << 8 | 0x55;
      std::vector<uint32_t> target = Scale(source, sw, sh, tw, th);
      auto centre = [](int t, int s, int d) {
        double p = (t + 0.5) * s / d - 0.5;
        return p < 0 ? 0 : p > s - 1 ? s - 1 : p;
      };
      int wrong = 0;
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
          uint32_t p = target[(size_t)y * tw + x];
          double red = 16 * centre(x, sw, tw), green = 16 * centre(y, sh, th);
          if (fabs((p >> 16) - red) > 1 || fabs((p >> 8 & 0xFF) - green) > 1 || (p & 0xFF) != 0x55) ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
}
