// The command-line grammar, the classification of the operating system and the test for actions
// that wait for a restart.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/texts.h"
#include "run/command_line.h"
#include "run/os_facts.h"
#include "run/exit_codes.h"
#include "run/run_flow.h"
#include "state/run_state.h"

namespace {

// Fresh switches and option buffers, as InitRun leaves them, for one parse.
class ParsedOptions {
 public:
  explicit ParsedOptions(const char* text) {
    saved_ = g_run;
    g_run.continuationLanguage = 0;
    g_run.tempCopyMode = g_run.registerUnchanged = g_run.noRelaunch = false;
    g_run.ignoreDataErrors = g_run.quietMode = g_run.passiveMode = g_run.deploymentCodes = false;
    g_run.launchSwitch = true;
    g_run.sourcePath = source_;
    g_run.quietInstallDir = installDir_;
    g_run.logPath = log_;
    ParseCommandLine(text);
  }
  ~ParsedOptions() { g_run = saved_; }

 private:
  RunState saved_;
  char source_[PathCapacity] = "C:\\own\\setup.exe";
  char installDir_[PathCapacity] = "";
  char log_[PathCapacity] = "";
};

struct Expected {
  int b = 0;
  bool del = false, f = false, h = false, launch = true, r = false, q = false, p = false, e = false;
  std::string source = "C:\\own\\setup.exe", installDir = "", log = "";
};

}  // namespace

TEST(CommandLine, Grammar) {
  std::string longValue(300, 'a');
  auto with = [](auto change) {
    Expected e;
    change(e);
    return e;
  };
  struct Case {
    const char* label;
    std::string text;
    Expected expected;
  } cases[] = {
      {"empty", "", Expected()},
      {"lower case, apart", "/b2 /del", with([](Expected& e) { e.b = 2, e.del = true; })},
      {"dash", "-B7", with([](Expected& e) { e.b = 7; })},
      {"two digits at most", "/B123", with([](Expected& e) { e.b = 12; })},
      {"B without digits", "/B", Expected()},
      {"B0", "/B0", Expected()},
      {"R alone", "/R", with([](Expected& e) { e.r = true; })},
      {"R then space", "/R /N", with([](Expected& e) { e.r = true, e.launch = false; })},
      {"Rx", "/Rx", Expected()},
      {"D alone and DEx", "/D /DEx /De", Expected()},
      {"mixed-case DEL", "/dEl", with([](Expected& e) { e.del = true; })},
      {"together", "/F/N", with([](Expected& e) { e.f = true, e.launch = false; })},
      {"letters after an option", "/Fjunk/H", with([](Expected& e) { e.f = true, e.h = true; })},
      {"leading blanks", "   /H", with([](Expected& e) { e.h = true; })},
      {"V and unknown letters", "/V /X /F", with([](Expected& e) { e.f = true; })},
      {"quoted S with spaces, then N", "/S\"C:\\My Setup\\setup.exe\" /N",
       with([](Expected& e) { e.source = "C:\\My Setup\\setup.exe", e.launch = false; })},
      {"quote then option at once", "/S\"C:\\a b.exe\"/F",
       with([](Expected& e) { e.source = "C:\\a b.exe", e.f = true; })},
      {"S value after a space", "/S C:\\pkg.exe /F",
       with([](Expected& e) { e.source = "C:\\pkg.exe", e.f = true; })},
      {"unterminated quote", "/S\"C:\\open end", with([](Expected& e) { e.source = "C:\\open end"; })},
      {"S without value", "/S", with([](Expected& e) { e.source = ""; })},
      {"long value cut to 259", "/S" + longValue + " /H",
       with([&](Expected& e) { e.source = longValue.substr(0, 259), e.h = true; })},
      {"bare file name first", "setup.exe /F /N", Expected()},
      {"text after the options", "/H setup /F", with([](Expected& e) { e.h = true; })},
      {"quiet options", "/Q /I \"C:\\a b\" /L log.txt",
       with([](Expected& e) { e.q = true, e.installDir = "C:\\a b", e.log = "log.txt"; })},
      {"I value up to the space", "/Ifolder/N /q",
       with([](Expected& e) { e.installDir = "folder/N", e.q = true; })},
      {"deployment codes with the quiet mode", "/q/e /L x.log",
       with([](Expected& e) { e.q = true, e.e = true, e.log = "x.log"; })},
      {"I keeps macros raw", "/I\"#Program Files#\\Tool\"",
       with([](Expected& e) { e.installDir = "#Program Files#\\Tool"; })},
      {"passive with its options", "/p /I C:\\dir /L p.log /E",
       with([](Expected& e) { e.p = true, e.installDir = "C:\\dir", e.log = "p.log", e.e = true; })},
      {"quiet wins over passive", "/P /Q", with([](Expected& e) { e.q = true; })},
      {"quiet wins in either order", "/Q/P", with([](Expected& e) { e.q = true; })},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed(c.text.c_str());
    const Expected& e = c.expected;
    EXPECT_EQ(g_run.continuationLanguage, e.b) << c.label;
    EXPECT_EQ(g_run.tempCopyMode, e.del) << c.label;
    EXPECT_EQ(g_run.registerUnchanged, e.f) << c.label;
    EXPECT_EQ(g_run.noRelaunch, e.h) << c.label;
    EXPECT_EQ(g_run.launchSwitch, e.launch) << c.label;
    EXPECT_EQ(g_run.ignoreDataErrors, e.r) << c.label;
    EXPECT_EQ(g_run.quietMode, e.q) << c.label;
    EXPECT_EQ(g_run.passiveMode, e.p) << c.label;
    EXPECT_EQ(g_run.deploymentCodes, e.e) << c.label;
    EXPECT_EQ(std::string(g_run.sourcePath), e.source) << c.label;
    EXPECT_EQ(std::string(g_run.quietInstallDir), e.installDir) << c.label;
    EXPECT_EQ(std::string(g_run.logPath), e.log) << c.label;
  }
  ParsedOptions absent(nullptr);
  EXPECT_TRUE(g_run.launchSwitch);
  EXPECT_STREQ(g_run.sourcePath, "C:\\own\\setup.exe");
}

