// The page manager with real windows: walking the sequence with the buttons, the frame's
// commands and keys, Cancel and its question, preview mode, the panes, the window titles, and a
// run driven by the page loop.
#include <gtest/gtest.h>

#include "tests/win/wizard_page_manager_support.h"
#include "wizard/link_registry.h"
#include "wizard/page_base.h"
#include "wizard/panes.h"

using namespace wizardtest;

namespace {

// EXPECT_EQ is a macro and would split a bare braced list at its commas, so expected lists are
// written as Kinds({0, 1}): the parentheses keep the list one macro argument.
typedef std::vector<int> Kinds;
typedef std::vector<std::string> Texts;

// Pages whose Next is always open (the licence page holds it back until its choice is made).
const std::vector<PageShape> ThreePages = {{0}, {1}, {4}};

// Seven steps act on six page windows. The first two share one window, because Back is refused
// there; after that each click ends its page and the next step meets a new window. Tick notes a
// kind when the window handle changes, so returning to kind 0 by Back adds a second 0 to shown_.
TEST_F(WizardFixture, NextAndBackWalkTheSequence) {
  Start({0, 1, 4, 10}, ThreePages);
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, 0);
        EXPECT_FALSE(IsWindowEnabled(Button(IdBack))) << "the first page has no Back";
        EXPECT_TRUE(IsWindowEnabled(Button(IdNext)));
        EXPECT_EQ(TextOf(Button(IdNext)), "&Next >");
        // Back arriving anyway, from the bar and from the frame, changes nothing.
        SendMessageA(Bar(), WM_COMMAND, IdBack, 0);
        // The Back sent above is finished when SendMessage returns, so the result check below
        // covers that one. This posted one waits for the message loop. Windows gives out timer
        // ticks only when no posted message waits, so the next step runs after it and shows that
        // the page stayed.
        PostMessageA(Frame(), WM_COMMAND, IdBack, 0);
        EXPECT_EQ(g_wizard.wizardResult, ResultNone);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 0) << "still the first page";
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 1);
        EXPECT_TRUE(IsWindowEnabled(Button(IdBack)));
        EXPECT_EQ(TextOf(GetDlgItem(Page(), IdText0)), "Text 1");
        Click(IdBack);
      },
      [&](int kind) { Click(IdNext); },
      [&](int kind) { Click(IdNext); },
      [&](int kind) { Click(IdNext); },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        Click(IdNext);  // past the closing page: the end of the sequence
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 0, 1, 4, 10}));
  // The kind is -1 once the sequence has been left, which tells an ended wizard from one that
  // still holds a page.
  EXPECT_EQ(g_wizard.currentPageKind, -1);
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(g_wizard.userCancelled);
}

TEST_F(WizardFixture, CancelAsksAndOnYesMovesToTheClosingPage) {
  Start({0, 1, 4, 10}, ThreePages);
  // One answer is taken per question, in order: No and Yes for the two "Leave?", then Ok for the
  // "Left." message that follows the Yes.
  package_->answers = {AnswerNo, AnswerYes, AnswerOk};
  Run({
      [&](int kind) {
        // BM_CLICK is sent, not posted, so the question is asked and answered before Click
        // returns. That lets one step press Cancel twice and look at the state in between.
        Click(IdCancel);  // No: the page stays
        EXPECT_EQ(g_wizard.wizardResult, ResultNone);
        EXPECT_EQ(Questions(), Texts({"Leave?"}));
        EXPECT_FALSE(g_wizard.userCancelled);
        Click(IdCancel);  // Yes
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        // All three texts are already there when the script first acts on the closing page, so
        // "Left." is shown after the Yes and before this page can be used.
        EXPECT_EQ(Questions(), Texts({"Leave?", "Leave?", "Left."}));
        EXPECT_TRUE(g_wizard.userCancelled);
        Click(IdNext);
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 10}));
  EXPECT_EQ(g_wizard.currentPageKind, -1);
}

