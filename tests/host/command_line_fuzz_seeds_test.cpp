// Seeds for the command-line fuzzer, put into its corpus folder in the build tree
// ($TOVIK_BUILD/fuzz-corpus/command_line_fuzz): command lines that reach every value reader, the
// quoted and the bare form, options written together, and a value longer than its buffer. Each
// is parsed here too, so that a seed that no longer reads what it was written for shows.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run/command_line.h"
#include "state/run_state.h"

TEST(CommandLineFuzzSeeds, WrittenIntoTheBuildTree) {
  const char* build = getenv("TOVIK_BUILD");
  if (!build) GTEST_SKIP() << "TOVIK_BUILD names no build folder";
  std::string corpus = std::string(build) + "/fuzz-corpus";
  mkdir(corpus.c_str(), 0755);
  corpus += "/command_line_fuzz";
  mkdir(corpus.c_str(), 0755);

  std::string longValue(PathCapacity + 40, 'p');
  struct Seed {
    const char* name;
    std::string text;
    std::string source, installDir, log;
  } seeds[] = {
      {"quiet", "/Q /I \"C:\\Program Files\\Tool\" /L C:\\setup.log /B2", "", "C:\\Program Files\\Tool",
       "C:\\setup.log"},
      {"together", "-S\"D:\\a b\\setup.exe\"/F/N -h /DEL /R /V", "D:\\a b\\setup.exe", "", ""},
      {"long", "/S" + longValue + " /I\"open", longValue.substr(0, PathCapacity - 1), "open", ""},
  };
  for (const Seed& seed : seeds) {
    std::ofstream(corpus + "/seed_" + seed.name, std::ios::binary) << seed.text;
    char source[PathCapacity] = "", installDir[PathCapacity] = "", log[PathCapacity] = "";
    g_run = RunState{};
    g_run.sourcePath = source;
    g_run.quietInstallDir = installDir;
    g_run.logPath = log;
    ParseCommandLine(seed.text.c_str());
    EXPECT_EQ(source, seed.source) << seed.name;
    EXPECT_EQ(installDir, seed.installDir) << seed.name;
    EXPECT_EQ(log, seed.log) << seed.name;
    g_run = RunState{};
  }
}
