// Shortcuts written through the real shell-link object into the special folders, read back the
// same way, and their records in the uninstall data.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "engine/shortcut_records.h"
#include "shell/shortcuts.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"

namespace {

std::string SpecialFolder(int id) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(NULL, id, NULL, 0, path);
  return path;
}

struct LinkContents {
  std::string target, arguments, workingFolder, iconFile;
  int iconIndex = -1;
  uint32_t showCommand = 0;
};

// Reads a link through the shell-link object. The show command comes from the file itself:
// this system's shell-link object reports 1 after loading whatever the file holds.
LinkContents ReadLink(const std::string& path) {
  LinkContents c;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link))) return c;
  IPersistFile* file = nullptr;
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && SUCCEEDED(file->Load(wide, STGM_READ))) {
    char text[1024] = "";
    link->GetPath(text, sizeof text, NULL, SLGP_RAWPATH);
    c.target = text;
    text[0] = 0;
    link->GetArguments(text, sizeof text);
    c.arguments = text;
    text[0] = 0;
    link->GetWorkingDirectory(text, sizeof text);
    c.workingFolder = text;
    text[0] = 0;
    link->GetIconLocation(text, sizeof text, &c.iconIndex);
    c.iconFile = text;
  }
  if (file) file->Release();
  link->Release();
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() >= 0x40) memcpy(&c.showCommand, &bytes[0x3C], 4);
  return c;
}

struct ShortcutRecordRead {
  uint8_t depth;
  std::string linkFolder, savedFolder, fileName;
};

struct ShortcutChunkRead {
  bool present = false;
  uint32_t size = 0, count = 0;
  std::vector<ShortcutRecordRead> records;
};

ShortcutChunkRead ParseShortcutChunk(const std::vector<uint8_t>& bytes) {
  ShortcutChunkRead chunk;
  if (bytes.size() < 12) return chunk;
  size_t at = 0;
  auto u16 = [&]() { uint16_t v = (uint16_t)(bytes[at] | bytes[at + 1] << 8); at += 2; return v; };
  auto u32 = [&]() { uint32_t lo = u16(); return lo | (uint32_t)u16() << 16; };
  auto counted = [&]() { uint16_t n = u16(); std::string s(bytes.begin() + at, bytes.begin() + at + n); at += n; return s; };
  chunk.present = u16() == UninstallShortcutList && u16() == 0;
  chunk.size = u32();
  chunk.count = u32();
  while (at < bytes.size()) {
    ShortcutRecordRead r;
    r.depth = bytes[at++];
    r.linkFolder = counted();
    r.savedFolder = counted();
    r.fileName = counted();
    chunk.records.push_back(r);
  }
  return chunk;
}

const char kLinkName[] = "Tovik Shortcut Test.lnk";

class ShortcutTest : public testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(NULL);
    app_ = dir_.Path("") + "\\";
    run_.SetInstallDirectory(app_);
    WriteTextFile(app_ + "app.exe", "MZ");
    log_ = dir_.Path("log.bin");
  }
  void TearDown() override {
    RemoveMadeFiles();
    OleUninitialize();
  }
  void RemoveMadeFiles() {
    // Making a shortcut leaves the current directory in its folder, which keeps it from going.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    SetCurrentDirectoryA(windows);
    for (const std::string& path : cleanup_) {
      DeleteFileA(path.c_str());
      RemoveDirectoryA(path.c_str());
    }
    cleanup_.clear();
  }
  // Runs the shortcut step with a log file and gives what it recorded.
  ShortcutChunkRead CreateAndRead() {
    FileHandle file = CreateNewFile(log_.c_str());
    CreateShortcuts(file);
    CloseFile(file);
    return ParseShortcutChunk(ReadWholeFile(log_));
  }
  // Removed after the test, in the order given (links before their folders).
  void Cleanup(const std::string& path) { cleanup_.push_back(path); }

  ScratchFolder dir_{"shortcuts"};
  TestRun run_;
  std::string app_, log_;
  std::vector<std::string> cleanup_;
};

}  // namespace

