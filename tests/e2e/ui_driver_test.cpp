// The UI driver against a window of known content (tests/uidriver/ui_sample.exe) under Xvfb:
// finding nested controls, reading texts, rich-text formats, states and rectangles, real mouse and
// key input, screenshots and pixels. The setup program's own windows are driven the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "harness/bitmap.h"
#include "harness/display.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

// The sample's controls.
const int EditId = 201, CountId = 202, TickId = 203, RichTextId = 204, CountLabelId = 205, Version1RichTextId = 206;
const uint32_t FrameColour = 0x2080C0;

class UiDriverTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = new DisplaySession(); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->ok()) << session_->error();
    ui_.reset(new UiDriver());
    ASSERT_TRUE(ui_->ok());
    sample_.reset(new BackgroundRun(ToWindowsPath(UiProgram("ui_sample")), ""));
    frame_ = ui_->WaitForWindow("#32770", "UI driver sample");
    ASSERT_NE(frame_, 0u);
  }
  void TearDown() override {
    // A test that failed half way leaves the sample open: Cancel ends it.
    if (frame_ && ui_->Find("#32770", "UI driver sample")) ui_->Click(ui_->FindChild(frame_, 2));
    sample_.reset();
    ui_.reset();
  }
  // The sample's exit code: the id of the button that ended it.
  long SampleExit() { return sample_->Wait(60).exitCode; }

  static DisplaySession* session_;
  std::unique_ptr<UiDriver> ui_;
  std::unique_ptr<BackgroundRun> sample_;
  Window frame_ = 0;
};

DisplaySession* UiDriverTest::session_ = nullptr;

}  // namespace

TEST_F(UiDriverTest, FindsNestedControlsAndReadsTextsFormatsStatesAndRectangles) {
  UiDriver& ui = *ui_;
  // The controls live in a child dialog of the frame.
  Window rich = ui.FindChild(frame_, RichTextId), tick = ui.FindChild(frame_, TickId);
  ASSERT_NE(rich, 0u);
  ASSERT_NE(tick, 0u);
  EXPECT_EQ(ui.ClassName(rich), "RichEdit20A");
  EXPECT_EQ(ui.Id(rich), RichTextId);
  EXPECT_EQ(ui.Text(rich), "plain bold italic red big");
  EXPECT_EQ(ui.TextRange(rich, 6, 10), "bold");
  EXPECT_EQ(ui.Text(ui.FindChild(frame_, CountId)), "&Count");

  struct Run {
    int start, end;
    const char *bold, *italic, *underline, *colour, *size, *face;
  } runs[] = {
      {0, 5, "0", "0", "0", "auto", "165", "MS Shell Dlg"},
      {6, 10, "1", "0", "0", "auto", "165", "MS Shell Dlg"},
      {11, 17, "0", "1", "1", "auto", "165", "MS Shell Dlg"},
      {18, 21, "0", "0", "0", "C80000", "165", "MS Shell Dlg"},
      {22, 25, "0", "0", "0", "auto", "320", "Courier New"},
      {0, 25, "?", "?", "?", "?", "?", "?"},  // the whole text differs in everything but strike and link
  };
  for (const Run& r : runs) {
    CharFormat f = ui.Format(rich, r.start, r.end);
    std::string label = std::to_string(r.start) + "-" + std::to_string(r.end);
    EXPECT_EQ(f.bold, r.bold) << label;
    EXPECT_EQ(f.italic, r.italic) << label;
    EXPECT_EQ(f.underline, r.underline) << label;
    EXPECT_EQ(f.colour, r.colour) << label;
    EXPECT_EQ(f.size, r.size) << label;
    EXPECT_EQ(f.face, r.face) << label;
    EXPECT_EQ(f.strike, "0") << label;
    EXPECT_EQ(f.link, "0") << label;
  }
  Window version1 = ui.FindChild(frame_, Version1RichTextId);
  EXPECT_EQ(ui.ClassName(version1), "RICHEDIT");
  EXPECT_EQ(ui.TextRange(version1, 4, 7), "two");
  EXPECT_EQ(ui.Format(version1, 0, 3).bold, "0");
  EXPECT_EQ(ui.Format(version1, 4, 7).bold, "1");
  // Reading formats leaves the control's selection where it was.
  EXPECT_EQ(ui.Send(rich, 0x00B0 /* EM_GETSEL */, 0, 0), 0);

  // The rich text is read-only (ES_READONLY), the edit box is not.
  EXPECT_TRUE(ui.Style(rich) & 0x0800);
  EXPECT_FALSE(ui.Style(ui.FindChild(frame_, EditId)) & 0x0800);
  EXPECT_TRUE(ui.Enabled(tick));
  EXPECT_TRUE(ui.Visible(tick));
  EXPECT_EQ(ui.Checked(tick), 0);

  ScreenInfo screen = ui.Screen();
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.height, 768);
  ScreenRect client = ui.ClientRect(frame_), window = ui.WindowRect(frame_);
  EXPECT_EQ(client.width(), 400);
  EXPECT_EQ(client.height(), 300);
  EXPECT_EQ(window.left, (screen.width - window.width()) / 2);
  EXPECT_EQ(window.top, (screen.height - window.height()) / 2);

  // What is not there is named in the failure.
  EXPECT_EQ(ui.FindChild(frame_, 999), 0u);
  UiDriver::Reply missing = ui.Command({"child", UiDriver::Handle(frame_), "id=999"});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.value.find("no window with id 999 under"), std::string::npos) << missing.value;
  EXPECT_NE(missing.value.find("\"&Count\""), std::string::npos) << missing.value;
  UiDriver::Reply timedOut = ui.Command({"wait", "100", "count 9", "text", UiDriver::Handle(ui.FindChild(frame_, CountLabelId))});
  EXPECT_FALSE(timedOut.ok);
  EXPECT_NE(timedOut.value.find("still gave ok \"count 0\" (waited for \"count 9\")"), std::string::npos) << timedOut.value;

  ASSERT_TRUE(ui.Click(ui.FindChild(frame_, 2)));  // Cancel
  EXPECT_TRUE(ui.WaitUntilGone(frame_));
  EXPECT_EQ(SampleExit(), 2);
}

