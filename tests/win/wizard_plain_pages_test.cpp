// The welcome, information, licence, confirmation and closing pages with real windows: their
// texts as the text table holds them, the buttons each allows, the licence choice that holds Next
// back, the read-only question of the confirmation page, and the closing page's one button and
// message.
#include <gtest/gtest.h>

#include "common/text.h"
#include "tests/win/wizard_page_manager_support.h"
#include "wizard/closing_message.h"

using namespace wizardtest;

namespace {

typedef std::vector<int> Kinds;
typedef std::vector<std::string> Texts;

// The page texts 1000 to 1003; the licence page's last two are its radio pair.
std::vector<ControlTemplate> MoreTexts() {
  // BuildLayout puts IdText0 at 10 to 60, so these three are stacked below it from 70 on.
  return {BodyControl(ControlStatic, IdText1, 0, 10, 70, 300, 90),
          BodyControl(ControlStatic, IdText2, 0, 10, 100, 300, 120),
          BodyControl(ControlStatic, IdText3, 0, 10, 130, 300, 150)};
}
std::vector<ControlTemplate> LicenceControls() {
  // WS_GROUP on the first radio button opens the group and the second joins it by following
  // without that style. Together with BS_AUTORADIOBUTTON this makes Windows clear one button when
  // the other is checked.
  return {BodyControl(ControlStatic, IdText1, 0, 10, 70, 300, 90),
          BodyControl(ControlRadioButton, IdLicenceAgree, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 100, 300, 120),
          BodyControl(ControlRadioButton, IdLicenceDisagree, BS_AUTORADIOBUTTON, 10, 130, 300, 150)};
}
// No page here has a header or a side pane. The closing page is not listed because BuildLayout
// takes its template from ClosingPageTemplate().
const std::vector<PageShape> PlainPages = {
    {PageWelcome, 0, 0, false, MoreTexts()},
    {PageInformation, 0, 0, false, MoreTexts()},
    {PageLicence, 0, 0, false, LicenceControls()},
    {PageConfirmation, 0, 0, false, MoreTexts()},
};
const std::vector<int> PlainSequence = {PageWelcome, PageInformation, PageLicence, PageConfirmation, PageClosing};

class PlainPagesTest : public WizardFixture {
 protected:
  // The base SetUp comes first because it creates package_. The texts must be in place before a
  // test calls Start, which builds the package.
  void SetUp() override {
    WizardFixture::SetUp();
    for (int kind : {PageWelcome, PageInformation, PageLicence, PageConfirmation}) {
      // Indices 0 to 2 (title, subtitle, body text) were set by the base. These three go on from
      // there: on the welcome page, for example, index 5 appears in IdText3.
      for (int index = 3; index <= 5; index++)
        package_->SetText(kind, index, "Text " + std::to_string(kind) + "." + std::to_string(index));
    }
    // These replace texts of the loop above, so they have to come after it. On the information
    // page index 3 is the caption of Next, not a text on the page.
    package_->SetText(PageInformation, 3, "&Read on");
    package_->SetText(PageLicence, 4, "I &agree");
    package_->SetText(PageLicence, 5, "I do &not agree");
    // The install directory takes the place of %s without its closing backslash, except for a
    // drive root: "C:\Program Files\Demo\" loses it and "D:\" keeps it.
    package_->SetText(PageConfirmation, 3, "Ready to install into %s.");
    package_->SetText(SectionButtons, 3, "&Start");
  }

