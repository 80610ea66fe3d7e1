// The full-screen background as a real display shows it: the window made and painted by the
// program, read back from the screen. These tests need an X display (Wine's null driver keeps
// no picture of the screen): the end-to-end test wizard_background_display runs them under Xvfb
// at 24 and at 8 bits per pixel, with TOVIK_DISPLAY_TESTS set and TOVIK_SCREENSHOT_DIR naming
// the folder for the screenshots. Without TOVIK_DISPLAY_TESTS they are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/store.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "tests/win/wizard_background_support.h"
#include "wizard/background_window.h"
#include "wizard/palette.h"

namespace {

constexpr COLORREF Top = RGB(0, 40, 110), Bottom = RGB(250, 210, 120);
constexpr int ImageSize = 64;

// An 8-bit image whose colour table holds 256 colours; its pixels use entries 10 to 245, which
// its palette keeps on a palette display (the others make room for the system's static ones).
int ImageIndex(int x, int y) { return 10 + (x / 8 + 3 * (y / 8)) % 236; }
// The pixels' colours are those every palette holds (black, white and the pure primaries and
// their mixes), so that a palette display shows them exactly whatever palette it realised. The
// entries from 100 on, which no pixel uses, are colours of their own: the realised palette
// brings them into the system palette.
constexpr int OwnColoursFrom = 100, OwnColoursTo = 200;
RGBQUAD TableColour(int i) {
  if (i >= OwnColoursFrom) return RGBQUAD{(BYTE)(i - 50), 17, (BYTE)(300 - i), 0};
  return RGBQUAD{(BYTE)(i & 4 ? 255 : 0), (BYTE)(i & 2 ? 255 : 0), (BYTE)(i & 1 ? 255 : 0), 0};
}
COLORREF ImageColour(int x, int y) {
  RGBQUAD q = TableColour(ImageIndex(x, y));
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The image's rows as the package holds them (bottom-up), each pixel the colour-table entry
// index(x, y).
template <typename IndexOf>
void SetImageIndices(std::vector<uint8_t>& bmp, IndexOf index) {
  uint8_t* rows = bmp.data() + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 256 * 4;
  int rowBytes = (ImageSize + 3) / 4 * 4;
  for (int y = 0; y < ImageSize; ++y)
    for (int x = 0; x < ImageSize; ++x) rows[(ImageSize - 1 - y) * rowBytes + x] = (uint8_t)index(x, y);
}

// The background bitmap as the package stores it: a whole BMP file.
std::vector<uint8_t> BackgroundBmp() {
  int rowBytes = (ImageSize + 3) / 4 * 4;
  std::vector<uint8_t> bytes(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 256 * 4 + rowBytes * ImageSize);
  BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)(bytes.data() + sizeof(BITMAPFILEHEADER));
  bytes[0] = 'B';
  bytes[1] = 'M';
  header->biSize = sizeof *header;
  header->biWidth = ImageSize;
  header->biHeight = ImageSize;
  header->biPlanes = 1;
  header->biBitCount = 8;
  RGBQUAD* table = (RGBQUAD*)(header + 1);
  for (int i = 0; i < 256; ++i) table[i] = TableColour(i);
  SetImageIndices(bytes, ImageIndex);
  return bytes;
}

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("TOVIK_DISPLAY_TESTS")) GTEST_SKIP() << "needs a real display (run by the end-to-end tests)";
    savedRun_ = g_run;
    savedWizard_ = g_wizard;
    savedPackage_ = g_package;
    g_run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(BackgroundClassRegistered());
    bmp_ = BackgroundBmp();
    layout_ = LayoutRecord{};
    // Every part where the wizard frame never floats: the image at the bottom-right corner,
    // the title along the top right.
    layout_.flags = LayoutFlags::FullScreen | LayoutFlags::Gradient | LayoutFlags::RightImage |
                    LayoutFlags::BottomImage;
    layout_.backColour = Top;
    layout_.backColourEnd = Bottom;
    layout_.frameWidth = 400;
    layout_.frameHeight = 300;
    settings_ = WindowSettings{};
    settings_.shadowColour = RGB(0, 0, 0);
    settings_.textColour = RGB(255, 255, 255);
    settings_.font.height = 50;
    settings_.font.weight = 900;
    settings_.font.italic = 1;
    settings_.alignRight = 1;
    lstrcpyA(settings_.font.faceName, "Tahoma");
    g_package.layout = &layout_;
    g_package.background = (BackgroundBitmap*)bmp_.data();
    g_package.backgroundSize = (uint32_t)bmp_.size();
    g_package.title = (char*)"Tovik Setup";
    g_package.windowSettings = &settings_;
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (g_wizard.backgroundWindow) DestroyWindow((HWND)g_wizard.backgroundWindow);
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    g_package = savedPackage_;
    g_run = savedRun_;
    g_wizard = savedWizard_;
  }

  // Reads the screen into the canvas until done(screen) holds (the display may take a moment to
  // receive what was painted), at most attempts times 50 ms; false when it never does.
  template <typename Done>
  bool CaptureUntil(Canvas& screen, Done done, int attempts = 200) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      MSG message;
      while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      HDC dc = GetDC(NULL);
      BitBlt(screen.dc(), 0, 0, screen.width(), screen.height(), dc, 0, 0, SRCCOPY);
      ReleaseDC(NULL, dc);
      if (done(screen)) return true;
      MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
    return false;
  }

  // Until the title shows: it is drawn last.
  bool CaptureOncePainted(Canvas& screen) {
    return CaptureUntil(screen, [this](const Canvas& s) { return TitlePixels(s, RGB(255, 255, 255)) > 100; });
  }

  // Pixels of the colour where the title lies.
  int TitlePixels(const Canvas& screen, COLORREF colour) {
    int count = 0;
    for (int y = 10; y < 80; ++y)
      for (int x = screen.width() - 400; x < screen.width() - 10; ++x) count += screen.Pixel(x, y) == colour;
    return count;
  }

  void SaveScreenshot(const Canvas& screen, const char* name) {
    const char* folder = getenv("TOVIK_SCREENSHOT_DIR");
    if (!folder) return;
    EXPECT_TRUE(WriteBmp(std::string(folder) + "\\" + name, screen.bits(), screen.width(), screen.height()));
  }

  std::vector<uint8_t> bmp_;
  LayoutRecord layout_;
  WindowSettings settings_;
  RunState savedRun_;
  WizardState savedWizard_;
  PackageStore savedPackage_;
};