TEST_F(WizardFixture, CommandsAtTheFrameActLikeTheButtons) {
  Start({0, 1, 4, 10}, ThreePages);
  // Two answers serve the two "Leave?" questions; whatever is asked after them falls to the
  // answerer's default.
  package_->answers = {AnswerNo, AnswerYes};
  Run({
      [&](int kind) { PostMessageA(Frame(), WM_COMMAND, IDOK, 0); },
      [&](int kind) {
        EXPECT_EQ(kind, 1);
        // The system menu's Close is the Cancel button, question included: No keeps the page.
        SendMessageA(Frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 1);
        // SC_CLOSE was sent in the step before, so its question was over when that step ended.
        // Finding kind 1 again shows that the No held.
        EXPECT_EQ(Questions(), Texts({"Leave?"}));
        PostMessageA(Frame(), WM_COMMAND, IDCANCEL, 0);  // Yes
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        // On the closing page Cancel ends the wizard (the question answered by default).
        PostMessageA(Frame(), WM_COMMAND, IDCANCEL, 0);
      },
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 10}));
  EXPECT_EQ(g_wizard.currentPageKind, -1);
}

TEST_F(WizardFixture, CommandsAndKeysForDisabledButtonsAreIgnored) {
  Start({0, 1, 4, 10}, ThreePages);
  Run({
      [&](int kind) { Click(IdNext); },
      [&](int kind) {
        EXPECT_EQ(kind, 1);
        // A page holds the user back by disabling single buttons, as the licence page does.
        EnableWindow(Button(IdNext), FALSE);
        EnableWindow(Button(IdBack), FALSE);
        EnableWindow(Button(IdCancel), FALSE);
        PostMessageA(Frame(), WM_COMMAND, IDOK, 0);
        PostMessageA(Frame(), WM_COMMAND, IDCANCEL, 0);
        PostMessageA(Frame(), WM_COMMAND, IdBack, 0);
        // This one is handled at once, while the three commands above wait in the queue until the
        // step returns. Had one of the four acted, the next step would find another page or a
        // recorded question.
        SendMessageA(Frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
        HWND text = GetDlgItem(Page(), IdText0);
        // The keys are posted so that they pass through the message loop, where dialog handling
        // can turn Enter and Escape into commands. Sent keys would go straight to the text
        // control's window procedure and bypass that.
        PostMessageA(text, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(text, WM_KEYDOWN, VK_ESCAPE, 0);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 1) << "no disabled button acted";
        EXPECT_TRUE(Questions().empty());
        // Back and Cancel stay disabled, so reaching kind 4 in the next step can only come from
        // Enter acting as Next.
        EnableWindow(Button(IdNext), TRUE);
        PostMessageA(GetDlgItem(Page(), IdText0), WM_KEYDOWN, VK_RETURN, 0);  // Enter is Next again
      },
      [&](int kind) {
        EXPECT_EQ(kind, 4);
        Click(IdNext);
      },
      [&](int kind) { Click(IdNext); },
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 4, 10}));
}

// A page that handles Next itself, as the licence page does while its choice is open.
INT_PTR CALLBACK PageKeepingNext(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning here keeps the command from PageBaseProc, and the value of ConsumeCommand becomes
  // the dialog procedure's result. Any other message, Cancel included, takes the ordinary way
  // below.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) return ConsumeCommand(page);
  INT_PTR result = PageBaseProc(page, message, wParam, lParam);
  // The base procedure handles WM_INITDIALOG first and the page then chooses its buttons, here
  // without Back. The base's result was saved before this call and is still what the dialog gets.
  if (message == WM_INITDIALOG) SetupPage(page, ButtonMask::Next | ButtonMask::Cancel);
  return result;
}

