// The run driver: the space arithmetic with given figures, the directory check on real folders,
// preparing and finishing a run, and the page requests.
#include <gtest/gtest.h>

#include "common/memory.h"
#include "engine/run_driver.h"
#include "state/run_result.h"
#include "tests/win/engine_test_support.h"
#include "wizard/page_manager.h"

using namespace enginetest;

namespace {

const uint32_t KiB = 1024;

TEST(EngineRunDriver, FreeSpaceFigures) {
  struct Case {
    const char* label;
    uint32_t high, low;
    int32_t expected;
  } cases[] = {
      {"nothing free", 0, 0, 0},
      {"under one KiB", 0, 1023, 0},
      {"10 MiB", 0, 10 * 1024 * 1024, 10 * 1024},
      {"5 GiB", 1, 0x40000000, 5 * 1024 * 1024},
      {"just under 4 TiB", 1023, 0xFFFFFC00, 0x7FFFFFFF},
      {"4 TiB", 1024, 0, -2},
      {"5 TiB", 5 * 256, 0, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeKiBFromBytes(c.high, c.low), c.expected) << c.label;
  EXPECT_EQ(FreeKiBFromClusters(512, 8, 1000), 4000);
  EXPECT_EQ(ClusterKiB(512, 8), 4u);
  EXPECT_EQ(ClusterKiB(512, 1), 1u);
}

TEST(EngineRunDriver, SpaceEstimateWithFourKiBClusters) {
  const uint32_t cluster = 4 * KiB;
  struct Case {
    const char* label;
    uint32_t size;
    bool exists;
    uint32_t existing;
    uint32_t added;
  } cases[] = {
      {"1-byte file", 1, false, 0, 4 * KiB},
      {"empty file", 0, false, 0, 0},
      {"exactly one cluster", 4 * KiB, false, 0, 4 * KiB},
      {"3 KiB replaced by 6 KiB", 6 * KiB, true, 3 * KiB, 4 * KiB},
      {"6 KiB replaced by 3 KiB", 3 * KiB, true, 6 * KiB, 0},
      {"same clusters", 5 * KiB, true, 7 * KiB, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AddedBytes(c.size, c.exists, c.existing, cluster), c.added) << c.label;

  // need + the largest file once more, against what is free.
  EXPECT_TRUE(SpaceTooSmall(4 * KiB, 4 * KiB, 8));
  EXPECT_FALSE(SpaceTooSmall(4 * KiB, 4 * KiB, 9));
  EXPECT_FALSE(SpaceTooSmall(0xFFFFFFFFull, 0xFFFFFFFFull, -2)) << "5 TiB free";
  EXPECT_FALSE(SpaceTooSmall(0xFFFFFFFFull, 0xFFFFFFFFull, -1)) << "free space unknown";
}

TEST(EngineRunDriver, FreeSpaceOfARealDrive) {
  uint32_t cluster = 0;
  int32_t free = GetFreeSpaceKiB("C:\\windows\\system32", &cluster);
  EXPECT_TRUE(free > 0 || free == -2) << free;
  EXPECT_GE(cluster, 1u);
  EXPECT_EQ(GetFreeSpaceKiB("", &cluster), -1);
  EXPECT_EQ(cluster, 1u);
  // The drive is shared with everything else on the machine: its free space moves between calls.
  int32_t again = GetFreeSpaceKiB("C:\\", nullptr);
  EXPECT_TRUE(again > 0 || again == -2) << again;
  if (free > 0 && again > 0) {
    EXPECT_LT(again > free ? again - free : free - again, 64 * 1024);
  }
}

// Files in a folder that does not exist are not looked up one by one; a file missing from a
// folder that exists does not stop the look-ups of that folder's other files.
TEST(EngineRunDriver, EstimateCountsExistingFilesAndNotesReadOnlyOnes) {
  EnginePackage package("engine_estimate");
  std::string app = package.Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  WriteFileBytes(app + "\\locked.txt", TextBytes("old"));
  SetFileAttributesA((app + "\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  package.Build({{"missing\\one.txt", TextBytes("1")},
                 {"missing\\two.txt", TextBytes("2")},
                 {"absent.txt", TextBytes("new")},
                 {"locked.txt", TextBytes("new")},
                 {"big.bin", Bytes(100000, 1)}});
  EXPECT_FALSE(EstimateSpace());
  EXPECT_TRUE(g_engine.readOnlyFound);
  SetFileAttributesA((app + "\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(EstimateSpace());
  EXPECT_FALSE(g_engine.readOnlyFound);
}

TEST(EngineRunDriver, InstallDirectoryCheck) {
  struct Case {
    const char* label;
    std::string typed;  // relative to the scratch folder, made current
    std::deque<int> answers;
    int expected;
    std::string result;  // relative to the scratch folder, "" when not created
  } cases[] = {
      {"existing folder", "here", {}, 0, "here\\"},
      {"relative path, parents created", "new\\deeper\\app", {AnswerYes}, 0, "new\\deeper\\app\\"},
      {"creation declined", "declined\\app", {AnswerNo}, -1, ""},
      {"empty", "", {}, 5, ""},
  };
  for (const Case& c : cases) {
    EnginePackage package("engine_directory");
    package.Build({});
    CreateDirectoryA(package.Path("here").c_str(), NULL);
    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(package.Folder().c_str());
    package.SetInstallDirectory(c.typed);
    package.answers = c.answers;
    EXPECT_EQ(CheckInstallDirectory(), c.expected) << c.label;
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(package.questions.size(), c.answers.size()) << c.label;
    if (!c.result.empty()) {
      EXPECT_EQ(std::string(g_run.installDirectory), package.Path(c.result)) << c.label;
      EXPECT_TRUE(GetFileAttributesA(package.Path(c.result).c_str()) & FILE_ATTRIBUTE_DIRECTORY) << c.label;
    }
    if (c.expected == -1) {
      EXPECT_FALSE(Exists(package.Path("declined"))) << c.label;
    }
  }
}

TEST(EngineRunDriver, PrepareRunFailures) {
  {
    EnginePackage package("engine_prepare_missing");
    package.Build({{"a.txt", TextBytes("a")}});
    DeleteFileA(package.Path("setup.exe").c_str());
    EXPECT_FALSE(PrepareRun());
    EXPECT_EQ(g_engine.runResultCode, 16);
    EXPECT_STREQ(g_run.errorFileName, package.Path("setup.exe").c_str());
    EXPECT_FALSE(g_engine.runFlag);
  }
  {
    EnginePackage package("engine_prepare_declined");
    package.Build({{"a.txt", TextBytes("a")}});
    g_engine.directoryAccepted = false;
    package.answers = {AnswerNo};
    EXPECT_FALSE(PrepareRun());
    EXPECT_EQ(g_engine.runResultCode, -1);
    EXPECT_FALSE(Exists(package.Path("app")));
  }
  // The table of pending names, the last thing a run takes before it starts: when it cannot be
  // had, the run does not start and the package data is closed again.
  int refusals = 0;
  for (int succeeding = 0; succeeding < 50; succeeding++) {
    EnginePackage package("engine_prepare_memory");
    package.Build({{"a.txt", TextBytes("a")}, {"b.txt", TextBytes("b")}});
    g_allocationsBeforeFailure = succeeding;
    bool prepared = PrepareRun();
    g_allocationsBeforeFailure = -1;
    if (prepared) break;
    refusals++;
    EXPECT_EQ(g_engine.runResultCode, RunOutOfMemory) << succeeding;
    EXPECT_EQ(g_stream.data.handle, INVALID_FILE) << succeeding;
    EXPECT_FALSE(g_engine.runFlag) << succeeding;
  }
  EXPECT_GT(refusals, 0);
}

TEST(EngineRunDriver, AbortCleansUpAndFinishingLeavesThePagesToTheWizard) {
  EnginePackage package("engine_finish");
  package.Build({{"a.txt", TextBytes("a"), FileFlags::OsNt6 | FileFlags::Component}, {"b.txt", TextBytes("b")}});
  g_engine.directoryAccepted = false;
  ASSERT_TRUE(PrepareRun());
  EXPECT_TRUE(g_engine.directoryAccepted);
  EXPECT_TRUE(g_engine.runFlag);
  ASSERT_EQ(InstallNextEntry(), 1);
  std::string pending = PendingTemp(0);
  EXPECT_TRUE(Exists(pending));
  AbortRun();
  EXPECT_FALSE(g_engine.runFlag);
  EXPECT_FALSE(Exists(pending));
  EXPECT_EQ(PendingTemp(0), nullptr);
  g_wizard.pageIndex = 0;
  FinishRun();
  EXPECT_EQ(g_wizard.pageIndex, 0);
  EXPECT_EQ(g_wizard.wizardResult, (int)ResultNone);
  EXPECT_FALSE(Exists(package.Path("app\\b.txt")));

  // The page manager's moves: the sequence is 3, 4, 5, 6, 10, so the end page is at position 3.
  GoToPage(PageEnd);
  EXPECT_EQ(g_wizard.pageIndex, 2);
  EXPECT_EQ(g_wizard.wizardResult, (int)ResultNext);
  g_wizard.pageIndex = 0;
  GoToPage(PageWelcome);  // not in the sequence: nothing changes
  EXPECT_EQ(g_wizard.pageIndex, 0);
  SetWizardCommand(ResultBack);
  EXPECT_EQ(g_wizard.wizardResult, (int)ResultBack);
}

TEST(EngineRunDriver, RunInstallPlacesDeferredFilesAtTheEnd) {
  EnginePackage package("engine_run_install");
  package.Build({{"comp.txt", TextBytes("component"), FileFlags::OsNt6 | FileFlags::Component,
                  DestInstallDirTree, FileOptions::RegistryFile},
                 {"plain.txt", TextBytes("plain")}});
  RunInstall();
  EXPECT_EQ(g_engine.runResultCode, 0);
  EXPECT_FALSE(g_engine.runFlag);
  EXPECT_EQ(ReadFileText(package.Path("app\\plain.txt")), "plain");
  EXPECT_EQ(ReadFileText(package.Path("app\\comp.txt")), "component");
  EXPECT_TRUE(FilesMatching(package.Path("app"), "*.$$*").empty());
}

// The file list's pendingTemp field is the package's to fill (the builder can write any value):
// a run that installs, one that fails at an entry and one aborted between entries behave the
// same whatever it holds, and leave it as it was.
TEST(EngineRunDriver, PendingTempValueOfThePackageIsIgnored) {
  enum Ending { Installs, EntryFails, Aborted };
  for (uint32_t value : {0u, 9u}) {
    for (Ending ending : {Installs, EntryFails, Aborted}) {
      SCOPED_TRACE(testing::Message() << "pendingTemp " << value << ", ending " << ending);
      EnginePackage package("engine_pending_value");
      EntryFields component = {"comp.txt", TextBytes("component"), FileFlags::OsNt6 | FileFlags::Component,
                             DestInstallDirTree, FileOptions::RegistryFile};
      EntryFields plain = {"plain.txt", TextBytes("plain")};
      EntryFields damaged = {"damaged.txt", TextBytes("damaged")};
      damaged.checksumXor = ending == EntryFails ? 1 : 0;
      for (EntryFields* fields : {&component, &plain, &damaged}) fields->pendingTemp = value;
      package.Build({component, plain, damaged});
      package.answers = {AnswerNo};  // the data error's question
      if (ending == Aborted) {
        ASSERT_TRUE(PrepareRun());
        ASSERT_EQ(InstallNextEntry(), 1);
        ASSERT_NE(PendingTemp(0), nullptr);
        AbortRun();
      } else {
        RunInstall();
      }
      std::string app = package.Path("app");
      EXPECT_EQ(g_engine.runResultCode, ending == EntryFails ? RunDataErrorRefused : RunSucceeded);
      EXPECT_EQ(ReadFileText(app + "\\comp.txt"), ending == Installs ? "component" : "<missing>");
      EXPECT_EQ(ReadFileText(app + "\\plain.txt"), ending == Aborted ? "<missing>" : "plain");
      EXPECT_EQ(ReadFileText(app + "\\damaged.txt"), ending == Installs ? "damaged" : "<missing>");
      EXPECT_TRUE(FilesMatching(app, "*.$$*").empty());
      EXPECT_EQ(PendingTemp(0), nullptr);
      for (int i = 0; i < 3; i++) EXPECT_EQ(package.Entry(i)->pendingTemp, value) << i;
    }
  }
}

// Whole clusters: exact below 4 GiB, the largest size at the top, no rounding without a cluster.
TEST(EngineRunDriver, SizesRoundUpToWholeClusters) {
  struct Case {
    uint32_t size, cluster, rounded;
  } cases[] = {
      {0, 4096, 0},
      {1, 4096, 4096},
      {4096, 4096, 4096},
      {4097, 4096, 8192},
      {10, 3, 12},
      {7, 0, 7},
      {0xFFFFFFFFu, 1, 0xFFFFFFFFu},
      {0xFFFFFFFEu, 2, 0xFFFFFFFEu},
      {0xFFFFFFFFu, 2, 0xFFFFFFFFu},  // 4 GiB exactly does not fit: the largest size
      {0xFFFFE001u, 4096, 0xFFFFF000u},
      {0xFFFFF001u, 4096, 0xFFFFFFFFu},
      {0x80000001u, 0x80000000u, 0xFFFFFFFFu},
      {0x7FFFFFFFu, 0x80000000u, 0x80000000u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundUpToCluster(c.size, c.cluster), c.rounded) << c.size << " in clusters of " << c.cluster;
}

// Rounding a size near 4 GiB up to whole clusters must not wrap to nothing.
TEST(EngineRunDriver, SizesNearFourGiBNeverRoundToNothing) {
  const uint32_t cluster = 4096;
  struct Case {
    const char* label;
    uint32_t size;
    bool exists;
    uint32_t existing;
  } cases[] = {
      {"largest size", 0xFFFFFFFFu, false, 0},
      {"one byte into the last cluster", 0xFFFFF001u, false, 0},
      {"replacing a small file", 0xFFFFFFFFu, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_GE(RoundUpToCluster(c.size, cluster), c.size) << c.label;
    EXPECT_GE(AddedBytes(c.size, c.exists, c.existing, cluster), c.size - cluster) << c.label;
  }
  // Such a file does not fit a drive with 1 GiB free.
  uint32_t added = AddedBytes(0xFFFFFFFFu, false, 0, cluster);
  EXPECT_TRUE(SpaceTooSmall(added, RoundUpToCluster(0xFFFFFFFFu, cluster), 1024 * 1024));
}

}  // namespace