// The strip along the left edge below the frame's first place (before it centres itself).
constexpr int StripWidth = 64, StripTop = 200;

// The average of red, green and blue over a block of the screen.
int Lightness(const Canvas& screen, int left, int top, int width, int height) {
  long sum = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      COLORREF c = screen.Pixel(x, y);
      sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
    }
  return (int)(sum / (3L * width * height));
}

}  // namespace

// On a display of more than 8 bits every pixel of the gradient is exact. On a palette display
// the bitmap's palette must have been realised, and the system maps each colour to what its
// palette holds and dithers the rest: Wine does not show the colours of a realised logical
// palette exactly, so there the gradient is checked by its course (the exact rows are checked in
// memory by the paint tests on the same display).
TEST_F(DisplayFixture, FullScreenBackgroundShowsTheGradientImageAndTitle) {
  int bits = DisplayBitsPerPixel();
  ASSERT_EQ(CreateBackgroundWindow(), 1);
  Canvas screen(g_run.screenWidth, g_run.screenHeight);
  bool painted = CaptureOncePainted(screen);
  SaveScreenshot(screen, "background.bmp");
  ASSERT_TRUE(painted) << "the title never showed";
  EXPECT_GT(TitlePixels(screen, RGB(0, 0, 0)), 100) << "the shadow";

  if (bits <= 8) {
    // The bitmap's own palette was realised: its colours are in the system palette.
    PALETTEENTRY system[256];
    HDC dc = GetDC(NULL);
    UINT got = GetSystemPaletteEntries(dc, 0, 256, system);
    ReleaseDC(NULL, dc);
    ASSERT_EQ(got, 256u);
    int found = 0;
    for (int i = OwnColoursFrom; i < OwnColoursTo; ++i) {
      RGBQUAD q = TableColour(i);
      for (const PALETTEENTRY& e : system)
        if (e.peRed == q.rgbRed && e.peGreen == q.rgbGreen && e.peBlue == q.rgbBlue) {
          ++found;
          break;
        }
    }
    EXPECT_EQ(found, OwnColoursTo - OwnColoursFrom);
  }

  int width = screen.width(), height = screen.height();
  int left = width - ImageSize, top = height - ImageSize;
  int wrongImage = 0;
  for (int y = 0; y < ImageSize; ++y)
    for (int x = 0; x < ImageSize; ++x)
      if (screen.Pixel(left + x, top + y) != ImageColour(x, y)) ++wrongImage;
  EXPECT_EQ(wrongImage, 0) << "the image at the bottom-right corner, in its own colours";

  int wrong = 0;
  std::string firstWrong;
  for (int y = StripTop; y < height; ++y)
    for (int x = 0; x < StripWidth; ++x) {
      COLORREF actual = screen.Pixel(x, y), expected = ExpectedDitheredPixel(Top, Bottom, x, y, height);
      if (actual != expected && wrong++ == 0) {
        char text[96];
        wsprintfA(text, "(%d, %d): %06x instead of %06x", x, y, (unsigned)actual, (unsigned)expected);
        firstWrong = text;
      }
    }
  if (bits > 8) {
    EXPECT_EQ(wrong, 0) << "the dithered bands: " << firstWrong;
  }
  // Either way, and all that a palette display allows to check: the bands grow lighter from
  // the dark top colour to the light bottom one.
  int previous = -1, first = -1, darker = 0;
  for (int y = StripTop; y + 8 <= height; y += 8) {
    int light = Lightness(screen, 0, y, StripWidth, 8);
    if (first < 0) first = light;
    if (previous >= 0 && light < previous - 8) ++darker;
    previous = light;
  }
  EXPECT_EQ(darker, 0) << "the gradient grows lighter downwards";
  EXPECT_GT(previous - first, 100);  // from about 60 to about 190
}

