// A run without /Q of the demo package, walked under Xvfb through the UI driver: every page of
// the demo's sequence comes up in turn, Back returns to the page before, Cancel asks and No keeps
// the page, the directory page creates a typed folder after its question, Enter is Next, the
// progress page installs into it and moves on to the end page by itself, and Next on the closing
// page ends the run with 0, the product installed with its uninstall entry and shortcuts (then
// removed by its uninstaller). A screenshot of every page but the progress page (on screen only as
// long as the run) is written to the test artefacts (test-artifacts beside the build trees).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/bitmap.h"
#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"

using namespace e2e;

namespace {

TEST(WizardWalk, DemoSequenceWithBackNextCancelAndEnter) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());

  DemoPackage demo;
  ASSERT_TRUE(BuildDemoPackage(&demo));
  const TextTable& texts = demo.texts;
  const std::string caption = texts.sections[7][0];
  std::string dir = FreshFolder("wizard_walk");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", demo.built.package));

  // The shortcuts must be this run's own.
  const std::string menuShortcut = ShellFolder("Programs") + "\\Tovik Demo\\Read Me.lnk";
  const std::string desktopShortcut = ShellFolder("Desktop") + "\\Tovik Demo Read Me.lnk";
  std::filesystem::remove(ToUnixPath(menuShortcut));
  std::filesystem::remove(ToUnixPath(desktopShortcut));

  BackgroundRun run(dir + "\\setup.exe", "", dir);
  Window frame = ui.WaitForWindow("#32770", caption);
  ASSERT_NE(frame, 0u) << "no wizard frame captioned " << caption;
  ASSERT_TRUE(PollUntil([&] { return PageMark(ui, frame) != 0; }));
  int shot = 0;
  // The screen once the frame is painted on it, above the background: the demo's pages are white
  // and its button bar is not.
  auto screenshot = [&](const std::string& name) {
    std::string path = ArtefactPath("wizard_walk_" + std::to_string(++shot) + "_" + name + ".bmp");
    EXPECT_TRUE(PollUntil([&] {
      ScreenRect client = ui.ClientRect(frame);
      Bitmap picture = ui.Screenshot(path) ? ReadBitmap(path) : Bitmap();
      if (!picture.ok() || client.bottom > picture.height || client.right > picture.width) return false;
      uint32_t page = picture.At(client.right - 4, client.top + 100), bar = picture.At(client.left + 4, client.bottom - 4);
      return page == 0xFFFFFF && bar != page && bar != picture.At(0, 0);
    })) << name << " is not on screen";
  };
  Window next = ui.FindChild(frame, IdNext), back = ui.FindChild(frame, IdBack), cancel = ui.FindChild(frame, IdCancel);
  ASSERT_NE(next, 0u);
  ASSERT_NE(back, 0u);
  ASSERT_NE(cancel, 0u);

  EXPECT_EQ(PageName(ui, frame), texts.sections[0][2]) << "the welcome page first";
  EXPECT_FALSE(ui.Enabled(back)) << "the first page has no Back";
  EXPECT_EQ(ui.Text(next), texts.sections[8][1]);
  screenshot("welcome");

  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[2][0]);
  EXPECT_TRUE(ui.Enabled(back));
  screenshot("licence");
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(back); }), texts.sections[0][2]);
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[2][0]);
  ASSERT_TRUE(ui.Click(ui.FindChild(frame, IdLicenceAgree)));
  ASSERT_TRUE(ui.WaitForEnabled(next, true));
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[3][0]);
  screenshot("directory");

  // Cancel asks; No keeps the page.
  Window page = PageMark(ui, frame);
  ui.Click(cancel);
  // The question's box has the frame's caption too: it is the window the frame owns.
  Window box = WaitForOwnedBox(ui, frame);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(ui.MessageText(box), texts.sections[7][14]);
  ASSERT_TRUE(ui.Press(box, "No"));
  EXPECT_TRUE(ui.WaitUntilGone(box));
  EXPECT_EQ(PageMark(ui, frame), page);

  // A folder of this test's own, which does not exist yet: Next asks to create it.
  std::string installDirectory = dir + "\\app";
  Window edit = ui.FindChild(frame, IdDirectoryEdit);
  ASSERT_NE(edit, 0u);
  ASSERT_TRUE(ui.SetText(edit, installDirectory));
  // Enter is Next, as real key input through the dialog manager.
  EXPECT_EQ(NextPage(ui, frame, [&] {
              ui.Activate(frame);
              ui.Key("enter");
              Window create = WaitForOwnedBox(ui, frame);
              ASSERT_NE(create, 0u);
              EXPECT_EQ(ui.MessageText(create), texts.sections[7][6]);
              ASSERT_TRUE(ui.Press(create, "Yes"));
            }),
            texts.sections[4][0]);
  EXPECT_TRUE(std::filesystem::is_directory(ToUnixPath(installDirectory))) << "created after the question";
  screenshot("confirmation");
  // The progress page is on screen only as long as the run lasts: the passive mode's test takes
  // its picture, with a run made long enough for it.
  std::string afterConfirmation = NextPage(ui, frame, [&] { ui.Click(next); });
  EXPECT_TRUE(afterConfirmation == texts.sections[5][0] || afterConfirmation == texts.sections[6][0])
      << afterConfirmation;
  // The progress page installs by itself and then shows the end page; the question about a
  // missing install folder may come first, and Yes lets the run go on.
  EXPECT_TRUE(PollUntil([&] {
    if (Window question = FindOwnedBox(ui, frame)) ui.Press(question, "Yes");
    return PageName(ui, frame) == texts.sections[6][0];
  }, 120)) << "the run did not reach the end page";
  screenshot("end");
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), "closing");
  screenshot("closing");
  ui.Click(next);

  RunResult result = run.Wait(60);
  ASSERT_TRUE(result.finished) << result.output;
  EXPECT_EQ(result.exitCode, 0);
  // Every file of the demo installed byte for byte into the folder typed on the directory page.
  for (const char* name : {"readme.txt", "licence.txt"})
    EXPECT_TRUE(ReadBytes(ToUnixPath(installDirectory + "\\" + name)) ==
                ReadBytes(std::string(TOVIK_SOURCE_DIR) + "/examples/demo/product/" + name))
        << name;
  // The uninstall entry names the installed uninstaller, and the shortcuts are there; the
  // uninstaller then takes the product away again, so that the display prefix is left as it was.
  std::string uninstallString;
  const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Demo";
  EXPECT_TRUE(ReadRegistryValue("HKLM\\" + entry, "UninstallString", &uninstallString) ||
              ReadRegistryValue("HKCU\\" + entry, "UninstallString", &uninstallString));
  EXPECT_NE(uninstallString.find(installDirectory + "\\uninstall.exe"), std::string::npos) << uninstallString;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(menuShortcut))) << menuShortcut;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(desktopShortcut))) << desktopShortcut;
  RunResult removal = RunWindows(installDirectory + "\\uninstall.exe", "/Q", dir, 60);
  ASSERT_TRUE(removal.finished) << removal.output;
  EXPECT_EQ(removal.exitCode, 0);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(desktopShortcut)));
}

}  // namespace