TEST_F(ShortcutTest, FolderSpecsChooseTheFolderAndDepth) {
  const std::string menu = SpecialFolder(CSIDL_STARTMENU), programs = SpecialFolder(CSIDL_PROGRAMS),
                    startup = SpecialFolder(CSIDL_STARTUP), desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
  struct Expected {
    std::string folder;
    uint8_t depth;
  };
  struct Case {
    std::string folders;
    std::vector<Expected> expected;
    std::vector<std::string> madeFolders;  // deepest first
  } cases[] = {
      {"#Start Menu#\\TovikTools;TovikTools",
       {{menu + "\\TovikTools", 0}, {programs + "\\TovikTools", 0}},
       {menu + "\\TovikTools", programs + "\\TovikTools"}},
      {"#start menu#\\TovikA\\B", {{menu + "\\TovikA\\B", 1}}, {menu + "\\TovikA\\B", menu + "\\TovikA"}},
      {"#Start Menu#", {{menu, 0}}, {}},
      {"#Startup#", {{startup, 0}}, {}},
      {"#Startup#\\TovikX", {{programs + "\\#Startup#\\TovikX", 1}},
       {programs + "\\#Startup#\\TovikX", programs + "\\#Startup#"}},
      {"", {{programs, 0}}, {}},
      {"#Desktop#;#desktop#\\TovikD;", {{desktop, 0}, {desktop + "\\TovikD", 0}}, {desktop + "\\TovikD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders);
    for (const Expected& e : c.expected) Cleanup(e.folder + "\\" + kLinkName);
    for (const std::string& folder : c.madeFolders) Cleanup(folder);
    TestRun run;
    run.SetInstallDirectory(app_);
    EntryFields entry = Entry("app.exe", FileStatus::Installed);
    entry.strings = {"app.exe", c.folders, kLinkName};
    run.Add(entry);

    ShortcutChunkRead chunk = CreateAndRead();
    ASSERT_TRUE(chunk.present);
    EXPECT_EQ(chunk.count, c.expected.size());
    EXPECT_EQ(chunk.size, ReadWholeFile(log_).size() - 8);
    ASSERT_EQ(chunk.records.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++) {
      EXPECT_EQ(chunk.records[i].linkFolder, c.expected[i].folder);
      EXPECT_EQ(chunk.records[i].depth, c.expected[i].depth);
      EXPECT_EQ(chunk.records[i].savedFolder, "");
      EXPECT_EQ(chunk.records[i].fileName, kLinkName);
      EXPECT_EQ(ReadLink(c.expected[i].folder + "\\" + kLinkName).target, app_ + "app.exe");
    }
    RemoveMadeFiles();
  }
}

TEST_F(ShortcutTest, LinksCarryArgumentsFolderIconAndShowCommand) {
  std::string programs = SpecialFolder(CSIDL_PROGRAMS) + "\\TovikLinks";
  std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
  EntryFields withIcon = Entry("app.exe", FileStatus::Unchanged);  // unchanged files get shortcuts too
  withIcon.iconIndex = 2;
  withIcon.options = 1 | (2 << 2);  // menu minimised, desktop maximised
  withIcon.strings = {"app.exe", "TovikLinks", "Menu.lnk", "#InstallDir#\\cfg.ini -x", "icons\\app.ico",
                      "Desk Tovik.lnk", "-d", ""};
  run_.Add(withIcon);
  EntryFields ownIcon = Entry("app.exe", FileStatus::Installed);
  ownIcon.iconIndex = 3;
  ownIcon.strings = {"app.exe", "TovikLinks", "Own icon.lnk"};
  run_.Add(ownIcon);
  for (const char* name : {"\\Menu.lnk", "\\Own icon.lnk"}) Cleanup(programs + name);
  Cleanup(programs);
  Cleanup(desktop + "\\Desk Tovik.lnk");

  CreateShortcuts(INVALID_FILE);

  struct Case {
    std::string link;
    std::string arguments, iconFile;
    int iconIndex;
    uint32_t showCommand;
  } cases[] = {
      {programs + "\\Menu.lnk", app_ + "cfg.ini -x", app_ + "icons\\app.ico", 2, SW_SHOWMINNOACTIVE},
      {desktop + "\\Desk Tovik.lnk", "-d", "", 0, SW_SHOWMAXIMIZED},  // no icon file, icon number 0
      {programs + "\\Own icon.lnk", "", app_ + "app.exe", 3, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    LinkContents link = ReadLink(c.link);
    EXPECT_EQ(link.target, app_ + "app.exe");
    EXPECT_EQ(link.arguments, c.arguments);
    EXPECT_EQ(link.workingFolder, dir_.Path(""));
    EXPECT_EQ(link.iconFile, c.iconFile);
    EXPECT_EQ(link.iconIndex, c.iconIndex);
    EXPECT_EQ(link.showCommand, c.showCommand);
  }
}

TEST_F(ShortcutTest, OnlyNeverRemoveShortcutsLeaveAnEmptyChunk) {
  std::string programs = SpecialFolder(CSIDL_PROGRAMS);
  EntryFields kept = Entry("app.exe", FileStatus::Installed, FileFlags::NeverRemove);
  kept.strings = {"app.exe", "", kLinkName};
  run_.Add(kept);
  Cleanup(programs + "\\" + kLinkName);
  ShortcutChunkRead chunk = CreateAndRead();
  EXPECT_TRUE(chunk.present);
  EXPECT_EQ(chunk.size, 4u);
  EXPECT_EQ(chunk.count, 0u);
  EXPECT_TRUE(Exists(programs + "\\" + kLinkName));
}

TEST_F(ShortcutTest, OtherSystemsEntriesGetNoShortcutAndNoChunk) {
  std::string programs = SpecialFolder(CSIDL_PROGRAMS);
  EntryFields other = Entry("app.exe", FileStatus::Installed);
  other.flags = FileFlags::OsWindows98 | FileFlags::OsNt4;
  other.strings = {"app.exe", "", kLinkName, "", "", kLinkName};
  run_.Add(other);
  Cleanup(programs + "\\" + kLinkName);
  ShortcutChunkRead chunk = CreateAndRead();
  EXPECT_FALSE(chunk.present);
  EXPECT_TRUE(ReadWholeFile(log_).empty());
  EXPECT_FALSE(Exists(programs + "\\" + kLinkName));
}

TEST_F(ShortcutTest, IconPathBesideTheSetupProgramOrInTheInstallDirectory) {
  lstrcpyA(g_run.sourcePath, "D:\\setup.exe");
  lstrcpyA(g_run.installDirectory, "C:\\Apps\\X");  // no trailing backslash: one is added
  struct Case {
    const char* icon;
    uint32_t flags;
    const char* expected;
  } cases[] = {
      {"", 0, ""},
      {"", FileFlags::OnSourceMedia, ""},
      {"a.ico", 0, "C:\\Apps\\X\\a.ico"},
      {"icons\\a.ico", FileFlags::OnSourceMedia, "D:\\icons\\a.ico"},
  };
  for (const Case& c : cases) {
    char path[PathCapacity];
    BuildIconPath(path, c.icon, c.flags);
    EXPECT_STREQ(path, c.expected) << c.icon;
  }
}

TEST_F(ShortcutTest, TooLongLinkPathIsNotMade) {
  std::string name(300, 'n');
  MadeShortcut made;
  EXPECT_EQ(CreateShortcut((app_ + "app.exe").c_str(), "", (name + ".lnk").c_str(), "", "", 0, SW_SHOWNORMAL, &made),
            0);
}
