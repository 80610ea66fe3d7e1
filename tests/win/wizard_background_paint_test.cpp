// Painting of the background into memory: the solid fill, the gradient by both methods, the
// background bitmap tiled, stretched (through our filter) and placed, and the title's two passes.
// Real GDI on 32-bit DIB sections.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/memory.h"
#include "package/format.h"
#include "state/run_state.h"
#include "tests/win/wizard_background_support.h"
#include "wizard/background_paint.h"
#include "wizard/bilinear_scale.h"
#include "wizard/palette.h"
#include "wizard/scaled_bitmap.h"

namespace {

// The tests here call the painting functions directly on a Canvas, then read the pixels back and
// compare them with colours worked out by separate formulas in the test code. This colour equals
// the Canvas default fill, so a pixel that still holds it was not painted, and one that lost it
// where it was expected was painted outside the allowed area. The two must stay equal, and no
// expected paint colour may match them. The title tests choose a black canvas instead where they
// look for text.
constexpr COLORREF Untouched = RGB(1, 2, 3);

// Fields not set here stay zero, so flags alone decide between a solid and a gradient fill.
LayoutRecord Layout(uint32_t flags, COLORREF top, COLORREF bottom = 0) {
  LayoutRecord layout = {};
  layout.flags = flags;
  layout.backColour = top;
  layout.backColourEnd = bottom;
  return layout;
}

// Counts pixels that differ from what is expected, and remembers the first.
struct Mismatches {
  int count = 0;
  std::string first;
  // Keeps counting after the first difference but formats only that one, so a wholly wrong picture
  // gives one short message. The loops go row by row, so it is the topmost one, leftmost in its
  // row. A COLORREF prints as blue, green, red: RGB(255, 0, 0) shows as 0000ff.
  void Check(int x, int y, COLORREF actual, COLORREF expected) {
    if (actual == expected) return;
    if (count++ == 0) {
      char text[96];
      wsprintfA(text, "(%d, %d): %06x instead of %06x", x, y, (unsigned)actual, (unsigned)expected);
      first = text;
    }
  }
};

struct GradientCase {
  const char* label;
  COLORREF top, bottom;
  int height;
};

// The height of 101 leaves 5 rows after twelve bands of 8. With a single row, the dithered samples
// past the first are clamped to height 1 and give the bottom colour: at x = 5 the pattern number
// is 0 and the pixel is black, while at x = 0 it is 5 and the pixel is red.
const GradientCase GradientCases[] = {
    {"black to white, a screen high", RGB(0, 0, 0), RGB(255, 255, 255), 768},
    {"falling and rising components, a part band at the bottom", RGB(0x10, 0xF0, 0x80), RGB(0xF0, 0x10, 0x80), 101},
    {"equal ends give one colour", RGB(40, 90, 200), RGB(40, 90, 200), 50},
    {"one row", RGB(0, 0, 0), RGB(255, 0, 0), 1},
};

// The tests switch g_run.isNt4, which is global to the test program. TearDown also runs after a
// failed or skipped test body, so the setting cannot leak into later tests.
class PaintFixture : public ::testing::Test {
 protected:
  void SetUp() override { savedRun_ = g_run; }
  void TearDown() override { g_run = savedRun_; }
  RunState savedRun_;
};

}  // namespace

