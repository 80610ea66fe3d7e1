// Path macros, destinations and the in-use probe on the real system folders under Wine.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/destination.h"
#include "package/texts.h"
#include "places/folders.h"
#include "places/path_macros.h"
#include "state/run_state.h"
#include "tests/win/scratch_folder.h"

namespace {

// The run-wide buffers the expander and the destination resolution read, for one test.
class RunBuffers {
 public:
  RunBuffers(const char* installDirectory, const char* sourcePath) {
    saved_ = g_run;
    g_run.installDirectory = install_;
    g_run.sourcePath = source_;
    g_run.destination = destination_;
    g_run.isNt = true;
    Set(installDirectory, sourcePath);
  }
  ~RunBuffers() { g_run = saved_; }
  void Set(const char* installDirectory, const char* sourcePath) {
    lstrcpynA(install_, installDirectory, sizeof install_);
    lstrcpynA(source_, sourcePath, sizeof source_);
  }

 private:
  RunState saved_;
  char install_[PathCapacity] = {};
  char source_[PathCapacity] = {};
  char destination_[DestinationCapacity] = {};
};

std::string WindowsDir() {
  char path[MAX_PATH];
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string SystemDir() {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

// The shell's own answer for a folder, without a trailing backslash.
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, path, csidl, FALSE)) << csidl;
  std::string s = path;
  if (s.size() > 3 && s.back() == '\\') s.pop_back();
  return s;
}

std::string Expand(const std::string& text) {
  char out[PathCapacity];
  ExpandPathMacros(out, text.c_str(), sizeof out);
  return out;
}

// A FileEntry record: the fixed part, the optional blocks, then the strings.
std::vector<uint8_t> MakeEntry(uint32_t flags, uint32_t kind, std::vector<std::string> strings) {
  size_t blocks = 0;
  if (flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) blocks += sizeof(VersionBlock);
  if (flags & FileFlags::HasFileTimes) blocks += sizeof(FileTimesBlock);
  std::vector<uint8_t> record(sizeof(FileEntry) + blocks, 0xEE);
  for (const std::string& s : strings) record.insert(record.end(), s.c_str(), s.c_str() + s.size() + 1);
  FileEntry fixed = {};
  fixed.recordSize = (uint32_t)record.size();
  fixed.flags = flags;
  fixed.destinationKind = kind;
  memcpy(record.data(), &fixed, sizeof fixed);
  return record;
}

const FileEntry* AsEntry(const std::vector<uint8_t>& record) { return (const FileEntry*)record.data(); }

HANDLE HoldOpen(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
}

void WriteFileText(const std::string& path, const char* text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written;
  WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
  CloseHandle(file);
}

}  // namespace

TEST(PathMacros, ExpandsEveryTokenAndKeepsOtherText) {
  RunBuffers run("D:\\Apps\\", "D:\\setup.exe");
  struct Case {
    const char* installDirectory;
    std::string input;
    std::string expected;
  } cases[] = {
      {"D:\\Apps\\", "#windows#\\x", WindowsDir() + "\\x"},
      {"D:\\Apps\\", "#WINDOWS#\\x", WindowsDir() + "\\x"},
      {"D:\\Apps\\", "#Windows#", WindowsDir()},
      {"D:\\Apps\\", "#System#\\drivers", SystemDir() + "\\drivers"},
      {"D:\\Apps\\", "#Program Files#\\Tool", "C:\\Program Files\\Tool"},
      {"D:\\Apps\\", "#CommonFiles#", "C:\\Program Files\\Common Files"},
      {"D:\\Apps\\", "#MyDocuments#\\a.txt", ShellFolder(CSIDL_PERSONAL) + "\\a.txt"},
      {"D:\\Apps\\", "#Desktop#", ShellFolder(CSIDL_DESKTOPDIRECTORY)},
      {"D:\\Apps\\", "#AppData#", ShellFolder(CSIDL_APPDATA)},
      {"D:\\Apps\\", "#localappdata#", ShellFolder(CSIDL_LOCAL_APPDATA)},
      {"D:\\Apps\\", "#UserDir#", ShellFolder(CSIDL_PROFILE)},
      {"D:\\Apps\\", "price #1", "price #1"},
      {"D:\\Apps\\", "a#b#c", "ac"},
      {"D:\\Apps\\", "##", ""},
      {"D:\\Apps\\", "#a#b#", "b#"},  // a closing # never opens the next token
      {"D:\\Apps\\", "#Start Menu#\\x", "\\x"},
      {"D:\\Apps\\", "#InstallDir#", "D:\\Apps"},
      {"D:\\Apps\\", "#InstallDir#\\readme.txt", "D:\\Apps\\readme.txt"},
      {"D:\\", "#InstallDir#", "D:\\"},
      {"D:\\Apps\\", "#SourceDir#", "D:"},
      {"D:\\Apps\\", "#SourceDir#\\data.bin", "D:\\data.bin"},
      {"D:\\Apps\\", "#InstallDir##SourceDir#", "D:\\AppsD:"},
      {"D:\\Apps\\", "", ""},
  };
  for (const Case& c : cases) {
    run.Set(c.installDirectory, "D:\\setup.exe");
    EXPECT_EQ(Expand(c.input), c.expected) << c.input;
    // Measuring gives the same length, and expanding in place the same text.
    EXPECT_EQ(ExpandPathMacros(nullptr, c.input.c_str(), 65500), c.expected.size()) << c.input;
    char inPlace[PathCapacity];
    lstrcpynA(inPlace, c.input.c_str(), sizeof inPlace);
    ExpandPathMacros(inPlace, inPlace, sizeof inPlace);
    EXPECT_EQ(std::string(inPlace), c.expected) << c.input;
  }
}

