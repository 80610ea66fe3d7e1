// The passive mode (/P) under Xvfb: the progress page alone shows the run, its Cancel asks a
// person (No goes on, Yes stops the run), and nothing else waits: the exit code and the files
// are those of a quiet run of the same package. A screenshot of the page goes to the test
// artefacts.
#include <gtest/gtest.h>

#include <string>

#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

const char* const Product = "Passive Sample";


// A large file that the builder stores as it is, so that the run takes long enough to be seen.
std::string WriteLargeFile(const std::string& dir) {
  std::string path = ToUnixPath(dir + "\\large.bin");
  EXPECT_TRUE(WriteBytes(path, Noise(64u << 20, 99)));
  return path;
}

Bytes PassivePackage(const std::string& dir) {
  nlohmann::json everySystem = {"OsWindows95", "OsWindows98", "OsWindowsMe", "OsNt4", "OsWindows2000", "OsWindowsXp", "OsNt6"};
  nlohmann::json manifest = {
      {"product", Product},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}, {"flags", everySystem}},
        {{"text", "first file"}, {"name", "first.txt"}, {"flags", everySystem}},
        {{"source", WriteLargeFile(dir)}, {"flags", everySystem}},
        {{"text", "last file"}, {"name", "last.txt"}, {"flags", everySystem}}}},
  };
  // Many small files after them keep the run on screen for a few seconds.
  for (int i = 0; i < 2000; i++)
    manifest["files"].push_back({{"text", "small file " + std::to_string(i)},
                                 {"name", "small\\" + std::to_string(i) + ".txt"},
                                 {"flags", everySystem}});
  return PackageOf(manifest);
}

// The program's window: windowed (the background window with the frame inside it), though the
// builder's default layout is full screen, which would show the frame as a window of its own.
Window WindowedProgram(UiDriver& ui) {
  return ui.WaitForWindow("TovikClass", DefaultTextTable(Product).sections[7][0]);
}

// A message box of the run: captioned as the program.
Window MessageBoxOfRun(UiDriver& ui) { return ui.WaitForMessageBox(DefaultTextTable(Product).sections[7][0]); }

TEST(PassiveMode, ProgressPageAloneCancelAsksAndTheRunEndsAsQuiet) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string dir = FreshFolder("passive_mode");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PassivePackage(dir)));
  const std::string setup = dir + "\\setup.exe";

  BackgroundRun run(setup, "/P /I " + Quoted(dir + "\\Passive") + " /L passive.log", dir);
  Window frame = WindowedProgram(ui);
  ASSERT_NE(frame, 0u) << "no program window";
  Window bar = ui.WaitForChild(frame, IdProgressBar);
  ASSERT_NE(bar, 0u) << "the progress page is not shown";
  Window percentage = ui.FindChild(frame, IdPercentage);
  // The picture is taken once the run has moved on, so that it shows what a person watches.
  EXPECT_TRUE(PollUntil([&] {
    std::string shown = ui.Text(percentage);
    return !shown.empty() && shown != "0%";
  })) << "no percentage shown";
  EXPECT_TRUE(ui.Screenshot(ArtefactPath("passive_progress.bmp")));
  EXPECT_TRUE(ui.Enabled(ui.FindChild(frame, IdCancel)));
  EXPECT_FALSE(ui.Enabled(ui.FindChild(frame, IdNext)));
  EXPECT_FALSE(ui.Enabled(ui.FindChild(frame, IdBack)));
  EXPECT_NE(ui.Text(ui.FindChild(frame, IdCurrentFile)).find("\\...\\"), std::string::npos)
      << "the current file, shortened";

  // Cancel asks a person, though every other question answers itself; No lets the run go on.
  ui.Click(ui.FindChild(frame, IdCancel));
  Window box = MessageBoxOfRun(ui);
  ASSERT_NE(box, 0u) << "Cancel asked nothing";
  ASSERT_TRUE(ui.Press(box, "No"));

  RunResult passive = run.Wait(120);
  ASSERT_TRUE(passive.finished) << passive.output;
  // A folder name as long as "Passive": the uninstall data records the uninstaller's path.
  RunResult quiet = RunWindows(setup, "/Q /I " + Quoted(dir + "\\Quietly") + " /L quiet.log", dir);
  ASSERT_TRUE(quiet.finished) << quiet.output;

  EXPECT_EQ(passive.exitCode, quiet.exitCode);
  EXPECT_EQ(passive.exitCode, 0);
  for (const char* name : {"first.txt", "large.bin", "last.txt", "uninstall.exe"})
    EXPECT_EQ(ReadBytes(ToUnixPath(dir + "\\Passive\\" + name)).size(), ReadBytes(ToUnixPath(dir + "\\Quietly\\" + name)).size())
        << name;
  EXPECT_EQ(ReadBytes(ToUnixPath(dir + "\\Passive\\large.bin")), ReadBytes(ToUnixPath(dir + "\\large.bin")));
  std::string log = ReadText(dir + "\\passive.log");
  EXPECT_NE(log.find("Result code 0: success"), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: 0"), std::string::npos) << log;
}

