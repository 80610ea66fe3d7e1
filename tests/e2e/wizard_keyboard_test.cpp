// The demo's wizard driven by real key input under Xvfb: the focus each page starts with, Tab and
// Shift+Tab through the controls, Enter pressing the default button (Cancel on the licence page),
// Escape as Cancel, Alt+N, Alt+B and the radio pair's Alt+letters and arrows on the licence page,
// and the closing page's one button. And the licence refused: Next stays disabled, Cancel then Yes
// leaves with 0 (1602 with /E) and nothing installed. Screenshots of the pages go to the test
// artefacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"

using namespace e2e;

namespace {

const char* const DemoFolder = "C:\\Program Files\\Tovik Demo";

std::string ClosingMessage() {
  std::ifstream file(TOVIK_SOURCE_DIR "/wizard/closing_message.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string message = text.str();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// The demo's wizard in a display session of its own, its frame and bar buttons found. Begin's
// failures are fatal to the test (ASSERT_NO_FATAL_FAILURE): without the demo's texts what follows
// would read past them.
class WizardKeys : public ::testing::Test {
 protected:
  void Begin(const std::string& folder, const std::string& arguments) {
    ASSERT_TRUE(session_.ok()) << session_.error();
    ASSERT_TRUE(ui_.ok());
    ASSERT_TRUE(BuildDemoPackage(&demo_));
    std::filesystem::remove_all(ToUnixPath(DemoFolder));
    std::string dir = FreshFolder(folder);
    ASSERT_TRUE(WriteSetupFile(dir + "\\setup.exe", demo_.built.package));
    run_.reset(new BackgroundRun(dir + "\\setup.exe", arguments, dir));
    frame_ = ui_.WaitForWindow("#32770", Texts(7, 0));
    ASSERT_NE(frame_, 0u) << "no wizard frame";
    ASSERT_TRUE(PollUntil([&] { return PageMark(ui_, frame_) != 0; }));
    next_ = ui_.FindChild(frame_, IdNext);
    back_ = ui_.FindChild(frame_, IdBack);
    cancel_ = ui_.FindChild(frame_, IdCancel);
    ASSERT_TRUE(next_ && back_ && cancel_);
    ASSERT_TRUE(ui_.Activate(frame_));
  }

  const std::string& Texts(int section, int index) { return demo_.texts.sections[section][index]; }
  Window Page(int id) { return ui_.FindChild(frame_, id); }
  void Shot(const std::string& name) { EXPECT_TRUE(ui_.Screenshot(ArtefactPath("wizard_keys_" + name + ".png"), frame_)); }
  // Real key input to the wizard, which is in front.
  std::string KeyToNextPage(const std::string& key) {
    return NextPage(ui_, frame_, [&] { EXPECT_TRUE(ui_.Key(key)) << key; });
  }
  // Answers the question the wizard asks with button ("Yes", "No"); gives its text.
  std::string Answer(const std::string& button) { return AnswerOwnedBox(ui_, frame_, button); }
  long Finish() {
    RunResult result = run_->Wait(60);
    EXPECT_TRUE(result.finished) << result.output;
    return result.exitCode;
  }

  DisplaySession session_;
  UiDriver ui_;
  DemoPackage demo_;
  std::unique_ptr<BackgroundRun> run_;
  Window frame_ = 0, next_ = 0, back_ = 0, cancel_ = 0;
};

TEST_F(WizardKeys, FocusTabEnterEscapeAndAccelerators) {
  ASSERT_NO_FATAL_FAILURE(Begin("wizard_keys", ""));
  // Welcome: the focus on Next; Tab goes round the enabled buttons (Back is disabled).
  EXPECT_EQ(PageName(ui_, frame_), Texts(0, 2));
  for (int k = 0; k < 4; k++) EXPECT_EQ(ui_.Text(Page(IdText0 + k)), Texts(0, k + 2)) << "welcome text " << k;
  EXPECT_FALSE(ui_.Enabled(back_));
  EXPECT_TRUE(ui_.WaitForFocus(next_));
  Shot("1_welcome");
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(cancel_)) << "Tab: Next, then Cancel";
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(next_)) << "Tab wraps round past the disabled Back";
  ASSERT_TRUE(ui_.Key("shift+tab"));
  EXPECT_TRUE(ui_.WaitForFocus(cancel_)) << "Shift+Tab goes the other way";
  ASSERT_TRUE(ui_.Key("alt+n"));  // Alt+N presses Next wherever the focus is
  ASSERT_TRUE(PollUntil([&] { return PageName(ui_, frame_) == Texts(2, 0); })) << "Alt+N: the licence page";

  // Licence: refused at first, the focus on Cancel, so Enter asks to leave; No stays.
  Window agree = Page(IdLicenceAgree), disagree = Page(IdLicenceDisagree);
  EXPECT_EQ(ui_.Checked(disagree), 1);
  EXPECT_EQ(ui_.Checked(agree), 0);
  EXPECT_FALSE(ui_.Enabled(next_));
  EXPECT_TRUE(ui_.WaitForFocus(cancel_));
  Shot("2_licence");
  ASSERT_TRUE(ui_.Key("enter"));
  EXPECT_EQ(Answer("No"), Texts(7, 14)) << "Enter pressed Cancel";
  ASSERT_TRUE(ui_.Key("alt+n"));  // Next is disabled: nothing happens
  // Tab from Cancel, the last button: the licence text, then the selected choice of the pair.
  ASSERT_TRUE(ui_.Activate(frame_));
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(Page(IdText0))) << "the licence text takes the focus to scroll";
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(disagree)) << "Tab enters the pair at its selected choice";
  // The arrows move within the pair, and the choice follows the focus.
  ASSERT_TRUE(ui_.Key("up"));
  EXPECT_TRUE(ui_.WaitFor({"checked", UiDriver::Handle(agree)}, "1"));
  EXPECT_TRUE(ui_.WaitForEnabled(next_, true)) << "agreeing opens Next";
  ASSERT_TRUE(ui_.Key("down"));
  EXPECT_TRUE(ui_.WaitFor({"checked", UiDriver::Handle(disagree)}, "1"));
  EXPECT_TRUE(ui_.WaitForEnabled(next_, false)) << "refusing closes it again";
  ASSERT_TRUE(ui_.Key("alt+a"));  // the agree choice's own accelerator
  EXPECT_TRUE(ui_.WaitFor({"checked", UiDriver::Handle(agree)}, "1"));
  EXPECT_TRUE(ui_.WaitForEnabled(next_, true));
  // On round: past the pair to Back and the now open Next.
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(back_));
  ASSERT_TRUE(ui_.Key("tab"));
  EXPECT_TRUE(ui_.WaitForFocus(next_));
  EXPECT_EQ(KeyToNextPage("alt+n"), Texts(3, 0)) << "Alt+N: the directory page";

  // Alt+B goes back, and the licence starts refused again.
  EXPECT_EQ(KeyToNextPage("alt+b"), Texts(2, 0));
  EXPECT_EQ(ui_.Checked(Page(IdLicenceDisagree)), 1);
  EXPECT_FALSE(ui_.Enabled(next_));

  // Escape is Cancel: Yes leads to the closing page.
  EXPECT_TRUE(ui_.WaitForFocus(cancel_));
  ASSERT_TRUE(ui_.Key("escape"));
  EXPECT_EQ(Answer("Yes"), Texts(7, 14));
  if (!Texts(7, 15).empty()) EXPECT_EQ(Answer("OK"), Texts(7, 15));  // the information after it
  ASSERT_TRUE(PollUntil([&] { return PageName(ui_, frame_) == "closing"; }));

  // Closing: only Cancel, focused and the default; its message; Enter ends the run.
  EXPECT_EQ(ui_.Text(Page(IdClosingMessage)), ClosingMessage());
  EXPECT_FALSE(ui_.Visible(next_));
  EXPECT_FALSE(ui_.Visible(back_));
  EXPECT_TRUE(ui_.Visible(cancel_));
  EXPECT_TRUE(ui_.WaitForFocus(cancel_));
  EXPECT_EQ(ui_.Style(cancel_) & 0xF, 1u) << "Cancel is the default button";
  Shot("3_closing");
  ASSERT_TRUE(ui_.Key("enter"));
  EXPECT_EQ(Finish(), 0) << "a wizard left before the installation ends with 0";
  EXPECT_FALSE(std::filesystem::exists(ToUnixPath(DemoFolder))) << "nothing installed";
}

