// The page-image painter (the image, its sunken frame, the etched separator), FillSolidRect and
// the palette made from an 8-bit bitmap. Real GDI on 32-bit DIB sections.
#include <windows.h>

#include <gtest/gtest.h>

#include "package/format.h"
#include "tests/win/wizard_background_support.h"
#include "wizard/page_image.h"
#include "wizard/palette.h"

namespace {

constexpr COLORREF Untouched = RGB(1, 2, 3);
constexpr COLORREF White = RGB(255, 255, 255);

COLORREF ImageColour(int x, int y) { return RGB(10 * x, 10 * y, 99); }

// Every pixel of the canvas against what expected(x, y) gives; the count of those that differ.
template <typename Expected>
int CountWrongPixels(const Canvas& canvas, Expected expected) {
  int wrong = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.Pixel(x, y) != expected(x, y)) ++wrong;
  return wrong;
}

}  // namespace

TEST(FillSolidRect, FillsExactlyTheRectangle) {
  Canvas canvas(12, 10);
  FillSolidRect(canvas.dc(), 2, 3, 5, 4, RGB(9, 8, 7));
  EXPECT_EQ(CountWrongPixels(canvas, [](int x, int y) {
              return x >= 2 && x < 7 && y >= 3 && y < 7 ? RGB(9, 8, 7) : Untouched;
            }),
            0);
}

TEST(PageImage, ImageInASunkenFrameOfThePagesColours) {
  // A page colour of red 0x40, green 0x80, blue 0xFF: shadow at half strength, white highlight.
  const COLORREF page = RGB(0x40, 0x80, 0xFF), shadow = RGB(0x20, 0x40, 0x7F);
  std::vector<uint8_t> image = PackedBitmap24(6, 5, ImageColour);
  Canvas canvas(12, 10);
  RECT frame = {2, 1, 8, 6};  // the image's own size: the frame lies on its edge pixels
  DrawPageImage(canvas.dc(), AsBitmapInfo(image), &frame, nullptr, page, true);
  EXPECT_EQ(CountWrongPixels(canvas, [&](int x, int y) {
              if (x < 2 || x >= 8 || y < 1 || y >= 6) return Untouched;
              if (y == 5 || x == 7) return White;              // bottom and right: highlight
              if (y == 1 || x == 2) return shadow;             // top and left: shadow
              return ImageColour(x - 2, y - 1);
            }),
            0);

  // Without the frame switch the image stays whole.
  Canvas plain(12, 10);
  DrawPageImage(plain.dc(), AsBitmapInfo(image), &frame, nullptr, page, false);
  EXPECT_EQ(CountWrongPixels(plain, [](int x, int y) {
              return x >= 2 && x < 8 && y >= 1 && y < 6 ? ImageColour(x - 2, y - 1) : Untouched;
            }),
            0);
}

// On a palette display (run under Xvfb at 8 bits by the end-to-end test
// wizard_background_display) an image of 8 bits brings its palette for the copy; the context
// gets its own palette back afterwards.
TEST(PageImage, AnImageOf8BitsKeepsItsColoursAndLeavesThePaletteAsItWas) {
  std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + 256 * 4 + 4 * 2);
  BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)bytes.data();
  header->biSize = sizeof *header;
  header->biWidth = 4;
  header->biHeight = 2;
  header->biPlanes = 1;
  header->biBitCount = 8;
  RGBQUAD* table = (RGBQUAD*)(header + 1);
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{(BYTE)i, (BYTE)(i / 2), 200, 0};
  uint8_t* rows = (uint8_t*)(table + 256);
  for (int i = 0; i < 8; ++i) rows[i] = (uint8_t)(20 + i);  // bottom row first
  Canvas canvas(8, 4);
  HGDIOBJ paletteBefore = GetCurrentObject(canvas.dc(), OBJ_PAL);
  RECT frame = {1, 1, 5, 3};
  DrawPageImage(canvas.dc(), (const BITMAPINFO*)bytes.data(), &frame, nullptr, ColourNotGiven, false);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PAL), paletteBefore);
  EXPECT_EQ(CountWrongPixels(canvas, [](int x, int y) {
              if (x < 1 || x >= 5 || y < 1 || y >= 3) return Untouched;
              int index = 20 + (x - 1) + 4 * (2 - y);  // y = 1 is the top row, stored second
              return RGB(200, index / 2, index);
            }),
            0);
}

