// Whole quiet installations: setup.exe with a package made by the builder, run under Wine with
// /Q; the installed files, the exit code, the log, and what a failed run leaves behind.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

using namespace e2e;

namespace {

// Goes through the host path and converts nothing, so line endings reach the comparisons exactly
// as they are on disk.
std::string ReadText(const std::string& windowsPath) {
  Bytes bytes = ReadBytes(ToUnixPath(windowsPath));
  return std::string(bytes.begin(), bytes.end());
}

// Cuts this source file's own path at its last "/tests/e2e/":
// "/work/tests/e2e/quiet_install_test.cpp" gives "/work". A path without that part comes back
// whole, because substr then takes everything.
std::string SourceRoot() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/e2e/"));
}


// Files under a C:\ folder whose names contain ".$$".
std::vector<std::string> TemporaryFilesUnder(const std::string& windowsFolder) {
  std::vector<std::string> found;
  // The single quotes matter: unquoted or in double quotes, the shell would replace $$ with its
  // process number and the search would match nothing. They also mean that the folder's path must
  // not contain a single quote. Errors are dropped, so a folder that does not exist counts as one
  // without temporary files.
  std::string command = "find '" + ToUnixPath(windowsFolder) + "' -name '*.$$*' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  char line[4096];
  while (pipe && fgets(line, sizeof line, pipe)) found.push_back(line);
  if (pipe) pclose(pipe);
  return found;
}

// Where the data stream's first stored item starts in a package (its method byte).
size_t FirstItemOffset(const Bytes& package) {
  // Walks the chunks that follow a 6-byte package header. Each has an 8-byte header, with a
  // little-endian id in bytes 0 and 1 and the data size in bytes 4 to 7, so a first chunk of 20
  // data bytes puts the next one at 6 + 8 + 20 = 34. In the data stream, 4 more bytes precede the
  // first item. The smallest real result is 6 + 8 + 4 = 18, which leaves 0 free to mean that no
  // data stream was found.
  size_t at = 6;
  while (at + 8 <= package.size()) {
    uint16_t id = (uint16_t)(package[at] | package[at + 1] << 8);
    // The top byte is made unsigned before the shift, since 0x80 or more would otherwise be
    // shifted into the sign bit of an int.
    uint32_t size = package[at + 4] | package[at + 5] << 8 | package[at + 6] << 16 | (uint32_t)package[at + 7] << 24;
    if (id == ChunkDataStream) return at + 8 + 4;
    at += 8 + size;
  }
  return 0;
}


// Every file entry of a manifest's list (and the defaults of folder items) for every system.
nlohmann::json ForEverySystem(nlohmann::json files) {
  // Works on its own copy of the list and adds to flags that an entry already has, so the caller's
  // json and the entry's other flags stay as they were.
  for (auto& item : files) {
    if (!item.contains("flags")) item["flags"] = nlohmann::json::array();
    for (const char* bit : {"OsWindows95", "OsWindows98", "OsWindowsMe", "OsNt4", "OsWindows2000", "OsWindowsXp", "OsNt6"})
      item["flags"].push_back(bit);
  }
  return files;
}

// Lets the holder go when the scope ends, also when an assertion ends the test early.
struct ReleaseOnExit {
  // A host path, not a Windows one: it goes to WriteBytes without conversion.
  std::string marker;
  ~ReleaseOnExit() { WriteBytes(marker, {}); }
};

