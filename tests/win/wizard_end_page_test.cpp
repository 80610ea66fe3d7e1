// The end page with real windows: the failure text with its reason, the offers of a successful
// run (a document opened by the view button, a program after the wizard only while its box is
// ticked), the check box in the view button's place, and the restart that withdraws the program.
#include <gtest/gtest.h>

#include "run/run_flow.h"
#include "tests/win/shell_test_support.h"
#include "tests/win/wizard_page_manager_support.h"

using namespace wizardtest;

namespace {

// The page's first text (1000) comes with the fixture.
const RECT Text0Place = {10, 10, 300, 60}, Text2Place = {10, 100, 300, 130};

class EndPageTest : public WizardFixture {
 protected:
  // The end page first, then the closing page. offer: text (6, 3).
  void StartPage(uint16_t settingsFlags, const std::string& offer,
                 const std::vector<enginetest::EntryFields>& entries = {}) {
    package_->SetText(PageEnd, 3, offer);
    package_->SetText(PageEnd, 4, "Run it now:");
    package_->SetText(PageEnd, 5, "Failed: %s");
    package_->SetText(PageEnd, 6, "&View");
    package_->SetText(PageEnd, 7, "&Run the program");
    package_->SetText(PageEnd, 9, restartText_);
    package_->SetText(SectionMessages, 15, "Not complete.");
    package_->SetText(SectionMessages, 16, "Cannot open: %s");
    package_->SetText(SectionMessages, 22, "Access denied.");
    package_->SetText(SectionMessages, 31, "The data is damaged.");
    package_->SetSettingsFlags(settingsFlags);
    std::vector<ControlTemplate> body = {
        BodyControl(ControlStatic, IdText1, 0, 10, 65, 300, 95),
        BodyControl(ControlStatic, IdText2, 0, Text2Place.left, Text2Place.top, Text2Place.right, Text2Place.bottom),
        BodyControl(ControlPushButton, IdViewButton, WS_TABSTOP, 10, 135, 150, 155),
        BodyControl(ControlCheckBox, IdRunCheckBox, WS_TABSTOP | BS_AUTOCHECKBOX, 20, 160, 300, 180),
        BodyControl(ControlStatic, IdText3, 0, 10, 185, 300, 210),
    };
    Start({PageEnd, PageClosing}, {{PageEnd, 0, 0, false, body}}, entries);
  }
  HWND Item(int id) { return GetDlgItem(Page(), id); }
  std::string ItemText(int id) { return TextOf(Item(id)); }
  RECT PlaceInPage(int id) {
    RECT rect;
    GetWindowRect(Item(id), &rect);
    MapWindowPoints(NULL, Page(), (POINT*)&rect, 2);
    return rect;
  }
  // Next on the end page leads to the closing page, whose Next ends the wizard.
  std::vector<Step> ThenLeave(Step onEndPage) {
    return {onEndPage,
            [&](int kind) {
              EXPECT_EQ(kind, PageEnd);
              Click(IdNext);
            },
            [&](int kind) {
              EXPECT_EQ(kind, PageClosing);
              Click(IdNext);
            }};
  }
  std::string restartText_;
};

struct FailureCase {
  const char* label;
  RunResult code;
  const char* errorFile;
  uint32_t streamError;
  bool cannotReplace;  // an entry was left that could be neither replaced nor scheduled
  const char* shown;
  int finalCode;
};

class EndPageFailureTest : public EndPageTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(EndPageFailureTest, ShowsTheReasonAloneInTheFirstText) {
  const FailureCase& c = GetParam();
  restartText_ = "restart, please";
  enginetest::EntryFields entry{"file.bin", enginetest::TextBytes("x")};
  entry.status = c.cannotReplace ? FileStatus::CannotReplace : FileStatus::Installed;
  StartPage(SettingsFlags::ShowViewButton | SettingsFlags::ShowRunCheckBox, "Offer", {entry});
  g_engine.runResultCode = c.code;
  lstrcpynA(g_run.errorFileName, c.errorFile, PathCapacity);
  g_stream.lastStreamErrorCode = c.streamError;
  Run(ThenLeave([&](int kind) {
    ASSERT_EQ(kind, PageEnd);
    EXPECT_EQ(ItemText(IdText0), c.shown) << c.label;
    EXPECT_EQ(g_engine.runResultCode, c.finalCode) << c.label;
    RECT text = PlaceInPage(IdText0);
    EXPECT_EQ(text.top, Text0Place.top);
    EXPECT_EQ(text.bottom, Text2Place.bottom) << "stretched down to the third text";
    EXPECT_EQ(text.right, Text0Place.right);
    for (int id : {IdText1, IdText2, IdViewButton, IdRunCheckBox})
      EXPECT_FALSE(IsWindowVisible(Item(id))) << c.label << " " << id;
    EXPECT_EQ(g_engine.restartNeeded, NoRestart) << "a failed run offers no restart";
    EXPECT_TRUE(g_wizard.userCancelled);
    EXPECT_FALSE(IsWindowEnabled(Button(IdBack)));
    EXPECT_EQ(GetFocus(), Button(IdNext));
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndPageFailureTest,
    testing::Values(
        FailureCase{"damaged data: the file, the message and the stream's code", RunInvalidData,
                    "C:\\App\\file.bin", 0x0203, false,
                    "Failed: C:\\App\\file.bin: The data is damaged. (error 0203)", 31},
        FailureCase{"damaged data without a file or a code", RunInvalidData, "", 0, false,
                    "Failed: The data is damaged.", 31},
        FailureCase{"cancelled at the disk prompt: the message alone", RunCancelled, "C:\\App\\file.bin",
                    0x0203, false, "Not complete.", 15},
        FailureCase{"another code with its file, no stream code", RunCannotOpenPackage, "C:\\setup.exe", 0x0203,
                    false, "Failed: Cannot open: C:\\setup.exe", 16},
        FailureCase{"a file that could not be replaced fails the run", RunSucceeded, "", 0, true,
                    "Failed: Access denied.", 22}));

TEST_F(EndPageTest, TheViewButtonOpensTheDocumentAndTheCheckBoxFollowsTheLaunchSwitch) {
  std::string app = package_->Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  std::string report = app + "\\opened.txt";
  std::string probe = app + "\\probe.exe";
  ASSERT_TRUE(CopyFileA(FixturePath("shell_probe.exe").c_str(), probe.c_str(), FALSE));
  RegisterDocumentType(".tvk", probe, report);
  WriteTextFile(app + "\\readme.tvk", "text");
  enginetest::EntryFields document{"readme.tvk", enginetest::TextBytes("text")};
  document.status = FileStatus::Installed;
  document.flags |= OnRequest | FileFlags::OpenAsDocument;
  StartPage(SettingsFlags::ShowViewButton | SettingsFlags::ShowRunCheckBox, "Offer", {document});
  Run(ThenLeave([&](int kind) {
    ASSERT_EQ(kind, PageEnd);
    EXPECT_EQ(ItemText(IdText0), "Text 6");
    EXPECT_TRUE(IsWindowVisible(Item(IdViewButton)));
    EXPECT_EQ(ItemText(IdViewButton), "&View");
    EXPECT_TRUE(IsWindowVisible(Item(IdRunCheckBox)));
    EXPECT_EQ(ItemText(IdRunCheckBox), "&Run the program");
    EXPECT_EQ(IsDlgButtonChecked(Page(), IdRunCheckBox), BST_CHECKED) << "the launch switch is on";
    EXPECT_EQ(PlaceInPage(IdRunCheckBox).top, 160) << "it stays where it is";
    EXPECT_EQ(GetFocus(), Button(IdNext));
    EXPECT_FALSE(Exists(report)) << "documents open on request only";
    SendMessageA(Item(IdViewButton), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitForFile(report));
    EXPECT_EQ(g_wizard.wizardResult, ResultNone) << "the view button keeps the page";
    SendMessageA(Item(IdRunCheckBox), BM_CLICK, 0, 0);
    EXPECT_FALSE(g_run.launchSwitch);
    SendMessageA(Item(IdRunCheckBox), BM_CLICK, 0, 0);
    EXPECT_TRUE(g_run.launchSwitch);
  }));
  EXPECT_EQ(g_engine.runResultCode, 0);
  EXPECT_FALSE(g_wizard.userCancelled);
  UnregisterDocumentType(".tvk");
}

// The program of the check box starts after the wizard, and only while the box is ticked.
class EndPageLaunchTest : public EndPageTest, public testing::WithParamInterface<bool> {};

TEST_P(EndPageLaunchTest, TheProgramRunsAfterTheWizardOnlyWhenTicked) {
  bool ticked = GetParam();
  std::string app = package_->Path("app");
  CreateDirectoryA(app.c_str(), NULL);
  std::string report = app + "\\launched.txt";
  ASSERT_TRUE(CopyFileA(FixturePath("shell_probe.exe").c_str(), (app + "\\probe.exe").c_str(), FALSE));
  enginetest::EntryFields program{"probe.exe", enginetest::TextBytes("program")};
  program.status = FileStatus::Installed;
  program.flags |= OnRequest | FileFlags::WaitForExit;
  program.runArguments = "\"#InstallDir#\\launched.txt\" 0";
  StartPage(SettingsFlags::ShowRunCheckBox, "Offer", {program});
  Run(ThenLeave([&](int) {
        if (!ticked) SendMessageA(Item(IdRunCheckBox), BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(Page(), IdRunCheckBox) == BST_CHECKED, ticked);
        EXPECT_FALSE(Exists(report)) << "not while the wizard is there";
      }),
      [] {
        RunWizard();
        EndNormalRun(SW_SHOWNORMAL);
      });
  EXPECT_EQ(Exists(report), ticked);
}

INSTANTIATE_TEST_SUITE_P(Ticked, EndPageLaunchTest, testing::Bool());

TEST_F(EndPageTest, WithoutAViewButtonOrOfferTheCheckBoxTakesTheButtonsPlace) {
  StartPage(SettingsFlags::ShowRunCheckBox, "");
  Run(ThenLeave([&](int) {
    EXPECT_FALSE(IsWindowVisible(Item(IdViewButton)));
    ASSERT_TRUE(IsWindowVisible(Item(IdRunCheckBox)));
    RECT box = PlaceInPage(IdRunCheckBox), view = PlaceInPage(IdViewButton);
    EXPECT_EQ(box.top, view.top);
    EXPECT_EQ(box.left, 20) << "its left edge and size stay";
    EXPECT_EQ(box.right - box.left, 280);
    EXPECT_EQ(box.bottom - box.top, 20);
    EXPECT_EQ(ItemText(IdText1), "Run it now:");
    EXPECT_EQ(ItemText(IdText2), "");
  }));
}

TEST_F(EndPageTest, ARestartTextAsksForARestartAndWithdrawsTheProgramOnly) {
  restartText_ = "restart, please";
  StartPage(SettingsFlags::ShowRunCheckBox | SettingsFlags::ShowViewButton, "Offer");
  Run(ThenLeave([&](int) {
    EXPECT_EQ(g_engine.restartNeeded, RestartNeeded);
    EXPECT_FALSE(IsWindowVisible(Item(IdRunCheckBox)));
    EXPECT_TRUE(IsWindowVisible(Item(IdViewButton))) << "the document stays on offer";
  }));
}

}  // namespace
