// When the uninstaller removes nothing: damaged or refused data (a cut at every record boundary,
// a wrong chunk size, a path with "..", a registry key of the system), a copy of the program in
// another folder, the confirmation answered No, a second removal while one runs. The windowed
// run, driven through its message boxes. And when it cannot finish now: a file held open by
// another program waits for the restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/uninstaller_support.h"
#include "tools/builder/program_identity.h"
#include "uninstaller/uninstall_data.h"

using namespace e2e;
using nlohmann::json;

namespace {


json SmallProduct(const std::string& name) {
  return {{"product", name},
          {"backgrounds", json::array()},
          {"uninstallerImage", UninstallerImage()},
          {"settings", {{"flags", {"CreateUninstallEntry"}}}},
          {"files",
           {{{"uninstaller", true}, {"name", "uninstall.exe"}},
            {{"text", "a"}, {"name", "a.txt"}, {"menuFolders", name}, {"menuShortcutName", "A.lnk"}},
            {{"directory", "sub"}},
            {{"text", "b"}, {"name", "sub\\b.txt"}}}},
          {"uninstallBlock",
           {{{"id", UninstallRegistryKeys},
             {"registryKeys", {{{"root", "HKEY_CURRENT_USER"}, {"key", "Software\\" + name}}}}}}}};
}

struct Installed {
  std::string dir, app, uninstaller;
  Bytes bytes;  // the installed uninstaller
  uint32_t program = 0;
};

Installed InstallSmall(const std::string& folder, const std::string& name) {
  Installed in;
  in.dir = FreshFolder(folder);
  in.app = in.dir + "\\app";
  in.uninstaller = in.app + "\\uninstall.exe";
  RunResult run = InstallQuietly(in.dir, "setup.exe", PackageOf(SmallProduct(name)), in.app);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  in.bytes = ReadBytes(ToUnixPath(in.uninstaller));
  in.program = ProgramImageLength(in.bytes.data(), (uint32_t)in.bytes.size());
  // The program is the image the package carries: ours with the product's identity written in.
  ProgramIdentity identity;
  Bytes image;
  std::string error;
  EXPECT_TRUE(ReadProgramIdentity(SmallProduct(name), "", &identity, &error) &&
              WriteProgramIdentity(ReadBytes(UninstallerImage()), identity, &image, &error))
      << error;
  EXPECT_EQ(in.program, image.size());
  return in;
}

// The offsets where a record or chunk of the data begins: a cut there leaves whole pieces.
std::vector<uint32_t> RecordBoundaries(const Bytes& file, uint32_t program) {
  static UninstallData data;
  std::vector<uint32_t> cuts;
  if (ParseUninstallData(file.data(), (uint32_t)file.size(), program, FirstCandidateOnly, &data, nullptr) != 0)
    return cuts;
  const UninstallGroupIndex& group = data.groups[0];
  cuts.push_back(group.offset);
  cuts.push_back(group.offset + 8);
  RecordReader files = FileRecordsOf(data, group);
  UninstallFileItem item;
  do cuts.push_back((uint32_t)(files.at - file.data()));
  while (ReadFileItem(&files, &item));
  RecordReader shortcuts = ShortcutRecordsOf(data, group);
  UninstallShortcutItem link;
  do cuts.push_back((uint32_t)(shortcuts.at - file.data()));
  while (ReadShortcutItem(&shortcuts, &link));
  uint32_t at = group.blockStart;
  ChunkHeader header;
  const uint8_t* payload;
  do cuts.push_back(at);
  while (NextBlockChunk(data, group, &at, &header, &payload));
  return cuts;
}

// A data group of one file record and, when given, one registry key, after the program image.
Bytes CraftedUninstaller(const Installed& in, const std::string& directory, const std::string& name,
                         const std::string& key) {
  Bytes file(in.bytes.begin(), in.bytes.begin() + in.program);
  Bytes records;
  AppendU32(&records, 2);
  for (const std::string& n : {std::string("a.txt"), name}) {
    AppendCountedString(&records, n == "a.txt" ? "." : directory);
    AppendCountedString(&records, n);
    AppendU8(&records, 0);
  }
  AppendStoredChunk(&file, UninstallFileList, records);
  if (!key.empty()) {
    Bytes keys;
    AppendU32(&keys, 1);
    AppendU32(&keys, 0x80000001);
    AppendCountedString(&keys, key);
    AppendStoredChunk(&file, UninstallRegistryKeys, keys);
  }
  AppendChunkHeader(&file, ChunkDataStream, ChunkKind::EndMarker, 0);
  return file;
}

}  // namespace

