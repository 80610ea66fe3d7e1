// Installers signed after building, as vendors sign them (Authenticode: a certificate made here
// with openssl, the file signed with osslsigncode, which pads the file and appends a certificate
// table after the package):
// - the signature verifies, and it covers the package: one changed byte of the chunk chain or of
//   the data stream makes the verification fail; builder dump shows the package as unsigned and
//   names the bytes after the data stream;
// - the signed demo installs quietly exactly as the unsigned one (every file byte for byte),
//   through its wizard, and from a CD-ROM through the hand-over copy, whose headers name no
//   certificate table; each installation is removed by its uninstaller;
// - a signed package whose run must wait for a restart leaves a continuation copy that names no
//   certificate table either, and the restart runs it;
// - an uninstaller image signed by the vendor no longer verifies once the installation has
//   appended its records to it, and still removes the product.
// osslsigncode and openssl are dependencies of these tests: without them every test fails.
#include <stdio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "common/pe_header.h"
#include "harness/demo_walk.h"
#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"
#include "uninstaller_support.h"

using namespace e2e;

namespace {

const char* RunOnceKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const std::string DemoEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Demo";

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct HostRun {
  int exitCode = -1;
  std::string output;
};

// A command of the host's shell, its standard output and error together.
HostRun RunOnHost(const std::string& command) {
  HostRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The signing tools and a self-signed certificate, made once per run of the tests in the build
// folder's test-signing.
class Signer {
 public:
  // Empty when the tools are there and the certificate was made; else what is missing.
  std::string Prepare() {
    for (const char* tool : {"openssl", "osslsigncode"})
      if (RunOnHost(std::string("command -v ") + tool).exitCode != 0)
        return std::string(tool) + " is missing: the signing tests need Debian's " + tool +
               " package (scripts/bootstrap installs it)";
    folder_ = std::filesystem::absolute(WinBuild() + "/../test-signing").lexically_normal().string();
    std::filesystem::create_directories(folder_);
    HostRun made = RunOnHost("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Tovik Test Vendor' -keyout " +
                             ShellQuoted(Key()) + " -out " + ShellQuoted(Certificate()));
    return made.exitCode == 0 ? "" : "openssl could not make a certificate:\n" + made.output;
  }
  std::string Folder() const { return folder_; }
  // Signs the file at unsignedPath into signedPath (host paths); the tool's output when it fails.
  bool Sign(const std::string& unsignedPath, const std::string& signedPath, std::string* output) const {
    std::filesystem::remove(signedPath);
    HostRun run = RunOnHost("osslsigncode sign -certs " + ShellQuoted(Certificate()) + " -key " + ShellQuoted(Key()) +
                            " -n 'Tovik Demo' -in " + ShellQuoted(unsignedPath) + " -out " + ShellQuoted(signedPath));
    *output = run.output;
    return run.exitCode == 0;
  }
  // True when the signature verifies against our certificate.
  bool Verify(const std::string& path, std::string* output) const {
    HostRun run = RunOnHost("osslsigncode verify -in " + ShellQuoted(path) + " -CAfile " + ShellQuoted(Certificate()));
    *output = run.output;
    return run.exitCode == 0;
  }

 private:
  std::string Key() const { return folder_ + "/key.pem"; }
  std::string Certificate() const { return folder_ + "/certificate.pem"; }
  std::string folder_;
};

// The certificate table a signed file's headers name: offset and size (0, 0 when none).
std::pair<uint32_t, uint32_t> CertificateTable(const Bytes& file) {
  uint32_t entry = CertificateEntryOffset(file.data(), (uint32_t)file.size());
  if (entry == 0) return {0, 0};
  uint32_t offset, size;
  memcpy(&offset, &file[entry], 4);
  memcpy(&size, &file[entry + 4], 4);
  return {offset, size};
}

// The setup file's first length bytes, as a temporary copy must hold them: without the entry
// of the certificate table.
Bytes UnsignedHead(const Bytes& file, size_t length) {
  Bytes head(file.begin(), file.begin() + length);
  uint32_t entry = CertificateEntryOffset(head.data(), (uint32_t)head.size());
  EXPECT_NE(entry, 0u) << "no certificate entry in the headers";
  if (entry) memset(&head[entry], 0, 8);
  return head;
}

// Every file under a C:\ folder by its path inside it, with its bytes.
std::map<std::string, Bytes> FilesUnder(const std::string& windowsFolder) {
  std::map<std::string, Bytes> files;
  std::string root = ToUnixPath(windowsFolder);
  if (!std::filesystem::is_directory(root)) return files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (item.is_regular_file()) files[item.path().string().substr(root.size())] = ReadBytes(item.path().string());
  return files;
}

bool DemoEntryPresent() {
  std::string ignored;
  return ReadRegistryValue("HKLM\\" + DemoEntry, "UninstallString", &ignored) ||
         ReadRegistryValue("HKCU\\" + DemoEntry, "UninstallString", &ignored);
}

// Removes the demo quietly with its installed uninstaller; the install folder and the uninstall
// entry must go.
void RemoveDemo(const std::string& installDirectory, const std::string& logDir) {
  RunResult removal = RunUninstaller(installDirectory + "\\uninstall.exe", "/Q", logDir);
  ASSERT_TRUE(removal.finished) << removal.output;
  EXPECT_EQ(removal.exitCode, 0) << removal.output;
  EXPECT_TRUE(GoneSoon(installDirectory)) << removal.output;
  EXPECT_FALSE(DemoEntryPresent());
}

class SignedInstaller : public ::testing::Test {
 protected:
  // The signer and the demo, unsigned and signed, made once for all tests.
  static void SetUpTestSuite() {
    problem_ = signer_.Prepare();
    if (!problem_.empty()) return;
    if (!BuildDemoPackage(&demo_)) {
      problem_ = "the demo package could not be built";
      return;
    }
    unsigned_ = StubBytes();
    unsigned_.insert(unsigned_.end(), demo_.built.package.begin(), demo_.built.package.end());
    problem_ = SignedCopy(unsigned_, "demo", &signed_);
  }
  void SetUp() override { ASSERT_TRUE(problem_.empty()) << problem_; }

  // The file signed, through host files named NAME-unsigned.exe and NAME-signed.exe in the
  // signer's folder; empty, or why it failed.
  static std::string SignedCopy(const Bytes& file, const std::string& name, Bytes* signedFile) {
    std::string unsignedPath = signer_.Folder() + "/" + name + "-unsigned.exe";
    std::string signedPath = signer_.Folder() + "/" + name + "-signed.exe";
    std::string output;
    if (!WriteBytes(unsignedPath, file) || !signer_.Sign(unsignedPath, signedPath, &output))
      return "osslsigncode could not sign " + unsignedPath + ":\n" + output;
    *signedFile = ReadBytes(signedPath);
    return "";
  }
  // Where the data stream's L0 lies in the demo's setup file.
  static size_t DemoLengthWord() { return StubBytes().size() + DataStreamChunkOffset(demo_.built.package) + 8; }

  static Signer signer_;
  static std::string problem_;
  static DemoPackage demo_;
  static Bytes unsigned_, signed_;
};

Signer SignedInstaller::signer_;
std::string SignedInstaller::problem_;
DemoPackage SignedInstaller::demo_;
Bytes SignedInstaller::unsigned_, SignedInstaller::signed_;

TEST_F(SignedInstaller, TheSignatureVerifiesAndCoversThePackage) {
  std::string output;
  const std::string signedPath = signer_.Folder() + "/demo-signed.exe";
  EXPECT_TRUE(signer_.Verify(signedPath, &output)) << output;
  // The signing tool pads the file to 8 bytes and appends the table; what comes before is ours.
  auto [tableAt, tableSize] = CertificateTable(signed_);
  ASSERT_GT(tableSize, 0u);
  EXPECT_EQ(tableAt, (unsigned_.size() + 7) & ~(size_t)7);
  EXPECT_EQ(tableAt + tableSize, signed_.size());

  // One byte of the chunk chain, one of the data: either change breaks the signature.
  size_t lengthWord = DemoLengthWord();
  uint32_t l0;
  memcpy(&l0, &signed_[lengthWord], 4);
  for (size_t at : {StubBytes().size() + 6 + 8 + 3, lengthWord + 4 + l0 / 2, lengthWord + 4 + l0 - 1}) {
    Bytes changed = signed_;
    changed[at] ^= 0x01;
    std::string path = signer_.Folder() + "/demo-changed.exe";
    ASSERT_TRUE(WriteBytes(path, changed));
    EXPECT_FALSE(signer_.Verify(path, &output)) << "a change at offset " << at << " still verifies\n" << output;
  }

  // builder dump reads the same package, and tells the signature's bytes from data.
  std::string unsignedDump, signedDump, error;
  ASSERT_TRUE(DumpSetupFile(signer_.Folder() + "/demo-unsigned.exe", &unsignedDump, &error)) << error;
  ASSERT_TRUE(DumpSetupFile(signedPath, &signedDump, &error)) << error;
  size_t after = signedDump.find("  after the data stream: ");
  ASSERT_NE(after, std::string::npos) << signedDump;
  std::string afterLine = signedDump.substr(after, signedDump.find('\n', after) + 1 - after);
  EXPECT_NE(afterLine.find("certificate table of " + std::to_string(tableSize) + " bytes at offset " +
                           std::to_string(tableAt) + ": the file is signed"),
            std::string::npos)
      << afterLine;
  auto withoutFirstLine = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
  EXPECT_EQ(withoutFirstLine(signedDump.erase(after, afterLine.size())), withoutFirstLine(unsignedDump));
}

TEST_F(SignedInstaller, InstallsQuietlyAsTheUnsignedOneAndIsRemoved) {
  std::string dir = FreshFolder("signed_quiet"), app = dir + "\\app";
  ASSERT_TRUE(WriteBytes(ToUnixPath(dir + "\\unsigned.exe"), unsigned_));
  ASSERT_TRUE(WriteBytes(ToUnixPath(dir + "\\signed.exe"), signed_));
  std::map<std::string, Bytes> installed[2];
  int k = 0;
  for (const char* setup : {"unsigned.exe", "signed.exe"}) {
    SCOPED_TRACE(setup);
    std::string log = dir + "\\" + setup + ".log";
    RunResult run = RunWindows(dir + "\\" + setup, "/Q /I " + Quoted(app) + " /L " + Quoted(log), dir);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << ReadText(log);
    installed[k++] = FilesUnder(app);
    RemoveDemo(app, dir);
  }
  ASSERT_GE(installed[0].size(), 4u);
  EXPECT_TRUE(installed[0].count("/uninstall.exe"));
  // The same folder: even the uninstall data appended to the uninstaller is the same.
  EXPECT_TRUE(installed[1] == installed[0]) << "the signed installer installed other files or bytes";
}

TEST_F(SignedInstaller, InstallsThroughTheWizardAndIsRemoved) {
  DisplaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  std::string dir = FreshFolder("signed_wizard"), app = dir + "\\app";
  ASSERT_TRUE(WriteBytes(ToUnixPath(dir + "\\setup.exe"), signed_));
  BackgroundRun run(dir + "\\setup.exe", "/L " + Quoted(dir + "\\run.log"), dir);
  EXPECT_TRUE(WalkDemoWizard(ui, demo_.texts, app));
  RunResult result = run.Wait(60);
  ASSERT_TRUE(result.finished) << result.output;
  EXPECT_EQ(result.exitCode, 0) << ReadText(dir + "\\run.log");
  for (const char* name : {"readme.txt", "licence.txt"})
    EXPECT_TRUE(ReadBytes(ToUnixPath(app + "\\" + name)) == ReadBytes(SourceDir() + "/examples/demo/product/" + name))
        << name;
  RemoveDemo(app, dir);
}

TEST_F(SignedInstaller, FromACdRomTheHandOverCopyIsUnsignedAndInstalls) {
  // Changing a drive's type restarts the session: in a prefix of this test's own.
  SeparatePrefix prefix("signed");
  ASSERT_TRUE(prefix.ok());
  std::string media = std::filesystem::absolute(WinBuild() + "/../signed-cdrom-media");
  std::filesystem::remove_all(media);
  std::filesystem::create_directories(media);
  ASSERT_TRUE(WriteBytes(media + "/setup.exe", signed_));
  ASSERT_TRUE(prefix.MapDrive('e', media, "cdrom"));
  UiDriver ui;
  ASSERT_TRUE(ui.ok());

  std::string dir = FreshFolder("signed_cdrom"), app = dir + "\\app", log = dir + "\\run.log";
  RunResult first = RunWindows("E:\\setup.exe", "/L " + Quoted(log), dir, 60);
  ASSERT_TRUE(first.finished) << first.output;
  EXPECT_EQ(first.exitCode, 0) << ReadText(log);
  std::string text = ReadText(log);
  std::smatch handOver;
  ASSERT_TRUE(std::regex_search(text, handOver, std::regex("Handed over to \"(C:\\\\[^\"]*\\\\_inst[0-9]+\\.exe)\"")))
      << text;
  std::string copy = handOver[1];
  EXPECT_TRUE(ReadBytes(ToUnixPath(copy)) == UnsignedHead(signed_, DemoLengthWord() + 4))
      << "the copy is not the signed file up to L0 with its certificate entry cleared";

  // The copy reads the package and the data from the signed file on the CD-ROM.
  EXPECT_TRUE(WalkDemoWizard(ui, demo_.texts, app));
  for (const char* name : {"readme.txt", "licence.txt"})
    EXPECT_TRUE(ReadBytes(ToUnixPath(app + "\\" + name)) == ReadBytes(SourceDir() + "/examples/demo/product/" + name))
        << name;
  RemoveDemo(app, dir);
  // The copy goes at the next restart.
  ASSERT_EQ(std::system("wineboot -r >/dev/null 2>&1"), 0);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(copy)));
}