TEST_F(UiDriverTest, RealMouseAndKeyInputReachTheFocusedControl) {
  UiDriver& ui = *ui_;
  Window edit = ui.FindChild(frame_, EditId), count = ui.FindChild(frame_, CountId);
  Window tick = ui.FindChild(frame_, TickId), label = ui.FindChild(frame_, CountLabelId);
  ASSERT_TRUE(ui.Activate(frame_));
  EXPECT_EQ(ui.Foreground(), frame_);

  ASSERT_TRUE(ui.MouseClick(edit));
  EXPECT_TRUE(ui.WaitForFocus(edit));
  ASSERT_TRUE(ui.Type("Hello, World! 1+1=2"));
  EXPECT_TRUE(ui.WaitForText(edit, "Hello, World! 1+1=2"));

  // Tab moves to the next control of the child dialog; Space and Alt+C press the button.
  ASSERT_TRUE(ui.Key("tab"));
  EXPECT_TRUE(ui.WaitForFocus(count));
  ASSERT_TRUE(ui.Key("space"));
  EXPECT_TRUE(ui.WaitForText(label, "count 1"));
  ASSERT_TRUE(ui.Key("alt+c"));
  EXPECT_TRUE(ui.WaitForText(label, "count 2"));

  ASSERT_TRUE(ui.MouseClick(tick));
  EXPECT_TRUE(ui.WaitFor({"checked", UiDriver::Handle(tick)}, "1"));
  ASSERT_TRUE(ui.Key("alt+t"));
  EXPECT_TRUE(ui.WaitFor({"checked", UiDriver::Handle(tick)}, "0"));

  // Enter from the edit box presses the default button, OK.
  ASSERT_TRUE(ui.MouseClickAt(edit, 2, 2));
  EXPECT_TRUE(ui.WaitForFocus(edit));
  ASSERT_TRUE(ui.Key("enter"));
  EXPECT_TRUE(ui.WaitUntilGone(frame_));
  EXPECT_EQ(SampleExit(), 1);
}

TEST_F(UiDriverTest, ScreenshotsAndPixelsShowWhatIsPainted) {
  UiDriver& ui = *ui_;
  ScreenRect window = ui.WindowRect(frame_), client = ui.ClientRect(frame_);
  // The frame's own background shows between its edge and the child dialog, once painted.
  ASSERT_TRUE(ui.WaitForPixel(client.left + 4, client.top + 4, FrameColour));

  std::string shot = ArtefactPath("ui_sample.bmp");
  ASSERT_TRUE(ui.Screenshot(shot, frame_));
  Bitmap picture = ReadBitmap(shot);
  ASSERT_TRUE(picture.ok()) << shot;
  EXPECT_EQ(picture.width, window.width());
  EXPECT_EQ(picture.height, window.height());
  EXPECT_EQ(picture.At(client.left - window.left + 4, client.top - window.top + 4), FrameColour);
  EXPECT_EQ(picture.At(client.left - window.left + 4, client.bottom - window.top - 4), FrameColour);

  std::string whole = ArtefactPath("ui_sample_screen.bmp");
  ASSERT_TRUE(ui.Screenshot(whole));
  Bitmap screen = ReadBitmap(whole);
  ASSERT_TRUE(screen.ok()) << whole;
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.At(client.left + 4, client.top + 4), FrameColour);
  // PNG, for documents.
  std::string png = ArtefactPath("ui_sample.png");
  std::filesystem::remove(png);
  ASSERT_TRUE(ui.Screenshot(png, frame_));
  EXPECT_GT(std::filesystem::file_size(png), 0u);

  ASSERT_TRUE(ui.Activate(frame_));
  ASSERT_TRUE(ui.Key("escape"));
  EXPECT_TRUE(ui.WaitUntilGone(frame_));
  EXPECT_EQ(SampleExit(), 2);
}

// The palette paths of the programs under test need an 8-bit display.
TEST(UiDriverDisplay, EightBitDisplayHasAPalette) {
  DisplayOptions options;
  options.depth = 8;
  DisplaySession session(options);
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ScreenInfo screen = ui.Screen();
  EXPECT_EQ(screen.bits, 8);
  EXPECT_TRUE(screen.palette);
  EXPECT_EQ(screen.width, 1024);
  // Screenshots of a palette display come out as 24-bit pictures all the same.
  std::string shot = ArtefactPath("eight_bit_screen.bmp");
  ASSERT_TRUE(ui.Screenshot(shot));
  Bitmap picture = ReadBitmap(shot);
  EXPECT_EQ(picture.width, 1024);
  EXPECT_EQ(picture.height, 768);
}