// Installs the repository's example package and compares each expected file with its source byte
// for byte, then checks that the log names it. The expected names come from the product folder
// itself, so samples added there are covered without a change here.
TEST(QuietInstall, DemoPackageInstallsEveryFileIdentically) {
  std::string demo = SourceRoot() + "/examples/demo";
  std::ifstream in(demo + "/manifest.json");
  ASSERT_TRUE(in.good()) << demo;
  nlohmann::json manifest = nlohmann::json::parse(in);
  manifest["files"] = ForEverySystem(manifest["files"]);
  BuiltPackage built;
  std::string error;
  ASSERT_TRUE(BuildPackage(manifest, demo, &built, &error)) << error;

  std::string dir = FreshFolder("quiet_demo");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", built.package));
  // The log's name is relative and is resolved against the run's current folder, which is why it
  // is read back from dir below.
  RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\Demo App") + " /L run.log", dir);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0);

  std::string app = dir + "\\Demo App";
  std::string log = ReadText(dir + "\\run.log");
  std::vector<std::string> names = {"readme.txt", "licence.txt"};
  // Running find from inside the product folder yields names such as "samples/a.txt", relative in
  // the same way as the installed ones.
  FILE* pipe = popen(("cd '" + demo + "/product' && find samples -type f").c_str(), "r");
  char line[4096];
  while (pipe && fgets(line, sizeof line, pipe)) {
    std::string name = line;
    // fgets keeps the newline, which would otherwise become part of the file name.
    name.pop_back();
    // Installed paths and log lines use backslashes; the loop below turns them back to read the
    // source on the host.
    for (char& c : name)
      if (c == '/') c = '\\';
    names.push_back(name);
  }
  if (pipe) pclose(pipe);
  // Two names are fixed, so a third proves that find listed at least one sample; a failed find
  // would otherwise go unnoticed.
  ASSERT_GE(names.size(), 3u);
  for (const std::string& name : names) {
    std::string source = demo + "/product/" + name;
    for (char& c : source)
      if (c == '\\') c = '/';
    EXPECT_EQ(ReadBytes(ToUnixPath(app + "\\" + name)), ReadBytes(source)) << name;
    EXPECT_NE(log.find("File " + app + "\\" + name + ": installed"), std::string::npos) << name << "\n" << log;
  }
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(app + "\\uninstall.exe")));
  EXPECT_NE(log.find("Package: language set 0, install directory " + app), std::string::npos) << log;
  EXPECT_NE(log.find("Result code 0: success"), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: 0"), std::string::npos) << log;
  EXPECT_TRUE(TemporaryFilesUnder(dir).empty());
}

// Installs one package twice, each time into a fresh folder. The checksum given for bad.txt does
// not fit its text: without an option the quiet run answers its own question with No and ends with
// 21, while /R installs the file and ends with 0.
TEST(QuietInstall, ChecksumMismatchFailsUnlessIgnored) {
  nlohmann::json manifest = {
      {"product", "Checksum Sample"},
      {"files", ForEverySystem({{{"text", "good file"}, {"name", "good.txt"}},
                                {{"text", "contents that do not match"}, {"name", "bad.txt"}, {"checksum", 12345}}})},
  };
  Bytes package = PackageOf(manifest);
  struct Case {
    const char* label;
    const char* options;
    long exitCode;
    bool installed;
  } cases[] = {{"asked, default No", "", 21, false}, {"/R", " /R", 0, true}};
  for (const Case& c : cases) {
    std::string dir = FreshFolder("quiet_checksum");
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", package));
    RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + c.options + " /L run.log", dir);
    ASSERT_TRUE(run.finished) << c.label << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
    EXPECT_EQ(FileExistsOnHost(ToUnixPath(dir + "\\app\\bad.txt")), c.installed) << c.label;
    // Expected in both cases: good.txt comes before the bad file and stays installed even when the
    // run then fails.
    EXPECT_EQ(ReadText(dir + "\\app\\good.txt"), "good file") << c.label;
    std::string log = ReadText(dir + "\\run.log");
    if (c.exitCode == 21) {
      EXPECT_NE(log.find("-> No"), std::string::npos) << log;
      EXPECT_NE(log.find("Result code 21: "), std::string::npos) << log;
    }
    EXPECT_TRUE(TemporaryFilesUnder(dir).empty()) << c.label;
  }
}

