// The uninstall data appended to the installed uninstaller, compared byte for byte.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "engine/uninstall_records.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"

namespace {

const std::vector<uint8_t> kImage = {'M', 'Z', 's', 't', 'a', 'n', 'd', '-', 'i', 'n'};

std::vector<uint8_t> EndMarker() { return Chunk(ChunkDataStream, ChunkKind::EndMarker, {}); }

// The stand-in uninstaller as the file loop leaves it: its image, then an end marker.
void WriteStandIn(const std::string& path) {
  std::vector<uint8_t> bytes = kImage;
  Append(bytes, EndMarker());
  ASSERT_TRUE(WriteWholeFile(path, bytes));
}

struct Record {
  std::string directory, name;
  uint8_t options;
};

std::vector<uint8_t> FileListChunk(const std::vector<Record>& records) {
  std::vector<uint8_t> payload;
  PutU32(payload, (uint32_t)records.size());
  for (const Record& r : records) {
    PutCounted(payload, r.directory);
    PutCounted(payload, r.name);
    payload.push_back(r.options);
  }
  return Chunk(UninstallFileList, 0, payload);
}

// The installer's own chunk: where it placed the uninstaller.
std::vector<uint8_t> PathChunkOf(const std::string& path) {
  std::vector<uint8_t> payload;
  PutCounted(payload, path);
  return Chunk(UninstallerPathChunk, 0, payload);
}

std::string WindowsFolder() {
  char path[MAX_PATH];
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string FontsFolder() {
  char path[MAX_PATH];
  SHGetFolderPathA(NULL, CSIDL_FONTS, NULL, 0, path);
  return path;
}

}  // namespace

TEST(UninstallData, RecordsWhatTheRunLeftAndCopiesTheBlock) {
  ScratchFolder dir("uninstall_data");
  std::string app = dir.Path("App") + "\\";
  CreateDirectoryA(app.c_str(), NULL);
  std::string uninstaller = app + "uninst.exe";
  WriteStandIn(uninstaller);

  TestRun run;
  run.SetInstallDirectory(app.substr(0, app.size() - 1));  // the backslash is added back
  run.SetUninstaller(uninstaller);
  run.Add(Entry("uninst.exe", 0));  // the uninstaller itself: status 0 after the run
  run.Add(Entry("a.exe", FileStatus::Unchanged));
  run.Add(Entry("data\\", 0, FileFlags::DirectoryEntry, DestInstallDirTree));
  run.Add(Entry("data\\b.bin", FileStatus::Installed, FileFlags::AlwaysCompareExisting, DestInstallDirTree));
  run.Add(Entry("keep.txt", FileStatus::Installed, FileFlags::NeverRemove));
  run.Add(Entry("kept\\", 0, FileFlags::DirectoryEntry | FileFlags::NeverRemove, DestInstallDirTree));
  run.Add(Entry("media.txt", 0, FileFlags::OnSourceMedia));
  run.Add(Entry("shared.dll", FileStatus::ReplaceAtRestart, FileFlags::SharedCount | FileFlags::Component, DestWindows));
  EntryFields typeLibrary = Entry("types.tlb", FileStatus::Updated, FileFlags::Component);
  typeLibrary.options = FileOptions::TypeLibrary;
  run.Add(typeLibrary);
  run.Add(Entry("local.dll", FileStatus::Installed, FileFlags::SharedCount, DestInstallDirTree));
  run.Add(Entry("locked.txt", FileStatus::CannotReplace));
  run.Add(Entry("deferred.dll", FileStatus::Deferred));
  run.Add(Entry("f.ttf", FileStatus::Installed, 0, DestFonts));
  // Not for this system: no record, and its shortcut opens no shortcut chunk.
  EntryFields other = Entry("old.exe", 0);
  other.flags = FileFlags::OsWindows95;
  other.strings = {"old.exe", "", "Old.lnk"};
  run.Add(other);
  std::vector<uint8_t> block = Chunk(4666, 0, std::vector<uint8_t>(12, 7));
  Append(block, Chunk(UninstallRegistryKeys, 0, {1, 0, 0, 0, 2, 0, 0, 0x80, 1, 0, 'K'}));
  run.SetUninstallBlock(block);

  WriteUninstallData(uninstaller.c_str());

  std::vector<uint8_t> expected = kImage;
  Append(expected, FileListChunk({
                       {".", "a.exe", 0},
                       {".\\data", "", 0},
                       {".\\data", "b.bin", UninstallOptions::CompareExisting},
                       {".\\kept", "", 0},
                       {WindowsFolder(), "shared.dll", UninstallOptions::SharedFile | UninstallOptions::SelfRegistering},
                       {".", "types.tlb", 0},
                       {".", "local.dll", 0},  // shared counts only outside kind 0
                       {FontsFolder(), "f.ttf", UninstallOptions::Font},
                   }));
  Append(expected, PathChunkOf(uninstaller));
  Append(expected, block);
  Append(expected, EndMarker());
  EXPECT_EQ(ReadWholeFile(uninstaller), expected);
  EXPECT_EQ(std::string(g_run.installDirectory), app);
}

TEST(UninstallData, ReusedUninstallerGetsASecondGroupBeforeTheEndMarker) {
  ScratchFolder dir("uninstall_reuse");
  std::string app = dir.Path("") + "\\";
  std::string uninstaller = app + "uninst.exe";
  WriteStandIn(uninstaller);
  std::vector<uint8_t> block = Chunk(4666, 0, {1, 2, 3});
  {
    TestRun first;
    first.SetInstallDirectory(app);
    first.SetUninstaller(uninstaller);
    first.Add(Entry("one.exe", FileStatus::Installed));
    first.SetUninstallBlock(block);
    WriteUninstallData(uninstaller.c_str());
  }
  {
    TestRun second;
    second.SetInstallDirectory(app);
    second.SetUninstaller(uninstaller);
    second.Add(Entry("sub\\two.dll", FileStatus::Updated, 0, DestInstallDirTree));
    WriteUninstallData(uninstaller.c_str());
  }
  std::vector<uint8_t> expected = kImage;
  Append(expected, FileListChunk({{".", "one.exe", 0}}));
  Append(expected, PathChunkOf(uninstaller));
  Append(expected, block);
  Append(expected, FileListChunk({{".\\sub", "two.dll", 0}}));
  Append(expected, PathChunkOf(uninstaller));
  Append(expected, EndMarker());
  EXPECT_EQ(ReadWholeFile(uninstaller), expected);
}

TEST(UninstallData, FileWithoutEndMarkerKeepsItsBytes) {
  ScratchFolder dir("uninstall_no_marker");
  std::string uninstaller = dir.Path("uninst.exe");
  ASSERT_TRUE(WriteWholeFile(uninstaller, kImage));
  TestRun run;
  run.SetInstallDirectory(dir.Path("") + "\\");
  run.SetUninstaller(uninstaller);
  run.Add(Entry("a.exe", FileStatus::Installed));
  WriteUninstallData(uninstaller.c_str());
  std::vector<uint8_t> expected = kImage;
  Append(expected, FileListChunk({{".", "a.exe", 0}}));
  Append(expected, PathChunkOf(uninstaller));
  Append(expected, EndMarker());
  EXPECT_EQ(ReadWholeFile(uninstaller), expected);
}

TEST(UninstallData, FileRecordFolderIsRelativeInsideTheUninstallerFolder) {
  struct Case {
    const char* destination;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\Apps\\X\\data\\a.bin", ".\\data", "a.bin"},
      {"C:\\Apps\\X\\a.exe", ".", "a.exe"},
      {"c:\\apps\\x\\Deep\\er\\b.txt", ".\\Deep\\er", "b.txt"},  // letter case ignored
      {"C:\\Windows\\Fonts\\f.ttf", "C:\\Windows\\Fonts", "f.ttf"},
      {"C:\\Apps\\XY\\c.dll", "C:\\Apps\\XY", "c.dll"},
      {"D:\\", "D:", ""},
  };
  ScratchFolder dir("uninstall_file_record");
  TestRun run;
  run.SetUninstaller("C:\\Apps\\X\\uninst.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    lstrcpyA(g_run.destination, c.destination);
    std::string path = dir.Path("record.bin");
    FileHandle file = CreateNewFile(path.c_str());
    ASSERT_NE(file, INVALID_FILE);
    WriteFileRecord(file, 0x5);
    CloseFile(file);
    std::vector<uint8_t> expected;
    PutCounted(expected, c.directory);
    PutCounted(expected, c.name);
    expected.push_back(0x5);
    EXPECT_EQ(ReadWholeFile(path), expected);
  }
}