TEST_F(PaintFixture, GradientIsDitheredInBandsOverTheWholeClientOnDisplaysOfMoreThan8Bits) {
  if (DisplayBitsPerPixel() <= 8) GTEST_SKIP() << "a palette display paints rows";
  g_run.isNt4 = false;
  for (const GradientCase& c : GradientCases) {
    SCOPED_TRACE(c.label);
    // A width of 24 repeats the 8-pixel dither pattern three times across.
    Canvas canvas(24, c.height);
    LayoutRecord layout = Layout(LayoutFlags::Gradient, c.top, c.bottom);
    RECT client = canvas.rect();
    RECT paint = {3, 0, 5, 1};  // bands ignore the paint rectangle
    FillBackground(canvas.dc(), &layout, &client, &paint);
    Mismatches wrong;
    // For black to white over 768 rows, pixel (0, 760) has pattern number 5: its sample row 800 is
    // clamped to 768, which gives white. Pixel (5, 760) has number 0 and takes row 760 itself: 255
    // * 760 * 760 / (768 * 768) = 249 after truncation.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < canvas.width(); ++x)
        wrong.Check(x, y, canvas.Pixel(x, y), ExpectedDitheredPixel(c.top, c.bottom, x, y, c.height));
    EXPECT_EQ(wrong.count, 0) << wrong.first;
  }
}

// NT 4.0 gets rows on any display; without it, only a palette display does (run under Xvfb at
// 8 bits by the end-to-end test wizard_background_display).
TEST_F(PaintFixture, GradientIsPaintedRowByRowOverThePaintRectangleOnNt4AndOnPaletteDisplays) {
  for (bool nt4 : {true, false}) {
    // With isNt4 false, a display of more than 8 bits takes the dithered path, which the test
    // above covers.
    if (!nt4 && DisplayBitsPerPixel() > 8) continue;
    g_run.isNt4 = nt4;
    for (const GradientCase& c : GradientCases) {
      SCOPED_TRACE(c.label);
      SCOPED_TRACE(nt4 ? "NT 4" : "palette display");
      Canvas canvas(24, c.height);
      LayoutRecord layout = Layout(LayoutFlags::Gradient, c.top, c.bottom);
      RECT client = canvas.rect();
      // Starts a third of the way down, to show that colours follow the row's place in the client
      // and not in the paint rectangle. In the case 101 rows high, painting starts at row 33,
      // where red must be 16 + 224 * 33 * 33 / (101 * 101) = 39.
      RECT paint = {4, c.height / 3, 20, c.height};
      FillBackground(canvas.dc(), &layout, &client, &paint);
      Mismatches wrong;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          // The bottom needs no test, since the paint rectangle ends where the canvas does.
          bool inside = x >= paint.left && x < paint.right && y >= paint.top;
          wrong.Check(x, y, canvas.Pixel(x, y), inside ? ExpectedGradientRow(c.top, c.bottom, y, c.height) : Untouched);
        }
      EXPECT_EQ(wrong.count, 0) << wrong.first;
    }
  }
}

TEST_F(PaintFixture, GradientOfAnEmptyClientDrawsNothing) {
  Canvas canvas(8, 8);
  LayoutRecord layout = Layout(LayoutFlags::Gradient, RGB(255, 0, 0), RGB(0, 0, 255));
  // The height is zero while the paint rectangle is not, so only the client's size can stop the
  // drawing. The gradient formula divides by the squared height, which makes this an edge case for
  // both methods.
  RECT client = {0, 0, 8, 0};
  RECT paint = canvas.rect();
  for (bool nt4 : {false, true}) {
    g_run.isNt4 = nt4;
    FillBackground(canvas.dc(), &layout, &client, &paint);
    EXPECT_EQ(canvas.Pixel(0, 0), Untouched);
    EXPECT_EQ(canvas.Pixel(7, 7), Untouched);
  }
}

TEST_F(PaintFixture, SolidBackgroundFillsOnlyThePaintRectangle) {
  Canvas canvas(16, 16);
  // The white end colour is a decoy: without the Gradient flag it must not appear.
  LayoutRecord layout = Layout(0, RGB(0x20, 0x40, 0x60), RGB(255, 255, 255));
  RECT client = canvas.rect();
  RECT paint = {2, 3, 10, 12};
  FillBackground(canvas.dc(), &layout, &client, &paint);
  Mismatches wrong;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Right and bottom are exclusive, as in GDI rectangles, so 8 x 9 pixels are filled.
      bool inside = x >= 2 && x < 10 && y >= 3 && y < 12;
      wrong.Check(x, y, canvas.Pixel(x, y), inside ? RGB(0x20, 0x40, 0x60) : Untouched);
    }
  EXPECT_EQ(wrong.count, 0) << wrong.first;
}

