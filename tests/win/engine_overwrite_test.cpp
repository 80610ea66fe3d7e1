// The overwrite rules on real files: version resources, read-only files, files held open by
// another process, the comparison of contents, the shared-file counts and the restart schedule.
#include <gtest/gtest.h>

#include "engine/file_loop.h"
#include "engine/placement.h"
#include "engine/restart_schedule.h"
#include "tests/win/engine_test_support.h"
#include "tests/win/scratch_folder.h"

using namespace enginetest;

namespace {

std::string FixturePath(const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(NULL, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\')) + "\\fixtures\\" + name;
}

// An entry record of the given flags and version block, alone in its own buffer.
struct VersionEntry {
  FileEntry fixed = {};
  VersionBlock version = {};
  char name[2] = {};
  VersionEntry(uint32_t flags, uint32_t ms, uint32_t ls, uint32_t language) {
    fixed.recordSize = sizeof *this;
    fixed.flags = flags;
    version.versionMS = ms;
    version.versionLS = ls;
    version.language = language;
  }
};

TEST(EngineOverwrite, VersionAndLanguageRules) {
  const uint32_t V = FileFlags::CheckVersion, L = FileFlags::CheckLanguage;
  struct Case {
    const char* label;
    const char* existing;
    uint32_t flags;
    uint32_t ms, ls, language;
    const char* text29;
    std::deque<int> answers;
    bool mayOverwrite;
    std::vector<std::string> questionsStartingWith;
  } cases[] = {
      {"equal versions", "ver_1_2_0_0_0409.dll", V, 0x10002, 0, 0x409, "newer: %s", {}, true, {}},
      {"older existing", "ver_1_0_0_0_0407.dll", V, 0x10002, 0, 0x409, "newer: %s", {}, true, {}},
      {"newer existing, text 29 empty", "ver_2_0_0_0_0409.dll", V, 0x10009, 0x90009, 0x409, "", {}, false, {}},
      {"newer existing, No", "ver_2_0_0_0_0409.dll", V, 0x10009, 0x90009, 0x409, "newer: %s", {AnswerNo}, false,
       {"newer: "}},
      {"newer existing, Yes", "ver_2_0_0_0_0409.dll", V, 0x10009, 0x90009, 0x409, "newer: %s", {AnswerYes}, true,
       {"newer: "}},
      {"newer in the low word", "ver_1_9_9_9_0409.dll", V, 0x10009, 0x90008, 0x409, "", {}, false, {}},
      {"same language", "ver_1_2_0_0_0409.dll", L, 0, 0, 0x409, "", {}, true, {}},
      {"other language, No", "ver_1_0_0_0_0407.dll", L, 0, 0, 0x409, "", {AnswerNo}, false, {"other language: "}},
      {"other language, Yes", "ver_1_0_0_0_0407.dll", L, 0, 0, 0x409, "", {AnswerYes}, true, {"other language: "}},
      {"no version information", "plain.txt", V | L, 0x10002, 0, 0x409, "newer: %s", {}, true, {}},
      {"no file", "absent.dll", V | L, 0x10002, 0, 0x409, "newer: %s", {}, true, {}},
  };
  for (const Case& c : cases) {
    EnginePackage package("engine_versions");
    package.SetText(SectionMessages, 29, c.text29);
    package.Build({});
    std::string target = package.Path(c.existing);
    if (std::string(c.existing) == "plain.txt") WriteFileBytes(target, TextBytes("no resources"));
    if (std::string(c.existing).rfind("ver_", 0) == 0) {
      ASSERT_TRUE(CopyFileA(FixturePath(c.existing).c_str(), target.c_str(), FALSE)) << FixturePath(c.existing);
    }
    lstrcpynA(g_run.destination, target.c_str(), DestinationCapacity);
    package.answers = c.answers;
    VersionEntry entry(c.flags, c.ms, c.ls, c.language);
    EXPECT_EQ(CheckExistingVersion(&entry.fixed), c.mayOverwrite) << c.label;
    ASSERT_EQ(package.questions.size(), c.questionsStartingWith.size()) << c.label;
    for (size_t i = 0; i < package.questions.size(); i++) {
      EXPECT_EQ(package.questions[i].text, c.questionsStartingWith[i] + target) << c.label;
      EXPECT_EQ(package.questions[i].type, (unsigned)MessageYesNoDefaultNo) << c.label;
    }
  }
}

// The scan before the run turns a kept file into OnlyIfAbsent, so the loop leaves it alone.
TEST(EngineOverwrite, ScanKeepsANewerExistingFile) {
  EnginePackage package("engine_scan");
  package.SetText(SectionMessages, 29, "");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  ASSERT_TRUE(CopyFileA(FixturePath("ver_2_0_0_0_0409.dll").c_str(), (app + "\\lib.dll").c_str(), FALSE));
  std::string before = ReadFileText(app + "\\lib.dll");
  EntryFields fields = {"lib.dll", TextBytes("older library"), FileFlags::OsNt6 | FileFlags::CheckVersion};
  fields.version.versionMS = 0x10009;
  package.Build({fields, {"other.txt", TextBytes("other")}});
  ASSERT_TRUE(PrepareRun());
  EXPECT_TRUE(package.Entry(0)->flags & FileFlags::OnlyIfAbsent);
  EXPECT_EQ(package.RunLoop(), 2);
  EXPECT_EQ(package.Entry(0)->status, FileStatus::Unchanged);
  EXPECT_EQ(ReadFileText(app + "\\lib.dll"), before);
  EXPECT_TRUE(package.questions.empty());
}

struct PlacementCase {
  const char* label;
  Bytes existing;        // empty with noExisting: no destination
  bool noExisting;
  bool readOnly;
  const char* holder;    // null, "none" or "read"
  Bytes incoming;
  int expectedStatus;
  bool restart;
};

// ReplaceNow with every kind of destination; the file on disk afterwards is checked too.
TEST(EngineOverwrite, ReplaceNowByKindOfDestination) {
  Bytes five = NoiseBytes(5000, 21), fiveOther = five, twenty = NoiseBytes(20000, 22);
  fiveOther.back() ^= 1;
  PlacementCase cases[] = {
      {"no destination", {}, true, false, nullptr, TextBytes("new"), FileStatus::Installed, false},
      {"plain destination", TextBytes("old"), false, false, nullptr, TextBytes("new"), FileStatus::Updated, false},
      {"read-only destination", TextBytes("old"), false, true, nullptr, TextBytes("new"), FileStatus::Updated, false},
      {"held open, not shared", TextBytes("old"), false, false, "none", TextBytes("new"), FileStatus::ReplaceAtRestart,
       true},
      {"held open, 5000 bytes differing in the last", five, false, false, "read", fiveOther,
       FileStatus::ReplaceAtRestart, true},
      {"held open, 20000 identical bytes", twenty, false, false, "read", twenty, FileStatus::Updated, false},
      {"held open, both empty", {}, false, false, "read", {}, FileStatus::Updated, false},
  };
  for (const PlacementCase& c : cases) {
    EnginePackage package("engine_replace_now");
    package.Build({});
    std::string target = package.Path("target.dll"), temp = package.Path("target.$$A");
    if (!c.noExisting) WriteFileBytes(target, c.existing);
    if (c.readOnly) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(temp, c.incoming);
    FileHolder holder(c.holder ? target : package.Path("unused"), c.holder ? c.holder : "none");
    if (c.holder) {
      ASSERT_TRUE(holder.Holding()) << c.label;
    }
    lstrcpynA(g_run.destination, target.c_str(), DestinationCapacity);
    FileEntry entry = {};
    entry.size = (uint32_t)c.incoming.size();
    ReplaceNow(&entry, temp.c_str());
    EXPECT_EQ(entry.status, c.expectedStatus) << c.label;
    EXPECT_EQ(g_engine.restartNeeded, c.restart ? 1 : 0) << c.label;
    holder.Release();
    std::string now = ReadFileText(target);
    if (c.restart) {
      // The old file stays until the restart; the new one waits under its temporary name.
      EXPECT_EQ(now, std::string(c.existing.begin(), c.existing.end())) << c.label;
      EXPECT_EQ(ReadFileText(temp), std::string(c.incoming.begin(), c.incoming.end())) << c.label;
      bool scheduled = false;
      for (auto& p : PendingRenames())
        if (p.first.find("target.$$A") != std::string::npos && p.second.find("target.dll") != std::string::npos)
          scheduled = true;
      EXPECT_TRUE(scheduled) << c.label;
      ForgetPendingRenames(package.Folder());
    } else {
      EXPECT_EQ(now, std::string(c.incoming.begin(), c.incoming.end())) << c.label;
      EXPECT_FALSE(Exists(temp)) << c.label;
    }
    EXPECT_EQ((GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly) << c.label;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A temporary file that cannot take the destination's place is never reported as placed, and
// neither the old nor the new file is lost.
TEST(EngineOverwrite, FailedRenameIsReportedAndLosesNothing) {
  EnginePackage package("engine_failed_rename");
  package.Build({});
  std::string target = package.Path("target"), temp = package.Path("target.$$A");
  CreateDirectoryA(target.c_str(), NULL);  // a folder of that name is in the way
  WriteFileBytes(target + "\\inside.txt", TextBytes("kept"));
  WriteFileBytes(temp, TextBytes("new"));
  lstrcpynA(g_run.destination, target.c_str(), DestinationCapacity);
  FileEntry entry = {};
  entry.size = 3;
  ReplaceNow(&entry, temp.c_str());
  EXPECT_EQ(entry.status, FileStatus::CannotReplace);
  EXPECT_EQ(ReadFileText(target + "\\inside.txt"), "kept");
  EXPECT_EQ(ReadFileText(temp), "new");
  EXPECT_EQ(g_engine.restartNeeded, 0);
}

// The open temporary file renamed into place through its handle: a new destination takes it;
// an existing file or a folder in the way refuses it, and nothing changes.
TEST(EngineOverwrite, OpenTemporaryFileTakesOnlyAFreeName) {
  ScratchFolder folder("engine_open_rename");
  const struct {
    const char* label;
    const char* inTheWay;  // null: nothing; "folder": a folder; else a file with this text
    bool renamed;
  } cases[] = {{"new destination", nullptr, true}, {"existing file", "old", false}, {"folder", "folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string target = folder.Path(std::string(c.label) + ".txt"), temp = folder.Path(std::string(c.label) + ".$$A");
    if (c.inTheWay && std::string(c.inTheWay) == "folder")
      CreateDirectoryA(target.c_str(), NULL);
    else if (c.inTheWay)
      WriteFileBytes(target, TextBytes(c.inTheWay));
    char name[MAX_PATH];
    FileHandle file = CreateTemporaryFile(name, sizeof name, target.c_str());
    ASSERT_NE(file, INVALID_FILE);
    ASSERT_EQ(WriteExact(file, "new", 3), WriteOk);
    EXPECT_EQ(RenameOpenFile(file, target.c_str()), c.renamed);
    CloseFile(file);
    if (c.renamed) {
      EXPECT_EQ(ReadFileText(target), "new");
      EXPECT_EQ(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
    } else {
      EXPECT_EQ(ReadFileText(temp), "new");
      if (std::string(c.inTheWay) == "folder")
        EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
      else
        EXPECT_EQ(ReadFileText(target), c.inTheWay);
    }
  }
}

// Through the file loop: a locked destination is scheduled and the run goes on; a locked shared
// file that is byte-identical is not rewritten at all.
TEST(EngineOverwrite, FileLoopWithFilesInUse) {
  EnginePackage package("engine_in_use");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  WriteFileBytes(app + "\\busy.exe", TextBytes("running program"));
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  std::string shared = std::string(system) + "\\tovik_shared_test.dll";
  Bytes sharedBytes = NoiseBytes(3000, 5);
  WriteFileBytes(shared, sharedBytes);
  package.Build({{"busy.exe", TextBytes("new program")},
                 {"tovik_shared_test.dll", sharedBytes, FileFlags::OsNt6, DestSharedFile},
                 {"after.txt", TextBytes("after")}});
  {
    FileHolder busy(app + "\\busy.exe", "none"), lib(shared, "read");
    ASSERT_TRUE(busy.Holding() && lib.Holding());
    ASSERT_TRUE(PrepareRun());
    EXPECT_EQ(package.RunLoop(), 3);
    FinishRun();
  }
  EXPECT_EQ(g_engine.runResultCode, 0);
  EXPECT_EQ(package.Entry(0)->status, FileStatus::ReplaceAtRestart);
  EXPECT_EQ(package.Entry(1)->status, FileStatus::Unchanged);
  EXPECT_EQ(g_engine.restartNeeded, 1);
  EXPECT_EQ(ReadFileText(app + "\\busy.exe"), "running program");
  EXPECT_EQ(ReadFileText(app + "\\busy.$$A"), "new program");
  EXPECT_EQ(ReadFileText(app + "\\after.txt"), "after");
  EXPECT_TRUE(FilesMatching(system, "tovik_shared_test.$$*").empty());
  ForgetPendingRenames(package.Folder());
  DeleteFileA(shared.c_str());
}

TEST(EngineOverwrite, SharedCounts) {
  const char* keyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  ScratchFolder folder("engine_shared_counts");
  std::string file = folder.Path("shared.dll");
  char destination[DestinationCapacity];
  lstrcpynA(destination, file.c_str(), sizeof destination);
  RunState saved = g_run;
  g_run.destination = destination;

  HKEY key;
  bool hadKey = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (hadKey) RegCloseKey(key);
  if (!hadKey) {
    IncrementSharedCount();
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key), ERROR_SUCCESS) << "key created";
  }
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL), ERROR_SUCCESS);
  struct Case {
    const char* label;
    bool present;
    DWORD before;
    DWORD after;
  } cases[] = {{"missing value", false, 0, 1}, {"count of 3", true, 3, 4}, {"count of 1", true, 1, 2}};
  for (const Case& c : cases) {
    RegDeleteValueA(key, destination);
    if (c.present) RegSetValueExA(key, destination, 0, REG_DWORD, (const BYTE*)&c.before, sizeof c.before);
    IncrementSharedCount();
    DWORD value = 0, type = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, destination, NULL, &type, (BYTE*)&value, &size), ERROR_SUCCESS) << c.label;
    EXPECT_EQ(type, (DWORD)REG_DWORD) << c.label;
    EXPECT_EQ(value, c.after) << c.label;
  }
  RegDeleteValueA(key, destination);
  RegCloseKey(key);
  if (!hadKey) RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath);
  g_run = saved;
}

