// The wizard at a display DPI other than 96, set in g_run.dpi as start-up sets it: the scale is the
// system's MulDiv; the frame, the panes, the bar, the page window and every control sit at their
// 96-DPI edges scaled one by one (the filling control's edges computed at 96 first); the frame
// font, the page image with its frame and separators, the background title and the gradient's
// bands are scaled; a frame too large for the work area is scaled less, and the log says so.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/display_scale.h"
#include "state/run_log.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/wizard_background_support.h"
#include "tests/win/wizard_page_manager_support.h"
#include "wizard/background_paint.h"
#include "wizard/page_image.h"
#include "wizard/palette.h"

using namespace wizardtest;

namespace {

// g_run.dpi for the life of the object.
class DpiForTest {
 public:
  explicit DpiForTest(int dpi) : saved_(g_run.dpi) { g_run.dpi = dpi; }
  ~DpiForTest() { g_run.dpi = saved_; }

 private:
  int saved_;
};

std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// The rectangle of 96-DPI edges at dpi, each edge by the system's MulDiv.
std::string Edges(int left, int top, int right, int bottom, int dpi) {
  return RectText(RECT{MulDiv(left, dpi, 96), MulDiv(top, dpi, 96), MulDiv(right, dpi, 96), MulDiv(bottom, dpi, 96)});
}

// The window's rectangle in its parent's client coordinates.
std::string InParent(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  MapWindowPoints(NULL, GetParent(window), (POINT*)&rect, 2);
  return RectText(rect);
}

class ScaledWizard : public WizardFixture, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST(DisplayScale, IsTheSystemsMulDiv) {
  for (int dpi : {72, 96, 120, 144, 168, 192, 240, 288, 480})
    for (int value = -700; value <= 700; ++value)
      ASSERT_EQ(ScaleToDpi(value, dpi), MulDiv(value, dpi, 96)) << value << " at " << dpi << " DPI";
  EXPECT_EQ(ScaleToDpi(0x7FFFFFFF, 96), 0x7FFFFFFF);
  EXPECT_EQ(ScaleToDpi(-0x7FFFFFFF, 96), -0x7FFFFFFF);
  EXPECT_EQ(ScaleToDpi(123, 0), 123) << "a DPI that is not known counts as 96";
}

TEST_P(ScaledWizard, EveryWindowAndControlSitsAtItsScaledEdges) {
  const int dpi = GetParam();
  DpiForTest scale(dpi);
  // Odd edges, so that rounding shows: a button of the body at (13, 61) to (47, 87).
  PageShape page = {1, 60, 100, true, {BodyControl(ControlPushButton, 1005, 0, 13, 61, 47, 87)}};
  Start({1, 10}, {page});
  EXPECT_EQ(g_run.dpi, dpi) << "the frame fits the work area: the scale stays";
  Run({
      [&](int kind) {
        RECT client;
        GetClientRect(Frame(), &client);
        EXPECT_EQ(RectText(client), Edges(0, 0, FrameWidth, FrameHeight, dpi)) << "the frame";
        GetClientRect((HWND)g_wizard.backgroundWindow, &client);
        EXPECT_EQ(RectText(client), Edges(0, 0, FrameWidth, FrameHeight, dpi)) << "the windowed background: the frame's size";
        HWND header = (HWND)g_wizard.headerPane;
        EXPECT_EQ(InParent(header), Edges(100, 0, FrameWidth, 60, dpi)) << "the header pane";
        EXPECT_EQ(InParent((HWND)g_wizard.sidePane), Edges(0, 0, 100, FrameHeight - BarHeight, dpi)) << "the side pane";
        EXPECT_EQ(InParent(Page()), Edges(100, 60, FrameWidth, FrameHeight - BarHeight, dpi)) << "the page window";
        EXPECT_EQ(InParent(Bar()), Edges(0, FrameHeight - BarHeight, FrameWidth, FrameHeight, dpi)) << "the bar";
        EXPECT_EQ(InParent(Button(IdNext)), Edges(321, 13, 396, 36, dpi)) << "Next in the bar";
        EXPECT_EQ(InParent(Button(IdBack)), Edges(237, 13, 312, 36, dpi)) << "Back in the bar";
        EXPECT_EQ(InParent(GetDlgItem(header, IdPageTitle)), Edges(10, 5, 300, 25, dpi)) << "the header's title";
        EXPECT_EQ(InParent(GetDlgItem(Page(), IdText0)), Edges(10, 10, 300, 60, dpi)) << "the page's text";
        EXPECT_EQ(InParent(GetDlgItem(Page(), 1005)), Edges(13, 61, 47, 87, dpi)) << "the page's button";
        LOGFONTA font = {};
        HFONT frameFont = (HFONT)SendMessageA(Button(IdNext), WM_GETFONT, 0, 0);
        ASSERT_TRUE(frameFont != NULL);
        ASSERT_TRUE(GetObjectA(frameFont, sizeof font, &font));
        EXPECT_EQ(font.lfHeight, MulDiv(-11, dpi, 96)) << "the frame font's height, in pixels of this DPI";
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        // The filling control: frameWidth - 16 by frameHeight - barHeight - 10 from (8, 8), at 96.
        EXPECT_EQ(InParent(GetDlgItem(Page(), IdClosingMessage)),
                  Edges(8, 8, 8 + FrameWidth - 16, 8 + FrameHeight - BarHeight - 10, dpi))
            << "the closing message";
        Click(IdNext);
      },
  });
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledWizard, ::testing::Values(120, 144, 192));

// A frame of 10 times its size does not fit: the scale is lowered to the largest that fits, in
// full screen (the frame as a popup over the background) and windowed (the background window
// around it), and the log names both scales.
class TooLargeWizard : public WizardFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TooLargeWizard, IsScaledLessUntilItFitsTheWorkArea) {
  const uint32_t flags = GetParam();
  const bool fullScreen = flags & LayoutFlags::FullScreen;
  DpiForTest scale(960);
  ScratchFolder folder("layout_scale_log");
  std::string log = folder.Path("run.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  Start({1, 10}, {{1, 60}}, {}, flags);
  CloseRunLog();
  const int dpi = g_run.dpi;
  EXPECT_LT(dpi, 960);
  EXPECT_GE(dpi, 96);

  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  DWORD style = fullScreen ? WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  auto outerSize = [&](int at) {
    RECT outer = {0, 0, MulDiv(FrameWidth, at, 96), MulDiv(FrameHeight, at, 96)};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
  };
  SIZE fits = outerSize(dpi), tooLarge = outerSize(dpi + 1);
  EXPECT_TRUE(fits.cx <= work.right - work.left && fits.cy <= work.bottom - work.top);
  EXPECT_TRUE(tooLarge.cx > work.right - work.left || tooLarge.cy > work.bottom - work.top)
      << "one DPI more would not fit: the largest scale that fits";
  RECT shown;
  GetWindowRect(fullScreen ? Frame() : (HWND)g_wizard.backgroundWindow, &shown);
  EXPECT_EQ(shown.right - shown.left, fits.cx);
  EXPECT_EQ(shown.bottom - shown.top, fits.cy);
  std::string text = enginetest::ReadFileText(log);
  EXPECT_NE(text.find("The wizard does not fit the work area at 960 DPI"), std::string::npos) << text;
  EXPECT_NE(text.find("it is drawn at " + std::to_string(dpi) + " DPI"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TooLargeWizard, ::testing::Values(0u, (uint32_t)LayoutFlags::FullScreen));

// The image at its scaled size in a frame whose edges are scaled; separators of scaled halves.
TEST(ScaledPageImage, ImageFrameAndSeparatorsScaleWithTheirLines) {
  constexpr COLORREF Untouched = RGB(1, 2, 3), White = RGB(255, 255, 255), Image = RGB(30, 160, 90);
  const COLORREF page = RGB(0x40, 0x80, 0xFF), shadow = RGB(0x20, 0x40, 0x7F);
  struct {
    int dpi;
    int shadowSize, highlightSize;  // the halves of a separator, a frame's edge is the first
  } cases[] = {{120, 1, 2}, {144, 2, 1}, {192, 2, 2}};
  // A plain image: its stretched pixels keep its colour whatever the filter.
  std::vector<uint8_t> image = PackedBitmap24(6, 4, [&](int, int) { return Image; });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " DPI");
    DpiForTest scale(c.dpi);
    int w = MulDiv(6, c.dpi, 96), h = MulDiv(4, c.dpi, 96), edge = c.shadowSize;
    Canvas canvas(24, 20, Untouched);
    RECT frame = {2, 1, 2 + w, 1 + h};
    DrawPageImage(canvas.dc(), AsBitmapInfo(image), &frame, nullptr, page, true);
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        COLORREF expected = Untouched;
        if (x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom) {
          if (y >= frame.bottom - edge || x >= frame.right - edge) expected = White;
          else if (y < frame.top + edge || x < frame.left + edge) expected = shadow;
          else expected = Image;
        }
        if (canvas.Pixel(x, y) != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "the image " << w << " x " << h << " in a frame of " << edge;

    int line = c.shadowSize + c.highlightSize;
    for (bool vertical : {true, false}) {
      Canvas lines(24, 20, Untouched);
      RECT separator = vertical ? RECT{5, 1, 5 + line, 19} : RECT{1, 4, 23, 4 + line};
      DrawPageImage(lines.dc(), nullptr, nullptr, &separator, page, false);
      int wrongLine = 0;
      for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x) {
          COLORREF expected = Untouched;
          if (x >= separator.left && x < separator.right && y >= separator.top && y < separator.bottom) {
            int across = vertical ? x - separator.left : y - separator.top;
            expected = across < c.shadowSize ? shadow : White;
          }
          if (lines.Pixel(x, y) != expected) ++wrongLine;
        }
      EXPECT_EQ(wrongLine, 0) << (vertical ? "vertical" : "horizontal") << " separator " << line << " wide";
    }
  }
}

// The title's font, margins and shadow offset scale; the screen it is placed on is the physical
// one.
TEST(ScaledBackgroundTitle, FontMarginsAndShadowOffsetScale) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const COLORREF Shadow = RGB(200, 0, 0), TextColour = RGB(0, 0, 255), Black = RGB(0, 0, 0);
  WindowSettings settings = {};
  settings.shadowColour = Shadow;
  settings.textColour = TextColour;
  settings.font.height = -24;
  settings.font.weight = 700;
  memcpy(settings.font.faceName, "Arial", 6);
  // The bounding box of the pixels of one colour, drawn at dpi.
  auto box = [&](int dpi, COLORREF shadow, COLORREF colour) {
    DpiForTest scale(dpi);
    WindowSettings drawn = settings;
    drawn.shadowColour = shadow;
    Canvas canvas(width, height, Black);
    DrawBackgroundTitle(canvas.dc(), "Tovik Setup", &drawn);
    RECT found = {width, height, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (canvas.Pixel(x, y) == colour) {
          if (x < found.left) found.left = x;
          if (y < found.top) found.top = y;
          if (x >= found.right) found.right = x + 1;
          if (y >= found.bottom) found.bottom = y + 1;
        }
    return found;
  };
  RECT text96 = box(96, Black, TextColour), text144 = box(144, Black, TextColour);
  // The shadow alone: the text pass in the background's colour.
  WindowSettings saved = settings;
  settings.textColour = Black;
  RECT shadow144 = box(144, Shadow, Shadow);
  settings = saved;
  ASSERT_GT(text96.right, 0);
  ASSERT_GT(text144.right, 0);
  double ratio = double(text144.bottom - text144.top) / (text96.bottom - text96.top);
  EXPECT_NEAR(ratio, 1.5, 0.1) << "the text is half as tall again";
  EXPECT_EQ(shadow144.left - text144.left, MulDiv(14, 144, 96) - MulDiv(10, 144, 96)) << "the shadow's offset";
  EXPECT_EQ(shadow144.top - text144.top, MulDiv(14, 144, 96) - MulDiv(10, 144, 96));
  EXPECT_NEAR(text144.left - MulDiv(10, 144, 96), (text96.left - 10) * 1.5, 2) << "the text's margin";
}

// At 144 DPI a band of the gradient is 12 rows and its colours are sampled 12 rows apart.
TEST(ScaledGradient, BandsAndTheirSamplesScale) {
  if (DisplayBitsPerPixel() <= 8) GTEST_SKIP() << "a palette display paints rows";
  RunState saved = g_run;
  g_run.isNt4 = false;
  g_run.dpi = 144;
  const COLORREF top = RGB(0x10, 0xF0, 0x80), bottom = RGB(0xF0, 0x10, 0x80);
  const int height = 101;
  Canvas canvas(24, height);
  LayoutRecord layout = {};
  layout.flags = LayoutFlags::Gradient;
  layout.backColour = top;
  layout.backColourEnd = bottom;
  RECT client = canvas.rect(), paint = client;
  FillBackground(canvas.dc(), &layout, &client, &paint);
  g_run = saved;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.Pixel(x, y) != ExpectedDitheredPixel(top, bottom, x, y, height, 12)) ++wrong;
  EXPECT_EQ(wrong, 0);
}
