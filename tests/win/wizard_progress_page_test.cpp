// The progress page in this process: a confirmed Cancel stops the run at either moment (between
// two entries, or while a large entry is read) in the same way, and No lets the run go on; the
// quit message stops it as a Cancel does, without asking.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "package/messages.h"
#include "package/stream.h"
#include "state/run_result.h"
#include "tests/win/wizard_page_manager_support.h"

namespace {

using enginetest::Bytes;
using enginetest::EntryFields;
using wizardtest::WizardFixture;

// When a timer fires during the run, it presses Cancel once the run is at the wanted moment.
enum class Moment { BetweenEntries, DuringLargeRead };

class ProgressCancel : public WizardFixture, public ::testing::WithParamInterface<Moment> {
 protected:
  static inline ProgressCancel* self_ = nullptr;
  int cancelsLeft_ = 0;
  int entriesAtFirstCancel_ = -1;

  bool AtMoment() {
    bool reading = g_engine.tempName[0] != '\0';
    if (GetParam() == Moment::BetweenEntries) return !reading && g_engine.currentIndex >= 3;
    return reading && g_engine.currentIndex == LargeIndex;
  }

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ProgressCancel* self = self_;
    if (!self || self->cancelsLeft_ == 0 || !g_engine.runFlag || !self->AtMoment()) return;
    if (self->entriesAtFirstCancel_ < 0) self->entriesAtFirstCancel_ = g_engine.currentIndex;
    self->cancelsLeft_--;
    SendMessageA(GetDlgItem((HWND)g_wizard.buttonBar, IdCancel), BM_CLICK, 0, 0);
  }

  static constexpr int SmallCount = 400;
  static constexpr int LargeIndex = SmallCount + 1;  // after the uninstaller and the small files
};

TEST_P(ProgressCancel, NoGoesOnAndYesEndsCancelledWithTheRecordsOfWhatWasPlaced) {
  static const uint8_t image[] = {'M', 'Z', 'u', 'n', 'i', 'n', 's', 't'};
  ChunkHeader marker = {ChunkDataStream, ChunkKind::EndMarker, 0};
  Bytes markerBytes((const uint8_t*)&marker, (const uint8_t*)&marker + sizeof marker);
  std::vector<EntryFields> entries;
  EntryFields uninstaller = {"uninst.exe", markerBytes};
  uninstaller.status = FileStatus::UninstallerEntry;
  entries.push_back(uninstaller);
  for (int i = 0; i < SmallCount; i++)
    entries.push_back({"small" + std::to_string(i) + ".txt", enginetest::TextBytes("small " + std::to_string(i))});
  entries.push_back({"large.bin", enginetest::NoiseBytes(48u << 20, 7)});
  entries.push_back({"last.txt", enginetest::TextBytes("last")});
  package_->SetText(SectionMessages, 13, "Stop the installation?");
  package_->SetText(SectionMessages, 15, "The installation was stopped.");
  Start({5, 6, 10}, {{5}, {6}}, entries);
  g_package.uninstallerImage = (uint8_t*)image;
  g_package.uninstallerImageSize = sizeof image;
  package_->answers = {AnswerNo, AnswerYes};  // the first Cancel is taken back, the second holds
  cancelsLeft_ = 2;
  self_ = this;
  UINT_PTR timer = SetTimer(NULL, 0, 5, OnTimer);
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing) << "a cancelled run goes to the closing page";
        Click(IdNext);
      },
  });
  KillTimer(NULL, timer);
  self_ = nullptr;
  g_package.uninstallerImage = nullptr;

  EXPECT_EQ(cancelsLeft_, 0);
  // The script sees no page while the run is in progress: the closing page is the next it sees.
  EXPECT_EQ(shown_, std::vector<int>({PageClosing})) << "the end page must not show";
  EXPECT_EQ(g_engine.runResultCode, RunCancelled);
  EXPECT_TRUE(g_wizard.userCancelled);
  EXPECT_FALSE(g_engine.runFlag);
  std::vector<std::string> expectedQuestions = {"Stop the installation?", "Stop the installation?",
                                                "The installation was stopped."};
  EXPECT_EQ(Questions(), expectedQuestions);

  std::string app = package_->Path("app\\");
  // No temporary file is left, the large file and the last one were never placed.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((app + "*.$$?").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  EXPECT_EQ(enginetest::ReadFileText(app + "large.bin"), "<missing>");
  EXPECT_EQ(enginetest::ReadFileText(app + "last.txt"), "<missing>");
  EXPECT_EQ(enginetest::ReadFileText(app + "small0.txt"), "small 0");

  // The uninstall data names the files placed before the cancel, so the uninstaller can remove
  // them, and nothing that was not placed.
  std::string data = enginetest::ReadFileText(app + "uninst.exe");
  EXPECT_NE(data.find("small0.txt"), std::string::npos);
  EXPECT_EQ(data.find("large.bin"), std::string::npos);
  EXPECT_EQ(data.find("last.txt"), std::string::npos);
  int placedSmall = 0;
  for (int i = 0; i < SmallCount; i++) {
    std::string name = "small" + std::to_string(i) + ".txt";
    bool placed = enginetest::ReadFileText(app + name) != "<missing>";
    bool recorded = data.find(name) != std::string::npos;
    EXPECT_EQ(placed, recorded) << name;
    placedSmall += placed;
  }
  if (GetParam() == Moment::DuringLargeRead)
    EXPECT_EQ(placedSmall, SmallCount);
  else
    EXPECT_LT(placedSmall, SmallCount) << "the run stopped between two small files";
  EXPECT_GT(placedSmall, 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, ProgressCancel, ::testing::Values(Moment::BetweenEntries, Moment::DuringLargeRead),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                           return std::string(info.param == Moment::BetweenEntries ? "BetweenEntries"
                                                                                   : "DuringLargeRead");
                         });

}  // namespace