TEST(CommandLine, ReadOptionValueGivesThePositionAfterTheValue) {
  char value[8];
  const char* text = "  \"a b\" rest";
  const char* after = ReadOptionValue(text, value, sizeof value);
  EXPECT_STREQ(value, "a b");
  EXPECT_STREQ(after, " rest");
  after = ReadOptionValue("abcdefghijk /N", value, sizeof value);
  EXPECT_STREQ(value, "abcdefg");  // capacity - 1 kept, the rest skipped
  EXPECT_STREQ(after, " /N");
}

TEST(OsFacts, ClassificationTable) {
  struct Case {
    uint32_t platform, major, minor;
    uint32_t kind;
    bool nt, nt4, nt6;
  } cases[] = {
      {1, 3, 95, OsKindWindows95, false, false, false},
      {1, 4, 0, OsKindWindows95, false, false, false},
      {1, 4, 10, OsKindWindows98, false, false, false},
      {1, 4, 89, OsKindWindows98, false, false, false},
      {1, 4, 90, OsKindWindowsMe, false, false, false},
      {1, 5, 0, OsKindWindowsMe, false, false, false},
      {2, 3, 51, OsKindNt4, true, false, false},
      {2, 4, 0, OsKindNt4, true, true, false},
      {2, 5, 0, OsKindWindows2000, true, false, false},
      {2, 5, 1, OsKindWindowsXp, true, false, false},
      {2, 5, 2, OsKindWindowsXp, true, false, false},
      {2, 6, 0, OsKindNt6, true, false, true},
      {2, 6, 1, OsKindNt6, true, false, true},
      {2, 6, 2, OsKindNt6, true, false, true},  // Windows 8, and what later ones tell undeclared programs
      {2, 6, 3, OsKindNt6, true, false, true},
      {2, 10, 0, OsKindNt6, true, false, true},  // Windows 10 and 11
      {0, 6, 1, OsKindWindows95, false, false, false},  // neither family
      {3, 5, 0, OsKindWindows95, false, false, false},
  };
  for (const Case& c : cases) {
    OsFacts facts = ClassifyOs(c.platform, c.major, c.minor);
    std::string label = std::to_string(c.platform) + "/" + std::to_string(c.major) + "." + std::to_string(c.minor);
    EXPECT_EQ(facts.osKind, c.kind) << label;
    EXPECT_EQ(facts.isNt, c.nt) << label;
    EXPECT_EQ(facts.isNt4, c.nt4) << label;
    EXPECT_EQ(facts.isNt6OrLater, c.nt6) << label;
  }
  // Wine reports Windows 7.
  RunState saved = g_run;
  ReadOsFacts();
  EXPECT_EQ(g_run.osKind, (uint32_t)OsKindNt6);
  EXPECT_TRUE(g_run.isNt);
  EXPECT_TRUE(g_run.isNt6OrLater);
  EXPECT_FALSE(g_run.isNt4);
  g_run = saved;
}

