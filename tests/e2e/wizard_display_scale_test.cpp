// The wizard and the uninstaller's window on displays of 120, 144 and 192 DPI (the user's
// LogPixels in a Wine prefix of their own, under Xvfb). On every page of the demo the frame, the
// bar, the panes and every control sit at their 96-DPI edges scaled one by one (MulDiv); no text
// needs more room than its control has (measured in the control's font: a rich-text label's
// character format, the frame font scaled for buttons); the frame fits the screen; the page image
// is drawn at its scaled size. A screenshot of every page is a test artefact. A frame too large
// for the screen is scaled less, and the log says so; the background chosen from the resolution
// list and the title's place follow the physical screen.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/display_scale.h"
#include "harness/bitmap.h"
#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"

using namespace e2e;

namespace {

std::string Text(int left, int top, int right, int bottom) {
  return "(" + std::to_string(left) + ", " + std::to_string(top) + ") to (" + std::to_string(right) + ", " +
         std::to_string(bottom) + ")";
}

std::string Edges(int left, int top, int right, int bottom, int dpi) {
  return Text(ScaleToDpi(left, dpi), ScaleToDpi(top, dpi), ScaleToDpi(right, dpi), ScaleToDpi(bottom, dpi));
}

Window ParentOf(UiDriver& ui, Window window) {
  UiDriver::Reply parent = ui.Command({"parent", UiDriver::Handle(window)});
  return parent.ok ? (Window)strtoul(parent.value.c_str(), nullptr, 16) : 0;
}

// The window's rectangle in its parent's client area.
std::string InParent(UiDriver& ui, Window window) {
  ScreenRect rect = ui.WindowRect(window), origin = ui.ClientRect(ParentOf(ui, window));
  return Text(rect.left - origin.left, rect.top - origin.top, rect.right - origin.left, rect.bottom - origin.top);
}

struct Font {
  std::string face;
  int height;  // LOGFONT height: negative for the characters' height
  int weight;
};

// The width and height the window's text takes in font: on one line, or broken at width.
bool Extent(UiDriver& ui, Window window, const Font& font, int width, int* needWidth, int* needHeight) {
  std::vector<std::string> words = {"extent", UiDriver::Handle(window), font.face, std::to_string(font.height),
                                    std::to_string(font.weight)};
  if (width > 0) words.push_back(std::to_string(width));
  UiDriver::Reply reply = ui.Command(words);
  EXPECT_TRUE(reply.ok) << reply.value;
  return reply.ok && sscanf(reply.value.c_str(), "%d %d", needWidth, needHeight) == 2;
}

// The font a rich-text control draws its characters in: its character format, at this DPI (a
// range of mixed weights is measured bold).
Font RichTextFont(UiDriver& ui, Window control, int dpi) {
  CharFormat format = ui.Format(control, 0, -1);
  int twips = atoi(format.size.c_str());
  return Font{format.face, -(int)((twips * (int64_t)dpi + 720) / 1440), format.bold == "0" ? 400 : 700};
}

// Every control of the window list that shows text has the room its text needs: a label its
// lines within its client area, a button its caption (a check box or radio button beside its
// box, a group box within its frame).
void ExpectTextsFit(UiDriver& ui, Window frame, const std::vector<ControlTemplate>& controls, const Font& frameFont,
                    int dpi) {
  for (const ControlTemplate& c : controls) {
    Window control = ui.FindChild(frame, c.id);
    if (!control || !ui.Visible(control) || ui.Text(control).empty()) continue;
    bool richText = c.kind == ControlRichText, button = c.kind >= ControlPushButton && c.kind <= ControlGroupBox;
    // Scrolling texts and edit boxes are made to hold more than they show.
    if ((!richText && !button) || (c.style & 0x00200000 /* WS_VSCROLL */)) continue;
    ScreenRect client = ui.ClientRect(control);
    int room = client.width();
    if (c.kind == ControlCheckBox || c.kind == ControlRadioButton || c.kind == ControlGroupBox) room -= ScaleToDpi(16, dpi);
    int width = 0, height = 0;
    if (!Extent(ui, control, richText ? RichTextFont(ui, control, dpi) : frameFont, richText ? room : 0, &width,
                &height))
      continue;
    EXPECT_LE(width, room) << "control " << c.id << " (\"" << ui.Text(control) << "\") is too narrow";
    EXPECT_LE(height, client.height()) << "control " << c.id << " (\"" << ui.Text(control) << "\") is too low";
  }
}

// The built-in closing page: one filling rich-text control at (8, 8).
PagePlan ClosingPagePlan() {
  PagePlan closing;
  ControlTemplate message = {};
  message.kind = ControlRichText;
  message.id = IdClosingMessage;
  message.left = message.top = 8;
  message.right = message.bottom = ControlFill;
  closing.body = {message};
  return closing;
}

// The frame, the bar and its buttons, the panes and the page's controls at their scaled edges, the
// frame on the screen, and the texts with room enough.
void ExpectPageScaled(UiDriver& ui, Window frame, const LayoutPlan& layout, const PagePlan& page, int dpi,
                      const ScreenInfo& screen) {
  const LayoutRecord& fixed = layout.fixed;
  const int fw = fixed.frameWidth, fh = fixed.frameHeight, bh = fixed.barHeight;
  ScreenRect client = ui.ClientRect(frame), outer = ui.WindowRect(frame);
  EXPECT_EQ(Text(0, 0, client.width(), client.height()), Edges(0, 0, fw, fh, dpi)) << "the frame";
  EXPECT_TRUE(outer.left >= 0 && outer.top >= 0 && outer.right <= screen.width && outer.bottom <= screen.height)
      << "the frame " << Text(outer.left, outer.top, outer.right, outer.bottom) << " on a screen of " << screen.width
      << " x " << screen.height;
  EXPECT_EQ(InParent(ui, ParentOf(ui, ui.FindChild(frame, IdNext))), Edges(0, fh - bh, fw, fh, dpi)) << "the bar";
  for (const ControlTemplate& c : layout.bar)
    EXPECT_EQ(InParent(ui, ui.FindChild(frame, c.id)), Edges(c.left, c.top, c.right, c.bottom, dpi))
        << "bar control " << c.id;
  const PageTemplate& t = page.fixed;
  if (t.headerHeight != 0) {
    EXPECT_EQ(InParent(ui, ParentOf(ui, ui.FindChild(frame, IdPageTitle))), Edges(t.sideWidth, 0, fw, t.headerHeight, dpi))
        << "the header pane";
  }
  EXPECT_EQ(InParent(ui, ParentOf(ui, ui.FindChild(frame, page.body[0].id))),
            Edges(t.sideWidth, t.headerHeight, fw, fh - bh, dpi))
      << "the page window";
  std::vector<ControlTemplate> controls = page.body;
  controls.insert(controls.end(), page.header.begin(), page.header.end());
  for (const ControlTemplate& c : controls) {
    Window control = ui.FindChild(frame, c.id);
    ASSERT_NE(control, 0u) << "control " << c.id;
    // A filling control's edges follow from the frame at 96 DPI, then scale.
    bool fill = c.right == ControlFill;
    int right = fill ? c.left + fw - 16 : c.right, bottom = fill ? c.top + fh - bh - 10 : c.bottom;
    EXPECT_EQ(InParent(ui, control), Edges(c.left, c.top, right, bottom, dpi)) << "control " << c.id;
  }
  Font frameFont = {fixed.frameFont.faceName, ScaleToDpi(fixed.frameFont.height, dpi), fixed.frameFont.weight};
  ExpectTextsFit(ui, frame, controls, frameFont, dpi);
  ExpectTextsFit(ui, frame, layout.bar, frameFont, dpi);
}

// The demo, with a large file and many small ones after it so that the progress page stays on
// screen long enough to be looked at.
bool BuildSlowDemo(const std::string& dir, DemoPackage* demo) {
  std::ifstream in(TOVIK_SOURCE_DIR "/examples/demo/manifest.json");
  nlohmann::json manifest = nlohmann::json::parse(in);
  manifest["uninstallerImage"] = WinBuild() + "/uninstaller/uninstall.exe";
  std::string large = ToUnixPath(dir + "\\large.bin");
  if (!WriteBytes(large, Noise(48u << 20, 7))) return false;
  manifest["files"].push_back({{"source", large}, {"name", "large.bin"}});
  for (int i = 0; i < 1000; i++)
    manifest["files"].push_back({{"text", "small file " + std::to_string(i)}, {"name", "small\\" + std::to_string(i) + ".txt"}});
  std::string error;
  if (!BuildPackage(manifest, TOVIK_SOURCE_DIR "/examples/demo", &demo->built, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  demo->texts = DefaultTextTable(manifest["product"]);
  return true;
}

DisplayOptions AtDpi(int dpi, int width = 1024, int height = 768) {
  DisplayOptions options;
  options.width = width;
  options.height = height;
  options.prefix = "dpi";
  options.dpi = dpi;
  return options;
}

// Cancel, Yes (and OK to the note that follows it), and Next on the closing page ends the run.
void CancelToTheEnd(UiDriver& ui, Window frame, BackgroundRun& run) {
  ui.Click(ui.FindChild(frame, IdCancel));
  AnswerOwnedBox(ui, frame, "Yes");
  EXPECT_TRUE(PollUntil([&] {
    if (Window note = FindOwnedBox(ui, frame)) ui.Press(note, "OK");
    return PageName(ui, frame) == "closing";
  }));
  ui.Click(ui.FindChild(frame, IdNext));
  RunResult result = run.Wait(60);
  EXPECT_TRUE(result.finished) << result.output;
}

class DisplayScale : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(DisplayScale, EveryPageOfTheDemoAndTheUninstallersWindowAreScaled) {
  const int dpi = GetParam();
  DisplaySession session(AtDpi(dpi));
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  ScreenInfo screen = ui.Screen();
  std::string dir = FreshFolder("display_scale");
  DemoPackage demo;
  ASSERT_TRUE(BuildSlowDemo(dir, &demo));
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", demo.built.package));
  const TextTable& texts = demo.texts;
  const LayoutPlan layout = DefaultLayout();

  BackgroundRun run(dir + "\\setup.exe", "/L " + Quoted(dir + "\\setup.log"), dir);
  Window frame = ui.WaitForWindow("#32770", texts.sections[7][0]);
  ASSERT_NE(frame, 0u) << "no wizard frame";
  ASSERT_TRUE(PollUntil([&] { return PageMark(ui, frame) != 0; }));
  Window next = ui.FindChild(frame, IdNext);
  int shot = 0;
  // Once the page is painted on the screen: its white page and its bar, which is not white. The
  // artefact is kept as PNG.
  auto screenshot = [&](const std::string& name) {
    std::string path = ArtefactPath("display_scale_" + std::to_string(dpi) + "dpi_" + std::to_string(++shot) + "_" +
                                    name + ".bmp");
    Bitmap picture;
    EXPECT_TRUE(PollUntil([&] {
      ScreenRect client = ui.ClientRect(frame);
      picture = ui.Screenshot(path) ? ReadBitmap(path) : Bitmap();
      if (!picture.ok() || client.bottom > picture.height || client.right > picture.width) return false;
      uint32_t page = picture.At(client.right - 4, client.top + ScaleToDpi(100, dpi));
      uint32_t bar = picture.At(client.left + 4, client.bottom - 4);
      return page == 0xFFFFFF && bar != page;
    })) << name << " is not on screen";
    std::string png = path.substr(0, path.size() - 4) + ".png";
    EXPECT_EQ(std::system(("convert '" + path + "' '" + png + "'").c_str()), 0);
    std::filesystem::remove(path);
    return picture;
  };

  // The welcome page: its side image (not framed) centred in the side pane at its scaled size.
  ExpectPageScaled(ui, frame, layout, layout.pages[PageWelcome], dpi, screen);
  Bitmap welcome = screenshot("welcome");
  if (welcome.ok()) {
    ScreenRect client = ui.ClientRect(frame);
    int side = ScaleToDpi(layout.pages[PageWelcome].fixed.sideWidth, dpi);
    int paneHeight = ScaleToDpi(layout.fixed.frameHeight - layout.fixed.barHeight, dpi);
    int left = client.right, top = client.bottom, right = -1, bottom = -1;
    for (int y = client.top; y < client.top + paneHeight; ++y)
      for (int x = client.left; x < client.left + side; ++x)
        if (welcome.At(x, y) != 0xFFFFFF) {
          left = std::min(left, x - client.left);
          top = std::min(top, y - client.top);
          right = std::max(right, x - client.left + 1);
          bottom = std::max(bottom, y - client.top + 1);
        }
    int w = ScaleToDpi(94, dpi), h = ScaleToDpi(225, dpi);
    EXPECT_EQ(Text(left, top, right, bottom), Text((side - w) / 2, (paneHeight - h) / 2, (side - w) / 2 + w, (paneHeight - h) / 2 + h))
        << "the side image, 94 x 225 at 96 DPI";
  }

  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[2][0]);
  ExpectPageScaled(ui, frame, layout, layout.pages[PageLicence], dpi, screen);
  screenshot("licence");
  ASSERT_TRUE(ui.Click(ui.FindChild(frame, IdLicenceAgree)));
  ASSERT_TRUE(ui.WaitForEnabled(next, true));
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[3][0]);
  ExpectPageScaled(ui, frame, layout, layout.pages[PageDirectory], dpi, screen);
  screenshot("directory");
  const std::string installDirectory = dir + "\\app";
  ASSERT_TRUE(ui.SetText(ui.FindChild(frame, IdDirectoryEdit), installDirectory));
  EXPECT_EQ(NextPage(ui, frame, [&] {
              ui.Click(next);
              AnswerOwnedBox(ui, frame, "Yes");  // the folder is made
            }),
            texts.sections[4][0]);
  ExpectPageScaled(ui, frame, layout, layout.pages[PageConfirmation], dpi, screen);
  screenshot("confirmation");
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[5][0]);
  ExpectPageScaled(ui, frame, layout, layout.pages[PageProgress], dpi, screen);
  Window percentage = ui.FindChild(frame, IdPercentage);
  EXPECT_TRUE(PollUntil([&] {
    std::string shown = percentage ? ui.Command({"text", UiDriver::Handle(percentage)}).value : "";
    return !shown.empty() && shown != "0%";
  })) << "the run shows no progress";
  screenshot("progress");
  EXPECT_TRUE(PollUntil([&] {
    if (Window question = FindOwnedBox(ui, frame)) ui.Press(question, "Yes");
    return PageName(ui, frame) == texts.sections[6][0];
  }, 180)) << "the run did not reach the end page";
  ExpectPageScaled(ui, frame, layout, layout.pages[PageEnd], dpi, screen);
  screenshot("end");
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), "closing");
  PagePlan closing = ClosingPagePlan();
  ExpectPageScaled(ui, frame, layout, closing, dpi, screen);
  screenshot("closing");
  ui.Click(next);
  RunResult result = run.Wait(60);
  ASSERT_TRUE(result.finished) << result.output;
  EXPECT_EQ(result.exitCode, 0);
  std::string log = ReadText(dir + "\\setup.log");
  EXPECT_EQ(log.find("does not fit"), std::string::npos) << "the frame fits at this DPI:\n" << log;

  // The uninstaller's window, made hidden before its question: 400 x 96 with three controls, all
  // scaled; the stock font it uses is the system's at this DPI. No keeps everything; the quiet
  // removal then leaves the prefix as it was.
  const std::string uninstaller = installDirectory + "\\uninstall.exe";
  BackgroundRun removal(uninstaller, "", dir);
  Window progress = 0;
  ASSERT_TRUE(PollUntil([&] { return (progress = ui.Find("TovikUninstallClass")) != 0; })) << "no uninstaller window";
  Window question = WaitForOwnedBox(ui, progress);
  ASSERT_NE(question, 0u) << "no question";
  ScreenRect area = ui.ClientRect(progress), window = ui.WindowRect(progress);
  EXPECT_EQ(Text(0, 0, area.width(), area.height()), Edges(0, 0, 400, 96, dpi)) << "the uninstaller's window";
  EXPECT_TRUE(window.left >= 0 && window.top >= 0 && window.right <= screen.width && window.bottom <= screen.height);
  const struct {
    int id, left, top, right, bottom;
  } parts[] = {{100, 12, 12, 388, 30}, {101, 12, 34, 388, 52}, {102, 12, 62, 388, 80}};
  for (const auto& p : parts)
    EXPECT_EQ(InParent(ui, ui.FindChild(progress, p.id)), Edges(p.left, p.top, p.right, p.bottom, dpi)) << "control " << p.id;
  Window line = ui.FindChild(progress, 100);
  int width = 0, height = 0;
  if (Extent(ui, line, Font{"MS Shell Dlg", ScaleToDpi(-11, dpi), 400}, ui.ClientRect(line).width(), &width, &height))
    EXPECT_LE(height, ui.ClientRect(line).height()) << "the line \"" << ui.Text(line) << "\"";
  ASSERT_TRUE(ui.Press(question, "No"));
  RunResult kept = removal.Wait(60);
  EXPECT_EQ(kept.exitCode, 1602);
  RunResult removed = RunWindows(uninstaller, "/Q", dir, 120);
  EXPECT_EQ(removed.exitCode, 0) << removed.output;
  // The large file and the setup file made of it need not stay in the prefix.
  std::filesystem::remove(ToUnixPath(dir + "\\large.bin"));
  std::filesystem::remove(ToUnixPath(dir + "\\setup.exe"));
}

