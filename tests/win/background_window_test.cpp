// The background window class: its answer to the identity query, the single-instance test that
// relies on it, and its system-menu handling.
#include <windows.h>

#include <gtest/gtest.h>

#include "state/run_state.h"
#include "run/startup.h"
#include "wizard/background_window.h"
#include "state/wizard_state.h"

namespace {

// A hidden window of the class in this process, as a quiet run keeps one.
class BackgroundWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRun_ = g_run;
    savedWizard_ = g_wizard;
    g_run.instance = GetModuleHandleA(NULL);
    static bool registered = RegisterBackgroundClass() != 0;
    ASSERT_TRUE(registered);
    g_run.instanceIdentity = InstanceIdentity("C:\\media\\setup.exe");
    ASSERT_EQ(CreateHiddenBackgroundWindow(), 1);
    window_ = (HWND)g_wizard.backgroundWindow;
  }
  void TearDown() override {
    DestroyWindow(window_);
    MSG message;  // the quit message the window posts when it goes
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    g_run = savedRun_;
    g_wizard = savedWizard_;
  }
  HWND window_ = NULL;
  RunState savedRun_;
  WizardState savedWizard_;
};

}  // namespace

TEST_F(BackgroundWindowFixture, AnswersTheIdentityQueryOnlyWithItsParameters) {
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ((uint32_t)SendMessageA(window_, 0x8001, 1, 2), g_run.instanceIdentity);
  EXPECT_EQ(SendMessageA(window_, 0x8001, 2, 2), 0);
  EXPECT_EQ(SendMessageA(window_, 0x8001, 1, 0), 0);
}

TEST_F(BackgroundWindowFixture, IdentityDependsOnTheExactPath) {
  EXPECT_NE(InstanceIdentity("C:\\media\\setup.exe"), InstanceIdentity("C:\\MEDIA\\setup.exe"));
  EXPECT_NE(InstanceIdentity("C:\\media\\setup.exe"), InstanceIdentity("C:\\other\\setup.exe"));
  EXPECT_EQ(InstanceIdentity(""), 0u);
}

TEST_F(BackgroundWindowFixture, SecondRunOfTheSameFileBringsTheFirstToTheFront) {
  // Another path: the first run is not ours, nothing moves.
  EXPECT_FALSE(BringOtherRunToFront(InstanceIdentity("C:\\other\\setup.exe")));

  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(window_));
  HWND popup = CreateWindowExA(0, "STATIC", "popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, window_, NULL,
                               NULL, NULL);
  ASSERT_TRUE(popup);
  SetActiveWindow(popup);
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL, NULL,
                               NULL);
  BringWindowToTop(other);

  EXPECT_TRUE(BringOtherRunToFront(g_run.instanceIdentity));
  EXPECT_FALSE(IsIconic(window_));  // restored
  // The first run's active popup is above the unrelated window.
  bool popupFirst = false;
  for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == popup) {
      popupFirst = true;
      break;
    }
    if (w == other) break;
  }
  EXPECT_TRUE(popupFirst);
  DestroyWindow(other);
  DestroyWindow(popup);
}

TEST_F(BackgroundWindowFixture, CloseFromTheSystemMenuActsAsCancel) {
  g_wizard.wizardResult = ResultNone;
  g_wizard.buttonBar = nullptr;
  EXPECT_EQ(SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(IsWindow(window_));  // never closed directly
  EXPECT_EQ(g_wizard.wizardResult, ResultCancel);

  // With a button bar the Cancel button's command goes to it.
  HWND bar = CreateWindowExA(0, "STATIC", "bar", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  g_wizard.buttonBar = bar;
  g_wizard.wizardResult = ResultNone;
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(g_wizard.wizardResult, ResultNone);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, bar, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, (WPARAM)IDCANCEL);
  g_wizard.buttonBar = nullptr;
  DestroyWindow(bar);
}

TEST_F(BackgroundWindowFixture, DestroyingTheWindowPostsTheQuitMessage) {
  DestroyWindow(window_);
  MSG message;
  bool quit = false;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit);
}
