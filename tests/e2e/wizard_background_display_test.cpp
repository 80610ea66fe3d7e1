// The background on real displays: the Windows tests that read the painted screen back (and the
// paint tests whose method depends on the display) run under Xvfb at 24 and at 8 bits per
// pixel, in a prefix of their own that draws on X instead of the null driver. Their screenshots
// become PNG files in the tests' artefacts folder (ArtefactPath).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "harness/display.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

const char* DisplayTests = "DisplayFixture.*:PaintFixture.*:DibPalette.*:BackgroundImage.*:BackgroundTitle.*:PageImage.*";

}  // namespace

TEST(WizardBackgroundDisplay, PaintsOnDisplaysOf24And8Bits) {
  for (int depth : {24, 8}) {
    SCOPED_TRACE(std::to_string(depth) + " bits per pixel");
    VirtualDisplay display(1024, 768, depth);
    ASSERT_TRUE(display.ok());
    SeparatePrefix prefix("display");
    ASSERT_TRUE(prefix.ok());
    ASSERT_TRUE(prefix.UseXDisplay(display.name()));

    std::string shots = FreshFolder("background_display");
    std::string program = ToWindowsPath(std::filesystem::absolute(WinBuild() + "/tests/win/win_tests.exe"));
    RunResult run = RunWindows(program, std::string("--gtest_filter=") + DisplayTests, "", 300,
                               {"TOVIK_DISPLAY_TESTS=1", "TOVIK_SCREENSHOT_DIR=" + shots});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The screen test ran rather than being skipped.
    EXPECT_NE(run.output.find("[       OK ] DisplayFixture.FullScreenBackgroundShowsTheGradientImageAndTitle"),
              std::string::npos)
        << run.output;

    std::string bmp = ToUnixPath(shots + "\\background.bmp");
    ASSERT_TRUE(FileExistsOnHost(bmp)) << "no screenshot at " << depth << " bits";
    std::string png = ArtefactPath("background-" + std::to_string(depth) + "bit.png");
    EXPECT_EQ(std::system(("convert '" + bmp + "' '" + png + "'").c_str()), 0);
  }
}
