// The directory page of a real run under Xvfb, through the UI driver: a drive too small for the
// files (a 2 MiB tmpfs as T:) gives the short-space question, whose No keeps the page and whose
// Yes goes on; the folder browser opened and cancelled leaves the directory as it was, and OK on
// the preselected folder takes it with the product's folder name appended. Screenshots of the
// page and of the browser go to the test artefacts.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"

using namespace e2e;

namespace {


// A wizard of the directory page and the confirmation page, for one 3 MiB file.
class DirectoryPageRun {
 public:
  DirectoryPageRun(const std::string& name, const nlohmann::json& settings) {
    dir_ = FreshFolder(name);
    std::string source = dir_ + "\\big.bin";
    EXPECT_TRUE(WriteBytes(ToUnixPath(source), Noise(3 * 1024 * 1024, 5)));
    nlohmann::json flags = nlohmann::json::array();
    for (const char* bit : {"OsWindows95", "OsWindows98", "OsWindowsMe", "OsNt4", "OsWindows2000", "OsWindowsXp", "OsNt6"})
      flags.push_back(bit);
    nlohmann::json manifest = {
        {"product", Product},
        {"settings", settings},
        {"pages", {"directory", "confirmation"}},
        {"files", {{{"source", ToUnixPath(source)}, {"name", "big.bin"}, {"flags", flags}}}},
    };
    texts_ = DefaultTextTable(Product);
    EXPECT_TRUE(WriteSetupFile(dir_ + "\\setup.exe", PackageOf(manifest)));
    run_.reset(new BackgroundRun(dir_ + "\\setup.exe", "", dir_));
  }

  static constexpr const char* Product = "Tovik Folder";
  const std::string& Dir() const { return dir_; }
  const std::string& Text(int section, int index) const { return texts_.sections[section][index]; }
  BackgroundRun& Run() { return *run_; }

 private:
  std::string dir_;
  TextTable texts_;
  std::unique_ptr<BackgroundRun> run_;
};

// Answers the question that comes up with text by the button's caption.
void Answer(UiDriver& ui, Window frame, const std::string& text, const std::string& button) {
  Window box = WaitForOwnedBox(ui, frame);
  ASSERT_NE(box, 0u) << "no question: " << text;
  EXPECT_EQ(ui.MessageText(box), text);
  ASSERT_TRUE(ui.Press(box, button));
  EXPECT_TRUE(ui.WaitUntilGone(box));
}

// Escape (Cancel), Yes (and OK on what follows), and Next on the closing page: the run ends.
void LeaveWizard(UiDriver& ui, Window frame, DirectoryPageRun& run) {
  ui.Activate(frame);
  ui.Key("escape");
  Answer(ui, frame, run.Text(7, 14), "Yes");
  if (!run.Text(7, 15).empty()) Answer(ui, frame, run.Text(7, 15), "OK");
  Window closing = 0;
  EXPECT_TRUE(PollUntil([&] { return (closing = ui.FindChild(frame, IdClosingMessage)) != 0; }));
  ui.Click(ui.FindChild(frame, IdNext));
  RunResult result = run.Run().Wait(60);
  EXPECT_TRUE(result.finished) << result.output;
}

TEST(WizardDirectoryPage, AFullDriveAsksAndNoKeepsThePage) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr);
  std::string mountPoint = std::string(prefix) + "/../tovik_small_drive";
  std::filesystem::create_directories(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::string drive = std::string(prefix) + "/dosdevices/t:";
  ASSERT_EQ(std::system(("ln -sfn '" + mountPoint + "' '" + drive + "'").c_str()), 0);

  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  DirectoryPageRun run("wizard_small_drive", {{"flags", {"DirectoryEditable"}}});
  Window frame = ui.WaitForWindow("#32770", run.Text(7, 0));
  ASSERT_NE(frame, 0u);
  Window edit = ui.WaitForChild(frame, IdDirectoryEdit);
  ASSERT_NE(edit, 0u);
  // Typed with real keys: the figure follows the typed drive at once, and Enter in the box is
  // Next.
  ASSERT_TRUE(ui.SetText(edit, ""));
  ASSERT_TRUE(ui.Activate(frame));
  ASSERT_TRUE(ui.MouseClick(edit));
  EXPECT_TRUE(ui.WaitForFocus(edit));
  ASSERT_TRUE(ui.Type("T:\\app"));
  EXPECT_TRUE(ui.WaitForText(edit, "T:\\app"));
  EXPECT_TRUE(ui.WaitForText(ui.FindChild(frame, IdSpaceAvailable), "2 Mb"));
  EXPECT_TRUE(ui.Screenshot(ArtefactPath("wizard_directory_small_drive.png"), frame));

  ASSERT_TRUE(ui.Key("enter"));
  Answer(ui, frame, run.Text(7, 6), "Yes");  // create the folder
  Answer(ui, frame, run.Text(7, 11), "No");  // too little space: stay
  EXPECT_EQ(ui.FindChild(frame, IdDirectoryEdit), edit) << "the page stays";
  EXPECT_TRUE(std::filesystem::is_directory(mountPoint + "/app"));
  EXPECT_TRUE(ui.WaitForText(ui.FindChild(frame, IdText1), run.Text(3, 3))) << "the page's text is back after the check";

  ui.Click(ui.FindChild(frame, IdNext));
  Answer(ui, frame, run.Text(7, 11), "Yes");  // the folder is there: only the space is asked about
  EXPECT_TRUE(PollUntil([&] {
    // The header's controls are made anew for every page: asked without failing meanwhile.
    UiDriver::Reply title = ui.Command({"text", UiDriver::Handle(ui.FindChild(frame, IdPageTitle))});
    return title.ok && title.value == run.Text(4, 0);
  })) << "Yes goes on to the confirmation page";
  LeaveWizard(ui, frame, run);

  std::system(("rm -f '" + drive + "'").c_str());
  umount2(mountPoint.c_str(), MNT_DETACH);
}