TEST(QuietInstall, DamagedDataFailsWith31AndLeavesNoTemporaryFile) {
  nlohmann::json manifest = {
      {"product", "Damaged Sample"},
      {"files", ForEverySystem({{{"text", std::string(5000, 'a')}, {"name", "first.txt"}},
                                {{"text", "second"}, {"name", "second.txt"}}})},
  };
  Bytes package = PackageOf(manifest);
  size_t item = FirstItemOffset(package);
  // An offset of 0 means not found, and the changes below would then hit the package's own header
  // instead of the item. The item's first byte is its method, so its zlib header is at item + 1
  // and item + 2; a usual first byte 0x78 turns into 0x87, which no longer names deflate.
  ASSERT_GT(item, 0u);
  package[item + 1] ^= 0xFF;  // the zlib header no longer checks
  package[item + 2] ^= 0xFF;
  std::string dir = FreshFolder("quiet_damaged");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", package));
  RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + " /L run.log", dir);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 31);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\app\\first.txt")));
  EXPECT_TRUE(TemporaryFilesUnder(dir).empty());
  std::string log = ReadText(dir + "\\run.log");
  EXPECT_NE(log.find("first.txt: failed, result code 31"), std::string::npos) << log;
}

// Data that bzip2 cannot shrink travels in zlib's stored form and is installed byte for byte,
// beside a file that bzip2 packs.
TEST(QuietInstall, IncompressibleFileIsStoredAndInstalledByteForByte) {
  std::string dir = FreshFolder("quiet_stored");
  Bytes noise = Noise(300000, 11);
  ASSERT_TRUE(WriteBytes(ToUnixPath(dir + "\\noise.bin"), noise));
  std::string text;
  for (int i = 0; i < 2000; i++) text += "line " + std::to_string(i) + " of a text bzip2 packs\r\n";
  nlohmann::json manifest = {
      {"product", "Stored Sample"},
      {"method", "bzip2"},
      {"files", ForEverySystem({{{"source", ToUnixPath(dir + "\\noise.bin")}}, {{"text", text}, {"name", "text.txt"}}})},
  };
  Bytes package = PackageOf(manifest);
  // The noise is listed first in the manifest, so the first stored item is the one that bzip2
  // could not shrink.
  size_t item = FirstItemOffset(package);
  ASSERT_GT(item, 0u);
  // The method is chosen per item: the manifest asks for bzip2, yet this one is marked as zlib.
  // Its header 0x78 0x01 is valid because 0x7801 = 30721 = 31 * 991, and zlib requires a multiple
  // of 31.
  EXPECT_EQ(package[item], MethodZlib);
  EXPECT_EQ(package[item + 1], 0x78);
  EXPECT_EQ(package[item + 2], 0x01) << "zlib's header of the stored form";
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", package));
  RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + " /L run.log", dir);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0) << ReadText(dir + "\\run.log");
  EXPECT_EQ(ReadBytes(ToUnixPath(dir + "\\app\\noise.bin")), noise);
  EXPECT_EQ(ReadText(dir + "\\app\\text.txt"), text);
}

// A file held open by a running program is replaced at the next restart: the run ends with -2,
// and the simulated restart puts the new file in place.
TEST(QuietInstall, LockedFileIsReplacedAtTheRestart) {
  nlohmann::json manifest = {
      {"product", "Locked Sample"},
      {"files", ForEverySystem({{{"text", "new program"}, {"name", "busy.exe"}}, {{"text", "free"}, {"name", "free.txt"}}})},
  };
  std::string dir = FreshFolder("quiet_locked");
  ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
  std::string busy = dir + "\\app\\busy.exe";
  // The setup program has not run yet, so the folder for the old file must be made here.
  ASSERT_EQ(std::system(("mkdir -p '" + ToUnixPath(dir + "\\app") + "'").c_str()), 0);
  ASSERT_TRUE(WriteBytes(ToUnixPath(busy), Bytes{'o', 'l', 'd'}));
  {
    BackgroundRun holder(HelperProgram("hold_file"), Quoted(busy) + " none");
    // Declared after holder and therefore destroyed before it, so the release marker is already
    // written when holder's destructor runs.
    ReleaseOnExit release{ToUnixPath(busy + ".release")};
    // Setup must not start before the helper has the file open, or it would simply replace it.
    ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(busy + ".held")); }, 30));
    RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(dir + "\\app") + " /L run.log", dir);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, -2);
    std::string log = ReadText(dir + "\\run.log");
    EXPECT_NE(log.find("File " + busy + ": replaced at restart"), std::string::npos) << log;
    EXPECT_NE(log.find("File " + dir + "\\app\\free.txt: installed"), std::string::npos) << log;
    EXPECT_NE(log.find("Exit code: -2"), std::string::npos) << log;
    std::string pending;
    ASSERT_TRUE(ReadRegistryValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                  "PendingFileRenameOperations", &pending));
    // The new contents wait beside the old file under the same base name, with .$$A in place of
    // .exe, until the restart renames them.
    EXPECT_NE(pending.find("busy.$$A"), std::string::npos) << pending;
    EXPECT_EQ(ReadText(busy), "old");
    WriteBytes(ToUnixPath(busy + ".release"), {});
    // The helper must have closed the file before the restart, or the rename could meet the same
    // lock.
    ASSERT_TRUE(holder.Wait(30).finished);
  }
  // The restart of the whole prefix: it performs the pending renames.
  ASSERT_EQ(std::system("wineboot -r >/dev/null 2>&1"), 0);
  EXPECT_EQ(ReadText(busy), "new program");
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(dir + "\\app\\busy.$$A")));
}