INSTANTIATE_TEST_SUITE_P(Dpi, DisplayScale, ::testing::Values(120, 144, 192));

// At 192 DPI the demo's frame (980 x 696 and its caption) does not fit a screen of 800 x 600: it
// is scaled less, to the largest scale that fits, and the log says so.
TEST(DisplayScaleFit, AFrameTooLargeForTheScreenIsScaledLessAndTheLogSaysSo) {
  DisplaySession session(AtDpi(192, 800, 600));
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string dir = FreshFolder("display_scale_fit");
  DemoPackage demo;
  ASSERT_TRUE(BuildDemoPackage(&demo));
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", demo.built.package));
  BackgroundRun run(dir + "\\setup.exe", "/L " + Quoted(dir + "\\setup.log"), dir);
  Window frame = ui.WaitForWindow("#32770", demo.texts.sections[7][0]);
  ASSERT_NE(frame, 0u) << "no wizard frame";
  ASSERT_TRUE(PollUntil([&] { return PageMark(ui, frame) != 0; }));

  std::string log = ReadText(dir + "\\setup.log");
  const std::string said = "The wizard does not fit the work area at 192 DPI (";
  size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log;
  int workWidth = 0, workHeight = 0, dpi = 0;
  ASSERT_EQ(sscanf(log.c_str() + at + said.size(), "%d x %d pixels): it is drawn at %d DPI", &workWidth, &workHeight, &dpi), 3)
      << log;
  EXPECT_GT(dpi, 96);
  EXPECT_LT(dpi, 192);
  ScreenRect client = ui.ClientRect(frame), outer = ui.WindowRect(frame);
  EXPECT_EQ(Text(0, 0, client.width(), client.height()), Edges(0, 0, 490, 348, dpi));
  EXPECT_TRUE(outer.left >= 0 && outer.top >= 0 && outer.right <= 800 && outer.bottom <= 600)
      << Text(outer.left, outer.top, outer.right, outer.bottom);
  EXPECT_TRUE(outer.width() <= workWidth && outer.height() <= workHeight);
  // One DPI more would not have fitted: the frame is as large as the work area allows.
  int bordersWide = outer.width() - client.width(), bordersHigh = outer.height() - client.height();
  EXPECT_TRUE(ScaleToDpi(490, dpi + 1) + bordersWide > workWidth || ScaleToDpi(348, dpi + 1) + bordersHigh > workHeight);
  EXPECT_EQ(InParent(ui, ui.FindChild(frame, IdNext)), Edges(321, 13, 396, 36, dpi)) << "the bar at the same scale";

  CancelToTheEnd(ui, frame, run);
}