// Yes to the Cancel question stops the run: cancelled (15, or 1602 with /E), what was placed stays
// recorded for the uninstaller, and no closing page waits.
TEST(PassiveMode, CancelYesStopsTheRun) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string dir = FreshFolder("passive_cancel");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PassivePackage(dir)));

  BackgroundRun run(dir + "\\setup.exe", "/P /E /I " + Quoted(dir + "\\App") + " /L run.log", dir);
  Window frame = WindowedProgram(ui);
  ASSERT_NE(frame, 0u) << "no program window";
  ASSERT_NE(ui.WaitForChild(frame, IdProgressBar), 0u);
  // The progress page shows before the first file is placed: Cancel waits for one, so that the
  // run has placed something to keep.
  ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(dir + "\\App\\first.txt")); }));
  ui.Click(ui.WaitForChild(frame, IdCancel));
  Window box = MessageBoxOfRun(ui);
  ASSERT_NE(box, 0u) << "Cancel asked nothing";
  ASSERT_TRUE(ui.Press(box, "Yes"));
  ASSERT_TRUE(ui.WaitUntilGone(box));
  // The information that follows a confirmed cancel is a person's to read as well.
  Window information = MessageBoxOfRun(ui);
  ASSERT_NE(information, 0u) << "no information after the cancel";
  EXPECT_EQ(ui.MessageText(information), DefaultTextTable(Product).sections[7][15]);
  ASSERT_TRUE(ui.Press(information, "OK"));

  RunResult result = run.Wait(120);
  ASSERT_TRUE(result.finished) << result.output;
  EXPECT_EQ(result.exitCode, 1602);
  std::string log = ReadText(dir + "\\run.log");
  EXPECT_NE(log.find("Run result code: 15"), std::string::npos) << log;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(dir + "\\App\\first.txt")));
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\App\\small\\1999.txt")));
  std::string uninstaller = ReadText(dir + "\\App\\uninstall.exe");
  EXPECT_NE(uninstaller.find("first.txt"), std::string::npos) << "what was placed is recorded";
}

}  // namespace

// A page sequence without an end page: the run's end still ends the passive mode's page, since
// nobody is there to close it.
TEST(PassiveMode, EndsWithTheRunWhenTheSequenceHasNoEndPage) {
  std::string dir = FreshFolder("passive_no_end_page");
  nlohmann::json manifest = {
      {"product", Product},
      {"pages", {"welcome", "directory", "progress"}},
      {"files", {{{"text", "only file"}, {"name", "only.txt"}}}},
  };
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
  RunResult run = RunWindows(dir + "\\setup.exe", "/P /I " + Quoted(dir + "\\App") + " /L run.log", dir, 60);
  ASSERT_TRUE(run.finished) << "the progress page waited after the run: " << run.output;
  EXPECT_EQ(run.exitCode, 0) << ReadText(dir + "\\run.log");
  EXPECT_EQ(ReadText(dir + "\\App\\only.txt"), "only file");
}