TEST(PathMacros, MeasuresTheWholeTextButWritesOnlyWhatFits) {
  RunBuffers run("C:\\Program Files\\Tovik Sample\\", "C:\\setup.exe");
  const char* input = "#InstallDir#\\readme.txt";
  std::string full = "C:\\Program Files\\Tovik Sample\\readme.txt";
  char out[16];
  memset(out, 'x', sizeof out);
  EXPECT_EQ(ExpandPathMacros(out, input, 8), full.size());
  EXPECT_EQ(std::string(out), full.substr(0, 7));
  EXPECT_EQ(out[8], 'x');  // nothing beyond size

  memset(out, 'x', sizeof out);
  EXPECT_EQ(ExpandPathMacros(out, input, 0), full.size());
  EXPECT_EQ(out[0], 'x');
}

TEST(PathMacros, DateTokens) {
  struct Case {
    int part;
    const char* expected;
  } cases[] = {{0, "20240305"}, {1, "2024"}, {2, "3"}, {3, "5"}};
  for (const Case& c : cases) {
    char out[PathCapacity];
    FormatDateToken(out, c.part, 2024, 3, 5);
    EXPECT_STREQ(out, c.expected) << c.part;
  }
  // The tokens read today's local date (taken on both sides, in case midnight passes).
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  std::string date = Expand("#Date#-#year#-#MONTH#-#Day#");
  GetLocalTime(&after);
  auto text = [](const SYSTEMTIME& t) {
    char s[64];
    wsprintfA(s, "%u%02u%02u-%u-%u-%u", t.wYear, t.wMonth, t.wDay, t.wYear, t.wMonth, t.wDay);
    return std::string(s);
  };
  EXPECT_TRUE(date == text(before) || date == text(after)) << date;
}

TEST(PathMacros, FindEntryStringSkipsTheOptionalBlocks) {
  struct Case {
    uint32_t flags;
  } cases[] = {{0}, {FileFlags::CheckVersion}, {FileFlags::CheckLanguage | FileFlags::HasFileTimes},
               {FileFlags::HasFileTimes}};
  for (const Case& c : cases) {
    std::vector<uint8_t> entry = MakeEntry(c.flags, 0, {"files\\a.txt", "", "Menu name"});
    EXPECT_STREQ(FindEntryString(AsEntry(entry), 0), "files\\a.txt") << c.flags;
    EXPECT_STREQ(FindEntryString(AsEntry(entry), 1), "") << c.flags;
    EXPECT_STREQ(FindEntryString(AsEntry(entry), 2), "Menu name") << c.flags;
    EXPECT_STREQ(FindEntryString(AsEntry(entry), 9), "") << c.flags;  // the record ends first
  }
  // A last string without its terminator inside the record is not handed out.
  std::vector<uint8_t> cut = MakeEntry(0, 0, {"name", "cut"});
  ((FileEntry*)cut.data())->recordSize -= 1;
  EXPECT_STREQ(FindEntryString(AsEntry(cut), 0), "name");
  EXPECT_STREQ(FindEntryString(AsEntry(cut), 1), "");
}