TEST_F(WizardKeys, RefusedLicenceLeavesWith1602AndInstallsNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin("wizard_licence_refused", "/E"));
  EXPECT_EQ(NextPage(ui_, frame_, [&] { ui_.Click(next_); }), Texts(2, 0));
  // Next stays disabled, whatever presses it, until the agree choice is taken.
  EXPECT_FALSE(ui_.Enabled(next_));
  ui_.Click(next_);
  ASSERT_TRUE(ui_.Key("alt+n"));
  ASSERT_TRUE(ui_.Key("enter"));
  EXPECT_EQ(Answer("No"), Texts(7, 14)) << "Enter on the licence page is Cancel";
  EXPECT_EQ(PageName(ui_, frame_), Texts(2, 0)) << "still the licence page";
  ASSERT_TRUE(ui_.MouseClick(cancel_));
  EXPECT_EQ(Answer("Yes"), Texts(7, 14));
  if (!Texts(7, 15).empty()) EXPECT_EQ(Answer("OK"), Texts(7, 15));
  ASSERT_TRUE(PollUntil([&] { return PageName(ui_, frame_) == "closing"; }));
  ASSERT_TRUE(ui_.MouseClick(cancel_));
  EXPECT_EQ(Finish(), 1602);
  EXPECT_FALSE(std::filesystem::exists(ToUnixPath(DemoFolder))) << "nothing installed";
}

}  // namespace
