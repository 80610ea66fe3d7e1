// Windows 10 tells a program its own version (10.0) only when the program's manifest declares
// Windows 10; a program that declares no versions is told 6.2. Wine does the same when its Windows
// version is set to 10, in a prefix of this test's own. There our programs are told 10.0, and every
// decision that reads the version goes the way it goes under Wine's default version (Windows 7): a
// quiet installation that reaches each of them (entries for some systems only, a file in use
// replaced at the restart, shortcuts, a font, a self-registering library, the uninstall entry)
// changes the same files and registry values and writes the same log, and its uninstaller takes all
// of it away again.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/uninstaller_support.h"

using namespace e2e;
using nlohmann::json;

namespace {

const char WineKey[] = "HKCU\\Software\\Wine";
const char NtFonts[] = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char OlderFonts[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const char SessionManager[] = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
const char ServerKey[] = "HKCU\\Software\\Tovik Uninstaller Server";
const char UserUninstall[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char FontValue[] = "Tovik Windows Ten Font (TrueType)";

// Wine's relay trace, limited to these calls: how a run asked for the version and whether it
// started regsvr32.
const char TracedCalls[] = "kernel32.GetVersion;kernel32.CreateProcessA";
const char TraceSwitch[] = "WINEDEBUG=+relay";

bool HasValue(const std::string& key, const std::string& name) {
  std::string ignored;
  return ReadRegistryValue(key, name, &ignored);
}

// The Windows version Wine reports to programs started from now on: "win10", or "" for its default.
bool SetWineVersion(const std::string& version) {
  if (version.empty()) {
    RunReg("delete " + Quoted(WineKey) + " /v Version /f");  // fails when it is not there
    return !HasValue(WineKey, "Version");
  }
  return RunReg("add " + Quoted(WineKey) + " /v Version /d " + version + " /f");
}

// The lines of a relay trace that record a call to function (with its arguments) or its result.
std::string TraceLines(const std::string& output, const std::string& function) {
  std::string lines;
  std::regex call("^[0-9a-f]+:(Call|Ret ) +KERNEL32\\." + function + "\\(.*$", std::regex::multiline);
  for (auto it = std::sregex_iterator(output.begin(), output.end(), call); it != std::sregex_iterator(); ++it)
    lines += it->str() + "\n";
  return lines;
}

class Windows10 : public ::testing::Test {
 protected:
  // The prefix lives through all the tests of the suite; each test sets the version it needs.
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<SeparatePrefix>("windows10");
    if (prefix_->ok()) RunReg("add " + Quoted(std::string(WineKey) + "\\Debug") + " /v RelayInclude /d " +
                              Quoted(TracedCalls) + " /f");
  }
  static void TearDownTestSuite() {
    if (prefix_->ok()) SetWineVersion("");
    prefix_.reset();
  }
  void SetUp() override { ASSERT_TRUE(prefix_->ok()); }

  static std::unique_ptr<SeparatePrefix> prefix_;
};
std::unique_ptr<SeparatePrefix> Windows10::prefix_;

// A program without a manifest is told 6.2; setup.exe, declared for Windows 10, is told 10.0 and
// takes it for a system of the NT family, version 6 or later.
TEST_F(Windows10, OurProgramsAreToldTheTrueVersion) {
  ASSERT_TRUE(SetWineVersion("win10"));
  RunResult plain = RunWindows(ToWindowsPath(HelperProgram("os_version")), "");
  ASSERT_TRUE(plain.finished) << plain.output;
  EXPECT_EQ(plain.output.rfind("6.2 build ", 0), 0u) << plain.output;

  std::string dir = FreshFolder("windows10_told");
  json manifest = {{"product", "Tovik Windows Ten"}, {"backgrounds", json::array()},
                   {"files", {{{"text", "a"}, {"name", "a.txt"}}}}};
  RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(manifest), dir + "\\app");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nWindows: 10\\.0 build [0-9]+ \\(NT 6 or later\\)\r\n")))
      << run.output;

  ASSERT_TRUE(SetWineVersion(""));
  run = InstallQuietly(dir, "setup.exe", PackageOf(manifest), dir + "\\app");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nWindows: 6\\.1 build [0-9]+ \\(NT 6 or later\\)\r\n")))
      << run.output;
}

// What one installation and removal under a Windows version did.
struct Outcome {
  std::string installChanges;  // files and registry values the installation changed
  std::string installLog;      // without the line that names the version
  std::string removalLog;
  std::string leftAfterRemoval;  // what differs from the prefix before the installation
};

// The package: an entry for every system with a Start-menu and a desktop shortcut, one for version
// 6 and later only, one for XP only (with a shortcut); a file held open (replaced at the restart);
// a font; a self-registering library; the uninstaller with a user's uninstall entry.
json PackageManifest(const std::string& fontSource) {
  return {
      {"product", "Tovik Windows Ten"},
      {"backgrounds", json::array()},
      {"uninstallerImage", UninstallerImage()},
      {"settings", {{"flags", {"CreateUninstallEntry"}}}},
      {"files",
       {{{"uninstaller", true}, {"name", "uninstall.exe"}},
        {{"text", "every system"},
         {"name", "app.txt"},
         {"menuFolders", "Tovik Windows Ten"},
         {"menuShortcutName", "App.lnk"},
         {"desktopShortcutName", "Tovik Windows Ten.lnk"}},
        {{"text", "version 6 and later"}, {"name", "nt6.txt"}, {"os", {"Nt6"}}},
        {{"text", "XP"}, {"name", "xp.txt"}, {"os", {"WindowsXp"}}, {"desktopShortcutName", "Tovik XP.lnk"}},
        {{"text", "new"}, {"name", "busy.txt"}},
        {{"source", fontSource}, {"name", "tovik_windows_ten.ttf"}, {"destinationKind", "Fonts"}},
        {{"source", E2eLibrary("uninstaller_server")}, {"name", "server.dll"}, {"flags", "Component"}}}},
  };
}

// What differs from run to run goes: a shortcut records the times of its target, and a snapshot
// knows a large file by its size and time.
void ForgetTimes(PrefixSnapshot* snapshot) {
  for (auto& [path, fact] : snapshot->files) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".lnk") == 0)
      fact = "link";
    else if (fact != "folder" && std::stoull(fact) > 65536)
      fact = fact.substr(0, fact.find(':'));
  }
}