TEST(RunFlow, ProgramPathRoot) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"D:\\setup\\setup.exe", "D:\\"},
      {"e:\\setup.exe", "e:\\"},
      {"\\\\server\\share\\setup.exe", "\\\\server\\share\\setup.exe"},
      {"setup.exe", "setup.exe"},
  };
  for (const Case& c : cases) {
    char root[DestinationCapacity];
    ProgramPathRoot(root, sizeof root, c.path);
    EXPECT_STREQ(root, c.root) << c.path;
  }
}

namespace {

// A file list of entries with the given flags (names of different lengths, so that the walk
// must follow each record's own size).
class FileList {
 public:
  explicit FileList(std::vector<uint32_t> flags) {
    for (size_t i = 0; i < flags.size(); ++i) {
      size_t start = bytes_.size();
      std::string name(1 + i * 3, 'n');
      bytes_.resize(start + sizeof(FileEntry) + name.size() + 1 + 9, 0);
      FileEntry entry = {};
      entry.recordSize = (uint32_t)(bytes_.size() - start);
      entry.flags = flags[i];
      memcpy(&bytes_[start], &entry, sizeof entry);
      memcpy(&bytes_[start + sizeof entry], name.c_str(), name.size());
    }
    saved_ = g_language;
    g_language.fileCount = (uint32_t)flags.size();
    g_language.firstFileEntry = flags.empty() ? nullptr : (FileEntry*)bytes_.data();
  }
  ~FileList() { g_language = saved_; }

 private:
  std::vector<uint8_t> bytes_;
  CurrentLanguage saved_;
};

}  // namespace

TEST(RunFlow, HasActionsAfterRestart) {
  const uint32_t defer = FileFlags::DeferAfterRestart;
  struct Case {
    const char* label;
    std::vector<uint32_t> flags;
    bool expected;
  } cases[] = {
      {"no entries", {}, false},
      {"no actions", {0, FileFlags::OnSourceMedia, 0}, false},
      {"deferred bit without an action", {defer}, false},
      {"after install, not deferred", {AfterInstall, EndPageShown}, false},
      {"after install, deferred", {0, AfterInstall | defer}, true},
      {"end page, deferred, last of three", {AfterInstall, 0, EndPageShown | defer}, true},
      {"wizard closed", {0, WizardClosed}, true},
      {"on request", {OnRequest}, true},
      {"kinds above 4", {0, 0x07000000}, true},
  };
  for (const Case& c : cases) {
    FileList list(c.flags);
    EXPECT_EQ(HasActionsAfterRestart(), c.expected) << c.label;
  }
}

// Both profiles of the exit code for every kind of outcome.
TEST(RunFlow, ExitCodesOfBothProfiles) {
  struct Case {
    const char* label;
    RunOutcome outcome;  // pending, run result code, restart-needed flag, user cancelled
    int plain, deployment;
  } cases[] = {
      {"installed", {0, RunSucceeded, NoRestart, false}, 0, 0},
      {"installed, restart needed", {0, RunSucceeded, RestartNeeded, false}, -2, 3010},
      {"installed, restart accepted", {0, RunSucceeded, RestartAccepted, false}, -2, 1641},
      {"package failure", {-1, RunSucceeded, NoRestart, false}, -1, 1603},
      {"package failure wins over a restart", {-1, RunSucceeded, RestartNeeded, false}, -2, 1603},
      {"cancelled during the installation", {0, RunCancelled, NoRestart, true}, 15, 1602},
      {"folder creation declined", {0, RunFolderDeclined, NoRestart, true}, -1, 1602},
      {"wizard left before the installation", {0, RunSucceeded, NoRestart, true}, 0, 1602},
      {"missing volume", {0, RunCannotReadData, NoRestart, true}, 18, 1603},
      {"file cannot be replaced", {0, RunAccessDenied, NoRestart, true}, 22, 1603},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeOf(c.outcome), c.plain) << c.label;
    EXPECT_EQ(DeploymentExitCodeOf(c.outcome), c.deployment) << c.label;
  }
}