// ---------------------------------------------------------------------------------------------
// The background bitmap

namespace {

// 3 x 2 pixels, each of its own colour.
COLORREF ImageColour(int x, int y) { return RGB(40 + 50 * x, 200 - 90 * y, 17 * (x + 3 * y)); }

struct PlacementCase {
  const char* label;
  uint32_t flags;
  int clientWidth, clientHeight;
  int x, y;  // where the image's top-left pixel lands
};

// The image is 3 x 2. In a 9 x 7 client the right edge gives x = 9 - 3 = 6, the bottom edge gives
// y = 7 - 2 = 5, and centring down gives (7 - 2) / 2 = 2 after truncation.
const PlacementCase PlacementCases[] = {
    {"no bit: top-left", 0, 9, 7, 0, 0},
    {"centred across", LayoutFlags::CentreImageX, 9, 7, 3, 0},
    {"right edge", LayoutFlags::RightImage, 9, 7, 6, 0},
    {"right edge wins over centring", LayoutFlags::RightImage | LayoutFlags::CentreImageX, 9, 7, 6, 0},
    {"centred down", LayoutFlags::CentreImageY, 9, 7, 0, 2},
    {"bottom edge", LayoutFlags::BottomImage, 9, 7, 0, 5},
    {"bottom edge wins over centring", LayoutFlags::BottomImage | LayoutFlags::CentreImageY, 9, 7, 0, 5},
    {"centred both ways", LayoutFlags::CentreImageX | LayoutFlags::CentreImageY, 10, 8, 3, 3},
    {"bottom right", LayoutFlags::RightImage | LayoutFlags::BottomImage, 10, 8, 7, 6},
    // Halves truncate toward zero: (2 - 3) / 2 is 0; edges give negative places and cut it.
    {"larger than the client, centred", LayoutFlags::CentreImageX | LayoutFlags::CentreImageY, 2, 1, 0, 0},
    {"larger than the client, bottom right", LayoutFlags::RightImage | LayoutFlags::BottomImage, 2, 1, -1, -1},
};

}  // namespace

TEST(BackgroundImage, EveryPlacementPutsTheUnscaledImageWhereItsBitsSay) {
  std::vector<uint8_t> image = PackedBitmap24(3, 2, ImageColour);
  for (const PlacementCase& c : PlacementCases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(c.clientWidth, c.clientHeight);
    RECT client = canvas.rect();
    DrawBackgroundImage(canvas.dc(), AsBitmapInfo(image), &client, c.flags);
    Mismatches wrong;
    for (int y = 0; y < c.clientHeight; ++y)
      for (int x = 0; x < c.clientWidth; ++x) {
        // Maps the canvas pixel back into the image. With the image placed at (-1, -1), canvas
        // pixel (0, 0) must show image pixel (1, 1), so the cut falls on the top row and left
        // column.
        int ix = x - c.x, iy = y - c.y;
        bool inside = ix >= 0 && ix < 3 && iy >= 0 && iy < 2;
        wrong.Check(x, y, canvas.Pixel(x, y), inside ? ImageColour(ix, iy) : Untouched);
      }
    EXPECT_EQ(wrong.count, 0) << wrong.first;
  }
}