std::string WithoutVersionLine(const std::string& log) {
  return std::regex_replace(log, std::regex("\nWindows: [^\r\n]*\r\n"), "\n");
}

// What an earlier run that stopped half-way may have left: this run must find none of it.
void ClearTraces() {
  RunReg("delete " + Quoted(NtFonts) + " /v " + Quoted(FontValue) + " /f");
  std::filesystem::remove(ToUnixPath("C:\\windows\\Fonts\\tovik_windows_ten.ttf"));
  for (const std::string& key : {std::string(UserUninstall) + "\\Tovik Windows Ten", std::string(ServerKey)})
    RunReg("delete " + Quoted(key) + " /f");
  std::filesystem::remove_all(ToUnixPath(ShellFolder("Programs") + "\\Tovik Windows Ten"));
  for (const char* link : {"Tovik Windows Ten.lnk", "Tovik XP.lnk"})
    std::filesystem::remove(ToUnixPath(ShellFolder("Desktop") + "\\" + link));
}

// Installs the package quietly while busy.txt is held open, restarts, and removes the product with
// its uninstaller; checks on the way what each version-reading decision must have done.
Outcome InstallAndRemove(const std::string& version) {
  Outcome outcome;
  EXPECT_TRUE(SetWineVersion(version)) << version;
  ClearTraces();
  std::string dir = FreshFolder("windows10"), work = dir + "\\work", app = dir + "\\app";
  std::string workOnHost = ToUnixPath(work);
  std::filesystem::create_directories(workOnHost);
  EXPECT_TRUE(WriteBytes(workOnHost + "/font.ttf", FontFile("Tovik Windows Ten Font")));
  EXPECT_TRUE(WriteSetupFile(work + "\\setup.exe", PackageOf(PackageManifest(workOnHost + "/font.ttf"))));
  // The user's uninstall entries live under a key that exists on every real system.
  EXPECT_TRUE(RunReg("add " + Quoted(std::string(UserUninstall) + "\\x") + " /f"));
  EXPECT_TRUE(RunReg("delete " + Quoted(std::string(UserUninstall) + "\\x") + " /f"));
  std::set<std::string> skip = {ToUnixPath(work).substr(DriveC().size())};
  PrefixSnapshot before = TakeSnapshot(work, skip);

  std::string busy = app + "\\busy.txt";
  EXPECT_TRUE(PlaceFile(busy, Bytes{'o', 'l', 'd'}));
  {
    BackgroundRun holder(HelperProgram("hold_file"), Quoted(busy) + " none");
    EXPECT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(busy + ".held")); }, 30));
    std::string log = work + "\\install.log";
    RunResult run = RunWindows(work + "\\setup.exe", "/Q /I " + Quoted(app) + " /L " + Quoted(log), work, 120, {TraceSwitch});
    WriteBytes(ToUnixPath(busy + ".release"), {});
    EXPECT_TRUE(holder.Wait(30).finished);
    std::filesystem::remove(ToUnixPath(busy + ".held"));
    outcome.installLog = ReadText(log);
    EXPECT_EQ(run.exitCode, -2) << version << "\n" << outcome.installLog;
    // The library was registered by regsvr32, as on every system of version 6 and later.
    std::string started = TraceLines(run.output, "CreateProcessA");
    EXPECT_NE(started.find("regsvr32.exe\\\" /s"), std::string::npos) << version << "\n" << started;
  }
  // The file in use waits for the restart in the NT way, and the font is listed in the NT key.
  std::string pending;
  EXPECT_TRUE(ReadRegistryValue(SessionManager, "PendingFileRenameOperations", &pending)) << version;
  EXPECT_NE(pending.find("busy.$$"), std::string::npos) << version << pending;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath("C:\\windows\\wininit.ini"))) << version;
  EXPECT_TRUE(HasValue(NtFonts, FontValue)) << version;
  EXPECT_FALSE(HasValue(OlderFonts, FontValue)) << version;
  EXPECT_TRUE(HasValue(ServerKey, "Registered")) << version;
  EXPECT_TRUE(HasValue(std::string(UserUninstall) + "\\Tovik Windows Ten", "UninstallString")) << version;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\nt6.txt"))) << version;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\xp.txt"))) << version;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(ShellFolder("Desktop") + "\\Tovik Windows Ten.lnk"))) << version;
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(ShellFolder("Desktop") + "\\Tovik XP.lnk"))) << version;

  PrefixSnapshot installed = TakeSnapshot(work, skip);
  ForgetTimes(&before);
  ForgetTimes(&installed);
  outcome.installChanges = Differences(before, installed);
  outcome.installLog = WithoutVersionLine(outcome.installLog);

  // The restart puts the new busy.txt in place.
  EXPECT_EQ(std::system("wineboot -r >/dev/null 2>&1"), 0);
  EXPECT_EQ(ReadText(busy), "new") << version;

  std::string log = work + "\\uninstall.log";
  RunResult removal = RunWindows(app + "\\uninstall.exe", "/Q /L " + Quoted(log), work, 120, {TraceSwitch});
  EXPECT_EQ(removal.exitCode, 0) << version << removal.output;
  EXPECT_TRUE(GoneSoon(app)) << version << ReadText(log);
  outcome.removalLog = ReadText(log);
  // Each time the uninstaller asked, it was told its system's version: the NT family (top bit
  // clear), minor version 0 or 1 in the second byte, major 10 or 6 in the low byte. It unregistered
  // the library with regsvr32, as on every system of version 6 and later.
  std::string told = TraceLines(removal.output, "GetVersion");
  std::regex answer(std::string("Ret  KERNEL32\\.GetVersion\\(\\) retval=[0-7][0-9a-f]{3}") +
                    (version == "win10" ? "000a" : "0106") + " ");
  std::istringstream lines(told);
  size_t answers = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(":Ret ") == std::string::npos) continue;
    answers++;
    EXPECT_TRUE(std::regex_search(line, answer)) << version << ": " << line;
  }
  EXPECT_GT(answers, 0u) << version << removal.output;
  std::string started = TraceLines(removal.output, "CreateProcessA");
  EXPECT_NE(started.find("regsvr32.exe\\\" /u /s"), std::string::npos) << version << "\n" << started;

  PrefixSnapshot removed = TakeSnapshot(work, skip);
  ForgetTimes(&removed);
  outcome.leftAfterRemoval = Differences(before, removed);
  return outcome;
}

TEST_F(Windows10, EveryDecisionGoesAsUnderWindows7AndTheUninstallerRemovesAll) {
  Outcome seven = InstallAndRemove("");
  Outcome ten = InstallAndRemove("win10");
  EXPECT_NE(seven.installChanges, "");
  EXPECT_EQ(ten.installChanges, seven.installChanges);
  EXPECT_EQ(ten.installLog, seven.installLog);
  EXPECT_EQ(ten.removalLog, seven.removalLog);
  EXPECT_EQ(seven.leftAfterRemoval, "");
  EXPECT_EQ(ten.leftAfterRemoval, "");
}

}  // namespace