// At 144 DPI the screen is 1024 x 768 physical pixels: of a resolution list naming 683 x 512 (the
// screen in 96-DPI pixels) and 1024 x 768, the background of 1024 x 768 is chosen, and a
// right-aligned title ends its scaled margin before the physical screen's right edge.
TEST(DisplayScaleScreen, TheBackgroundAndTheTitleFollowThePhysicalScreen) {
  const int dpi = 144;
  DisplaySession session(AtDpi(dpi));
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string dir = FreshFolder("display_scale_screen");
  // Two plain BMP files of 8 x 8 pixels, stretched over the screen by the default layout.
  auto plainBmp = [&](const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> file(54 + 8 * 8 * 3);
    auto put = [&](size_t at, uint32_t value, int bytes) {
      for (int i = 0; i < bytes; i++) file[at + i] = (uint8_t)(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, (uint32_t)file.size(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 8, 4);
    put(22, 8, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t i = 54; i < file.size(); i += 3) {
      file[i] = b;
      file[i + 1] = g;
      file[i + 2] = r;
    }
    std::string path = ToUnixPath(dir + "\\" + name);
    EXPECT_TRUE(WriteBytes(path, file));
    return path;
  };
  nlohmann::json manifest = {
      {"product", "Scale Sample"},
      {"title", "Scale Sample"},
      {"windowSettings", {{"alignRight", 1}, {"font", {{"height", -48}, {"weight", 700}, {"italic", 0}, {"faceName", "Arial"}}}}},
      {"backgrounds",
       {{{"file", plainBmp("logical.bmp", 200, 0, 0)}, {"width", 683}, {"height", 512}},
        {{"file", plainBmp("physical.bmp", 0, 160, 0)}, {"width", 1024}, {"height", 768}}}},
      {"files", {{{"text", "a file"}, {"name", "a.txt"}}}},
  };
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
  BackgroundRun run(dir + "\\setup.exe", "", dir);
  Window frame = ui.WaitForWindow("#32770", DefaultTextTable("Scale Sample").sections[7][0]);
  ASSERT_NE(frame, 0u) << "no wizard frame";
  ASSERT_TRUE(ui.WaitForPixel(2, 767, 0x00A000)) << "the background of the physical screen's size";

  std::string path = ArtefactPath("display_scale_screen_144dpi.bmp");
  ASSERT_TRUE(ui.Screenshot(path));
  Bitmap picture = ReadBitmap(path);
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(std::system(("convert '" + path + "' '" + path.substr(0, path.size() - 4) + ".png'").c_str()), 0);
  std::filesystem::remove(path);
  // The title's text is white, its shadow black; the frame lies in the middle, below it.
  int rightmost = -1, topmost = picture.height;
  ScreenRect outer = ui.WindowRect(frame);
  for (int y = 0; y < outer.top; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == 0xFFFFFF) {
        rightmost = std::max(rightmost, x);
        topmost = std::min(topmost, y);
      }
  ASSERT_GE(rightmost, 0) << "no title above the frame";
  int margin = ScaleToDpi(14, dpi);
  EXPECT_LT(rightmost, picture.width - margin) << "inside the scaled margin";
  EXPECT_GE(rightmost, picture.width - margin - 8) << "against the physical screen's right edge";
  EXPECT_GE(topmost, ScaleToDpi(10, dpi));

  CancelToTheEnd(ui, frame, run);
}