TEST(BackgroundImage, TilingCoversTheClientAndWinsOverStretching) {
  std::vector<uint8_t> image = PackedBitmap24(3, 2, ImageColour);
  for (uint32_t flags : {(uint32_t)LayoutFlags::TileImage, (uint32_t)(LayoutFlags::TileImage | LayoutFlags::StretchImage |
                                                                      LayoutFlags::RightImage)}) {
    // Neither side is a multiple of the 3 x 2 image, so the last column and row hold cut tiles.
    // The pattern counts from the top left even with RightImage set: pixel (9, 6) is image pixel
    // (0, 0).
    Canvas canvas(10, 7);
    RECT client = canvas.rect();
    DrawBackgroundImage(canvas.dc(), AsBitmapInfo(image), &client, flags);
    Mismatches wrong;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 10; ++x) wrong.Check(x, y, canvas.Pixel(x, y), ImageColour(x % 3, y % 2));
    EXPECT_EQ(wrong.count, 0) << "flags " << flags << ": " << wrong.first;
  }
}

// Our filter, and GDI's halftone mode when memory for the filter is short (the allocation hook
// refuses its pixels): either way the client is covered and the stretch mode is as it was.
TEST(BackgroundImage, StretchingScalesToTheClientAndRestoresTheStretchMode) {
  // Four flat quadrants of 2 x 2 pixels, scaled to 16 x 12: the middle of each quadrant of the
  // client keeps its colour whatever the scaling averages at the seams.
  auto quadrant = [](int x, int y) { return x < 2 ? (y < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255)) : (y < 2 ? RGB(0, 255, 0) : RGB(255, 255, 0)); };
  std::vector<uint8_t> image = PackedBitmap24(4, 4, quadrant);
  Canvas canvas(16, 12);
  RECT client = canvas.rect();
  for (bool memoryShort : {false, true}) {
    SCOPED_TRACE(memoryShort ? "GDI's halftone mode" : "our filter");
    canvas.Fill(Untouched);
    SetStretchBltMode(canvas.dc(), BLACKONWHITE);
    g_allocationsBeforeFailure = memoryShort ? 0 : -1;
    DrawBackgroundImage(canvas.dc(), AsBitmapInfo(image), &client, LayoutFlags::StretchImage);
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(canvas.Pixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 2), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(3, 9), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(12, 9), RGB(255, 255, 0));
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(15, 11), RGB(255, 255, 0));
    EXPECT_EQ(GetStretchBltMode(canvas.dc()), BLACKONWHITE);
  }

  // Already the client's size: an exact copy.
  std::vector<uint8_t> same = PackedBitmap24(16, 12, [](int x, int y) { return RGB(x * 15, y * 20, 7); });
  DrawBackgroundImage(canvas.dc(), AsBitmapInfo(same), &client, LayoutFlags::StretchImage);
  Mismatches wrong;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) wrong.Check(x, y, canvas.Pixel(x, y), RGB(x * 15, y * 20, 7));
  EXPECT_EQ(wrong.count, 0) << wrong.first;
}

namespace {

// A picture with texture in both directions, so that any slip of a row or column shows.
COLORREF Texture(int x, int y) { return RGB(x * 37 % 256, y * 53 % 256, (x * y * 7 + 40) % 256); }

struct ScaledCase {
  const char* label;
  int sourceWidth, sourceHeight, width, height;
};

const ScaledCase ScaledCases[] = {
    {"enlarged", 9, 7, 23, 17},
    {"reduced", 31, 29, 12, 10},
    {"wider and lower", 8, 8, 20, 5},
};

}  // namespace