  void SetInstallDirectory(const char* path) { CopyText(g_run.installDirectory, PathCapacity, path); }
  HWND PageItem(int id) { return GetDlgItem(Page(), id); }
  bool Checked(int id) { return IsDlgButtonChecked(Page(), id) == BST_CHECKED; }
  bool Enabled(int id) { return IsWindowEnabled(Button(id)) != FALSE; }
  // The low four bits of a button's style hold its type. They are masked out because window styles
  // such as WS_TABSTOP share the same value.
  bool Default(int id) { return (GetWindowLongA(Button(id), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON; }
};

TEST_F(PlainPagesTest, EveryPageShowsItsTextsAndButtons) {
  Start(PlainSequence, PlainPages);
  SetInstallDirectory("C:\\Program Files\\Demo\\");
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, PageWelcome);
        EXPECT_EQ(TextOf(PageItem(IdText0)), "Text 0");
        EXPECT_EQ(TextOf(PageItem(IdText3)), "Text 0.5");
        EXPECT_FALSE(Enabled(IdBack)) << "the first page has no Back";
        EXPECT_TRUE(Enabled(IdNext));
        EXPECT_TRUE(Enabled(IdCancel));
        EXPECT_EQ(GetFocus(), Button(IdNext));
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageInformation);
        EXPECT_EQ(TextOf(PageItem(IdText0)), "Text 1");
        EXPECT_EQ(TextOf(PageItem(IdText2)), "Text 1.4");
        EXPECT_EQ(TextOf(Button(IdNext)), "&Read on") << "the page's own Next caption";
        EXPECT_TRUE(Enabled(IdBack));
        EXPECT_EQ(GetFocus(), Button(IdNext));
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageLicence);
        EXPECT_EQ(TextOf(Button(IdNext)), "&Next >") << "the usual caption again";
        EXPECT_EQ(TextOf(PageItem(IdLicenceAgree)), "I &agree");
        EXPECT_EQ(TextOf(PageItem(IdLicenceDisagree)), "I do &not agree");
        // BM_CLICK on a disabled button does nothing, so the next step runs on the same window.
        // That is why six steps give five entries in shown_.
        Click(IdNext);  // refused: Next is disabled
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageLicence);
        // The click is sent, so the page has already reacted and opened Next when the following
        // line presses it.
        SendMessageA(PageItem(IdLicenceAgree), BM_CLICK, 0, 0);
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageConfirmation);
        EXPECT_EQ(TextOf(PageItem(IdText0)), "Text 4");
        EXPECT_EQ(TextOf(PageItem(IdText1)), "Ready to install into C:\\Program Files\\Demo.");
        EXPECT_EQ(TextOf(PageItem(IdText2)), "Text 4.4");
        EXPECT_EQ(TextOf(Button(IdNext)), "&Start");
        EXPECT_EQ(GetFocus(), Button(IdNext));
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        Click(IdCancel);
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 2, 4, 10}));
  EXPECT_TRUE(Questions().empty()) << "the closing page's Cancel does not ask";
  EXPECT_FALSE(g_wizard.userCancelled);
  EXPECT_EQ(g_wizard.currentPageKind, -1);
}

TEST_F(PlainPagesTest, LicenceOpensNextOnlyWhileAgreedAndStartsRefusedOnEveryVisit) {
  Start(PlainSequence, PlainPages);
  Run({
      [&](int kind) { Click(IdNext); },
      [&](int kind) { Click(IdNext); },
      [&](int kind) {
        EXPECT_EQ(kind, PageLicence);
        EXPECT_TRUE(Checked(IdLicenceDisagree));
        EXPECT_FALSE(Checked(IdLicenceAgree));
        EXPECT_FALSE(Enabled(IdNext));
        EXPECT_TRUE(Enabled(IdBack));
        EXPECT_EQ(GetFocus(), Button(IdCancel)) << "Enter must not agree for the user";
        EXPECT_TRUE(Default(IdCancel));
        SendMessageA(PageItem(IdLicenceAgree), BM_CLICK, 0, 0);
        EXPECT_TRUE(Enabled(IdNext));
        SendMessageA(PageItem(IdLicenceDisagree), BM_CLICK, 0, 0);
        EXPECT_FALSE(Enabled(IdNext)) << "refusing again closes Next";
        // Next arriving anyway, at the frame or the bar, does not pass the page.
        PostMessageA(Frame(), WM_COMMAND, IdNext, 0);
        // This message is handled before the result is checked on the next line. The one posted to
        // the frame is handled after the step ends, and the following step covers it.
        SendMessageA(Bar(), WM_COMMAND, IdNext, 0);
        EXPECT_EQ(g_wizard.wizardResult, ResultNone);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageLicence) << "still the licence";
        // The page is left with the choice on "agree", so the later visit can show that the choice
        // is not carried over.
        SendMessageA(PageItem(IdLicenceAgree), BM_CLICK, 0, 0);
        Click(IdBack);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageInformation);
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageLicence);
        EXPECT_TRUE(Checked(IdLicenceDisagree)) << "a new visit starts refused";
        EXPECT_FALSE(Enabled(IdNext));
        Click(IdCancel);  // the question answered Yes by default
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        Click(IdCancel);
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 2, 1, 2, 10}));
  EXPECT_EQ(Questions(), Texts({"Leave?", "Left."}));
  EXPECT_TRUE(g_wizard.userCancelled);
}