namespace {

// The image's blocks of 8 x 8 pixels, each of one colour, stretched over a client of width x
// height: the blocks whose middle, on the screen, is not in the colour of colourOf(x, y) at that
// place of the image. The middles under the wizard frame and the title are left out.
template <typename ColourOf>
int WrongBlocks(const Canvas& screen, int width, int height, ColourOf colourOf) {
  RECT frame = {};
  if (g_wizard.wizardFrame) GetWindowRect((HWND)g_wizard.wizardFrame, &frame);
  int wrong = 0;
  for (int by = 0; by < ImageSize / 8; ++by)
    for (int bx = 0; bx < ImageSize / 8; ++bx) {
      POINT middle = {bx * width / 8 + width / 16, by * height / 8 + height / 16};
      bool underTitle = middle.y < 90 && middle.x > screen.width() - 420;
      if (PtInRect(&frame, middle) || underTitle) continue;
      if (screen.Pixel(middle.x, middle.y) != colourOf(bx * 8 + 4, by * 8 + 4)) ++wrong;
    }
  return wrong;
}

}  // namespace

// A stretched background shows the bitmap's blocks in their own colours at 24 and at 8 bits
// (where the scaled picture maps to the bitmap's palette). The picture is composed once and
// kept: a paint after the bitmap changed still shows the first one; a new window, or a new
// client size, composes it anew.
TEST_F(DisplayFixture, StretchedBackgroundIsComposedOnceAndKeptForItsWindowAndSize) {
  layout_.flags = LayoutFlags::FullScreen | LayoutFlags::StretchImage;
  int width = g_run.screenWidth, height = g_run.screenHeight;
  constexpr int Green = 10;  // pure green, a colour every palette holds
  RGBQUAD entry = TableColour(Green);
  auto green = [&](int, int) { return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue); };
  ASSERT_EQ(CreateBackgroundWindow(), 1);
  Canvas screen(width, height);
  bool painted = CaptureOncePainted(screen);
  SaveScreenshot(screen, "stretched.bmp");
  ASSERT_TRUE(painted) << "the title never showed";
  EXPECT_EQ(WrongBlocks(screen, width, height, ImageColour), 0) << "the blocks of the first picture";

  SetImageIndices(bmp_, [](int, int) { return Green; });
  InvalidateRect((HWND)g_wizard.backgroundWindow, NULL, FALSE);
  UpdateWindow((HWND)g_wizard.backgroundWindow);
  EXPECT_FALSE(CaptureUntil(screen, [&](const Canvas& s) { return WrongBlocks(s, width, height, ImageColour) > 0; }, 10))
      << "a paint composed the picture again";

  DestroyWindow((HWND)g_wizard.backgroundWindow);
  ASSERT_EQ(CreateBackgroundWindow(), 1);
  EXPECT_TRUE(CaptureUntil(screen, [&](const Canvas& s) { return WrongBlocks(s, width, height, green) == 0; }))
      << "a new window of the same size showed the old picture";

  SetImageIndices(bmp_, ImageIndex);
  SetWindowPos((HWND)g_wizard.backgroundWindow, NULL, 0, 0, width / 2, height, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(CaptureUntil(screen, [&](const Canvas& s) { return WrongBlocks(s, width / 2, height, ImageColour) == 0; }))
      << "the picture was not composed again for the new client size";
  SaveScreenshot(screen, "stretched-half.bmp");
}
