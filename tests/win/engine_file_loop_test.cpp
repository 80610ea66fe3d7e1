// The file loop on real files: temporary names, the entry kinds it skips or only counts, the
// size and checksum checks, volumes, and the uninstaller entry.
#include <gtest/gtest.h>

#include "engine/file_loop.h"
#include "engine/placement.h"
#include "engine/run_driver.h"
#include "tests/win/engine_test_support.h"

using namespace enginetest;

namespace {

const uint32_t AllSystems = FileFlags::OsBits;

TEST(EngineFileLoop, TemporaryNameTakesTheFirstFreeLetter) {
  ScratchFolder folder("engine_tempnames");
  CreateDirectoryA(folder.Path("my.app").c_str(), NULL);
  struct Case {
    const char* destination;
    std::vector<const char*> existing;
    const char* expected;
  } cases[] = {
      {"a.txt", {}, "a.$$A"},
      {"a.dll", {"a.$$A"}, "a.$$B"},
      {"a.dll", {"a.$$A", "a.$$B", "a.$$C"}, "a.$$D"},
      {"LICENSE", {}, "LICENSE.$$A"},
      {"my.app\\README", {}, "my.app\\README.$$A"},
      {"archive.tar.gz", {}, "archive.tar.$$A"},
  };
  for (const Case& c : cases) {
    for (const char* name : c.existing) WriteFileBytes(folder.Path(name), {1});
    char name[DestinationCapacity];
    FileHandle file = CreateTemporaryFile(name, sizeof name, folder.Path(c.destination).c_str());
    ASSERT_NE(file, INVALID_FILE) << c.destination;
    CloseFile(file);
    EXPECT_EQ(std::string(name), folder.Path(c.expected)) << c.destination;
    for (const char* existing : c.existing) EXPECT_EQ(ReadFileText(folder.Path(existing)), "\x01") << "left alone";
    for (const char* existing : c.existing) DeleteFileA(folder.Path(existing).c_str());
    DeleteFileA(name);
  }
  // A name that does not fit is refused rather than cut.
  char small[16];
  EXPECT_EQ(CreateTemporaryFile(small, sizeof small, folder.Path("a.txt").c_str()), INVALID_FILE);
}

TEST(EngineFileLoop, TwoPendingFilesInOneFolderGetSuccessiveNames) {
  EnginePackage package("engine_pending_names");
  package.Build({{"a.txt", TextBytes("first"), AllSystems | FileFlags::Component},
                 {"a.dll", TextBytes("second"), AllSystems | FileFlags::Component}});
  ASSERT_TRUE(PrepareRun());
  EXPECT_EQ(package.RunLoop(), 2);
  EXPECT_EQ(g_engine.runResultCode, 0);
  std::string app = package.Path("app");
  EXPECT_EQ(package.Entry(0)->status, FileStatus::Deferred);
  EXPECT_STREQ(PendingTemp(0), (app + "\\a.$$A").c_str());
  EXPECT_STREQ(PendingTemp(1), (app + "\\a.$$B").c_str());
  EXPECT_EQ(ReadFileText(app + "\\a.$$B"), "second");
  RemovePendingTemps();
  EXPECT_TRUE(FilesMatching(app, "*.$$*").empty());
  EXPECT_EQ(PendingTemp(0), nullptr);
}

TEST(EngineFileLoop, EveryKindOfEntryIsHandledOrCountedInOrder) {
  EnginePackage package("engine_loop_kinds");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  WriteFileBytes(app + "\\keep.ini", TextBytes("user settings"));
  WriteFileBytes(app + "\\old.txt", TextBytes("old contents"));
  Bytes big = NoiseBytes(100000, 7);
  EntryFields timed = {"timed.txt", TextBytes("with times"), AllSystems | FileFlags::HasFileTimes};
  package.Build({
      {"readme.txt", TextBytes("hello")},
      {"sub\\deep\\data.bin", big, AllSystems, DestInstallDirTree, 0, 0, MethodBzip2},
      {"win95only.txt", TextBytes("x"), FileFlags::OsWindows95},
      {"keep.ini", TextBytes("package default"), AllSystems | FileFlags::OnlyIfAbsent},
      {"docs\\", {}, AllSystems | FileFlags::DirectoryEntry},
      {"old.txt", TextBytes("new contents")},
      {"empty.txt", {}},
      timed,
  });
  std::vector<int> percentages;
  static std::vector<int>* seen;
  seen = &percentages;
  g_wizardHooks.showPercentage = [](int percent) { seen->push_back(percent); };
  ASSERT_TRUE(PrepareRun());
  FileEntry* timedEntry = package.Entry(7);
  // The file times block of the last entry: a fixed, recognisable last-write time.
  FileTimesBlock* times = (FileTimesBlock*)((uint8_t*)timedEntry + sizeof(FileEntry));
  FILETIME when;
  SYSTEMTIME st = {2001, 2, 0, 3, 4, 5, 6, 0};
  SystemTimeToFileTime(&st, &when);
  for (uint32_t* t : {times->creation, times->lastAccess, times->lastWrite}) {
    t[0] = when.dwLowDateTime;
    t[1] = when.dwHighDateTime;
  }

  for (int i = 0; i < 8; i++) ASSERT_EQ(InstallNextEntry(), 1) << "entry " << i;
  EXPECT_EQ(InstallNextEntry(), 0);
  EXPECT_EQ(g_engine.runResultCode, 0);
  EXPECT_EQ(percentages, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));

