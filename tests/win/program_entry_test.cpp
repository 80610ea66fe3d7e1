// The programs' own entry takes the arguments from the command line as the C runtime's start-up
// gives them to WinMain: a probe built with that start-up, started with each command line,
// writes both.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scratch_folder.h"
#include "shell_test_support.h"

namespace {

struct Arguments {
  std::string runtime, ours;
};

// Starts the probe with this whole command line; false when it did not run to its end.
bool RunProbe(const ScratchFolder& folder, std::string commandLine, Arguments* seen) {
  std::string out = folder.Path("arguments.txt");
  DeleteFileA(out.c_str());
  SetEnvironmentVariableA("TOVIK_PROBE_OUT", out.c_str());
  std::string probe = FixturePath("winmain_probe.exe");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(probe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(out, std::ios::binary);
  std::getline(in, seen->runtime);
  std::getline(in, seen->ours);
  return code == 0 && in.good();
}

}  // namespace

TEST(ProgramEntry, ArgumentsAsTheRuntimeGivesThem) {
  ScratchFolder folder("program_entry");
  struct Case {
    const char* commandLine;
    const char* arguments;
  } cases[] = {
      {"setup.exe", ""},
      {"setup.exe /Q /I \"C:\\Program Files\\Product\" /L install.log",
       "/Q /I \"C:\\Program Files\\Product\" /L install.log"},
      {"\"C:\\Program Files\\Product\\setup.exe\" /Q", "/Q"},
      {"\"C:\\Program Files\\setup.exe\"/Q", ""},  // no blank after the quote: all one path
      {"C:\\a\"b c\"\\setup.exe /E", "/E"},          // a quoted part inside the path
      {"setup.exe \t  /Q  ", "/Q  "},                // blanks after the path go, trailing ones stay
      {"setup.exe\t/Q", "/Q"},
      {"\"C:\\unterminated path /Q", ""},
      {"  setup.exe /Q", "setup.exe /Q"},  // a leading blank ends an empty path
      {"setup.exe /DEL\"C:\\a b\\x.exe\"", "/DEL\"C:\\a b\\x.exe\""},
  };
  for (const Case& c : cases) {
    Arguments seen;
    ASSERT_TRUE(RunProbe(folder, c.commandLine, &seen)) << c.commandLine;
    EXPECT_EQ(seen.ours, seen.runtime) << c.commandLine;
    EXPECT_EQ(seen.ours, c.arguments) << c.commandLine;
  }
}

// A letter beyond ASCII in an unquoted path stays part of the path. (The runtime's start-up
// compares signed characters and gives "\\setup.exe /Q" here: the rest of the path as arguments.)
TEST(ProgramEntry, LettersBeyondAsciiBelongToThePath) {
  ScratchFolder folder("program_entry");
  Arguments seen;
  ASSERT_TRUE(RunProbe(folder, "C:\\caf\xE9\\setup.exe /Q", &seen));
  EXPECT_EQ(seen.ours, "/Q");
}