TEST_F(WizardFixture, APageThatConsumesACommandKeepsTheBarFromActing) {
  Start({0, 10}, {{0}});
  int result = 0;
  Run(
      {
          [&](int kind) {
            // Next is tried at the button and at the frame. If either got through, ShowPage would
            // return before the second step, and Run would report a step left over.
            Click(IdNext);
            PostMessageA(Frame(), WM_COMMAND, IDOK, 0);
          },
          [&](int kind) {
            EXPECT_TRUE(Questions().empty());
            Click(IdCancel);  // the page lets Cancel through
          },
      },
      [&] {
        // ShowPage is called without RunWizard around it, so the kind is set by hand; Tick hands
        // it to the steps and records it in shown_.
        g_wizard.currentPageKind = 0;
        result = ShowPage(PageKeepingNext);
      });
  // The result comes straight from ShowPage and no closing page follows. "Left." is recorded all
  // the same, so that message belongs to cancelling and not to the closing page.
  EXPECT_EQ(result, ResultCancel);
  EXPECT_EQ(Questions(), Texts({"Leave?", "Left."}));
}

TEST_F(WizardFixture, TheQuitMessageCancelsThePageWithoutAsking) {
  Start({0, 1, 10}, {{0}, {1}});
  Run({
      [&](int kind) { PostQuitMessage(0); },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        PostQuitMessage(0);  // on the closing page it ends the wizard
      },
  });
  // Kind 1 is jumped over, as after a confirmed Cancel. The flag checked below still stays false,
  // because no question was answered with Yes.
  EXPECT_EQ(shown_, Kinds({0, 10}));
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(g_wizard.userCancelled);
  EXPECT_EQ(g_wizard.currentPageKind, -1);
}

TEST_F(WizardFixture, PreviewModeShowsOnePageWhoseCancelDoesNotAsk) {
  Start({0, 1, 4, 10}, ThreePages);
  g_package.previewMode = true;
  g_package.previewPage = 4;
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, 4);
        // Kind 4 has two entries before it in the sequence, yet Back is disabled: the preview
        // stands alone, and its Cancel does not lead to the closing page either.
        EXPECT_FALSE(IsWindowEnabled(Button(IdBack)));
        Click(IdCancel);
      },
  });
  EXPECT_EQ(shown_, Kinds({4}));
  EXPECT_TRUE(Questions().empty());
  EXPECT_FALSE(g_wizard.userCancelled);
  EXPECT_EQ(g_wizard.currentPageKind, 4) << "preview mode keeps its page kind";
}

TEST_F(WizardFixture, EntriesWithoutTemplateArePassedOverAndCancelWithoutClosingPageEnds) {
  // Kind 3 has no template, kind 8 no page at all, and the sequence no closing page.
  Start({8, 0, 3, 1}, {{0}, {1}});
  Run({
      [&](int kind) {
        EXPECT_EQ(kind, 0);
        // The one entry before this page is kind 8, which has no page, so Back has no target.
        // Being first in the array is not what counts.
        EXPECT_FALSE(IsWindowEnabled(Button(IdBack))) << "nothing to go back to";
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 1);
        // Back has to pass over kind 3 just as Next did, from index 3 of the sequence to index 1.
        Click(IdBack);
      },
      [&](int kind) {
        EXPECT_EQ(kind, 0);
        Click(IdNext);
      },
      [&](int kind) { Click(IdCancel); },  // the question answered Yes by default
  });
  EXPECT_EQ(shown_, Kinds({0, 1, 0, 1}));
  EXPECT_EQ(g_wizard.currentPageKind, -1);
  EXPECT_TRUE(g_wizard.userCancelled);
}

