// The directory page with real windows: what it shows, the edit box and the space figures, Next
// with the directory check and its questions, the read-only directory; the figures' arithmetic.
#include <gtest/gtest.h>

#include "engine/run_driver.h"
#include "tests/win/wizard_page_manager_support.h"

using namespace wizardtest;

namespace {

typedef std::vector<std::string> Texts;

class DirectoryPageTest : public WizardFixture {
 protected:
  // The page (kind 3), then the confirmation page (kind 4) and the closing page.
  void StartPage(uint16_t settingsFlags, const std::vector<enginetest::EntryFields>& entries = {}) {
    package_->SetText(PageDirectory, 3, "Body 1");
    package_->SetText(PageDirectory, 4, "Body 2");
    package_->SetText(PageDirectory, 5, "Body 3");
    package_->SetText(PageDirectory, 6, "Needed:");
    package_->SetText(PageDirectory, 7, "Available:");
    package_->SetText(PageDirectory, 8, "%d Mb");
    package_->SetText(SectionMessages, 4, "Checking...");
    package_->SetText(SectionMessages, 5, "Invalid directory.");
    package_->SetText(SectionMessages, 11, "short of space?");
    package_->SetSettingsFlags(settingsFlags);
    // Below the page's first text (1000, from 10, 10 to 300, 60).
    std::vector<ControlTemplate> body = {
        BodyControl(ControlStatic, IdText1, 0, 10, 82, 300, 98),
        BodyControl(ControlEdit, IdDirectoryEdit, WS_TABSTOP | ES_AUTOHSCROLL, 10, 100, 300, 120),
        BodyControl(ControlPushButton, IdBrowse, WS_TABSTOP, 305, 100, 340, 120),
        BodyControl(ControlStatic, IdText2, 0, 10, 122, 300, 138),
        BodyControl(ControlStatic, IdText3, 0, 10, 140, 300, 156),
        BodyControl(ControlStatic, IdSpaceNeededLabel, 0, 10, 160, 100, 176),
        BodyControl(ControlStatic, IdSpaceNeeded, 0, 110, 160, 300, 176),
        BodyControl(ControlStatic, IdSpaceAvailableLabel, 0, 10, 180, 100, 196),
        BodyControl(ControlStatic, IdSpaceAvailable, 0, 110, 180, 300, 196),
    };
    Start({PageDirectory, PageConfirmation, PageClosing}, {{PageDirectory, 0, 0, false, body}, {PageConfirmation}},
          entries);
  }
  HWND Item(int id) { return GetDlgItem(Page(), id); }
  std::string ItemText(int id) { return TextOf(Item(id)); }
  // Ends the wizard from any page: Cancel leads to the closing page, where it ends the wizard.
  Step Leave() {
    return [](int) { g_wizard.wizardResult = ResultCancel; };
  }
};

TEST_F(DirectoryPageTest, ShowsTheDirectoryWithoutItsBackslashAndTheSpaceFigures) {
  // 3 MiB and one byte need 4 started megabytes, whatever the cluster size.
  enginetest::EntryFields big{"big.bin", enginetest::TextBytes("x")};
  big.sizeAdjust = 3 * 1024 * 1024 - 1;
  enginetest::EntryFields small{"small.bin", enginetest::TextBytes("y")};
  StartPage(SettingsFlags::DirectoryEditable, {big, small});
  std::string directory = package_->Path("app");
  Run({
      [&](int kind) {
        ASSERT_EQ(kind, PageDirectory);
        EXPECT_EQ(ItemText(IdDirectoryEdit), directory);
        EXPECT_EQ(std::string(g_run.installDirectory), directory + "\\") << "the stored directory keeps it";
        EXPECT_FALSE(g_engine.directoryAccepted);
        EXPECT_EQ(ItemText(IdText1), "Body 1");
        EXPECT_EQ(ItemText(IdSpaceNeededLabel), "Needed:");
        EXPECT_EQ(ItemText(IdSpaceAvailableLabel), "Available:");
        EXPECT_EQ(ItemText(IdSpaceNeeded), "4 Mb");
        std::string available = ItemText(IdSpaceAvailable);
        EXPECT_GT(atoi(available.c_str()), 0) << available;
        EXPECT_EQ(available, std::to_string(atoi(available.c_str())) + " Mb");
        EXPECT_EQ(ItemText(IdBrowse), "...");
        EXPECT_TRUE(IsWindowEnabled(Item(IdBrowse)));
        EXPECT_FALSE(GetWindowLongA(Item(IdDirectoryEdit), GWL_STYLE) & ES_READONLY);
        EXPECT_EQ(GetFocus(), Button(IdNext)) << "a directory is there: Next has the focus";
      },
      Leave(),
      Leave(),
  });
}

TEST_F(DirectoryPageTest, TypingChangesTheDirectoryAndItsFigureButACaseChangeDoesNot) {
  StartPage(SettingsFlags::DirectoryEditable);
  std::string typed = package_->Path("Other Folder");
  Run({
      [&](int) {
        SetWindowTextA(Item(IdDirectoryEdit), typed.c_str());
        EXPECT_EQ(std::string(g_run.installDirectory), typed) << "as typed, without a backslash";
        // The same folder in other letters: the figure is not worked out again.
        SetWindowTextA(Item(IdSpaceAvailable), "stale");
        std::string upper = typed;
        for (char& c : upper) c = (char)toupper((unsigned char)c);
        SetWindowTextA(Item(IdDirectoryEdit), upper.c_str());
        EXPECT_EQ(std::string(g_run.installDirectory), typed);
        EXPECT_EQ(ItemText(IdSpaceAvailable), "stale");
        // A drive that is not there has no free space.
        SetWindowTextA(Item(IdDirectoryEdit), "Q:\\Nowhere");
        EXPECT_EQ(std::string(g_run.installDirectory), "Q:\\Nowhere");
        EXPECT_EQ(ItemText(IdSpaceAvailable), "0 Mb");
      },
      Leave(),
      Leave(),
  });
}

TEST_F(DirectoryPageTest, WithoutDirectoryEditableTheBoxIsReadOnlyButNextStillChecks) {
  StartPage(0);
  package_->answers = {AnswerNo};
  std::string directory = package_->Path("app");
  Run({
      [&](int) {
        EXPECT_TRUE(GetWindowLongA(Item(IdDirectoryEdit), GWL_STYLE) & ES_READONLY);
        EXPECT_FALSE(IsWindowEnabled(Item(IdBrowse)));
        EXPECT_EQ(GetFocus(), Button(IdNext));
        Click(IdNext);  // the folder is missing: the question, answered No
        EXPECT_EQ(g_wizard.wizardResult, ResultNone) << "the page stays";
        EXPECT_EQ(Questions(), Texts({"create the folder?"}));
        EXPECT_FALSE(enginetest::Exists(directory));
      },
      Leave(),
      Leave(),
  });
}

TEST_F(DirectoryPageTest, AnEmptyDirectoryPutsTheFocusInTheBox) {
  package_->SetInstallDirectory("");
  StartPage(SettingsFlags::DirectoryEditable);
  Run({
      [&](int) { EXPECT_EQ(GetFocus(), Item(IdDirectoryEdit)); },
      Leave(),
      Leave(),
  });
}

// Next on a typed folder: the question about a missing folder, and what the answer leads to.
struct NextCase {
  const char* label;
  const char* typed;  // below the test's folder; "blocker" is a file there
  std::vector<int> answers;
  bool moves;         // to the next page
  Texts questions;
  bool created;
};

class DirectoryNextTest : public DirectoryPageTest, public testing::WithParamInterface<NextCase> {};

TEST_P(DirectoryNextTest, ChecksTheTypedFolder) {
  const NextCase& c = GetParam();
  StartPage(SettingsFlags::DirectoryEditable);
  enginetest::WriteFileBytes(package_->Path("blocker"), enginetest::TextBytes("a file"));
  package_->answers = std::deque<int>(c.answers.begin(), c.answers.end());
  std::string typed = package_->Path(c.typed);
  Run({
      [&](int kind) {
        ASSERT_EQ(kind, PageDirectory);
        SetWindowTextA(Item(IdDirectoryEdit), typed.c_str());
        Click(IdNext);
        EXPECT_EQ(g_wizard.wizardResult, c.moves ? ResultNext : ResultNone) << c.label;
        EXPECT_EQ(Questions(), c.questions) << c.label;
        EXPECT_EQ(enginetest::Exists(typed), c.created) << c.label;
        EXPECT_EQ(g_engine.directoryAccepted, c.moves) << c.label;
        if (c.moves) {
          EXPECT_EQ(std::string(g_run.installDirectory), typed + "\\") << c.label;
        }
        // The page's texts are back after "Checking...".
        EXPECT_EQ(ItemText(IdText1), "Body 1") << c.label;
      },
      [&](int kind) {
        EXPECT_EQ(kind, c.moves ? PageConfirmation : PageDirectory) << c.label;
        g_wizard.wizardResult = ResultCancel;
      },
      Leave(),
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryNextTest,
    testing::Values(NextCase{"created after the question", "typed\\new folder", {AnswerYes}, true,
                             {"create the folder?"}, true},
                    NextCase{"declined: the page stays without a message", "declined", {AnswerNo}, false,
                             {"create the folder?"}, false},
                    NextCase{"under a file: the message, and the page stays", "blocker\\sub", {AnswerYes, AnswerOk},
                             false, {"create the folder?", "Invalid directory."}, false}));

// The figures: whole megabytes, a started one counting in full.
TEST(DiskSpaceFigures, WholeMegabytes) {
  struct Available {
    int32_t freeKiB;
    uint32_t megabytes;
  } available[] = {
      {-1, 0},  {0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {0x7FFFFFFF, 2097152},
      {-2, 4194304},  // 4 TiB or more: shown as 4 TiB
  };
  for (const Available& a : available) EXPECT_EQ(AvailableMegabytes(a.freeKiB), a.megabytes) << a.freeKiB;
  struct Needed {
    uint64_t bytes;
    uint32_t megabytes;
  } needed[] = {
      {0, 0},
      {1, 1},
      {1u << 20, 1},
      {(1u << 20) + 1, 2},
      {0xFFFFFFFFull, 4096},
      {5ull << 30, 5120},  // beyond 32 bits: the sum does not wrap
  };
  for (const Needed& n : needed) EXPECT_EQ(NeededMegabytes(n.bytes), n.megabytes) << n.bytes;
}

}  // namespace