TEST_F(PlainPagesTest, ReadOnlyQuestionKeepsTheConfirmationPageOnNo) {
  // Message 7 is the question about read-only files. It is set in this test alone, and the next
  // test relies on its absence.
  package_->SetText(SectionMessages, 7, "Overwrite read-only files?");
  Start({PageConfirmation, PageClosing}, PlainPages);
  SetInstallDirectory("D:\\");
  package_->answers = {AnswerNo, AnswerYes};
  Run({
      [&](int kind) {
        EXPECT_EQ(TextOf(PageItem(IdText1)), "Ready to install into D:\\.") << "a drive root keeps its backslash";
        // The script sets the flag itself, since no entries are given and no run looks for files.
        // It is set after the page is up and read when Next is clicked.
        g_engine.readOnlyFound = true;
        Click(IdNext);  // No: the page stays
        EXPECT_EQ(g_wizard.wizardResult, ResultNone);
        EXPECT_EQ(Questions(), Texts({"Overwrite read-only files?"}));
        // The question comes again on the second click: the No is not remembered, and neither is
        // it taken as a Cancel.
        Click(IdNext);  // Yes
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        Click(IdCancel);
      },
  });
  EXPECT_EQ(shown_, Kinds({4, 10}));
  EXPECT_EQ(Questions().size(), 2u);
}

TEST_F(PlainPagesTest, NoReadOnlyFileOrNoQuestionTextAsksNothing) {
  Start({PageConfirmation, PageConfirmation, PageClosing}, PlainPages);
  Run({
      [&](int kind) { Click(IdNext); },  // nothing read-only found
      [&](int kind) {
        g_engine.readOnlyFound = true;  // found, but the package has no question for it
        Click(IdNext);
      },
      [&](int kind) { Click(IdCancel); },
  });
  // Kind 4 stands twice because Tick tells pages apart by their window, not by their kind, so two
  // confirmation pages in a row count as two.
  EXPECT_EQ(shown_, Kinds({4, 4, 10}));
  EXPECT_TRUE(Questions().empty());
}

TEST_F(PlainPagesTest, ClosingPageShowsItsMessageAndOnlyCancelAsTheDefault) {
  // The second closing entry is a trap: if Next on the closing page moved to the next entry
  // instead of ending the wizard, a second 10 would turn up in shown_.
  Start({PageWelcome, PageClosing, PageClosing}, PlainPages);
  Run({
      [&](int kind) { Click(IdCancel); },  // Yes by default: the closing page
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        char message[ClosingMessageCapacity];
        // The expected text comes from the same function that supplies the message, so the test
        // does not depend on its wording.
        GetClosingMessage(message);
        EXPECT_EQ(TextOf(PageItem(IdClosingMessage)), message);
        // Back and Next are hidden here, not just disabled. The command posted at the end still
        // ends the wizard, so it does not depend on a visible Next button.
        EXPECT_FALSE(IsWindowVisible(Button(IdBack)));
        EXPECT_FALSE(IsWindowVisible(Button(IdNext)));
        EXPECT_TRUE(IsWindowVisible(Button(IdCancel)));
        EXPECT_TRUE(Default(IdCancel));
        EXPECT_FALSE(Default(IdNext));
        EXPECT_EQ(GetFocus(), Button(IdCancel));
        // A Next from elsewhere (the frame, as Enter gives it) ends the wizard as well.
        PostMessageA(Frame(), WM_COMMAND, IdNext, 0);
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 10}));
  EXPECT_EQ(g_wizard.currentPageKind, -1) << "the wizard ended on the first closing page";
  EXPECT_EQ(Questions(), Texts({"Leave?", "Left."}));
}

}  // namespace
