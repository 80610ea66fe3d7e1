// Post-install actions: the restart rules, programs started and waited for, documents opened
// through the shell or the registered open command, and the command lines they use.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/run_actions.h"
#include "shell/documents.h"
#include "shell/programs.h"
#include "state/wizard_hooks.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"
#include "wizard/page_manager.h"

namespace {

// The probe's report: its current folder and its command line.
struct ProbeReport {
  std::string folder, commandLine;
};

ProbeReport ReadReport(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  std::string text(bytes.begin(), bytes.end());
  ProbeReport report;
  size_t line = text.find('\n');
  if (line == std::string::npos) return report;
  report.folder = text.substr(0, line);
  report.commandLine = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
  return report;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(RestartRules, WhichActionsRunInWhichRun) {
  const uint32_t document = FileFlags::OpenAsDocument, defer = FileFlags::DeferAfterRestart;
  struct Case {
    uint32_t kind, flags;
    bool normalNoRestart, normalRestart, continuation;
  } cases[] = {
      {AfterInstall, 0, true, true, false},
      {AfterInstall, defer, true, false, true},
      {EndPageShown, 0, true, true, false},
      {EndPageShown, defer | document, true, false, true},
      {WizardClosed, 0, true, false, true},
      {WizardClosed, defer | document, true, false, true},
      {OnRequest, 0, true, false, true},            // programs
      {OnRequest, defer, true, false, true},
      {OnRequest, document, true, true, true},      // documents from the end page
      {OnRequest, document | defer, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "kind " << c.kind << " flags " << c.flags);
    EXPECT_EQ(ActionIsDue(c.kind, c.flags | c.kind, 1, NoRestart), c.normalNoRestart);
    EXPECT_EQ(ActionIsDue(c.kind, c.flags | c.kind, 1, RestartNeeded), c.normalRestart);
    EXPECT_EQ(ActionIsDue(c.kind, c.flags | c.kind, 1, RestartAccepted), c.normalRestart);
    EXPECT_EQ(ActionIsDue(c.kind, c.flags | c.kind, 0, RestartNeeded), c.continuation);
  }
}

TEST(CommandLines, ProgramPackageAndOpenCommand) {
  char line[DestinationCapacity];
  struct Program {
    const char* program;
    const char* arguments;
    const char* expected;
  } programs[] = {
      {"C:\\Apps\\X\\run.exe", "", "\"C:\\Apps\\X\\run.exe\""},
      {"C:\\Apps\\X\\run.exe", "-a b", "\"C:\\Apps\\X\\run.exe\" -a b"},
  };
  for (const Program& p : programs) {
    EXPECT_TRUE(BuildCommandLine(line, sizeof line, p.program, p.arguments));
    EXPECT_STREQ(line, p.expected);
  }

  // An installer package: msiexec by its full path, /i and the quoted package, the arguments.
  char msiexec[PathCapacity];
  SystemProgramPath(msiexec, "msiexec.exe", InSystemFolder);
  struct Package {
    const char* path;
    const char* arguments;
    std::string expected;
  } packages[] = {
      {"C:\\Apps\\X\\Setup.MSI", "/qb", std::string("\"") + msiexec + "\" /i \"C:\\Apps\\X\\Setup.MSI\" /qb"},
      {"C:\\Apps\\X\\setup.msi", "", std::string("\"") + msiexec + "\" /i \"C:\\Apps\\X\\setup.msi\""},
  };
  for (const Package& p : packages) {
    char arguments[DestinationCapacity];
    EXPECT_TRUE(BuildPackageArguments(arguments, sizeof arguments, p.path, p.arguments));
    EXPECT_TRUE(BuildCommandLine(line, sizeof line, msiexec, arguments));
    EXPECT_EQ(std::string(line), p.expected);
  }

  struct Open {
    const char* command;
    const char* expected;
  } opens[] = {
      // The space before the placeholder stays, one is added, the switch goes.
      {"\"C:\\Viewer\\view.exe\" \"%1\" /s", "\"C:\\Viewer\\view.exe\"  C:\\Docs\\read me.txt"},
      {"view.exe %1 /s", "view.exe  C:\\Docs\\read me.txt"},
      {"view.exe /s", "view.exe /s C:\\Docs\\read me.txt"},
      {"view.exe \"%1\" %1", "view.exe  C:\\Docs\\read me.txt"},
  };
  for (const Open& o : opens) {
    EXPECT_TRUE(BuildOpenCommand(line, sizeof line, o.command, "C:\\Docs\\read me.txt"));
    EXPECT_STREQ(line, o.expected) << o.command;
  }

  // What does not fit is not run cut short.
  std::string longText(600, 'a');
  memset(line, 'x', sizeof line);
  EXPECT_FALSE(BuildCommandLine(line, sizeof line, "p.exe", longText.c_str()));
  EXPECT_STREQ(line, "");
  EXPECT_FALSE(BuildPackageArguments(line, sizeof line, longText.c_str(), ""));
  EXPECT_FALSE(BuildOpenCommand(line, sizeof line, "v.exe %1", longText.c_str()));
  EXPECT_FALSE(BuildOpenCommand(line, sizeof line, longText.c_str(), "t"));
}

namespace {

int g_ticks = 0, g_ticksWhileDisabled = 0;
HWND g_bar = NULL;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
  g_ticks++;
  if (!IsWindowEnabled(g_bar)) g_ticksWhileDisabled++;
}

class ActionTest : public testing::Test {
 protected:
  void SetUp() override {
    app_ = dir_.Path("") + "\\";
    run_.SetInstallDirectory(app_);
    probe_ = app_ + "probe.exe";
    ASSERT_TRUE(CopyFileA(FixturePath("shell_probe.exe").c_str(), probe_.c_str(), FALSE));
  }
  void TearDown() override {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    SetCurrentDirectoryA(windows);
  }
  // A program action of the probe that writes report after delay milliseconds.
  void AddProbe(uint32_t flags, const std::string& report, int delay = 0) {
    EntryFields e = Entry("probe.exe", FileStatus::Installed, flags);
    e.strings = {"probe.exe", "", "", "", "", "", "", "", "\"#InstallDir#\\" + report + "\" " + std::to_string(delay)};
    run_.Add(e);
  }

  ScratchFolder dir_{"actions"};
  TestRun run_;
  std::string app_, probe_;
};

}  // namespace

TEST_F(ActionTest, WaitingKeepsTheWindowsPaintedWithTheButtonsDisabled) {
  g_bar = CreateWindowA("STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  g_wizard.buttonBar = g_bar;
  SetWizardHooks();
  g_ticks = g_ticksWhileDisabled = 0;
  UINT_PTR timer = SetTimer(NULL, 0, 20, CountTick);
  std::string report = app_ + "waited.txt";
  EXPECT_EQ(RunProgram(probe_.c_str(), ("\"" + report + "\" 300").c_str(), 1), 1);
  KillTimer(NULL, timer);
  EXPECT_TRUE(Exists(report));  // the program had ended
  EXPECT_GT(g_ticksWhileDisabled, 0);
  EXPECT_EQ(g_ticks, g_ticksWhileDisabled);
  EXPECT_TRUE(IsWindowEnabled(g_bar));
  ResetWizardHooks();
  EXPECT_EQ(ReadReport(report).folder, dir_.Path(""));  // started in its own folder

  // A program that has already ended leaves the buttons enabled.
  std::string quick = app_ + "quick.txt";
  EXPECT_EQ(RunProgram(probe_.c_str(), ("\"" + quick + "\" 0").c_str(), 1), 1);
  EXPECT_TRUE(Exists(quick));
  EXPECT_TRUE(IsWindowEnabled(g_bar));
  DestroyWindow(g_bar);

  EXPECT_EQ(RunProgram((app_ + "missing.exe").c_str(), "", 1), 0);
}

TEST_F(ActionTest, ProgramActionsRunInTheInstallDirectoryByTheRestartRules) {
  AddProbe(AfterInstall | FileFlags::WaitForExit, "now.txt");
  AddProbe(AfterInstall | FileFlags::WaitForExit | FileFlags::DeferAfterRestart, "later.txt");
  AddProbe(WizardClosed | FileFlags::WaitForExit, "closed.txt");
  g_engine.restartNeeded = RestartNeeded;
  RunActions(AfterInstall, EveryEntry, 1);
  RunActions(WizardClosed, EveryEntry, 1);
  EXPECT_TRUE(Exists(app_ + "now.txt"));
  EXPECT_FALSE(Exists(app_ + "later.txt"));
  EXPECT_FALSE(Exists(app_ + "closed.txt"));
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(std::string(current), dir_.Path(""));  // left in the install directory

  // The continuation run does what was held back.
  RunActions(AfterInstall, EveryEntry, 0);
  EXPECT_TRUE(Exists(app_ + "later.txt"));
}

TEST_F(ActionTest, PreviewModeRunsNothing) {
  AddProbe(AfterInstall | FileFlags::WaitForExit, "preview.txt");
  g_package.previewMode = true;
  RunActions(AfterInstall, EveryEntry, 1);
  EXPECT_FALSE(Exists(app_ + "preview.txt"));
  g_package.previewMode = false;
  RunActions(AfterInstall, ProgramsOnly, 1);
  EXPECT_TRUE(Exists(app_ + "preview.txt"));
}

TEST_F(ActionTest, DocumentOpensThroughTheShell) {
  std::string report = app_ + "opened.txt";
  // The document is opened by its short path: an extension of three letters survives in it.
  RegisterDocumentType(".tvk", probe_, report);
  WriteTextFile(app_ + "readme file.tvk", "text");
  EntryFields doc = Entry("readme file.tvk", FileStatus::Installed, EndPageShown | FileFlags::OpenAsDocument);
  run_.Add(doc);
  AddProbe(EndPageShown | FileFlags::WaitForExit, "program.txt");
  RunActions(EndPageShown, DocumentsOnly, 1);
  EXPECT_TRUE(WaitForFile(report));
  EXPECT_TRUE(EndsWith(ReadReport(report).commandLine, " /switch")) << ReadReport(report).commandLine;  // the shell's start
  EXPECT_FALSE(Exists(app_ + "program.txt"));  // documents only
  UnregisterDocumentType(".tvk");
}

TEST_F(ActionTest, RegisteredOpenCommandWhenTheShellCannotOpenIt) {
  std::string report = app_ + "fallback.txt";
  RegisterDocumentType(".tovikdoc", probe_, report);
  std::string target = app_ + "absent.tovikdoc";  // the shell cannot open a file that is not there
  OpenDocument(target.c_str(), ".tovikdoc");
  ASSERT_TRUE(WaitForFile(report));
  EXPECT_TRUE(EndsWith(ReadReport(report).commandLine, " 0  " + target)) << ReadReport(report).commandLine;
  UnregisterDocumentType(".tovikdoc");
}

TEST_F(ActionTest, DefaultValueOfAKey) {
  SetRegistryText(HKEY_CURRENT_USER, "Software\\TovikTests\\Default", "", "the value");
  char value[260] = "x";
  EXPECT_EQ(ReadDefaultValue(HKEY_CURRENT_USER, "Software\\TovikTests\\Default", value), 0);
  EXPECT_STREQ(value, "the value");
  EXPECT_EQ(ReadDefaultValue(HKEY_CURRENT_USER, "Software\\TovikTests\\Absent", value), ERROR_FILE_NOT_FOUND);
  DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\TovikTests");
}