// A small tmpfs as drive T: (as root). A file kept on T: while the install directory is on C:
// passes the estimate and meets the full disk while it is written (19); an install directory on
// T: fails the estimate (11). Neither leaves a temporary file.
TEST(QuietInstall, FullDiskFailsWithoutLeavingTemporaryFiles) {
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr);
  std::string mountPoint = std::string(prefix) + "/../tovik_full_disk";
  std::system(("mkdir -p '" + mountPoint + "'").c_str());
  // The limit of 2 MiB is below the 3 MiB of the file installed later, so it cannot fit. Mounting
  // needs privileges, hence a skip and not a failure.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Wine takes its drive letters from links in dosdevices. With -n, a link left by an earlier run
  // is replaced instead of being followed into its folder.
  std::string drive = std::string(prefix) + "/dosdevices/t:";
  ASSERT_EQ(std::system(("ln -sfn '" + mountPoint + "' '" + drive + "'").c_str()), 0);

  Bytes big = Noise(3 * 1024 * 1024, 9);
  std::string bigPath = FreshFolder("quiet_full_source") + "\\big.bin";
  ASSERT_TRUE(WriteBytes(ToUnixPath(bigPath), big));
  struct Case {
    const char* label;
    nlohmann::json entry;
    std::string installDirectory;
    long exitCode;
  } cases[] = {
      {"file kept on the full drive",
       {{"source", ToUnixPath(bigPath)}, {"name", "big.bin"}, {"destinationKind", "CustomFolder"},
        {"customFolder", "T:\\kept"}},
       "", 19},
      {"install directory on the full drive", {{"source", ToUnixPath(bigPath)}, {"name", "big.bin"}}, "T:\\app", 11},
  };
  for (const Case& c : cases) {
    std::string dir = FreshFolder("quiet_full");
    nlohmann::json manifest = {{"product", "Full Sample"}, {"files", ForEverySystem(nlohmann::json::array({c.entry}))}};
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
    // An empty directory in the table stands for the case's own fresh folder, which is not known
    // until the loop makes it.
    std::string install = c.installDirectory.empty() ? dir + "\\app" : c.installDirectory;
    RunResult run = RunWindows(dir + "\\setup.exe", "/Q /I " + Quoted(install) + " /L run.log", dir);
    // EXPECT and not ASSERT, so that a failed run still reaches the removal of the drive and the
    // mount below.
    EXPECT_TRUE(run.finished) << c.label << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.label << "\n" << ReadText(dir + "\\run.log");
    std::string leftovers = "find '" + mountPoint + "' -name '*.$$*' | grep -q .";
    // grep succeeds when find prints at least one name, so a status other than 0 means that no
    // temporary file is left.
    EXPECT_NE(std::system(leftovers.c_str()), 0) << c.label;
    EXPECT_FALSE(FileExistsOnHost(mountPoint + "/kept/big.bin")) << c.label;
  }
  std::system(("rm -f '" + drive + "'").c_str());
  // The wineserver may still hold the folder open: detach it now, free it when it lets go.
  umount2(mountPoint.c_str(), MNT_DETACH);
}

}  // namespace