// The packed bitmap's rows (bottom-up, of 24 bits or of 8 through a colour table) reach the
// filter as its pixels, top row first, and its result lands at (x, y) and nowhere else.
TEST(ScaledBitmap, DrawsWhatTheFilterMakesOfTheBitmapsPixels) {
  constexpr int Left = 3, Top = 2;
  for (const ScaledCase& c : ScaledCases)
    for (int bits : {24, 8}) {
      SCOPED_TRACE(c.label);
      SCOPED_TRACE(bits == 24 ? "24 bits" : "8 bits");
      // Of 8 bits: entry i is colour i of the texture's first row, a pixel's entry its column's.
      std::vector<uint8_t> image =
          bits == 24 ? PackedBitmap24(c.sourceWidth, c.sourceHeight, Texture)
                     : PackedBitmap8(c.sourceWidth, c.sourceHeight, [](int x, int) { return x; },
                                     [](int i) { return Texture(i, 0); });
      std::vector<uint32_t> pixels((size_t)c.sourceWidth * c.sourceHeight);
      for (int y = 0; y < c.sourceHeight; ++y)
        for (int x = 0; x < c.sourceWidth; ++x)
          pixels[(size_t)y * c.sourceWidth + x] = Canvas::ToPixel(Texture(x, bits == 24 ? y : 0));
      std::vector<uint32_t> expected((size_t)c.width * c.height), rows(ScaleWorkPixels(c.width));
      ScalePixels(pixels.data(), c.sourceWidth, c.sourceHeight, expected.data(), c.width, c.height, rows.data());

      Canvas canvas(c.width + 6, c.height + 5);
      ASSERT_TRUE(DrawScaledBitmap(canvas.dc(), AsBitmapInfo(image), Left, Top, c.width, c.height));
      Mismatches wrong;
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          int ix = x - Left, iy = y - Top;
          bool inside = ix >= 0 && ix < c.width && iy >= 0 && iy < c.height;
          uint32_t p = inside ? expected[(size_t)iy * c.width + ix] : 0;
          wrong.Check(x, y, canvas.Pixel(x, y), inside ? RGB(p >> 16, p >> 8 & 0xFF, p & 0xFF) : Untouched);
        }
      EXPECT_EQ(wrong.count, 0) << wrong.first;
    }
}

