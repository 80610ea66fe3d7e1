// Quiet runs of a package like the demo leave what a finished installation leaves behind: the
// Start-menu folder and desktop links, the uninstall entry, the remembered folder that the next
// run proposes, and only the post-install actions that an unattended run may start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";


void DeleteKey(const std::string& key) { RunReg("delete " + Quoted(key) + " /f"); }

bool HasValue(const std::string& key, const std::string& name) {
  std::string ignored;
  return ReadRegistryValue(key, name, &ignored);
}

// The package: the uninstaller, a read-me with a Start-menu and a desktop shortcut (opened on
// request, as a document), a licence and a folder with a file, remembered under rememberPath.
nlohmann::json DemoLikeManifest(const std::string& product, const std::string& rememberPath,
                                const nlohmann::json& settingsFlags) {
  return {
      {"product", product},
      {"backgrounds", nlohmann::json::array()},
      {"settings",
       {{"flags", settingsFlags},
        {"defaultDirectory", "#Program Files#\\" + product},
        {"dirRegRoot", "HKEY_CURRENT_USER"},
        {"dirRegKey", rememberPath},
        {"dirRegValue", "InstallDir"}}},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        {{"text", "Read me first.\r\n"},
         {"name", "readme.txt"},
         {"flags", {"OnRequest", "OpenAsDocument"}},
         {"menuFolders", product},
         {"menuShortcutName", "Read Me.lnk"},
         {"desktopShortcutName", product + " Read Me.lnk"}},
        {{"text", "Licence text.\r\n"}, {"name", "licence.txt"}},
        {{"directory", "samples\\"}},
        {{"text", "A sample.\r\n"}, {"name", "samples\\one.txt"}}}},
      {"uninstallBlock",
       {{{"id", UninstallRegistryKeys},
         {"registryKeys",
          {{{"root", "HKEY_CURRENT_USER"}, {"key", std::string(UninstallKey) + product}},
           {{"root", "HKEY_CURRENT_USER"}, {"key", rememberPath}}}}}}},
  };
}

RunResult QuietRun(const std::string& setup, const std::string& arguments, const std::string& dir) {
  return RunWindows(setup, "/Q " + arguments, dir, 120);
}

struct Action {
  const char* name;  // the installed copy of the trace program
  std::vector<std::string> flags;
  bool runs;
};

// Installs a copy of a program that leaves a trace for each action, in a quiet run with the
// launch switch on (on-request programs would run when a wizard closed), and checks which ran.
void CheckQuietActions(const std::string& folderName, const std::vector<Action>& actions) {
  std::string dir = FreshFolder(folderName);
  std::string app = dir + "\\app";
  nlohmann::json files = nlohmann::json::array();
  for (const Action& action : actions) {
    files.push_back({{"source", HelperProgram("write_marker")},
                     {"name", action.name},
                     {"flags", action.flags},
                     {"runArguments", "alpha \"beta gamma\""}});
  }
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(
      setup, PackageOf({{"product", "Quiet Actions"}, {"backgrounds", nlohmann::json::array()}, {"files", files}})));
  RunResult run = QuietRun(setup, "/I " + Quoted(app) + " /L run.log", dir);
  ASSERT_TRUE(run.finished) << run.output;
  ASSERT_EQ(run.exitCode, 0) << ReadText(dir + "\\run.log");

  // Whatever the run started has ended, so every trace that will ever appear is there.
  std::string names;
  for (const Action& action : actions) names += std::string(" ") + action.name;
  RunResult gone = RunWindows(ToWindowsPath(HelperProgram("wait_processes_gone")), names, "", 90);
  ASSERT_TRUE(gone.finished && gone.exitCode == 0) << gone.output;

  for (const Action& action : actions) {
    std::string program = app + "\\" + action.name;
    std::string trace = ReadText(program + ".ran");
    if (!action.runs) {
      EXPECT_EQ(trace, "") << action.name << " ran";
      continue;
    }
    // The command line, then the current folder: the program's own.
    EXPECT_EQ(trace, Quoted(program) + " alpha \"beta gamma\"\r\n" + app + "\r\n") << action.name;
  }
}

}  // namespace