TEST_F(SignedInstaller, AContinuationAfterTheRestartRunsFromAnUnsignedCopy) {
  // The restart runs every RunOnce value of its prefix: in a prefix of this test's own.
  SeparatePrefix prefix("signed");
  ASSERT_TRUE(prefix.ok());
  std::string dir = FreshFolder("signed_continuation"), marker = dir + "\\marker.txt";
  Bytes package = PackageOf(ContinuationManifest("Signed Continuation", dir, marker));
  Bytes file = StubBytes(), signedFile;
  file.insert(file.end(), package.begin(), package.end());
  std::string problem = SignedCopy(file, "continuation", &signedFile);
  ASSERT_TRUE(problem.empty()) << problem;
  std::string setup = dir + "\\setup.exe";
  ASSERT_TRUE(WriteBytes(ToUnixPath(setup), signedFile));

  // in_use.txt is held open: it can only be replaced at the restart, and the action waits for it.
  FreshFolder("signed_continuation\\app");
  std::map<std::string, std::string> before = ReadRegistryValues(RunOnceKey);
  {
    BackgroundRun holder(ToWindowsPath(HelperProgram("hold_until")), dir + " " + dir + "\\app\\in_use.txt");
    ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(dir + "\\held")); }, 60));
    RunResult run = RunWindows(setup, "/Q /L run.log", dir, 60);
    WriteBytes(ToUnixPath(dir + "\\stop"), {});
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, -2) << ReadText(dir + "\\run.log");
    EXPECT_EQ(holder.Wait().exitCode, 0);
  }
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(marker)));

  std::string copy;
  for (const auto& value : ReadRegistryValues(RunOnceKey)) {
    std::smatch parts;
    if (!before.count(value.first) && std::regex_match(value.second, parts, std::regex("\"(.*_inst[0-9]+\\.exe)\" /B1 /DEL")))
      copy = parts[1];
  }
  ASSERT_FALSE(copy.empty()) << ReadText(dir + "\\run.log");
  size_t lengthWord = StubBytes().size() + DataStreamChunkOffset(package) + 8;
  EXPECT_TRUE(ReadBytes(ToUnixPath(copy)) == UnsignedHead(signedFile, lengthWord + 4))
      << "the copy is not the signed file up to L0 with its certificate entry cleared";

  // The restart replaces the held file and runs the copy, which does what waited for it.
  ASSERT_EQ(std::system("wineboot -r >/dev/null 2>&1"), 0);
  EXPECT_EQ(ReadText(dir + "\\app\\in_use.txt"), "new text");
  EXPECT_TRUE(PollUntil([&] { return ReadText(marker) == "after restart"; }, 30)) << ReadText(marker);
}

// The builder writes the vendor's identity into the uninstaller image, and the installation
// appends its records to it: a signature on that image could never hold, so the builder says so.
TEST_F(SignedInstaller, ASignedUninstallerImageIsRefusedByTheBuilder) {
  std::string output;
  std::string image = signer_.Folder() + "/uninstall-signed.exe";
  ASSERT_TRUE(signer_.Sign(UninstallerImage(), image, &output)) << output;
  ASSERT_TRUE(signer_.Verify(image, &output)) << output;
  nlohmann::json manifest = {
      {"product", "Signed Uninstaller"},
      {"backgrounds", nlohmann::json::array()},
      {"uninstallerImage", image},
      {"files", {{{"uninstaller", true}, {"name", "uninstall.exe"}}, {{"text", "kept"}, {"name", "a.txt"}}}},
  };
  BuiltPackage built;
  std::string error;
  EXPECT_FALSE(BuildPackage(manifest, ".", &built, &error));
  EXPECT_NE(error.find("uninstall-signed.exe"), std::string::npos) << error;
  EXPECT_NE(error.find("signed"), std::string::npos) << error;
}

}  // namespace