// Nothing is drawn, and the caller is told, when the filter cannot take the sizes or memory is
// short.
TEST(ScaledBitmap, RefusesSizesBeyondTheFilterAndShortMemory) {
  std::vector<uint8_t> image = PackedBitmap24(4, 4, Texture);
  Canvas canvas(8, 8);
  struct {
    const char* label;
    int width, height, allocationsBefore;
  } cases[] = {
      {"no width", 0, 4, -1},
      {"negative height", 4, -4, -1},
      {"wider than the filter's positions allow", MaxScaledSide + 1, 1, -1},
      {"memory short", 8, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    g_allocationsBeforeFailure = c.allocationsBefore;
    EXPECT_FALSE(DrawScaledBitmap(canvas.dc(), AsBitmapInfo(image), 0, 0, c.width, c.height));
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(canvas.Pixel(0, 0), Untouched);
    EXPECT_EQ(canvas.Pixel(7, 7), Untouched);
  }
}

// ---------------------------------------------------------------------------------------------
// The title

namespace {

// Pure colours that differ from each other and from the black canvas, so a pixel tells which pass
// drew it last.
constexpr COLORREF Shadow = RGB(255, 0, 0), Text = RGB(0, 255, 0);

WindowSettings TitleSettings(bool alignRight) {
  WindowSettings settings = {};
  settings.shadowColour = Shadow;
  settings.textColour = Text;
  settings.alignRight = alignRight ? 1 : 0;
  settings.font.height = 48;
  settings.font.weight = FW_BOLD;
  // Smoothed edges would blend colours, and the exact comparisons with Shadow, Text and white
  // would miss those pixels.
  settings.font.quality = NONANTIALIASED_QUALITY;  // whole pixels of one colour
  lstrcpyA(settings.font.faceName, "Tahoma");
  return settings;
}

// The pixels of the text alone, drawn in white with the same font at the text pass's place.
std::vector<bool> TextMask(const char* title, const WindowSettings& settings, int width, int height) {
  Canvas mask(width, height, RGB(0, 0, 0));
  LOGFONTA font;
  // Copies the font record byte for byte, which relies on its fields lying in the same order and
  // sizes as in LOGFONTA.
  memcpy(&font, &settings.font, sizeof font);
  HFONT handle = CreateFontIndirectA(&font);
  HGDIOBJ previous = SelectObject(mask.dc(), handle);
  SetBkMode(mask.dc(), TRANSPARENT);
  SetTextColor(mask.dc(), RGB(255, 255, 255));
  // The rectangle comes from the screen's size and not from the mask's, so a right-aligned title
  // lands on the mask only if the caller passes the screen's width.
  RECT rect = {10, 10, GetSystemMetrics(SM_CXSCREEN) - 14, GetSystemMetrics(SM_CYSCREEN) - 14};
  DrawTextA(mask.dc(), title, -1, &rect, DT_NOPREFIX | DT_NOCLIP | (settings.alignRight ? DT_RIGHT : 0));
  // The font has to leave the device context before it is deleted, because GDI objects must not be
  // deleted while selected.
  SelectObject(mask.dc(), previous);
  DeleteObject(handle);
  std::vector<bool> pixels(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = mask.Pixel(x, y) == RGB(255, 255, 255);
  return pixels;
}

}  // namespace

TEST(BackgroundTitle, ShadowPassFirstThenTextPassOnTop) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // The line break makes two lines, so alignment and shadow are checked on more than one.
  const char* title = "Tovik\nSetup";
  struct {
    bool alignRight;
    int dx, dy;  // where the shadow lies from the text
  } cases[] = {{false, 4, 4}, {true, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignRight ? "right-aligned" : "left-aligned");
    WindowSettings settings = TitleSettings(c.alignRight);
    std::vector<bool> text = TextMask(title, settings, width, height);
    Canvas canvas(width, height, RGB(0, 0, 0));
    DrawBackgroundTitle(canvas.dc(), title, &settings);
    int textPixels = 0, textOnTop = 0, shadowBelow = 0, visibleShadow = 0, left = width, right = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        COLORREF p = canvas.Pixel(x, y);
        // Counted before the mask test, because the shadow that remains visible lies mostly
        // outside the text's own pixels.
        if (p == Shadow) ++visibleShadow;
        if (!text[y * width + x]) continue;
        ++textPixels;
        left = x < left ? x : left;
        right = x > right ? x : right;
        if (p == Text) ++textOnTop;
        int sx = x + c.dx, sy = y + c.dy;
        // Pixel does no range check, so the moved place must stay on the canvas; the title's
        // margins, at least 10 pixels, exceed the shift of 4.
        COLORREF s = canvas.Pixel(sx, sy);
        // Text also counts, since the later text pass may cover the shadow of a neighbouring
        // stroke.
        if (s == Shadow || s == Text) ++shadowBelow;
      }
    // Without this the two equalities below would also hold for an empty mask, as 0 equals 0.
    ASSERT_GT(textPixels, 200);
    EXPECT_EQ(textOnTop, textPixels) << "the text pass is drawn last, in its own colour";
    EXPECT_EQ(shadowBelow, textPixels) << "the shadow lies where the text is, moved by (" << c.dx << ", " << c.dy << ")";
    EXPECT_GT(visibleShadow, 50);
    // Allows 12 pixels for the blank space beside a glyph. On a screen 1024 wide, the rightmost
    // text pixel must lie beyond 998; left-aligned text must start before 22.
    if (c.alignRight)
      EXPECT_GT(right, width - 14 - 12);  // against the right edge
    else
      EXPECT_LT(left, 10 + 12);
  }
}

TEST(BackgroundTitle, NothingWithoutTextOrSettings) {
  WindowSettings settings = TitleSettings(false);
  Canvas canvas(64, 64);
  DrawBackgroundTitle(canvas.dc(), "", &settings);
  DrawBackgroundTitle(canvas.dc(), nullptr, &settings);
  DrawBackgroundTitle(canvas.dc(), "Title", nullptr);
  // ASSERT stops at the first painted pixel instead of reporting up to 4096 of them. One check
  // serves all three calls, since they share the canvas.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(canvas.Pixel(x, y), Untouched);
}
