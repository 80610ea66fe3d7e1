// A link put in the install folder after the installation leaves its target untouched: whoever
// may write there replaces a recorded folder by a link to another folder that holds files of the
// recorded names, and the uninstaller (usually elevated) must not delete them. Under Wine a link
// can be made only from outside: a Unix symbolic link to a folder, which Wine reports as a folder
// with the reparse-point attribute (and leaves FindFirstFile's tag field as it was).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/uninstaller_support.h"

using namespace e2e;
using nlohmann::json;

namespace {

json LinkedProduct(const std::string& uninstallerName) {
  return {{"product", "Tovik Links"},
          {"backgrounds", json::array()},
          {"uninstallerImage", UninstallerImage()},
          {"settings", {{"flags", {"CreateUninstallEntry"}}}},
          {"files",
           {{{"uninstaller", true}, {"name", uninstallerName}},
            {{"text", "a"}, {"name", "a.txt"}},
            {{"directory", "sub"}},
            {{"text", "b"}, {"name", "sub\\b.txt"}},
            {{"directory", "sub\\deep"}},
            {{"text", "c"}, {"name", "sub\\deep\\c.txt"}},
            {{"directory", "data"}},
            {{"text", "d"}, {"name", "data\\d.txt"}},
            {{"directory", "data\\inner"}},
            {{"text", "e"}, {"name", "data\\inner\\e.txt"}}}}};
}

// Replaces the folder at a C:\ path by a Unix symbolic link to target.
void ReplaceByLink(const std::string& folder, const std::string& target) {
  std::filesystem::remove_all(ToUnixPath(folder));
  std::filesystem::create_directory_symlink(ToUnixPath(target), ToUnixPath(folder));
}

// True when output holds line as a whole line of the log.
bool HasLine(const std::string& output, const std::string& line) {
  for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
    char after = at + line.size() < output.size() ? output[at + line.size()] : '\n';
    if ((at == 0 || output[at - 1] == '\n') && (after == '\r' || after == '\n')) return true;
  }
  return false;
}

}  // namespace

TEST(UninstallerLinks, ALinkInPlaceOfARecordedFolderLeavesItsTargetUntouched) {
  // With the uninstaller in the install folder the records are relative to it; with the
  // uninstaller in a subfolder the others are full paths, whose base is the drive's root here.
  for (const std::string uninstallerName : {"uninstall.exe", "bin\\uninstall.exe"}) {
    SCOPED_TRACE(uninstallerName);
    std::string dir = FreshFolder("uninstaller_links");
    std::string app = dir + "\\app", victim = dir + "\\victim", other = dir + "\\other";
    RunResult run = InstallQuietly(dir, "setup.exe", PackageOf(LinkedProduct(uninstallerName)), app);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string uninstaller = app + "\\" + uninstallerName;
    ASSERT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\sub\\deep\\c.txt")));

    // Folders of someone else's that hold files of the recorded names.
    for (const auto& [path, text] : {std::pair<std::string, std::string>{victim + "\\b.txt", "victim b"},
                                     {victim + "\\deep\\c.txt", "victim c"},
                                     {other + "\\e.txt", "other e"}}) {
      ASSERT_TRUE(PlaceFile(path, Bytes(text.begin(), text.end())));
    }
    ReplaceByLink(app + "\\sub", victim);
    ReplaceByLink(app + "\\data\\inner", other);

    run = RunUninstaller(uninstaller, "/Q", dir);
    // What stays behind a link is no failure: the removal ends, the entry goes.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadText(victim + "\\b.txt"), "victim b");
    EXPECT_EQ(ReadText(victim + "\\deep\\c.txt"), "victim c");
    EXPECT_EQ(ReadText(other + "\\e.txt"), "other e");
    for (const std::string& line :
         {"Kept (behind a link): " + app + "\\sub\\b.txt", "Kept (behind a link): " + app + "\\sub\\deep\\c.txt",
          "Kept (behind a link): " + app + "\\sub\\deep", "Kept (a link): " + app + "\\sub",
          "Kept (behind a link): " + app + "\\data\\inner\\e.txt", "Kept (a link): " + app + "\\data\\inner",
          "Removed " + app + "\\data\\d.txt", "Removed " + app + "\\a.txt"})
      EXPECT_TRUE(HasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_TRUE(std::filesystem::is_symlink(ToUnixPath(app + "\\sub")));
    EXPECT_TRUE(std::filesystem::is_symlink(ToUnixPath(app + "\\data\\inner")));
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\a.txt")));
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(app + "\\data\\d.txt")));
    EXPECT_FALSE(
        RunReg("query " + Quoted("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Links")));
    EXPECT_TRUE(GoneSoon(uninstaller)) << run.output;
  }
}