TEST(ResolveDestination, EveryDestinationKind) {
  RunBuffers run("C:\\Apps\\", "D:\\media\\setup.exe");
  std::string install = "C:\\Apps\\";
  struct Case {
    uint32_t flags;
    uint32_t kind;
    std::string expected;
  } cases[] = {
      {0, 0, install + "files\\sub\\a.bmp"},
      {0, 1, WindowsDir() + "\\a.bmp"},
      {0, 2, SystemDir() + "\\a.bmp"},  // the system keeps shared files there
      {0, 3, ShellFolder(CSIDL_FONTS) + "\\a.bmp"},
      {0, 4, install + "a.bmp"},
      {0, 5, ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\a.bmp"},
      {0, 6, install + "a.bmp"},
      {0, 7, install + "a.bmp"},
      {0, 8, WindowsDir() + "\\custom\\a.bmp"},
      {0, 9, ShellFolder(CSIDL_PERSONAL) + "\\files\\sub\\a.bmp"},
      {0, 10, ShellFolder(CSIDL_APPDATA) + "\\files\\sub\\a.bmp"},
      {0, 77, install + "a.bmp"},
      {FileFlags::OnSourceMedia, 1, "D:\\media\\files\\sub\\a.bmp"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> entry = MakeEntry(c.flags, c.kind,
                                           {"files\\sub\\a.bmp", "", "", "", "", "", "", "", "",
                                            "#Windows#\\custom\\"});
    EXPECT_FALSE(ResolveDestination(AsEntry(entry))) << c.kind;
    EXPECT_EQ(std::string(g_run.destination), c.expected) << c.kind;
  }
}

TEST(ResolveDestination, ProbesFontsAndSharedFilesOnly) {
  ScratchFolder dir("resolve_probe");
  RunBuffers run((dir.Path("") + "\\").c_str(), "C:\\setup.exe");
  struct Case {
    uint32_t kind;
    std::string folder;
    bool probed;
  } cases[] = {
      {3, ShellFolder(CSIDL_FONTS), true},
      {2, SystemDir(), true},
      {0, dir.Path(""), false},
      {4, dir.Path(""), false},
  };
  for (const Case& c : cases) {
    std::string path = c.folder + "\\tovik_probe.ttf";
    WriteFileText(path, "font");
    std::vector<uint8_t> entry = MakeEntry(0, c.kind, {"tovik_probe.ttf"});

    HANDLE holder = HoldOpen(path);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ResolveDestination(AsEntry(entry)), c.probed) << c.kind;
    EXPECT_EQ(std::string(g_run.destination), path);
    CloseHandle(holder);

    // Read-only but not open: free to replace, and still read-only afterwards.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(ResolveDestination(AsEntry(entry))) << c.kind;
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) << c.kind;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
}

TEST(IsFileLocked, HeldReadOnlyAndMissingFiles) {
  ScratchFolder dir("locked");
  std::string path = dir.Path("file.dat");
  EXPECT_FALSE(IsFileLocked(path.c_str()));  // missing
  WriteFileText(path, "data");

  struct Case {
    const char* label;
    DWORD attributes;
    DWORD holderShare;  // 0xFFFFFFFF: not held
    bool locked;
  } cases[] = {
      {"free", FILE_ATTRIBUTE_NORMAL, 0xFFFFFFFF, false},
      {"held, no sharing", FILE_ATTRIBUTE_NORMAL, 0, true},
      {"held, shared for reading only", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, true},
      {"held, shared for everything", FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"read-only", FILE_ATTRIBUTE_READONLY, 0xFFFFFFFF, false},
      {"read-only and held", FILE_ATTRIBUTE_READONLY, 0, true},
  };
  for (const Case& c : cases) {
    SetFileAttributesA(path.c_str(), c.attributes);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holderShare != 0xFFFFFFFF) {
      holder = CreateFileA(path.c_str(), GENERIC_READ, c.holderShare, NULL, OPEN_EXISTING, 0, NULL);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.label;
    }
    EXPECT_EQ(IsFileLocked(path.c_str()), c.locked) << c.label;
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY,
              c.attributes & FILE_ATTRIBUTE_READONLY)
        << c.label;
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

// Puts the current directory back before the scratch folder goes, since the folder creation
// leaves it in the deepest folder.
class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper() { GetCurrentDirectoryA(MAX_PATH, saved_); }
  ~CurrentDirectoryKeeper() { SetCurrentDirectoryA(saved_); }

 private:
  char saved_[MAX_PATH];
};

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CurrentDirectory() {
  char path[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, path);
  return path;
}

}  // namespace

TEST(CreateFolderPath, CreatesEveryMissingParent) {
  ScratchFolder dir("folders");
  CurrentDirectoryKeeper keeper;
  EXPECT_EQ(CreateFolderPath(dir.Path("a\\b\\c\\file.txt").c_str()), 0);
  EXPECT_TRUE(IsFolder(dir.Path("a\\b\\c")));
  EXPECT_EQ(GetFileAttributesA(dir.Path("a\\b\\c\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);  // only folders
  EXPECT_STRCASEEQ(CurrentDirectory().c_str(), dir.Path("a\\b\\c").c_str());

  // Existing folders are walked through; a folder entry's name ends with a backslash.
  EXPECT_EQ(CreateFolderPath(dir.Path("a\\b\\d\\").c_str()), 0);
  EXPECT_TRUE(IsFolder(dir.Path("a\\b\\d")));

  // Relative paths count from the current directory, not from each folder made.
  SetCurrentDirectoryA(dir.Path("").c_str());
  EXPECT_EQ(CreateFolderPath("x\\y\\z.txt"), 0);
  EXPECT_TRUE(IsFolder(dir.Path("x\\y")));
  SetCurrentDirectoryA(dir.Path("").c_str());
  EXPECT_EQ(CreateFolderPath("solo"), 0);  // no backslash: the whole text is one folder
  EXPECT_TRUE(IsFolder(dir.Path("solo")));

  // A file where a folder should be stops the walk.
  WriteFileText(dir.Path("plain"), "x");
  EXPECT_EQ(CreateFolderPath(dir.Path("plain\\sub\\f.txt").c_str()), 1);
  EXPECT_FALSE(IsFolder(dir.Path("plain\\sub")));

  // A drive root needs nothing.
  EXPECT_EQ(CreateFolderPath("C:\\file.txt"), 0);
}
