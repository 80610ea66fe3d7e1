// A run with a window (no /Q) of a package cut short shows the incomplete-package message (7, 31)
// in a message box captioned (7, 0) and waits for the person to answer it; once answered (by
// Enter, a mouse click or the button itself), the run ends with -1.
#include <gtest/gtest.h>

#include <string>

#include "harness/bitmap.h"
#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"

using namespace e2e;

TEST(StartupMessageBoxUi, IncompletePackageMessageIsShownAndAnswered) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());

  nlohmann::json manifest = {{"product", "Cut Short"}, {"files", {{{"text", std::string(3000, 'x')}, {"name", "a.txt"}}}}};
  Bytes whole = PackageOf(manifest);
  TextTable texts = DefaultTextTable("Cut Short");
  const std::string caption = texts.sections[7][0], message = texts.sections[7][31];
  ASSERT_FALSE(message.empty());
  std::string dir = FreshFolder("message_box_ui");
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, Bytes(whole.begin(), whole.end() - 10)));

  for (const char* answer : {"enter", "mouse", "button"}) {
    SCOPED_TRACE(answer);
    BackgroundRun run(setup, "", dir);
    Window box = ui.WaitForMessageBox(caption);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(ui.MessageText(box), message);
    Window ok = ui.FindChild(box, 1);
    ASSERT_NE(ok, 0u);
    EXPECT_EQ(ui.Text(ok), "OK");
    // The box stays until it is answered.
    EXPECT_TRUE(ui.Exists(box));

    if (std::string(answer) == "enter") {
      ScreenRect rect = ui.WindowRect(box);
      std::string shot = ArtefactPath("incomplete_package_message.bmp");
      ASSERT_TRUE(ui.Screenshot(shot, box));
      Bitmap picture = ReadBitmap(shot);
      ASSERT_TRUE(picture.ok());
      EXPECT_EQ(picture.width, rect.width());
      // The pixel the screen shows is the one the file holds.
      ScreenRect client = ui.ClientRect(box);
      EXPECT_EQ(picture.At(client.left - rect.left + 3, client.top - rect.top + 3), ui.Pixel(client.left + 3, client.top + 3));
      ASSERT_TRUE(ui.Activate(box));
      ASSERT_TRUE(ui.Key("enter"));
    } else if (std::string(answer) == "mouse") {
      ASSERT_TRUE(ui.MouseClick(ok));
    } else {
      ASSERT_TRUE(ui.Press(box, "OK"));
    }
    EXPECT_TRUE(ui.WaitUntilGone(box));
    RunResult result = run.Wait(60);
    ASSERT_TRUE(result.finished) << result.output;
    EXPECT_EQ(result.exitCode, -1);
  }
}
