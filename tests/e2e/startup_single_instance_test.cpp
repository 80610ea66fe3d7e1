// One run per program file: a second start of the same file hands the screen to the first run
// and exits with 0; the same program under another path runs on its own.
//
// The first run is played by first_run_window.exe, which holds a window of the setup program's
// class answering the identity query for one path, minimised, with an active popup covered by
// an unrelated window. The setup files carry no package, so a run that goes on past the
// single-instance test ends with -1: exit code 0 shows the test found the first run.
#include <gtest/gtest.h>

#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

TEST(StartupSingleInstance, SecondRunOfTheSameFileBringsTheFirstToTheFront) {
  std::string dir = FreshFolder("single_instance");
  FreshFolder("single_instance\\copy");
  std::string setup = dir + "\\setup.exe";
  std::string copy = dir + "\\copy\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, {}));
  ASSERT_TRUE(WriteSetupFile(copy, {}));

  BackgroundRun first(ToWindowsPath(HelperProgram("first_run_window")), "\"" + setup + "\" \"" + dir + "\"");
  ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(dir + "\\ready")); }, 60));

  RunResult copyRun = RunWindows(copy, "");
  ASSERT_TRUE(copyRun.finished) << copyRun.output;
  EXPECT_EQ(copyRun.exitCode, -1);  // went on to its own (missing) package

  RunResult second = RunWindows(setup, "/Q");
  ASSERT_TRUE(second.finished) << second.output;
  EXPECT_EQ(second.exitCode, 0);

  WriteBytes(ToUnixPath(dir + "\\stop"), {});
  RunResult firstEnd = first.Wait();
  ASSERT_TRUE(firstEnd.finished) << firstEnd.output;
  EXPECT_EQ(firstEnd.exitCode, 0);
  Bytes report = ReadBytes(ToUnixPath(dir + "\\report"));
  EXPECT_EQ(std::string(report.begin(), report.end()), "restored=1 popup_on_top=1");
}

// Two real runs of one setup file: the first, in the quiet mode, waits for a program its
// installation started (hold_until.exe, until the test lets it go) and keeps answering the
// identity query meanwhile; the second exits with 0 before it even reads its options (it
// writes no log).
TEST(StartupSingleInstance, SecondQuietRunOfTheSameFileEndsAtOnce) {
  std::string dir = FreshFolder("two_runs");
  std::string setup = dir + "\\setup.exe";
  nlohmann::json manifest = {
      {"product", "Two Runs"},
      {"files",
       {{{"source", HelperProgram("hold_until")},
         {"name", "hold_until.exe"},
         {"flags", {"AfterInstall", "WaitForExit", "OsNt6"}},
         {"runArguments", dir}}}},
  };
  ASSERT_TRUE(WriteSetupFile(setup, PackageOf(manifest)));

  BackgroundRun first(setup, "/Q /I \"" + dir + "\\app\" /L first.log", dir);
  ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(dir + "\\held")); }, 60));

  RunResult second = RunWindows(setup, "/Q /I \"" + dir + "\\other\" /L second.log", dir, 60);
  ASSERT_TRUE(second.finished) << second.output;
  EXPECT_EQ(second.exitCode, 0);
  // Its log says why nothing was installed. With /E a deployment tool learns it from the code.
  std::string log = ReadText(dir + "\\second.log");
  EXPECT_NE(log.find("Another run of this program file is active"), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: 0\r\n"), std::string::npos) << log;
  RunResult deployment = RunWindows(setup, "/Q /E /L third.log /I \"" + dir + "\\other\"", dir, 60);
  ASSERT_TRUE(deployment.finished) << deployment.output;
  EXPECT_EQ(deployment.exitCode, 1618);
  EXPECT_NE(ReadText(dir + "\\third.log").find("Exit code: 1618\r\n"), std::string::npos);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\other")));

  WriteBytes(ToUnixPath(dir + "\\stop"), {});
  RunResult firstEnd = first.Wait();
  ASSERT_TRUE(firstEnd.finished) << firstEnd.output;
  EXPECT_EQ(firstEnd.exitCode, 0);
}