namespace {

bool g_quitPosted;

void CALLBACK PostQuitDuringLargeEntry(HWND, UINT, UINT_PTR, DWORD) {
  if (g_quitPosted || !g_engine.runFlag || g_engine.currentIndex != 2 || !g_engine.tempName[0]) return;
  g_quitPosted = true;
  PostQuitMessage(0);
}

}  // namespace

// The quit message (the background window destroyed, or posted by the system) arrives while a
// large entry is read: the entry's temporary file goes, the run stops there, ends cancelled with
// the records of what was placed, and nobody is asked anything.
TEST_F(WizardFixture, TheQuitMessageDuringALargeEntryStopsTheRun) {
  static const uint8_t image[] = {'M', 'Z', 'u', 'n', 'i', 'n', 's', 't'};
  ChunkHeader marker = {ChunkDataStream, ChunkKind::EndMarker, 0};
  EntryFields uninstaller = {"uninst.exe", Bytes((const uint8_t*)&marker, (const uint8_t*)&marker + sizeof marker)};
  uninstaller.status = FileStatus::UninstallerEntry;
  Start({5, 6, 10}, {{5}, {6}},
        {uninstaller, {"first.txt", enginetest::TextBytes("first")},
         {"large.bin", enginetest::NoiseBytes(48u << 20, 3)}, {"last.txt", enginetest::TextBytes("last")}});
  g_package.uninstallerImage = (uint8_t*)image;
  g_package.uninstallerImageSize = sizeof image;
  g_quitPosted = false;
  UINT_PTR timer = SetTimer(NULL, 0, 5, PostQuitDuringLargeEntry);
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing) << "the end page must not show";
        Click(IdNext);
      },
  });
  KillTimer(NULL, timer);
  g_package.uninstallerImage = nullptr;

  ASSERT_TRUE(g_quitPosted);
  EXPECT_EQ(shown_, std::vector<int>({PageClosing}));
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(g_engine.runFlag);
  EXPECT_EQ(g_engine.runResultCode, RunCancelled);
  std::string app = package_->Path("app\\");
  EXPECT_TRUE(enginetest::FilesMatching(package_->Path("app"), "*.$$?").empty());
  EXPECT_EQ(enginetest::ReadFileText(app + "first.txt"), "first");
  EXPECT_EQ(enginetest::ReadFileText(app + "large.bin"), "<missing>");
  EXPECT_EQ(enginetest::ReadFileText(app + "last.txt"), "<missing>");
  std::string data = enginetest::ReadFileText(app + "uninst.exe");
  EXPECT_NE(data.find("first.txt"), std::string::npos);
  EXPECT_EQ(data.find("large.bin"), std::string::npos);
}
