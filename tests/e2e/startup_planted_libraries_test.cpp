// System libraries come from the system folder only: copies planted beside setup.exe under their
// names are never loaded, even with Wine told to prefer such copies.
//
// version.dll is left out: Wine's own user32 imports it, so under Wine a planted copy is taken
// while the process starts, before any code of the program runs (Windows' user32 does not).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

TEST(StartupPlantedLibraries, CopiesBesideTheProgramAreNeverLoaded) {
  std::string dir = FreshFolder("planted");
  const char* names[] = {"uxtheme.dll", "riched20.dll", "riched32.dll", "oleaut32.dll"};
  std::string planted = HelperProgram("planted_library");
  planted.replace(planted.size() - 4, 4, ".dll");
  for (const char* name : names) ASSERT_TRUE(CopyIntoPrefix(planted, dir + "\\" + name));
  // Added to the overrides of the scripts' environment (scripts/wine-env), which stay.
  const char* overrides = getenv("WINEDLLOVERRIDES");
  std::vector<std::string> preferPlanted = {std::string("WINEDLLOVERRIDES=") + (overrides ? overrides : "") +
                                            ";uxtheme,riched20,riched32,oleaut32=n,b"};

  // The control: a bare-name load from the same folder takes the planted copy.
  ASSERT_TRUE(CopyIntoPrefix(HelperProgram("load_library"), dir + "\\load_library.exe"));
  RunResult control = RunWindows(dir + "\\load_library.exe", "riched20.dll", dir, 60, preferPlanted);
  ASSERT_TRUE(control.finished) << control.output;
  ASSERT_TRUE(FileExistsOnHost(ToUnixPath(dir + "\\riched20.dll.loaded")));
  std::remove(ToUnixPath(dir + "\\riched20.dll.loaded").c_str());

  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, PackageOf({{"product", "Planted"}, {"files", {{{"text", "x"}, {"name", "a.txt"}}}}})));
  RunResult run = RunWindows(setup, "/Q /I \"" + dir + "\\app\"", dir, 60, preferPlanted);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0);
  for (const char* name : names)
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\" + name + ".loaded"))) << name;
}