TEST(PageImage, SeparatorIsVerticalOnlyWhenTwoPixelsWide) {
  struct {
    const char* label;
    RECT line;
    COLORREF page;
  } cases[] = {
      {"vertical, page colour", {5, 1, 7, 9}, RGB(0x40, 0x80, 0xFF)},
      {"horizontal, page colour", {1, 4, 11, 6}, RGB(0x40, 0x80, 0xFF)},
      {"horizontal, three wide", {1, 2, 4, 8}, RGB(0x40, 0x80, 0xFF)},
      {"vertical, system colours", {5, 1, 7, 9}, ColourNotGiven},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    COLORREF shadow = c.page == ColourNotGiven ? GetSysColor(COLOR_BTNSHADOW) : RGB(0x20, 0x40, 0x7F);
    COLORREF highlight = c.page == ColourNotGiven ? GetSysColor(COLOR_BTNHIGHLIGHT) : White;
    Canvas canvas(12, 10);
    // No image: the rectangle alone draws nothing.
    DrawPageImage(canvas.dc(), nullptr, nullptr, &c.line, c.page, true);
    const RECT& l = c.line;
    bool vertical = l.right == l.left + 2;
    EXPECT_EQ(CountWrongPixels(canvas, [&](int x, int y) {
                if (vertical) {
                  if (y < l.top || y >= l.bottom) return Untouched;
                  return x == l.left ? shadow : x == l.right - 1 ? highlight : Untouched;
                }
                if (x < l.left || x >= l.right) return Untouched;
                return y == l.top ? shadow : y == l.bottom - 1 ? highlight : Untouched;
              }),
              0);
  }
}

TEST(DibPalette, TakesTheBitmapsColoursAndKeepsTheStaticEntriesFromCollapsing) {
  // An 8-bit bitmap with a colour table of 256 entries, then one with a short table.
  for (DWORD tableEntries : {256u, 4u}) {
    SCOPED_TRACE(tableEntries);
    std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + tableEntries * 4 + 4);
    BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)bytes.data();
    header->biSize = sizeof *header;
    header->biWidth = 1;
    header->biHeight = 1;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biClrUsed = tableEntries == 256 ? 0 : tableEntries;
    RGBQUAD* table = (RGBQUAD*)(header + 1);
    for (DWORD i = 0; i < tableEntries; ++i) table[i] = RGBQUAD{(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 7), 0};
    HDC screen = GetDC(NULL);
    HPALETTE palette = CreateDibPalette(screen, (const BITMAPINFO*)bytes.data());
    // On a palette display of 8 bits (Xvfb at 8 bits, run by the end-to-end test
    // wizard_background_display) the static entries are the system palette's own.
    bool systemEntries = DisplayBitsPerPixel() == 8 && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    PALETTEENTRY system[256];
    GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(NULL, screen);
    ASSERT_TRUE(palette);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    DeleteObject(palette);
    for (int i = 0; i < 256; ++i) {
      SCOPED_TRACE(i);
      bool isStatic = i < 10 || i >= 246;
      PALETTEENTRY expected = {};
      if (isStatic && systemEntries)
        expected = system[i];
      else if ((DWORD)i < tableEntries)
        expected = PALETTEENTRY{(BYTE)(i * 7), (BYTE)(255 - i), (BYTE)i, 0};
      EXPECT_EQ(entries[i].peRed, expected.peRed);
      EXPECT_EQ(entries[i].peGreen, expected.peGreen);
      EXPECT_EQ(entries[i].peBlue, expected.peBlue);
      if (!(isStatic && systemEntries)) {
        EXPECT_EQ(entries[i].peFlags, isStatic ? PC_NOCOLLAPSE : 0);
      }
    }
  }
}

TEST(DibPalette, OnlyForBitmapsOf8Bits) {
  std::vector<uint8_t> image = PackedBitmap24(2, 2, ImageColour);
  HDC screen = GetDC(NULL);
  EXPECT_EQ(CreateDibPalette(screen, AsBitmapInfo(image)), (HPALETTE)NULL);
  EXPECT_EQ(CreateDibPalette(screen, nullptr), (HPALETTE)NULL);
  ReleaseDC(NULL, screen);
}