TEST(RecordsQuietInstall, LeavesShortcutsUninstallEntryAndTheRememberedFolder) {
  const std::string product = "Quiet Records";
  const std::string rememberPath = "Software\\Tovik Tests\\" + product;
  const std::string rememberKey = "HKCU\\" + rememberPath;
  const std::string userEntry = "HKCU\\" + std::string(UninstallKey) + product;
  const std::string machineEntry = "HKLM\\" + std::string(UninstallKey) + product;
  std::string dir = FreshFolder("quiet_records");
  std::string app = dir + "\\app";
  ASSERT_FALSE(ShellFolder("Programs").empty());
  ASSERT_FALSE(ShellFolder("Desktop").empty());
  std::string menuFolder = ShellFolder("Programs") + "\\" + product;
  std::string desktopLink = ShellFolder("Desktop") + "\\" + product + " Read Me.lnk";
  std::filesystem::remove_all(ToUnixPath(menuFolder));
  std::filesystem::remove(ToUnixPath(desktopLink));
  DeleteKey(userEntry);
  DeleteKey(rememberKey);
  // The machine-wide values of an older installation, which would show the product twice.
  ASSERT_TRUE(RunReg("add " + Quoted(machineEntry) + " /v DisplayName /d " + Quoted(product) + " /f"));
  ASSERT_TRUE(RunReg("add " + Quoted(machineEntry) + " /v UninstallString /d old.exe /f"));

  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, PackageOf(DemoLikeManifest(product, rememberPath,
                                                               {"DirectoryEditable", "CreateUninstallEntry",
                                                                "RememberDirInRegistry", "ShowViewButton"}))));
  RunResult first = QuietRun(setup, "/I " + Quoted(app) + " /L first.log", dir);
  ASSERT_TRUE(first.finished) << first.output;
  ASSERT_EQ(first.exitCode, 0) << ReadText(dir + "\\first.log");
  EXPECT_EQ(ReadText(app + "\\samples\\one.txt"), "A sample.\r\n");

  // The links name the installed file.
  for (const std::string& link : {menuFolder + "\\Read Me.lnk", desktopLink}) {
    std::string bytes = ReadText(link);
    ASSERT_FALSE(bytes.empty()) << link << " is missing";
    EXPECT_NE(bytes.find(app + "\\readme.txt"), std::string::npos) << link;
  }

  std::string value;
  ASSERT_TRUE(ReadRegistryValue(userEntry, "DisplayName", &value));
  EXPECT_EQ(value, product);
  ASSERT_TRUE(ReadRegistryValue(userEntry, "UninstallString", &value));
  EXPECT_EQ(value, app + "\\uninstall.exe");
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\uninstall.exe")));
  EXPECT_FALSE(HasValue(machineEntry, "DisplayName"));
  EXPECT_FALSE(HasValue(machineEntry, "UninstallString"));
  // The folder without its final backslash.
  ASSERT_TRUE(ReadRegistryValue(rememberKey, "InstallDir", &value));
  EXPECT_EQ(value, app);

  // The same package again, with no folder given: the remembered one is proposed and used.
  RunResult second = QuietRun(setup, "/L second.log", dir);
  ASSERT_TRUE(second.finished) << second.output;
  std::string log = ReadText(dir + "\\second.log");
  EXPECT_EQ(second.exitCode, 0) << log;
  EXPECT_NE(log.find("Package: language set 0, install directory " + app + "\r\n"), std::string::npos) << log;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath("C:\\Program Files\\" + product)));

  DeleteKey(userEntry);
  DeleteKey(machineEntry);
  DeleteKey(rememberKey);
}

TEST(RecordsQuietInstall, MachineWideUninstallEntryGoesToTheMachine) {
  const std::string product = "Quiet Records Machine";
  const std::string userEntry = "HKCU\\" + std::string(UninstallKey) + product;
  const std::string machineEntry = "HKLM\\" + std::string(UninstallKey) + product;
  DeleteKey(userEntry);
  DeleteKey(machineEntry);
  std::string dir = FreshFolder("quiet_records_machine");
  std::string app = dir + "\\app";
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteSetupFile(setup, PackageOf(DemoLikeManifest(product, "Software\\Tovik Tests\\" + product,
                                                               {"CreateUninstallEntry", "MachineUninstallEntry"}))));
  RunResult run = QuietRun(setup, "/I " + Quoted(app) + " /L run.log", dir);
  ASSERT_TRUE(run.finished) << run.output;
  ASSERT_EQ(run.exitCode, 0) << ReadText(dir + "\\run.log");

  std::string value;
  ASSERT_TRUE(ReadRegistryValue(machineEntry, "UninstallString", &value));
  EXPECT_EQ(value, app + "\\uninstall.exe");
  EXPECT_FALSE(HasValue(userEntry, "DisplayName"));
  // Not asked to remember the folder.
  EXPECT_FALSE(HasValue("HKCU\\Software\\Tovik Tests\\" + product, "InstallDir"));

  DeleteKey(machineEntry);
  std::filesystem::remove_all(ToUnixPath(ShellFolder("Programs") + "\\" + product));
  std::filesystem::remove(ToUnixPath(ShellFolder("Desktop") + "\\" + product + " Read Me.lnk"));
}

// Only the programs of the moments an unattended run reaches start; nobody closes a wizard or
// asks for anything, and nobody is there to read a document.
TEST(RecordsQuietInstall, RunsOnlyTheProgramsOfTheMomentsItReaches) {
  CheckQuietActions("quiet_actions", {
      {"after.exe", {"AfterInstall"}, true},
      {"end_page.exe", {"EndPageShown", "WaitForExit"}, true},
      {"end_page_document.exe", {"EndPageShown", "OpenAsDocument"}, false},
      {"wizard_closed.exe", {"WizardClosed", "WaitForExit"}, false},
      {"on_request.exe", {"OnRequest", "WaitForExit"}, false},
  });
}

// An after-install document is not opened in a quiet run (the marker program, started through the
// shell as a document, would leave its trace).
TEST(RecordsQuietInstall, OpensNoAfterInstallDocument) {
  CheckQuietActions("quiet_after_document", {
      {"after.exe", {"AfterInstall", "WaitForExit"}, true},
      {"after_document.exe", {"AfterInstall", "OpenAsDocument"}, false},
  });
}