TEST_F(WizardFixture, PanesAreShownAndPlacedByTheTemplate) {
  // Texts are set before Start, which builds the package from them. The control shows the words
  // between the tags, and the target is looked up separately with FindLink.
  package_->SetText(1, 1, "<link=readme.txt>Read me</link>");
  // Kind 1 has a header 60 high and a side pane 100 wide. Above the bar the frame has 348 - 48 =
  // 300 pixels. The side pane takes all 300, the header runs beside it from 100 to 490, and the
  // page gets the rest, from (100, 60) down to 300.
  Start({0, 1, 10}, {{0, 0, 0}, {1, 60, 100, true}});
  Run({
      [&](int kind) {
        EXPECT_FALSE(IsWindowVisible((HWND)g_wizard.headerPane));
        EXPECT_FALSE(IsWindowVisible((HWND)g_wizard.sidePane));
        RECT page = PlaceOf(Page());
        EXPECT_EQ(page.left, 0);
        EXPECT_EQ(page.top, 0);
        EXPECT_EQ(page.right, FrameWidth);
        EXPECT_EQ(page.bottom, FrameHeight - BarHeight) << "the page covers the frame above the bar";
        EXPECT_EQ(PlaceOf(Bar()).top, FrameHeight - BarHeight);
        Click(IdNext);
      },
      [&](int kind) {
        HWND header = (HWND)g_wizard.headerPane;
        HWND side = (HWND)g_wizard.sidePane;
        // A failed ASSERT leaves just this lambda, so the click at its end is missed and the next
        // step still runs on this page. The script then runs out one page early, and the wizard is
        // ended by the quit messages Tick posts after 1000 ticks.
        ASSERT_TRUE(IsWindowVisible(header));
        ASSERT_TRUE(IsWindowVisible(side));
        RECT headerPlace = PlaceOf(header), sidePlace = PlaceOf(side), page = PlaceOf(Page());
        EXPECT_EQ(headerPlace.left, 100);
        EXPECT_EQ(headerPlace.right, FrameWidth);
        EXPECT_EQ(headerPlace.bottom, 60);
        EXPECT_EQ(sidePlace.right, 100);
        EXPECT_EQ(sidePlace.bottom, FrameHeight - BarHeight);
        EXPECT_EQ(page.left, 100);
        EXPECT_EQ(page.top, 60);
        EXPECT_EQ(page.bottom, FrameHeight - BarHeight);
        EXPECT_EQ(TextOf(GetDlgItem(header, IdPageTitle)), "Title 1");
        HWND subtitle = GetDlgItem(header, IdPageSubtitle);
        EXPECT_EQ(TextOf(subtitle), "Read me");
        // The header's link outlives the set-up of the page that follows it.
        const char* target = FindLink(subtitle, 0);
        EXPECT_STREQ(target ? target : "(none)", "readme.txt");
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        EXPECT_FALSE(IsWindowVisible((HWND)g_wizard.headerPane)) << "hidden again";
        // The pane window itself lives on while hidden; its controls belong to one page, so the
        // title control of kind 1 must be gone.
        EXPECT_EQ(GetDlgItem((HWND)g_wizard.headerPane, IdPageTitle), (HWND)NULL) << "header controls rebuilt";
        Click(IdNext);
      },
  });
}

TEST_F(WizardFixture, WindowTitlesFollowThePage) {
  package_->SetText(1, 0, "");  // an empty title leaves the titles as they are
  Start({0, 1, 10}, {{0}, {1}});
  // Settings() points into the package that Start has built, so flags are changed after Start.
  // They take effect on the pages that come up afterwards.
  Settings()->moreSettingsFlags |= MoreSettingsFlags::PageTitleInCaption;
  Run({
      [&](int kind) {
        EXPECT_EQ(TextOf((HWND)g_wizard.backgroundWindow), "Test Install Program - Title 0");
        Click(IdNext);
      },
      [&](int kind) {
        // Without a title of its own the page gets the bare program name; "Title 0" of the page
        // before does not linger in the caption.
        EXPECT_EQ(TextOf((HWND)g_wizard.backgroundWindow), "Test Install Program");
        Click(IdNext);
      },
      [&](int kind) { Click(IdNext); },
  });
}