TEST(WizardDirectoryPage, BrowseCancelledKeepsTheDirectoryAndOkTakesThePreselectedFolder) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string parent = FreshFolder("wizard_browse_parent");
  DirectoryPageRun run("wizard_browse", {{"flags", {"DirectoryEditable", "AppendNameOnBrowse"}},
                                         {"defaultDirectory", parent}});
  Window frame = ui.WaitForWindow("#32770", run.Text(7, 0));
  ASSERT_NE(frame, 0u);
  Window edit = ui.WaitForChild(frame, IdDirectoryEdit);
  ASSERT_NE(edit, 0u);
  EXPECT_EQ(ui.Text(edit), parent);
  Window browse = ui.FindChild(frame, IdBrowse);
  ASSERT_NE(browse, 0u);

  ui.Click(browse);
  Window browser = WaitForOwnedBox(ui, frame);
  ASSERT_NE(browser, 0u) << "no folder browser";
  Window ok = ui.FindChild(browser, 1);
  EXPECT_TRUE(ui.WaitForEnabled(ok, true)) << "the starting folder exists: OK is enabled";
  EXPECT_TRUE(ui.Screenshot(ArtefactPath("wizard_directory_browser.png")));
  ASSERT_TRUE(ui.Press(browser, "2"));  // Cancel
  EXPECT_TRUE(ui.WaitUntilGone(browser));
  EXPECT_EQ(ui.Text(edit), parent) << "cancelled: unchanged";

  ui.Click(browse);
  browser = WaitForOwnedBox(ui, frame);
  ASSERT_NE(browser, 0u);
  EXPECT_TRUE(ui.WaitForEnabled(ui.FindChild(browser, 1), true));
  ASSERT_TRUE(ui.Press(browser, "1"));  // OK on the preselected folder
  EXPECT_TRUE(ui.WaitUntilGone(browser));
  std::string expected = parent + "\\" + DirectoryPageRun::Product;
  EXPECT_TRUE(ui.WaitForText(edit, expected)) << ui.Text(edit);
  LeaveWizard(ui, frame, run);
}

}  // namespace