  EXPECT_EQ(ReadFileText(app + "\\readme.txt"), "hello");
  EXPECT_EQ(package.Entry(0)->status, FileStatus::Installed);
  std::string data = ReadFileText(app + "\\sub\\deep\\data.bin");
  EXPECT_TRUE(data.size() == big.size() && memcmp(data.data(), big.data(), big.size()) == 0);
  EXPECT_FALSE(Exists(app + "\\win95only.txt"));
  EXPECT_EQ(package.Entry(2)->status, 0);
  EXPECT_EQ(ReadFileText(app + "\\keep.ini"), "user settings");
  EXPECT_EQ(package.Entry(3)->status, FileStatus::Unchanged);
  EXPECT_TRUE(GetFileAttributesA((app + "\\docs").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(ReadFileText(app + "\\old.txt"), "new contents");
  EXPECT_EQ(package.Entry(5)->status, FileStatus::Updated);
  EXPECT_EQ(ReadFileText(app + "\\empty.txt"), "");
  EXPECT_EQ(package.Entry(6)->status, FileStatus::Installed);
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA((app + "\\timed.txt").c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
  EXPECT_EQ(info.ftLastWriteTime.dwHighDateTime, when.dwHighDateTime);
  EXPECT_TRUE(FilesMatching(app, "*.$$*").empty());
  FinishRun();
  EXPECT_FALSE(g_engine.runFlag);
}

TEST(EngineFileLoop, SizeOrChecksumMismatchAsksAndDamagedDataStops) {
  struct Case {
    const char* label;
    int32_t sizeAdjust;
    uint32_t checksumXor;
    bool damage;
    bool ignoreSwitch;
    std::deque<int> answers;
    int expectedCode;
    size_t expectedQuestions;
    bool installed;
  } cases[] = {
      {"checksum wrong, No", 0, 1, false, false, {AnswerNo}, 21, 1, false},
      {"checksum wrong, Yes", 0, 1, false, false, {AnswerYes}, 0, 1, true},
      {"size wrong, No", 1, 0, false, false, {AnswerNo}, 21, 1, false},
      {"checksum wrong, /R", 0, 1, false, true, {}, 0, 0, true},
      {"packed data damaged", 0, 0, true, false, {}, 31, 0, false},
  };
  for (const Case& c : cases) {
    EnginePackage package("engine_data_checks");
    EntryFields fields = {"lib.dat", NoiseBytes(20000, 3)};
    fields.sizeAdjust = c.sizeAdjust;
    fields.checksumXor = c.checksumXor;
    package.Build({fields});
    if (c.damage) {
      // The zlib header after the method byte no longer checks.
      HANDLE h = CreateFileA(package.Path("setup.exe").c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
      SetFilePointer(h, 1024 + 4 + 1, NULL, FILE_BEGIN);
      Bytes noise(2, 0x5A);
      DWORD put;
      WriteFile(h, noise.data(), (DWORD)noise.size(), &put, NULL);
      CloseHandle(h);
    }
    g_run.ignoreDataErrors = c.ignoreSwitch;
    package.answers = c.answers;
    ASSERT_TRUE(PrepareRun()) << c.label;
    EXPECT_EQ(InstallNextEntry(), c.expectedCode == 0 ? 1 : 0) << c.label;
    EXPECT_EQ(g_engine.runResultCode, c.expectedCode) << c.label;
    EXPECT_EQ(package.questions.size(), c.expectedQuestions) << c.label;
    std::string destination = package.Path("app\\lib.dat");
    if (c.expectedQuestions) {
      EXPECT_EQ(package.questions[0].text, "data error: " + destination) << c.label;
    }
    EXPECT_EQ(Exists(destination), c.installed) << c.label;
    if (c.expectedCode == 21) {
      EXPECT_STREQ(g_run.errorFileName, destination.c_str()) << c.label;
    }
    if (c.expectedCode == 31) {
      EXPECT_STREQ(g_run.errorFileName, "lib.dat") << c.label;
    }
    EXPECT_TRUE(FilesMatching(package.Path("app"), "*.$$*").empty()) << c.label;
    FinishRun();
  }
}

// Entry 1's data starts exactly where volume 0 ends, so its seek must open setup.D01.
TEST(EngineFileLoop, EntryAtTheStartOfTheNextVolume) {
  enum Volume { Present, Missing, Truncated };
  struct Case {
    const char* label;
    Volume volume;
    bool tempCopy;
    bool quiet;
    std::deque<int> answers;
    int expectedCode;
  } cases[] = {
      {"volume present", Present, false, false, {}, 0},
      {"volume missing", Missing, false, false, {}, 18},
      {"volume shorter than its length word", Truncated, false, false, {}, 18},
      {"temporary copy: disk inserted, OK", Missing, true, false, {AnswerOk}, 0},
      {"temporary copy: Cancel, then Yes", Missing, true, false, {AnswerCancel, AnswerYes}, 15},
      {"temporary copy, quiet: no prompt", Missing, true, true, {}, 18},
  };
  for (const Case& c : cases) {
    EnginePackage package("engine_volumes");
    Bytes second = NoiseBytes(5000, 11);
    package.Build({{"one.bin", NoiseBytes(3000, 10)}, {"two.bin", second}}, {});
    uint32_t boundary = package.DataOffset(1);
    package.Build({{"one.bin", NoiseBytes(3000, 10)}, {"two.bin", second}}, {boundary});
    std::string volume = package.VolumePath(1);
    std::string volumeBytes = ReadFileText(volume);
    if (c.volume != Present) DeleteFileA(volume.c_str());
    if (c.volume == Truncated) WriteFileBytes(volume, {1, 0});
    g_run.tempCopyMode = c.tempCopy;
    g_run.quietMode = c.quiet;
    package.answers = c.answers;
    package.onQuestion = [&](const std::string& text) {
      if (text == "Please insert disk number 2.") WriteFileBytes(volume, Bytes(volumeBytes.begin(), volumeBytes.end()));
    };
    ASSERT_TRUE(PrepareRun()) << c.label;
    EXPECT_EQ(InstallNextEntry(), 1) << c.label;
    EXPECT_EQ(InstallNextEntry(), c.expectedCode == 0 ? 1 : 0) << c.label;
    EXPECT_EQ(g_engine.runResultCode, c.expectedCode) << c.label;
    std::string two = ReadFileText(package.Path("app\\two.bin"));
    if (c.expectedCode == 0) {
      EXPECT_TRUE(two.size() == second.size() && memcmp(two.data(), second.data(), second.size()) == 0) << c.label;
    } else {
      EXPECT_EQ(two, "<missing>") << c.label;
    }
    if (c.expectedCode == 18) {
      EXPECT_STREQ(g_run.errorFileName, "two.bin") << c.label;
    }
    if (c.tempCopy && !c.quiet) {
      EXPECT_EQ(package.questions[0].text, "Please insert disk number 2.") << c.label;
    }
    if (c.quiet) {
      EXPECT_TRUE(package.questions.empty()) << c.label;
    }
    if (c.expectedCode == 15) {
      EXPECT_EQ(package.questions.size(), 2u);
      EXPECT_TRUE(g_engine.cancelledByUser);  // the engine's report; the wizard's flag is the page manager's
      EXPECT_FALSE(g_engine.runFlag);
    }
    EXPECT_TRUE(FilesMatching(package.Path("app"), "*.$$*").empty()) << c.label;
  }
}

TEST(EngineFileLoop, UninstallerEntryIsWrittenOrReused) {
  const uint8_t image[] = {'M', 'Z', 1, 2, 3};
  Bytes marker = {0x7F, 0x7F, 2, 0, 0, 0, 0, 0};  // id 32639, kind 2, size 0
  struct Case {
    const char* label;
    bool reuse;
    bool existingWithMarker;
    bool expectRewritten;
  } cases[] = {
      {"no earlier uninstaller", true, false, true},
      {"earlier uninstaller reused", true, true, false},
      {"reuse not asked for", false, true, true},
  };
  for (const Case& c : cases) {
    EnginePackage package("engine_uninstaller");
    std::string app = package.Path("app");
    CreateDirectoryA(app.c_str(), NULL);
    Bytes existing = {'o', 'l', 'd'};
    existing.insert(existing.end(), marker.begin(), marker.end());
    if (c.existingWithMarker) WriteFileBytes(app + "\\uninst.exe", existing);
    EntryFields fields = {"uninst.exe", marker};
    fields.status = FileStatus::UninstallerEntry;
    package.SetSettingsFlags(c.reuse ? SettingsFlags::ReuseUninstaller : 0);
    package.Build({fields, {"after.txt", TextBytes("after")}});
    g_package.uninstallerImage = (uint8_t*)image;
    g_package.uninstallerImageSize = sizeof image;
    ASSERT_TRUE(PrepareRun()) << c.label;
    EXPECT_EQ(package.RunLoop(), c.expectRewritten ? 2 : 1) << c.label;
    EXPECT_EQ(g_engine.runResultCode, 0) << c.label;
    EXPECT_STREQ(g_run.uninstallerPath, (app + "\\uninst.exe").c_str()) << c.label;
    EXPECT_STREQ(g_run.uninstallerFolder, (app + "\\").c_str()) << c.label;
    EXPECT_EQ(package.Entry(0)->status, 0) << c.label;
    std::string written = ReadFileText(app + "\\uninst.exe");
    Bytes expected = c.expectRewritten ? Bytes(image, image + sizeof image) : existing;
    if (c.expectRewritten) expected.insert(expected.end(), marker.begin(), marker.end());
    EXPECT_EQ(written, std::string(expected.begin(), expected.end())) << c.label;
    EXPECT_EQ(ReadFileText(app + "\\after.txt"), "after") << c.label;
    g_package.uninstallerImage = nullptr;
  }
}

TEST(EngineFileLoop, StreamErrorsBecomeResultCodes) {
  char error[PathCapacity];
  RunState saved = g_run;
  g_run.errorFileName = error;
  struct Case {
    int kind;
    int code;
    const char* name;
  } cases[] = {{StreamOutOfMemory, 12, "read"}, {StreamReadFailed, 18, "read"}, {StreamWriteFailed, 19, "write"},
               {StreamDataError, 31, "read"}, {77, 31, "read"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MapStreamError(c.kind, "read", "write"), c.code) << c.kind;
    EXPECT_STREQ(error, c.name) << c.kind;
  }
  EXPECT_EQ(MapStreamError(StreamWriteFailed, "read", nullptr), 19);
  EXPECT_STREQ(error, "");
  g_run = saved;
}

TEST(EngineFileLoop, ChecksumOfWholeFiles) {
  ScratchFolder folder("engine_checksum");
  struct Case {
    Bytes data;
  } cases[] = {{{}}, {TextBytes("abc")}, {NoiseBytes(0x4000, 1)}, {NoiseBytes(0x4000 * 2 + 17, 2)}};
  for (const Case& c : cases) {
    WriteFileBytes(folder.Path("f"), c.data);
    HANDLE h = CreateFileA(folder.Path("f").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    SetFilePointer(h, 5, NULL, FILE_BEGIN);  // read from the start whatever the position
    EXPECT_EQ(ComputeFileChecksum((FileHandle)h), RollingChecksum(0, c.data.data(), c.data.size())) << c.data.size();
    CloseHandle(h);
  }
  WriteFileBytes(folder.Path("f"), TextBytes("abc"));
  HANDLE h = CreateFileA(folder.Path("f").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  EXPECT_EQ(ComputeFileChecksum((FileHandle)h), 683u);
  CloseHandle(h);
}

// Without a free temporary name the run stops and touches no file it did not create.
TEST(EngineFileLoop, NoFreeTemporaryNameLeavesEveryExistingFileAlone) {
  EnginePackage package("engine_no_temp_name");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  // Every name the loop may try is taken, and so is the one after the last letter.
  std::string taken;
  for (char letter = 'A'; letter <= '['; letter++) {
    std::string name = app + "\\a.$$" + letter;
    WriteFileBytes(name, TextBytes(std::string("kept ") + letter));
    taken += letter;
  }
  package.Build({{"a.txt", TextBytes("new"), FileFlags::OsBits}});
  ASSERT_TRUE(PrepareRun());
  EXPECT_EQ(InstallNextEntry(), 0);
  EXPECT_EQ(g_engine.runResultCode, 17);
  for (char letter : taken)
    EXPECT_EQ(ReadFileText(app + "\\a.$$" + letter), std::string("kept ") + letter) << letter;
  EXPECT_FALSE(Exists(app + "\\a.txt"));
  FinishRun();
}

// The text of a registry value, or "<missing>".
std::string RegistryValue(HKEY root, const char* key, const char* name) {
  HKEY opened;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return "<missing>";
  char data[1024] = "";
  DWORD size = sizeof data - 1, type = 0;
  LONG error = RegQueryValueExA(opened, name, NULL, &type, (BYTE*)data, &size);
  RegCloseKey(opened);
  if (error != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
  data[size] = 0;
  return data;
}

bool SharedCountOf(HKEY shared, const std::string& path, DWORD* count) {
  DWORD size = sizeof *count;
  return RegQueryValueExA(shared, path.c_str(), NULL, NULL, (BYTE*)count, &size) == ERROR_SUCCESS;
}

// A file built beside this test program.
std::string BesideTestProgram(const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(NULL, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1) + name;
}

// Existing files of OnlyIfAbsent entries stay as they are, yet are counted and, with /F, their
// registry file and type library registered again; a self-registering library never is.
TEST(EngineFileLoop, UnchangedComponentsAreCountedAndRegisteredOnlyWithTheSwitch) {
  const char* sharedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  const char* importedKey = "Software\\TovikTests\\EngineUnchanged";
  const char* serverKey = "Software\\TovikTests\\Server";
  const char* typeLibraryKey = "TypeLib\\{5a0f3c21-7d44-4e0b-9c61-2b8d7e4f1a93}";
  HKEY shared;
  DWORD created = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sharedKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &shared, &created),
            ERROR_SUCCESS);
  auto clearRegistry = [&] {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TovikTests");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, typeLibraryKey);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, typeLibraryKey);
  };
  const uint32_t unchanged = AllSystems | FileFlags::OnlyIfAbsent | FileFlags::SharedCount;
  const uint32_t component = unchanged | FileFlags::Component;
  struct Case {
    bool registerUnchanged;
    const char* imported;  // the value the existing registry file sets, once imported
    bool typeLibraryRegistered;
  } cases[] = {{false, "<missing>", false}, {true, "existing", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registerUnchanged ? "with /F" : "without /F");
    clearRegistry();
    EnginePackage package("engine_unchanged_components");
    std::string app = package.Path("app");
    CreateDirectoryA(app.c_str(), NULL);
    std::string settings = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\TovikTests\\EngineUnchanged]\r\n\"Value\"=\"";
    WriteFileBytes(app + "\\settings.reg", TextBytes(settings + "existing\"\r\n\r\n"));
    ASSERT_TRUE(CopyFileA(BesideTestProgram("shell_typelib.tlb").c_str(), (app + "\\types.tlb").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(BesideTestProgram("shell_server.dll").c_str(), (app + "\\server.dll").c_str(), FALSE));
    WriteFileBytes(app + "\\notes.txt", TextBytes("existing notes"));
    package.Build({
        {"settings.reg", TextBytes(settings + "package\"\r\n\r\n"), component, DestInstallDir, FileOptions::RegistryFile},
        {"types.tlb", TextBytes("package type library"), component, DestInstallDir, FileOptions::TypeLibrary},
        {"server.dll", TextBytes("package library"), component, DestInstallDir},
        {"notes.txt", TextBytes("package notes"), unchanged, DestInstallDirTree},  // kind 0: never counted
    });
    const char* names[] = {"settings.reg", "types.tlb", "server.dll", "notes.txt"};
    for (const char* name : names) RegDeleteValueA(shared, (app + "\\" + name).c_str());
    g_run.registerUnchanged = c.registerUnchanged;
    g_run.isNt6OrLater = true;
    ASSERT_TRUE(PrepareRun());
    EXPECT_EQ(package.RunLoop(), 4);
    EXPECT_EQ(g_engine.runResultCode, 0);

    for (int i = 0; i < 4; i++) {
      std::string path = app + "\\" + names[i];
      EXPECT_EQ(package.Entry(i)->status, FileStatus::Unchanged) << names[i];
      DWORD count = 0;
      bool counted = SharedCountOf(shared, path, &count);
      EXPECT_EQ(counted, i != 3) << names[i];
      if (counted) {
        EXPECT_EQ(count, 1u) << names[i];
      }
      RegDeleteValueA(shared, path.c_str());
    }
    EXPECT_EQ(ReadFileText(app + "\\notes.txt"), "existing notes");
    EXPECT_EQ(RegistryValue(HKEY_CURRENT_USER, importedKey, "Value"), c.imported);
    // The fixture is made by the tree's own widl: registered under its architecture's system kind.
    const char* kind = sizeof(void*) == 8 ? "\\1.0\\0\\win64" : "\\1.0\\0\\win32";
    std::string typeLibrary = RegistryValue(HKEY_CLASSES_ROOT, (std::string(typeLibraryKey) + kind).c_str(), NULL);
    // The system may record the path in its long form.
    if (typeLibrary.compare(0, 4, "\\\\?\\") == 0) typeLibrary.erase(0, 4);
    EXPECT_EQ(lstrcmpiA(typeLibrary.c_str(), (app + "\\types.tlb").c_str()) == 0, c.typeLibraryRegistered)
        << typeLibrary;
    EXPECT_EQ(RegistryValue(HKEY_CURRENT_USER, serverKey, "Registered"), "<missing>");
    EXPECT_TRUE(FilesMatching(app, "*.$$*").empty());
  }
  clearRegistry();
  RegCloseKey(shared);
  if (created == REG_CREATED_NEW_KEY) RegDeleteKeyA(HKEY_LOCAL_MACHINE, sharedKey);
}

}  // namespace