// The capacity counts the terminator. "Setup - " takes 8 bytes and the title 6, so 15 is the
// smallest capacity that holds everything. With 14 there is room for 13 bytes, but the thirteenth
// would be a lead byte alone, so the text ends after 12. With 10 the ninth byte is such a lead
// byte, and the title vanishes.
TEST(WizardPageCaption, IsCutAtAWholeCharacter) {
  const unsigned ShiftJis = 932;
  const char* title = "\x82\xa0\x82\xa2\x82\xa4";  // three double-byte characters
  struct Case {
    size_t capacity;
    const char* title;
    const char* expected;
  } cases[] = {
      {64, title, "Setup - \x82\xa0\x82\xa2\x82\xa4"},
      {15, title, "Setup - \x82\xa0\x82\xa2\x82\xa4"},  // exactly fits
      {14, title, "Setup - \x82\xa0\x82\xa2"},          // the third would lose its second byte
      {13, title, "Setup - \x82\xa0\x82\xa2"},
      {10, title, "Setup - "},
      {7, title, "Setup "},
      {64, "ab\x82", "Setup - ab"},  // a lead byte without its second byte
      {1, title, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    // Filling the buffer first makes sure that the end of the string is a terminator
    // BuildPageCaption wrote, not a zero that happened to be there.
    memset(out, 'x', sizeof out);
    BuildPageCaption(out, c.capacity, "Setup", c.title, ShiftJis);
    EXPECT_STREQ(out, c.expected) << "capacity " << c.capacity;
  }
  char out[16];
  // The last byte is the one dropped from "ab\x82" above. In code page 1252 it is a character by
  // itself, so it must stay: the code page decides, not the byte value.
  BuildPageCaption(out, sizeof out, "Setup", "\x82\xa0\x82", 1252);  // single-byte code page
  EXPECT_STREQ(out, "Setup - \x82\xa0\x82");
}

TEST_F(WizardFixture, TheLoopInstallsOneEntryPerTurnAndMovesToTheEndPage) {
  // The two entries give the run something to install. The script has steps for kinds 4, 6 and 10
  // and none for 5, so the wizard must leave the progress page without a click.
  Start({4, 5, 6, 10}, {{4}, {5}, {6}},
        {{"one.txt", enginetest::TextBytes("first")}, {"two.txt", enginetest::TextBytes("second")}});
  Run({
      [&](int kind) { Click(IdNext); },  // to the progress page, which starts the run
      [&](int kind) {
        EXPECT_EQ(kind, PageEnd) << "the finished run moves to the end page";
        EXPECT_FALSE(g_engine.runFlag);
        Click(IdNext);
      },
      [&](int kind) { Click(IdNext); },
  });
  // The script acts on no page while a run is in progress, so it never sees the progress page.
  EXPECT_EQ(shown_, Kinds({4, 6, 10}));
  EXPECT_EQ(enginetest::ReadFileText(package_->Path("app\\one.txt")), "first");
  EXPECT_EQ(enginetest::ReadFileText(package_->Path("app\\two.txt")), "second");
}

// Next from the confirmation page straight to the end page: with InstallWithoutProgressPage the
// whole run happens before the end page shows; without it nothing is installed.
class WizardWithoutProgressPage : public WizardFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(WizardWithoutProgressPage, NextToTheEndPageInstallsOnlyWithTheFlag) {
  bool flag = GetParam();
  Start({4, 6, 10}, {{4}, {6}}, {{"one.txt", enginetest::TextBytes("first")}});
  // The flag is set once Start has built the settings and before the wizard runs, so it is in
  // place when Next is clicked on the confirmation page.
  if (flag) Settings()->moreSettingsFlags |= MoreSettingsFlags::InstallWithoutProgressPage;
  Run({
      [&](int kind) { Click(IdNext); },
      [&](int kind) {
        EXPECT_EQ(kind, PageEnd);
        // The file is read before this page is left, so "first" shows that the run was over by the
        // time the page could be used. ReadFileText gives "<missing>" when nothing was installed.
        EXPECT_EQ(enginetest::ReadFileText(package_->Path("app\\one.txt")), flag ? "first" : "<missing>");
        Click(IdNext);
      },
      [&](int kind) { Click(IdNext); },
  });
  EXPECT_EQ(shown_, Kinds({4, 6, 10}));
}

INSTANTIATE_TEST_SUITE_P(Flag, WizardWithoutProgressPage, ::testing::Bool());

}  // namespace