TEST(UninstallerRefusals, DamagedOrRefusedDataRemovesNothing) {
  Installed in = InstallSmall("uninstaller_damaged", "Tovik Damaged");
  ASSERT_GT(in.program, 0u);
  std::string other = in.dir + "\\other\\x.txt";
  ASSERT_TRUE(PlaceFile(other, Bytes{'x'}));

  struct Case {
    std::string label;
    Bytes file;
    const char* reason;  // in the log
  };
  std::vector<Case> cases;
  for (uint32_t cut : RecordBoundaries(in.bytes, in.program))
    cases.push_back({"cut at " + std::to_string(cut), Bytes(in.bytes.begin(), in.bytes.begin() + cut), "damaged"});
  Bytes wrongSize = in.bytes;
  wrongSize[in.program + 4]++;
  cases.push_back({"a wrong size", wrongSize, "damaged"});
  cases.push_back({"a path with ..", CraftedUninstaller(in, ".\\..\\other", "x.txt", ""), "\"..\""});
  cases.push_back({"a registry key Software", CraftedUninstaller(in, ".", "sub", "Software"), "two components"});
  cases.push_back({"a system folder", CraftedUninstaller(in, "C:", "windows", ""), "system folder"});
  ASSERT_GT(cases.size(), 10u);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(WriteBytes(ToUnixPath(in.uninstaller), c.file));
    RunResult run = RunUninstaller(in.uninstaller, "/Q", in.dir);
    EXPECT_EQ(run.exitCode, 1603) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Nothing was removed"), std::string::npos) << run.output;
    for (const std::string& kept : {in.app + "\\a.txt", in.app + "\\sub\\b.txt", other, in.uninstaller})
      EXPECT_TRUE(FileExistsOnHost(ToUnixPath(kept))) << kept;
  }
  // The data as installed removes it all.
  ASSERT_TRUE(WriteBytes(ToUnixPath(in.uninstaller), in.bytes));
  RunResult run = RunUninstaller(in.uninstaller, "/Q", in.dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(GoneSoon(in.app)) << run.output;
}