// The older family writes WININIT.INI; each deletion gets a NUL line of its own.
TEST(EngineOverwrite, OlderFamilyWritesWininit) {
  ScratchFolder folder("engine_wininit");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string profile = std::string(windows) + "\\WININIT.INI";
  DeleteFileA(profile.c_str());
  std::string first = folder.Path("first.tmp"), second = folder.Path("second.tmp"), target = folder.Path("t.dll"),
              source = folder.Path("t.$$A");
  for (const std::string& f : {first, second, target, source}) WriteFileBytes(f, TextBytes("x"));
  RunState saved = g_run;
  g_run.isNt = false;
  EXPECT_TRUE(ScheduleReplaceAtRestart(first.c_str(), nullptr));
  EXPECT_TRUE(ScheduleReplaceAtRestart(second.c_str(), nullptr));
  EXPECT_TRUE(ScheduleReplaceAtRestart(target.c_str(), source.c_str()));
  g_run = saved;
  auto shortName = [](const std::string& path) {
    char name[MAX_PATH];
    GetShortPathNameA(path.c_str(), name, MAX_PATH);
    return std::string(name);
  };
  std::string text = ReadFileText(profile);
  EXPECT_NE(text.find("[Rename]"), std::string::npos) << text;
  EXPECT_NE(text.find("NUL=" + shortName(first)), std::string::npos) << text;
  EXPECT_NE(text.find("NUL=" + shortName(second)), std::string::npos) << text;
  EXPECT_NE(text.find(shortName(target) + "=" + shortName(source)), std::string::npos) << text;
  EXPECT_EQ(text.find("xyz"), std::string::npos) << text;
  DeleteFileA(profile.c_str());
  // Nothing was scheduled the other way.
  for (auto& p : PendingRenames()) EXPECT_EQ(p.first.find(folder.Path("")), std::string::npos);
}

TEST(EngineOverwrite, NtFamilySchedulesWithMoveFileEx) {
  ScratchFolder folder("engine_movefileex");
  std::string target = folder.Path("t.dll"), source = folder.Path("t.$$A"), doomed = folder.Path("doomed.tmp");
  for (const std::string& f : {target, source, doomed}) WriteFileBytes(f, TextBytes("x"));
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  RunState saved = g_run;
  g_run.isNt = true;
  EXPECT_TRUE(ScheduleReplaceAtRestart(target.c_str(), source.c_str()));
  EXPECT_TRUE(ScheduleReplaceAtRestart(doomed.c_str(), nullptr));
  g_run = saved;
  EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
  bool replace = false, remove = false;
  for (auto& p : PendingRenames()) {
    if (p.first.find("t.$$A") != std::string::npos && p.second.find("t.dll") != std::string::npos) replace = true;
    if (p.first.find("doomed.tmp") != std::string::npos && p.second.empty()) remove = true;
  }
  EXPECT_TRUE(replace);
  EXPECT_TRUE(remove);
  ForgetPendingRenames(folder.Path(""));
}

}  // namespace