namespace {

TEST(WizardPaneImages, PlacedByThePageFlags) {
  // The inset is half the spare height, (60 - 40) / 2 = 10, used as the top and the side margin
  // alike; at the right that gives 400 - 50 - 10 = 340. For a height of 81 the half is -10,
  // rounded toward zero: the top takes it, the side margin stays 0.
  const RECT header = {0, 0, 400, 60};
  struct HeaderCase {
    const char* label;
    uint32_t flags;
    int width, height;
    RECT expected;
  } headerCases[] = {
      {"top-left", 0, 50, 40, {0, 0, 50, 40}},
      {"inset", PageFlags::HeaderImageInset, 50, 40, {10, 10, 60, 50}},
      {"right", PageFlags::HeaderImageRight, 50, 40, {350, 0, 400, 40}},
      {"inset at the right", PageFlags::HeaderImageInset | PageFlags::HeaderImageRight, 50, 40, {340, 10, 390, 50}},
      {"taller than the pane", PageFlags::HeaderImageInset, 50, 81, {0, -10, 50, 71}},  // no negative margin
  };
  for (const HeaderCase& c : headerCases) {
    RECT r = HeaderImageRect(header, c.width, c.height, c.flags);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.label << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
  // Centring halves the spare room: (139 - 95) / 2 = 22 and (300 - 226) / 2 = 37. A larger centred
  // image gets -1 on both axes and keeps its full size, while an uncentred one is cut to the pane.
  const RECT side = {0, 0, 139, 300};
  struct SideCase {
    const char* label;
    uint32_t flags;
    int width, height;
    RECT expected;
  } sideCases[] = {
      {"top-left", 0, 94, 225, {0, 0, 94, 225}},
      {"cut to the pane", 0, 200, 400, {0, 0, 139, 300}},
      {"centred", PageFlags::SideImageCentred, 95, 226, {22, 37, 117, 263}},
      {"centred, larger than the pane", PageFlags::SideImageCentred, 141, 302, {-1, -1, 140, 301}},
  };
  for (const SideCase& c : sideCases) {
    RECT r = SideImageRect(side, c.width, c.height, c.flags);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.label << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
}

TEST_F(WizardFixture, FullScreenFrameIsCentredAndCarriesTheTitle) {
  Start({0, 1, 4, 10}, {{0}, {1}, {4}}, {}, LayoutFlags::FullScreen);
  Settings()->moreSettingsFlags |= MoreSettingsFlags::PageTitleInCaption;
  RECT outer = {0, 0, FrameWidth, FrameHeight};
  // FrameWidth and FrameHeight are the client area; this adds the border and caption of a window
  // with these styles. The rectangle's left and top can turn negative, so the outer size is taken
  // as differences.
  AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, 0);
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  Run({
      [&](int kind) {
        RECT frame;
        GetWindowRect(Frame(), &frame);
        // Both halves are rounded down separately, and the expectation must do the same. For a
        // screen of 1024 and a width of 497 this gives 512 - 248 = 264, where (1024 - 497) / 2
        // would give 263.
        EXPECT_EQ(frame.left, g_run.screenWidth / 2 - width / 2);
        EXPECT_EQ(frame.top, g_run.screenHeight / 2 - height / 2);
        EXPECT_EQ(frame.right - frame.left, width);
        EXPECT_EQ(frame.bottom - frame.top, height);
        EXPECT_EQ(TextOf(Frame()), "Title 0") << "the page title in the frame's caption";
        EXPECT_EQ(TextOf((HWND)g_wizard.backgroundWindow), "Test Install Program");
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(TextOf(Frame()), "Title 1");
        // Cleared before the click, so that the next page, kind 4, comes up without the flag. That
        // page does have a title, "Title 4", which therefore must not appear in the caption.
        Settings()->moreSettingsFlags &= ~MoreSettingsFlags::PageTitleInCaption;
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(TextOf(Frame()), "Test Install Program") << "the caption without the flag";
        Click(IdNext);
      },
      [&](int kind) {
        EXPECT_EQ(kind, PageClosing);
        EXPECT_EQ(TextOf(Frame()), "Test Install Program") << "a page without title changes nothing";
        Click(IdNext);
      },
  });
}

}  // namespace