TEST(UninstallerRefusals, ACopyInAnotherFolderRefuses) {
  Installed in = InstallSmall("uninstaller_copy", "Tovik Copied");
  std::string elsewhere = in.dir + "\\elsewhere";
  ASSERT_TRUE(PlaceFile(elsewhere + "\\uninstall.exe", in.bytes));
  ASSERT_TRUE(WriteBytes(ToUnixPath(elsewhere + "\\a.txt"), Bytes{'e'}));
  RunResult run = RunUninstaller(elsewhere + "\\uninstall.exe", "/Q", in.dir);
  EXPECT_EQ(run.exitCode, 1603) << run.output;
  EXPECT_NE(run.output.find("names the uninstaller " + in.uninstaller), std::string::npos) << run.output;
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(elsewhere + "\\a.txt")));
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(in.app + "\\a.txt")));
  run = RunUninstaller(in.uninstaller, "/Q", in.dir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(UninstallerRefusals, ConfirmationNoThenASecondRemovalThenYes) {
  Installed in = InstallSmall("uninstaller_confirm", "Tovik Confirm");
  std::string answer = ToWindowsPath(HelperProgram("uninstaller_answer"));
  BackgroundRun first(in.uninstaller, "/L " + Quoted(in.dir + "\\first.log"), in.dir);
  // The question stands: this removal holds the machine's removal lock.
  RunResult seen = RunWindows(answer, Quoted("Tovik Confirm Uninstall") + " 0", "", 90);
  ASSERT_EQ(seen.exitCode, 0) << seen.output;
  EXPECT_NE(seen.output.find("Remove Tovik Confirm and all of its components?"), std::string::npos) << seen.output;
  RunResult second = RunUninstaller(in.uninstaller, "/Q", in.dir, "second.log");
  EXPECT_EQ(second.exitCode, 1618) << second.output;
  EXPECT_NE(second.output.find("Another removal is running"), std::string::npos) << second.output;

  RunResult no = RunWindows(answer, Quoted("Tovik Confirm Uninstall") + " 7", "", 90);
  ASSERT_EQ(no.exitCode, 0) << no.output;
  RunResult run = first.Wait(60);
  EXPECT_EQ(run.exitCode, 1602) << run.output << ReadText(in.dir + "\\first.log");
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(in.app + "\\a.txt")));
  EXPECT_TRUE(FileExistsOnHost(ToUnixPath(in.uninstaller)));
  EXPECT_TRUE(RunReg("query " + Quoted("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik Confirm")));

  // Yes: the removal runs in its small window and ends with the final message.
  BackgroundRun windowed(in.uninstaller, "/L " + Quoted(in.dir + "\\windowed.log"), in.dir);
  RunResult yes = RunWindows(answer, Quoted("Tovik Confirm Uninstall") + " 6", "", 90);
  ASSERT_EQ(yes.exitCode, 0) << yes.output;
  RunResult done = RunWindows(answer, Quoted("Tovik Confirm Uninstall") + " 1", "", 90);
  ASSERT_EQ(done.exitCode, 0) << done.output;
  EXPECT_NE(done.output.find("Tovik Confirm was removed from your computer."), std::string::npos) << done.output;
  run = windowed.Wait(60);
  EXPECT_EQ(run.exitCode, 0) << run.output << ReadText(in.dir + "\\windowed.log");
  EXPECT_TRUE(GoneSoon(in.app)) << ReadText(in.dir + "\\windowed.log");
}

TEST(UninstallerRefusals, AFileInUseIsRemovedAtTheRestart) {
  Installed in = InstallSmall("uninstaller_in_use", "Tovik In Use");
  std::string busy = in.app + "\\sub\\b.txt";
  {
    BackgroundRun holder(HelperProgram("hold_file"), Quoted(busy) + " none");
    ASSERT_TRUE(PollUntil([&] { return FileExistsOnHost(ToUnixPath(busy + ".held")); }, 30));
    std::filesystem::remove(ToUnixPath(busy + ".held"));
    RunResult run = RunUninstaller(in.uninstaller, "/Q", in.dir);
    EXPECT_EQ(run.exitCode, 3010) << run.output;
    EXPECT_NE(run.output.find("In use, removed at the next restart: " + busy), std::string::npos) << run.output;
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(in.app + "\\a.txt")));
    EXPECT_TRUE(FileExistsOnHost(ToUnixPath(busy)));
    EXPECT_TRUE(GoneSoon(in.uninstaller)) << run.output;
    EXPECT_FALSE(RunReg("query " + Quoted("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovik In Use")));
    WriteBytes(ToUnixPath(busy + ".release"), {});
    ASSERT_TRUE(holder.Wait(30).finished);
  }
  std::filesystem::remove(ToUnixPath(busy + ".release"));
  ASSERT_EQ(std::system("wineboot -r >/dev/null 2>&1"), 0);
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(busy)));
  EXPECT_FALSE(FileExistsOnHost(ToUnixPath(in.app))) << "the install folder waits for the restart too";
}
